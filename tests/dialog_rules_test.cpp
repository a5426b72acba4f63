// Rules of the shell's dialogs and title: store names, memory lists, port
// names, help files and the window title.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/dialog_rules.h"
#include "link/link_state.h"
#include "tests/test_support.h"

namespace {

// The output is pre-filled with '?', so any byte BuildStoreName leaves unwritten still shows. The
// helper returns all StoreNameSize bytes and checks the result code on the way.
std::string StoreNameOf(const char* typed, StoreNameResult expected = StoreNameResult::Accepted) {
    char out[StoreNameSize];
    std::memset(out, '?', sizeof out);
    EXPECT_EQ(BuildStoreName(typed, out), expected) << typed;
    return std::string(out, sizeof out);
}

TEST(StoreName, FillsToTenAndSendsBlanksAsFill) {
    // The twelve-byte request is two '@', then the name with each blank written as '@', then '@'
    // fill up to ten characters.
    EXPECT_EQ(StoreNameOf("VOCAL"), "@@VOCAL@@@@@");
    EXPECT_EQ(StoreNameOf("MIX A"), "@@MIX@A@@@@@");
    EXPECT_EQ(StoreNameOf(""), "@@@@@@@@@@@@");
    // A leading blank is kept as a fill character and shifts the name right by one.
    EXPECT_EQ(StoreNameOf(" LEAD"), "@@@LEAD@@@@@");
    EXPECT_EQ(StoreNameOf("ABCDEFGHIJ"), "@@ABCDEFGHIJ");
}

TEST(StoreName, BlanksAfterTheTenthCharacterEndTheName) {
    // Blanks after the tenth character end the name, and whatever follows them is dropped.
    EXPECT_EQ(StoreNameOf("ABCDEFGHIJ  "), "@@ABCDEFGHIJ");
    EXPECT_EQ(StoreNameOf("ABCDEFGHIJ KLM"), "@@ABCDEFGHIJ");
    // The thirteen typed characters keep their first ten, blanks included, and the X after the
    // later blanks is ignored.
    EXPECT_EQ(StoreNameOf("AB DE FG I  X"), "@@AB@DE@FG@I") << "blanks inside the ten stay";
}

TEST(StoreName, LongerNamesAreRefused) {
    // The 'x' fill shows whether a refused name wrote anything at all.
    char out[StoreNameSize] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(BuildStoreName("ABCDEFGHIJK", out), StoreNameResult::TooLong);
    EXPECT_EQ(std::string(out, sizeof out), "xxxxxxxxxxxx") << "a refused name leaves the request alone";
    EXPECT_EQ(BuildStoreName("ABCDEFGHIJKLMNOPQRSTUVWXYZ", out), StoreNameResult::TooLong);
    // Eleven non-blank characters are refused even when a blank follows them.
    EXPECT_EQ(BuildStoreName("ABCDEFGHIJK ", out), StoreNameResult::TooLong);
}

TEST(StoreName, ElevenCharactersWithABlankInsideStillTooLong) {
    // The blank sits inside the first eleven characters, so J and K still run past ten without a
    // blank between them. The length check only confirms the helper returned the whole untouched
    // buffer.
    EXPECT_EQ(StoreNameOf("ABCDE FGHIJK", StoreNameResult::TooLong).size(), 12u);
}

TEST(MemoryLists, CountsAndPreselection) {
    EXPECT_EQ(MemoryCountFor(FunctionDualMono), 16);
    EXPECT_EQ(MemoryCountFor(FunctionStereo), 6);
    EXPECT_EQ(MemoryCountFor(FunctionAnalyser), 0);
    EXPECT_EQ(MemoryCountFor(FunctionNone), 0);

    struct Case {
        int current, function, position;
    };
    // A current memory from 1 to the function's count maps to position current-1. Zero, negative
    // and too-high numbers give 0, as does any function with no memories. So {7, 1} gives 6, but
    // {7, 2} gives 0 because Stereo has only six memories.
    const Case cases[] = {
        {0, 1, 0}, {1, 1, 0}, {7, 1, 6}, {16, 1, 15}, {17, 1, 0}, {255, 1, 0}, {-4, 1, 0},
        {6, 2, 5}, {7, 2, 0}, {3, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreselectedMemoryPosition(c.current, c.function), c.position) << c.current << " " << c.function;
}

TEST(MemoryLists, EntriesAndNames) {
    FreshStart();
    // memoryNames is indexed by memory number, so list position 2 reads memory 3 and position 15
    // reads memory 16.
    std::strcpy(Unit.link.memoryNames[3], "VOCAL     ");
    std::strcpy(Unit.link.memoryNames[16], "LAST");
    char text[64];
    // Store entries are right-aligned to two characters, and the return value is the text length.
    EXPECT_EQ(FormatStoreEntry(1, text, sizeof text), 2);
    EXPECT_STREQ(text, " 1");
    FormatStoreEntry(16, text, sizeof text);
    EXPECT_STREQ(text, "16");
    FormatRecallEntry(3, MemoryNameAtPosition(Unit, 2), text, sizeof text);
    EXPECT_STREQ(text, " 3: VOCAL     ");
    EXPECT_STREQ(MemoryNameAtPosition(Unit, 15), "LAST");
    // Positions outside 0 to 15 give an empty name rather than reading another slot.
    EXPECT_STREQ(MemoryNameAtPosition(Unit, 16), "");
    EXPECT_STREQ(MemoryNameAtPosition(Unit, -1), "");
    char small[4];
    // With a four-byte buffer the entry is cut to three characters plus the terminator, and the
    // count returned is what was written, not what the full entry would need.
    EXPECT_EQ(FormatRecallEntry(12, "NAME", small, sizeof small), 3);
    EXPECT_STREQ(small, "12:");
}

TEST(PortNames, FitTheSevenCharacterField) {
    char port[PortNameSize] = "COM2";
    // Names of up to seven characters are accepted. An eight-character or empty name is refused
    // and leaves the previous name in place.
    EXPECT_TRUE(SetPortName("COM4", port));
    EXPECT_STREQ(port, "COM4");
    EXPECT_TRUE(SetPortName("COM1234", port));
    EXPECT_FALSE(SetPortName("COM12345", port));
    EXPECT_FALSE(SetPortName("", port));
    EXPECT_STREQ(port, "COM1234");
}

TEST(HelpFiles, TableAndLanguagesOutsideIt) {
    const char* const german[4] = {"qiv72n_d.hlp", "qiv72_d.hlp", "qiv72s_d.hlp", "qivana_d.hlp"};
    const char* const english[4] = {"qiv72n_e.hlp", "qiv72s_e.hlp", "qiv72_e.hlp", "qivana_e.hlp"};
    for (int f = 0; f < 4; ++f) {
        EXPECT_STREQ(HelpFileName(0, f), german[f]);
        EXPECT_STREQ(HelpFileName(1, f), english[f]);
        // Any language other than 1 falls back to the first table, INT32_MIN included.
        for (int language : {2, -1, 99, INT32_MIN}) EXPECT_STREQ(HelpFileName(language, f), german[f]);
    }
    // A function index outside 0 to 3 falls back to the first entry of the language's table, for 7
    // as well as -2.
    EXPECT_STREQ(HelpFileName(1, 7), "qiv72n_e.hlp");
    EXPECT_STREQ(HelpFileName(0, -2), "qiv72n_d.hlp");
}

std::string Title(int function, bool online, const char* setup, bool unsaved, int transmit) {
    char out[TitleCapacity];
    const int n = ComposeWindowTitle({function, online, setup, unsaved, transmit}, out, sizeof out);
    // Every title built through this helper must return the length of the text it wrote.
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(out));
    return out;
}

TEST(WindowTitle, FunctionStateAndMarks) {
    // Function 0, and any unknown function such as 7, gives the fixed no-operation title and
    // ignores the link state, setup name and marks.
    EXPECT_EQ(Title(0, true, "x.c72", true, 5), "KOV QIV-72 - No Operation");
    EXPECT_EQ(Title(1, true, "new.c72", false, 0), "KOV QIV-72 Dual Mono Remote Control - ONLINE : new.c72");
    EXPECT_EQ(Title(2, false, "mix.s72", true, 0), "KOV QIV-72 Stereo Remote Control - OFFLINE : mix.s72*");
    // A '*' follows the setup name when there are unsaved changes. A nonzero transmit count adds
    // the transmitting suffix, but only while online.
    EXPECT_EQ(Title(3, true, "new.a72", true, 2),
              "KOV QIV-72 Audio Analyser - ONLINE : new.a72*  Transmitting ... ");
    EXPECT_EQ(Title(3, false, "new.a72", false, 2), "KOV QIV-72 Audio Analyser - OFFLINE : new.a72")
        << "no transmitting mark while offline";
    EXPECT_EQ(Title(7, true, "x", false, 0), "KOV QIV-72 - No Operation");
}

TEST(WindowTitle, TheComparedSideFollowsTheUnsavedMark) {
    char out[TitleCapacity];
    // The sixth field is the compare side. It appears in brackets after the unsaved mark and
    // before the transmitting suffix.
    ComposeWindowTitle({1, true, "mix.c72", true, 3, 'B'}, out, sizeof out);
    EXPECT_STREQ(out, "KOV QIV-72 Dual Mono Remote Control - ONLINE : mix.c72* [B]  Transmitting ... ");
    ComposeWindowTitle({3, false, "new.a72", false, 0, 'A'}, out, sizeof out);
    EXPECT_STREQ(out, "KOV QIV-72 Audio Analyser - OFFLINE : new.a72 [A]");
    ComposeWindowTitle({0, false, "", false, 0, 'A'}, out, sizeof out);
    EXPECT_STREQ(out, "KOV QIV-72 - No Operation");
}

TEST(WindowTitle, LongSetupNamesAreShortenedNotOverrun) {
    const std::string longName(600, 'n');
    const std::string t = Title(1, true, longName.c_str(), true, 3);
    // The 600-character name is cut so the title fits 255 characters. The end of the name gives
    // way to "..." while the marks after it survive.
    EXPECT_EQ(t.size(), 255u);
    EXPECT_EQ(t.rfind("KOV QIV-72 Dual Mono Remote Control - ONLINE : nnn", 0), 0u);
    EXPECT_EQ(t.substr(t.size() - 23), "...*  Transmitting ... ");

    // A name that fills the title to exactly 255 characters needs no ellipsis, but one more
    // character turns the last three into "...".
    const std::string exact(255 - std::strlen("KOV QIV-72 Stereo Remote Control - OFFLINE : "), 'e');
    EXPECT_EQ(Title(2, false, exact.c_str(), false, 0).size(), 255u);
    EXPECT_EQ(Title(2, false, exact.c_str(), false, 0).find("..."), std::string::npos);
    const std::string over = exact + "e";
    EXPECT_EQ(Title(2, false, over.c_str(), false, 0).substr(252), "...");

    char small[16];
    ComposeWindowTitle({1, true, "a.c72", false, 0}, small, sizeof small);
    // With a 16-byte buffer the title stops at 15 characters plus the terminator.
    EXPECT_EQ(std::strlen(small), 15u);
}

}  // namespace

