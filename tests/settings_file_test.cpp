// QEN72.INI: the file as written, and the reader's handling of every kind of
// line a user or an older program may leave in it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/test_support.h"

namespace {

// Checks that the settings text is written line for line as expected and read back, one line at a
// time, into ProgramSettingsData and the shared analyser table. Lines splits CR LF text, Format
// writes through FormatSettingsFile, and Read passes a whole text to ReadSettingsText. The reader
// changes Unit: it sets analyser values, flags and link.transmitCount. FreshStart therefore runs
// before each test, and again before each case that changes a record, so every check starts from
// the same values and a zero count. The chunked test drives BeginSettingsRead, FeedSettingsText
// and EndSettingsRead in that order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // The marker makes a last line without CR LF differ from any expected line, so a
            // missing terminator fails the comparison instead of passing.
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Skips both characters of the CR LF separator.
        start = end + 2;
    }
    return lines;
}

std::string Format(const ProgramSettingsData& s) {
    char buffer[SettingsTextCapacity];
    // FormatSettingsFile returns the number of characters written, which is 0 when the buffer is
    // too small, so the string never holds a partial file.
    const size_t n = FormatSettingsFile(Unit.tables, s, buffer, sizeof buffer);
    return std::string(buffer, n);
}

ProgramSettingsData Read(const std::string& text) {
    ProgramSettingsData s;
    // Only the program fields come back in s. Analyser lines change Unit.tables instead, and
    // fields with no line in the text keep their ProgramSettingsData defaults, such as port COM2.
    ReadSettingsText(Unit, text.data(), text.size(), s);
    return s;
}

// The tests use ids 0, 35, 36, 46 and 51 of the analyser table.
const ParamDesc& Analyser(int id) { return *FindParam(Unit.tables, TableAnalyser, id); }

class SettingsFileTest : public ::testing::Test {
protected:
    // Tests that loop over cases which change records call FreshStart again for each case.
    void SetUp() override { FreshStart(); }
};

TEST_F(SettingsFileTest, DefaultsGiveTheThirtySevenLinesInOrderThenTheAddedOnes) {
    const std::vector<std::string> lines = Lines(Format(ProgramSettingsData{}));
    // The fixed block of SettingsFileLines lines comes first, then the added ones. With defaults,
    // the only added line is PanelSize.
    ASSERT_EQ(lines.size(), static_cast<size_t>(SettingsFileLines + SettingsAddedLines));
    EXPECT_EQ(lines[SettingsFileLines], "PanelSize=0");
    const std::vector<std::string> head = {
        "[Settings]",       "AlwaysTop=0",           "COMPort=COM2",      "SafeMode=1", "ScrSave_deactive=0",
        "HelpLanguage=0",   "WinPos=100,200,100,200", "Printfont=300,200", "Printpage=",
    };
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
    for (int i = 0; i < AnalyserCount; ++i) {
        char expected[128];
        // Analyser lines are written with %f, six decimals, one per table entry in table order.
        // They start at index 9, right after the nine head lines.
        std::snprintf(expected, sizeof expected, "%s=%f", Unit.tables.analyser[i].name, Unit.tables.analyser[i].value);
        EXPECT_EQ(lines[9 + i], expected);
    }
    // These literal lines catch a change to the table's names or defaults, which the loop above,
    // comparing table against output, would not.
    EXPECT_EQ(lines[9], "Input Select Left=0.000000");
    EXPECT_EQ(lines[14], "Analyser Type Select=0.000000");
    EXPECT_EQ(lines[17], "Analyser Release Time=1.000000");
    EXPECT_EQ(lines[30], "Level Meter Release=80.000000");
}

TEST_F(SettingsFileTest, WinPosIsWrittenLeftRightTopBottom) {
    ProgramSettingsData s;
    // The braces run left, top, right, bottom, so the rect is left 10, top 20, right 500, bottom
    // 300. WinPos writes them as 10,500,20,300.
    s.mainWindowRect = {10, 20, 500, 300};
    s.analyserSettingsPos = {-5, 7};
    // Changing the fourth character of the default "COM2" gives "COM4".
    s.portName[3] = '4';
    s.alwaysTop = 1;
    const std::vector<std::string> lines = Lines(Format(s));
    EXPECT_EQ(lines[1], "AlwaysTop=1");
    EXPECT_EQ(lines[2], "COMPort=COM4");
    EXPECT_EQ(lines[6], "WinPos=10,500,20,300");
    // analyserSettingsPos is written under the Printfont key as left,top.
    EXPECT_EQ(lines[7], "Printfont=-5,7");
}

