// The one rule for a value the user sets, and every path that enters it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "app/settings_file.h"
#include "link/host_encoder.h"
#include "link/link_state.h"
#include "link/user_change.h"
#include "model/param_tables.h"
#include "panel/panel_input.h"
#include "setup/setup_file.h"
#include "tests/fakes.h"
#include "tests/test_support.h"

namespace {

class UserChangeTest : public ::testing::Test {
protected:
    void SetUp() override { FreshStart(); }
};

TEST_F(UserChangeTest, UserChangeIsClampedMarkedAndCounted) {
    ParamDesc& lowCut = Unit.tables.dualMono[6];
    EXPECT_TRUE(CommitUserValue(Unit, lowCut, 300.0, 5));
    EXPECT_EQ(lowCut.value, 250.0);
    EXPECT_EQ(lowCut.flags, UserChangeFlags);
    EXPECT_EQ(Unit.link.transmitCount, 5);
    EXPECT_EQ(Unit.link.unsavedChanges, 1);

    EXPECT_TRUE(CommitUserValue(Unit, lowCut, 1.0, 10));
    EXPECT_EQ(lowCut.value, 2.0);
    EXPECT_EQ(Unit.link.transmitCount, 10);

    // A new value, not a retry of one the unit reported otherwise.
    lowCut.flags |= Resend;
    EXPECT_TRUE(CommitUserValue(Unit, lowCut, 60.0, 5));
    EXPECT_EQ(lowCut.flags & Resend, 0u);

    // Not a number is no value: it clamps to min like anything not above it.
    EXPECT_TRUE(CommitUserValue(Unit, lowCut, 100.0, 5));
    EXPECT_TRUE(CommitUserValue(Unit, lowCut, std::nan(""), 5));
    EXPECT_EQ(lowCut.value, 2.0);
}

TEST_F(UserChangeTest, UserChangeToTheShownValueChangesNothing) {
    ParamDesc& lowCut = Unit.tables.dualMono[6];
    Unit.link.transmitCount = 2;
    EXPECT_FALSE(CommitUserValue(Unit, lowCut, 50.0, 5));
    EXPECT_FALSE(CommitUserValue(Unit, lowCut, 50.0, 10));
    EXPECT_EQ(lowCut.flags, 0u);
    EXPECT_EQ(Unit.link.transmitCount, 2);
    EXPECT_EQ(Unit.link.unsavedChanges, 0);
}

struct UserPath {
    const char* name;
    int function;
    int id;
    std::function<void(ParamDesc&)> change;
};

void Click(ParamDesc& r, int dy) {
    PanelDragState drag{};
    const ParamPlace& at = PlaceOf(Unit, r);
    PanelPress(Unit, Unit.tables.dualMono, FixedPlaces(TableDualMono), DualMonoCount, at.x + 1, at.y + 1, false, drag);
    PanelDragTo(Unit, Unit.tables.dualMono, DualMonoCount, at.y + 1 + dy, false, drag);
    PanelRelease(Unit, Unit.tables.dualMono, DualMonoCount, drag);
}

void LoadSetup(const char* text) {
    SetupReader reader{};
    char comment[SetupCommentSize] = {};
    ScreenRect window{};
    BeginSetupLoad(reader, Unit, Unit.tables.dualMono, DualMonoCount, comment, window);
    FeedSetupBytes(reader, text, std::strlen(text));
    FinishSetupLoad(reader);
}

// The decoder marks a record as a retry when the unit reports another value
// while a hold runs. A user change of that record before it goes out is a
// new value, whichever way it comes: it goes out with the answers of a change
// behind it, however far the count ran down meanwhile, so that on a lossy
// line the unit's older reports are sent back rather than taken over.
TEST_F(UserChangeTest, EveryUserPathTurnsARetryIntoANewValue) {
    const UserPath paths[] = {
        {"drag", FunctionDualMono, 6, [](ParamDesc& r) { Click(r, -10); }},
        {"switch click", FunctionDualMono, 17, [](ParamDesc& r) { Click(r, 0); }},
        {"value dialog", FunctionDualMono, 6, [](ParamDesc& r) { CommitTypedValue(Unit, r, "60"); }},
        {"setup file", FunctionDualMono, 6, [](ParamDesc&) { LoadSetup("Low Cut Frequency Left=60\n"); }},
        {"Analyser settings window", FunctionAnalyser, 34,
         [](ParamDesc&) { RequestParamChange(Unit, 2.0, 34, TableAnalyser); }},
        {"settings file", FunctionAnalyser, 34, [](ParamDesc&) {
             ProgramSettingsData s;
             ApplySettingsLine(Unit, "Analyser Input Select=2", s);
         }},
    };
    for (const UserPath& path : paths) {
        FreshStart();
        Unit.link.deviceFunction = path.function;
        ParamDesc& r = *FindParam(Unit.tables, path.function, path.id);
        r.flags |= SendPending | Resend;
        Unit.link.transmitCount = 1;
        path.change(r);
        Unit.link.transmitCount = 1;  // run down by the answers of values sent before it
        BuildAndSendReply(Unit);
        ASSERT_EQ(Fake.written.size(), 1u) << path.name;
        EXPECT_EQ(Fake.written[0][3], FindParamCommand(path.function, path.id)->command) << path.name;
        EXPECT_EQ(Unit.link.transmitCount, SendHoldFrames) << path.name;
    }
}

}  // namespace