#include "app/mode_menu.h"

namespace {

TEST(ModeMenu, ItemStatesFollowFunctionAndLink) {
    struct Row {
        int function;
        bool online;
        bool file, recallStore, boot, offline, analyser;
    };
    // The File items are enabled for functions 1 to 3 and the offline items only while offline.
    // Recall and store need a link plus function 1 or 2, boot items need a link plus any function,
    // and the analyser settings need function 3.
    const Row rows[] = {
        {0, false, false, false, false, true, false},
        {1, false, true, false, false, true, false},
        {2, false, true, false, false, true, false},
        {3, false, true, false, false, true, true},
        {1, true, true, true, true, false, false},
        {2, true, true, true, true, false, false},
        {3, true, true, false, true, false, true},
    };
    for (const Row& r : rows) {
        const ModeMenuStates s = MenuStatesFor(r.function, r.online);
        EXPECT_EQ(s.fileItems, r.file) << r.function << r.online;
        EXPECT_EQ(s.recallStore, r.recallStore) << r.function << r.online;
        EXPECT_EQ(s.bootItems, r.boot) << r.function << r.online;
        EXPECT_EQ(s.offlineItems, r.offline) << r.function << r.online;
        EXPECT_EQ(s.analyserSettings, r.analyser) << r.function << r.online;
    }
}

}  // namespace