// Older copies match keys and record names by prefix: the added key must
// neither start nor be started by any of them.
TEST_F(SettingsFileTest, PanelSizeIsReadOnlyAsOfferedAndMeetsNoOlderName) {
    const std::string key = PanelSizeKey;
    auto neitherPrefix = [&](const std::string& other) {
        // Neither the new key may start with the other name, nor the other name with the new key,
        // so neither can match the other under prefix matching.
        EXPECT_NE(key.compare(0, other.size(), other), 0) << other;
        EXPECT_NE(other.compare(0, key.size(), key), 0) << other;
    };
    for (const char* name : SettingsKeyNames) neitherPrefix(name);
    for (const ParamDesc& p : Unit.tables.analyser) neitherPrefix(p.name);

    // Only 0, 100, 150, 200 and 300 are taken; any other value reads as 0. Unlike the older keys,
    // "PanelSizeX=200" is not taken, so the = must follow the key directly.
    const struct {
        const char* line;
        int32_t size;
    } cases[] = {
        {"PanelSize=200", 200}, {"PanelSize=150", 150}, {"PanelSize=300", 300}, {"PanelSize=100", 100},
        {"PanelSize=0", 0},     {"PanelSize=175", 0},   {"PanelSize=-200", 0},  {"PanelSize=x", 0},
        {"PanelSizeX=200", 0},  {"PanelSize", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(std::string(c.line) + "\r\n").panelSize, c.size) << c.line;
    ProgramSettingsData s;
    s.panelSize = 150;
    // A value written by Format reads back unchanged.
    EXPECT_EQ(Read(Format(s)).panelSize, 150);
}

// The web remote's two lines: none until it is set up, so that a program
// that never served writes the file it always wrote; then both, read back;
// no older name meets them.
TEST_F(SettingsFileTest, TheWebRemoteLinesComeOnlyOnceItIsSetUp) {
    for (const char* key : {WebRemoteKey, WebRemoteListenKey, WebRemoteOscKey}) {
        const std::string k = key;
        // Here only one direction is checked: no older key or record name may start any of the
        // three web remote keys.
        for (const char* name : SettingsKeyNames) EXPECT_NE(k.compare(0, std::strlen(name), name), 0) << name;
        for (const ParamDesc& p : Unit.tables.analyser) EXPECT_NE(k.compare(0, std::strlen(p.name), p.name), 0) << p.name;
    }
    // With defaults, no line of the file contains "WebRemote" at all.
    EXPECT_EQ(Format(ProgramSettingsData{}).find("WebRemote"), std::string::npos);

    ProgramSettingsData s;
    s.webRemote = 1;
    std::strcpy(s.webRemoteListen, "0.0.0.0:8080");
    const std::vector<std::string> lines = Lines(Format(s));
    // The two extra lines come last: WebRemote, then WebRemoteListen. There is no OSC line, since
    // webRemoteOsc is empty.
    ASSERT_EQ(lines.size(), static_cast<size_t>(SettingsFileLines + SettingsAddedLines + 2));
    EXPECT_EQ(lines[lines.size() - 2], "WebRemote=1");
    EXPECT_EQ(lines.back(), "WebRemoteListen=0.0.0.0:8080");
    const ProgramSettingsData back = Read(Format(s));
    EXPECT_EQ(back.webRemote, 1);
    EXPECT_STREQ(back.webRemoteListen, "0.0.0.0:8080");

    // Turned off again, the chosen address stays; a value too long for
    // an address is not taken.
    s.webRemote = 0;
    EXPECT_EQ(Read(Format(s)).webRemote, 0);
    EXPECT_STREQ(Read(Format(s)).webRemoteListen, "0.0.0.0:8080");
    // An 80-character value is refused, and the default address is kept.
    EXPECT_STREQ(Read("WebRemoteListen=" + std::string(80, '1') + "\r\n").webRemoteListen, DefaultWebRemoteListen);
    // Any nonzero value is read as 1.
    EXPECT_EQ(Read("WebRemote=7\r\n").webRemote, 1);
}

// OSC's line follows the web remote's only while OSC is on; an empty value
// is off, and neither other web remote line is taken for it.
TEST_F(SettingsFileTest, TheOscLineComesOnlyWhileOscIsOn) {
    ProgramSettingsData s;
    s.webRemote = 1;
    // With the remote on but OSC empty, no OSC line is written.
    EXPECT_EQ(Format(s).find(WebRemoteOscKey), std::string::npos);
    std::strcpy(s.webRemoteOsc, "0.0.0.0:9072");
    s.webRemote = 0;
    const std::vector<std::string> lines = Lines(Format(s));
    // An OSC address alone brings in all three lines, with WebRemote=0 first and the OSC line
    // last.
    ASSERT_EQ(lines.size(), static_cast<size_t>(SettingsFileLines + SettingsAddedLines + 3));
    EXPECT_EQ(lines[lines.size() - 3], "WebRemote=0");
    EXPECT_EQ(lines.back(), "WebRemoteOsc=0.0.0.0:9072");
    const ProgramSettingsData back = Read(Format(s));
    EXPECT_STREQ(back.webRemoteOsc, "0.0.0.0:9072");
    EXPECT_STREQ(back.webRemoteListen, DefaultWebRemoteListen);
    EXPECT_EQ(back.webRemote, 0);
    // A later empty OSC line overrides the written address and turns OSC off.
    EXPECT_STREQ(Read(Format(s) + "WebRemoteOsc=\r\n").webRemoteOsc, "");
}

TEST_F(SettingsFileTest, TooSmallABufferWritesNothing) {
    char buffer[100];
    // 100 characters cannot hold the file: the result is 0 and an empty string, not a cut-off
    // file.
    EXPECT_EQ(FormatSettingsFile(Unit.tables, ProgramSettingsData{}, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST_F(SettingsFileTest, WhatIsWrittenReadsBackUnchanged) {
    ProgramSettingsData s;
    s.alwaysTop = 1;
    std::strcpy(s.portName, "COM3");
    s.safeMode = 0;
    s.screenSaverOff = 1;
    s.helpLanguage = 1;
    s.mainWindowRect = {-20, 40, 779, 316};
    s.analyserSettingsPos = {11, 12};
    const ProgramSettingsData back = Read(Format(s));
    EXPECT_EQ(back.alwaysTop, 1);
    EXPECT_STREQ(back.portName, "COM3");
    EXPECT_EQ(back.safeMode, 0);
    EXPECT_EQ(back.screenSaverOff, 1);
    EXPECT_EQ(back.helpLanguage, 1);
    EXPECT_EQ(back.mainWindowRect.left, -20);
    EXPECT_EQ(back.mainWindowRect.top, 40);
    EXPECT_EQ(back.mainWindowRect.right, 779);
    EXPECT_EQ(back.mainWindowRect.bottom, 316);
    EXPECT_EQ(back.analyserSettingsPos.left, 11);
    EXPECT_EQ(back.analyserSettingsPos.top, 12);
    // Each analyser line carries the value already held, so no record is marked and nothing is
    // counted.
    EXPECT_EQ(Unit.link.transmitCount, 0) << "unchanged analyser values are not sent";
}

// Expected fields after reading a one-line file; every other field keeps its default.
struct KeyCase {
    const char* line;
    int32_t alwaysTop, helpLanguage;
    const char* port;
};

TEST_F(SettingsFileTest, KeysAreMatchedByPrefixAndReadLikeScanf) {
    // Keys must start the line and match case. Values read like scanf %i: "0x10" gives 16, "010"
    // gives 8, and leading blanks are skipped. An out-of-range number keeps the default. The port
    // takes the first word, at most 7 characters.
    const KeyCase cases[] = {
        {"AlwaysTop=1", 1, 0, "COM2"},
        {"AlwaysTop:1", 1, 0, "COM2"},  // the character after the key is not examined
        {"alwaystop=1", 0, 0, "COM2"},  // keys are case-sensitive
        {"AlwaysTop=0x10", 16, 0, "COM2"},
        {"AlwaysTop=010", 8, 0, "COM2"},
        {"AlwaysTop= -3", -3, 0, "COM2"},
        {"AlwaysTop=x", 0, 0, "COM2"},
        {"AlwaysTop", 0, 0, "COM2"},  // ends with the key: nothing read
        {"AlwaysTop=99999999999", 0, 0, "COM2"},
        {"  AlwaysTop=1", 0, 0, "COM2"},
        {"HelpLanguage=1", 0, 1, "COM2"},
        {"HelpLanguage=0x1", 0, 1, "COM2"},
        {"HelpLanguage=2", 0, 0, "COM2"},  // outside the help file table
        {"HelpLanguage=-1", 0, 0, "COM2"},
        {"COMPort=COM3", 0, 0, "COM3"},
        {"COMPort= COM4 trailing words", 0, 0, "COM4"},
        {"COMPort=COM1234", 0, 0, "COM1234"},
        {"COMPort=COM12345", 0, 0, "COM2"},  // longer than the 7-character field
        {"COMPort=\\\\.\\COM10", 0, 0, "COM2"},
        {"COMPort=", 0, 0, "COM2"},
        {"COMPort", 0, 0, "COM2"},
        {"[Settings]", 0, 0, "COM2"},
        {"", 0, 0, "COM2"},
    };
    for (const KeyCase& c : cases) {
        const ProgramSettingsData s = Read(std::string(c.line) + "\r\n");
        EXPECT_EQ(s.alwaysTop, c.alwaysTop) << c.line;
        EXPECT_EQ(s.helpLanguage, c.helpLanguage) << c.line;
        EXPECT_STREQ(s.portName, c.port) << c.line;
    }
}

TEST_F(SettingsFileTest, RectanglesReadTheNumbersThatAreThere) {
    // A bare LF also ends a line.
    ProgramSettingsData s = Read("WinPos=10,500,20,300\n");
    EXPECT_EQ(s.mainWindowRect.left, 10);
    EXPECT_EQ(s.mainWindowRect.right, 500);
    EXPECT_EQ(s.mainWindowRect.top, 20);
    EXPECT_EQ(s.mainWindowRect.bottom, 300);

    // Only left and right are read; top and bottom keep the defaults 100 and 200 from
    // "WinPos=100,200,100,200".
    s = Read("WinPos=10,20\n");  // partly readable: the values so far
    EXPECT_EQ(s.mainWindowRect.left, 10);
    EXPECT_EQ(s.mainWindowRect.right, 20);
    EXPECT_EQ(s.mainWindowRect.top, 100);
    EXPECT_EQ(s.mainWindowRect.bottom, 200);

    // The blank after 1 stops the scan, so only left is taken.
    s = Read("WinPos=1 ,2,3,4\n");  // the comma must follow the number
    EXPECT_EQ(s.mainWindowRect.left, 1);
    EXPECT_EQ(s.mainWindowRect.right, 200);

    // The first line sets left 0x20 = 32 and top -7. The second sets only left to 5, so top stays
    // -7.
    s = Read("Printfont=0x20,-7\nPrintfont=5\n");  // the later line wins
    EXPECT_EQ(s.analyserSettingsPos.left, 5);
    EXPECT_EQ(s.analyserSettingsPos.top, -7);
}

TEST_F(SettingsFileTest, PrintpageSwallowsWhatFollowsOnItsLine) {
    // The Printpage value takes the rest of its line, so the record text inside it is never parsed
    // as a record.
    const ProgramSettingsData s = Read("Printpage=Input Select Left=2.000000\r\n");
    (void)s;
    EXPECT_EQ(Analyser(0).value, 0.0);
    EXPECT_EQ(Unit.link.transmitCount, 0);
}

// marked means both SendPending and Redraw are set on the record.
struct RecordCase {
    const char* line;
    int id;
    double expected;
    bool marked;
};

TEST_F(SettingsFileTest, AnalyserLinesAreLimitedAndMarkedForSending) {
    // Worked cases: Rise Time (35) starts at 10 and is held to 0..200, so 500 gives 200 and -4
    // gives 0. Release Time (36) goes to 0.3 at 0. Any one character may separate name and value.
    // nan, inf and unreadable values change nothing.
    const RecordCase cases[] = {
        {"Analyser Rise Time=500", 35, 200.0, true},
        {"Analyser Rise Time=10", 35, 10.0, false},  // equal to the value: nothing
        {"Analyser Rise Time=-4", 35, 0.0, true},
        {"Analyser Release Time=0", 36, 0.3, true},  // not above min gives min
        {"Analyser Release Time=2.5", 36, 2.5, true},
        {"Analyser Release Time 2.5", 36, 2.5, true},  // any separator
        {"Analyser Freeze=1.000000", 46, 0.0, false},  // never restored
        {"Analyser Rise Time=abc", 35, 10.0, false},
        {"Analyser Rise Time=nan", 35, 10.0, false},
        {"Analyser Rise Time=inf", 35, 10.0, false},
        {"Analyser Rise Time=", 35, 10.0, false},
        {"Analyser Rise Time", 35, 10.0, false},
        {"analyser rise time=20", 35, 10.0, false},
        {"Level Meter Display=0.000000", 51, 0.0, true},
    };
    for (const RecordCase& c : cases) {
        // Each case starts from a fresh table and a zero count, because the previous case may have
        // changed the record.
        FreshStart();
        Read(std::string(c.line) + "\n");
        const ParamDesc& p = Analyser(c.id);
        EXPECT_EQ(p.value, c.expected) << c.line;
        EXPECT_EQ((p.flags & (SendPending | Redraw)) == (SendPending | Redraw), c.marked) << c.line;
        // Each changed record raises the count by exactly one.
        EXPECT_EQ(Unit.link.transmitCount, c.marked ? 1 : 0) << c.line;
    }
}

TEST_F(SettingsFileTest, EveryChangedRecordRaisesTransmitCount) {
    // The second "Dither=2" equals the value just set, so only three changes are counted.
    Read("Analyser Rise Time=20\nAnalyser Top Level=5\nDither=2\nDither=2\n");
    EXPECT_EQ(Unit.link.transmitCount, 3);
}

TEST_F(SettingsFileTest, OverlongLinesAreDroppedWhole) {
    // A line of up to 255 characters is read whether it ends in CR LF, LF or the end of the text;
    // at 256 the whole line is dropped.
    const std::string pad255 = "AlwaysTop=1" + std::string(244, ' ');  // 255 characters
    ASSERT_EQ(pad255.size(), 255u);
    EXPECT_EQ(Read(pad255 + "\r\n").alwaysTop, 1);
    EXPECT_EQ(Read(pad255 + "\n").alwaysTop, 1);
    EXPECT_EQ(Read(pad255).alwaysTop, 1);
    EXPECT_EQ(Read(pad255 + " \r\n").alwaysTop, 0);  // 256 characters

    // The tail of a long line is not read as a line of its own.
    const std::string tail = std::string(300, 'x') + "AlwaysTop=1\nSafeMode=0\n";
    const ProgramSettingsData s = Read(tail);
    EXPECT_EQ(s.alwaysTop, 0);
    EXPECT_EQ(s.safeMode, 0) << "the next line is read again";

    // A very long COMPort value never reaches the 7-character field.
    EXPECT_STREQ(Read("COMPort=" + std::string(5000, 'C') + "\n").portName, "COM2");
}

TEST_F(SettingsFileTest, ChunksOfAnySizeReadLikeTheWholeText) {
    ProgramSettingsData written;
    written.alwaysTop = 1;
    written.mainWindowRect = {1, 2, 3, 4};
    std::string text = Format(written);
    // The unterminated last line must still be applied, by EndSettingsRead.
    text += "Analyser Rise Time=150\r\nCOMPort=COM4";  // last line without a line end
    // Sizes 1, 2 and 7 split keys and CR LF pairs; 255 and 256 lie at the line limit; the last
    // feeds the whole text at once. Line state carries over between feeds in SettingsReader.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{255}, size_t{256}, text.size()}) {
        FreshStart();
        ProgramSettingsData s;
        SettingsReader reader;
        BeginSettingsRead(reader);
        for (size_t i = 0; i < text.size(); i += chunk)
            FeedSettingsText(Unit, reader, text.data() + i, std::min(chunk, text.size() - i), s);
        EndSettingsRead(Unit, reader, s);
        EXPECT_EQ(s.alwaysTop, 1) << chunk;
        EXPECT_EQ(s.mainWindowRect.bottom, 4) << chunk;
        EXPECT_STREQ(s.portName, "COM4") << chunk;
        EXPECT_EQ(Analyser(35).value, 150.0) << chunk;
        // Only Rise Time changes; the written analyser lines equal the values already held.
        EXPECT_EQ(Unit.link.transmitCount, 1) << chunk;
    }
}

TEST_F(SettingsFileTest, SectionsAreNotHonoured) {
    // Section headers, blank lines and unknown lines are skipped, so SafeMode under [Other] is
    // still read.
    const ProgramSettingsData s = Read("[Other]\nSafeMode=0\n[Settings]\n\nnoise\n");
    EXPECT_EQ(s.safeMode, 0);
}

}  // namespace
