// A setup file opened from outside (the command line, a second start): when
// it loads, into which function, and what the user is told otherwise.
#include <gtest/gtest.h>

#include "app/setup_open_request.h"
#include "link/link_state.h"
#include "link/link_supervision.h"

namespace {

LinkState Link(int function, bool online, int silenceTicks) {
    LinkState link = {};
    link.deviceFunction = function;
    link.online = online ? 1 : 0;
    link.silenceTicks = silenceTicks;
    return link;
}

TEST(SetupOpenRequest, LoadsIntoTheUnitsFunctionOrOfflineIntoTheFilesOwn) {
    // Just started: no frame yet, and the link not yet given up.
    for (int ticks = 0; ticks < SilenceTicksLost; ++ticks)
        EXPECT_EQ(DecideSetupOpen(FunctionStereo, Link(FunctionNone, false, ticks)), SetupOpenStep::Wait) << ticks;
    // A unit answers in the file's function, or in another one.
    EXPECT_EQ(DecideSetupOpen(FunctionStereo, Link(FunctionStereo, true, 0)), SetupOpenStep::Load);
    EXPECT_EQ(DecideSetupOpen(FunctionStereo, Link(FunctionDualMono, true, 0)), SetupOpenStep::OtherFunction);
    // No unit: the shown function if it is the file's, else the file's.
    EXPECT_EQ(DecideSetupOpen(FunctionAnalyser, Link(FunctionNone, false, SilenceTicksLost)),
              SetupOpenStep::SwitchAndLoad);
    EXPECT_EQ(DecideSetupOpen(FunctionAnalyser, Link(FunctionDualMono, false, SilenceTicksMax)),
              SetupOpenStep::SwitchAndLoad);
    EXPECT_EQ(DecideSetupOpen(FunctionDualMono, Link(FunctionDualMono, false, SilenceTicksLost)), SetupOpenStep::Load);
}

TEST(SetupOpenRequest, NamesTheFileAndBothFunctions) {
    char message[200];
    FormatSetupOfOtherFunction("C:\\mix\\live.s72", FunctionStereo, FunctionAnalyser, message, sizeof message);
    EXPECT_STREQ(message, "File C:\\mix\\live.s72 is a Stereo setup, and the unit runs Analyser.\nNothing was loaded.");
    char small[12];
    EXPECT_EQ(FormatSetupOfOtherFunction("x.c72", FunctionDualMono, FunctionStereo, small, sizeof small), 11);
    EXPECT_STREQ(small, "File x.c72 ");

    EXPECT_STREQ(SetupFileNameOf("C:\\Users\\ab\\Documents\\live.c72"), "live.c72");
    EXPECT_STREQ(SetupFileNameOf("Z:/tmp/a b.a72"), "a b.a72");
    EXPECT_STREQ(SetupFileNameOf("D:mix.s72"), "mix.s72");
    EXPECT_STREQ(SetupFileNameOf("plain.c72"), "plain.c72");
}

}  // namespace
