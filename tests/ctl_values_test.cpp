// qiv72ctl's command line and its settings by name: what a user types and
// what the tool makes of it, without a unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ctl/capture_file.h"
#include "ctl/ctl_options.h"
#include "setup/setting_values.h"
#include "setup/setup_text.h"
#include "ctl/window_settings_port.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/test_support.h"

namespace {


// Table-driven tests of qiv72ctl's argument parser and of its layer for settings by name, run
// without a unit. ParseCtlOptions takes argv together with two fallback ports; ParseSettingValue
// reads typed text against one ParamDesc found by FindUnitSetting and returns ok, value, error and
// note; WireValue gives the value after the wire's rounding. The CtlValues fixture calls
// FreshStart before each test, and those tests then search Unit.tables. The remaining tests cover
// function names, memory names, the port read from the window program's settings text, file names,
// and the parsing of capture files.
struct OptionCase {
    // Arguments after the program name, which the loop puts in front.
    std::vector<const char*> argv;
    bool ok;
    const char* command;
    // Checked only when ok; "/env" is the fallback port the parser is handed and stands whenever
    // no --port is typed.
    const char* port;
};

TEST(CtlOptions, CommandsArgumentsAndPorts) {
    // Words after status are setting names, so "status extra" passes, while watch and list refuse
    // extras; an embedded newline or a --timeout of 0 or text is refused.
    const OptionCase cases[] = {
        {{"status"}, true, "status", "/env"},
        {{"--port", "/dev/ttyS0", "status"}, true, "status", "/dev/ttyS0"},
        {{"status", "--port", "/dev/ttyS0"}, true, "status", "/dev/ttyS0"},
        {{"set", "Dither=off", "Dither=1"}, true, "set", "/env"},
        {{"capture", "f.txt", "--seconds", "2"}, true, "capture", "/env"},
        {{"capture", "f.txt"}, true, "capture", "/env"},  // until Ctrl+C
        {{"-p", "/dev/ttyS1", "status"}, true, "status", "/dev/ttyS1"},
        {{"--port=/dev/ttyS2", "status"}, true, "status", "/dev/ttyS2"},
        {{"status", "Dither", "sample rate"}, true, "status", "/env"},
        {{"list"}, true, "list", "/env"},
        {{"list", "stereo", "x"}, false, "", ""},
        {{"get", "-"}, true, "get", "/env"},
        {{"status", "--timeout=2", "-t", "3", "-y"}, true, "status", "/env"},
        {{"status", "--json=1"}, false, "", ""},
        {{"status", "--port="}, false, "", ""},
        {{"help", "frob"}, false, "", ""},
        {{"status", "-x"}, false, "", ""},
        {{"captu\nre"}, false, "", ""},
        {{"status", "--timeout=\n"}, false, "", ""},
        {{"status", "extra"}, true, "status", "/env"},  // a setting name
        {{"watch", "extra"}, false, "", ""},
        {{"store", "1"}, false, "", ""},
        {{"set"}, false, "", ""},
        {{"frobnicate"}, false, "", ""},
        {{}, false, "", ""},
        {{"status", "--timeout", "0"}, false, "", ""},
        {{"status", "--timeout", "x"}, false, "", ""},
        {{"status", "--port"}, false, "", ""},
        {{"status", "--colour"}, false, "", ""},
    };
    for (const OptionCase& c : cases) {
        std::vector<const char*> argv = {"qiv72ctl"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        CtlOptions o;
        std::string error;
        // The fourth argument is the first fallback port and the fifth the last resort; the
        // nullptr call below shows the fifth being used.
        const bool ok = ParseCtlOptions(static_cast<int>(argv.size()), argv.data(), "/env", "/default", &o, &error);
        SCOPED_TRACE(c.argv.empty() ? "(none)" : c.argv[0]);
        ASSERT_EQ(ok, c.ok) << error;
        if (!ok) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // one line, whatever was typed
            continue;
        }
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.port, c.port);
    }
    CtlOptions o;
    std::string error;
    // --timeout is in seconds with fractions: 1.5 becomes 1500 ms.
    const char* argv[] = {"qiv72ctl", "status", "--timeout", "1.5"};
    ASSERT_TRUE(ParseCtlOptions(4, argv, nullptr, "/default", &o, &error));
    EXPECT_EQ(o.port, "/default");
    EXPECT_EQ(o.timeoutMs, 1500);
    // Help in every form names the command it is about.
    const std::pair<std::vector<const char*>, const char*> helps[] = {
        {{"--help"}, ""}, {{"-h"}, ""}, {{"help"}, ""}, {{"help", "set"}, "set"}, {{"set", "--help"}, "set"},
        {{"restore", "-h"}, "restore"},
    };
    for (const auto& [args, command] : helps) {
        std::vector<const char*> argv = {"qiv72ctl"};
        argv.insert(argv.end(), args.begin(), args.end());
        CtlOptions h;
        ASSERT_TRUE(ParseCtlOptions(static_cast<int>(argv.size()), argv.data(), nullptr, "/d", &h, &error)) << error;
        EXPECT_TRUE(h.help);
        EXPECT_EQ(h.command, command);
        // Bare help forms leave command empty; a named command must have help text starting with
        // its usage line.
        if (*command != '\0') {
            ASSERT_NE(CommandHelp(command), nullptr);
            // rfind at position 0 is a prefix test: the text must begin "Usage: qiv72ctl set" for
            // set.
            EXPECT_EQ(std::string(CommandHelp(command)).rfind(std::string("Usage: qiv72ctl ") + command, 0), 0u);
        }
    }
}

class CtlValues : public ::testing::Test {
protected:
    void SetUp() override { FreshStart(); }
};

// `value` is compared only when ok; a refusal must carry a non-empty error.
struct ValueCase {
    int function;
    const char* name;
    const char* text;
    bool ok;
    double value;
};

// Values as typed: each means one thing or is refused with the reason.
TEST_F(CtlValues, ValuesAsTyped) {
    constexpr int D = FunctionDualMono, S = FunctionStereo, A = FunctionAnalyser;
    // Selections return the label's index, so "MicPh" and "#2" both give 2.0, while a bare "2" is
    // refused; Sample Rate "48" is label 2, and numbers outside the labels, such as "50", are
    // refused.
    const ValueCase cases[] = {
        // Switches.
        {D, "Phase Invert Left", "on", true, 1.0},   {D, "Phase Invert Left", "OFF", true, 0.0},
        {D, "Phase Invert Left", "1", true, 1.0},    {D, "Phase Invert Left", " true ", true, 1.0},
        {D, "Phase Invert Left", "No", true, 0.0},   {D, "Phase Invert Left", "yes", true, 1.0},
        {D, "Phase Invert Left", "2", false, 0},     {D, "Phase Invert Left", "onn", false, 0},
        // Selections: a label, without case, blanks or its unit; "#N" for label N.
        {D, "Input Select Left", "mic", true, 1.0},  {D, "Input Select Left", " MicPh ", true, 2.0},
        {D, "Input Select Left", "micph", true, 2.0}, {D, "Input Select Left", "#2", true, 2.0},
        {D, "Input Select Left", "2", false, 0},     {D, "Input Select Left", "7", false, 0},
        {D, "Input Select Left", "#3", false, 0},    {D, "Input Select Left", "#-1", false, 0},
        {D, "Input Select Left", "#", false, 0},     {D, "Input Select Left", "1.5", false, 0},
        {D, "Input Select Left", "tape", false, 0},
        {D, "Sample Rate", "48", true, 2.0},         {D, "Sample Rate", "48 kHz", true, 2.0},
        {D, "Sample Rate", "48.0 kHz", true, 2.0},   {D, "Sample Rate", "48.0kHz", true, 2.0},
        {D, "Sample Rate", "44.1", true, 1.0},       {D, "Sample Rate", "wck>48khz", true, 7.0},
        {D, "Sample Rate", "48 Hz", false, 0},       {D, "Sample Rate", "50", false, 0},
        {D, "Audio Wordlength", "16", true, 1.0},    {D, "Audio Wordlength", "16 bit", true, 1.0},
        {D, "Audio Wordlength", "24", true, 3.0},    {D, "Audio Wordlength", "12", false, 0},
        {D, "Dither", "0.5", true, 1.0},             {D, "Dither", "off", true, 0.0},
        {D, "Channel Status", "cons. w/o copyr.", true, 1.0},
        {A, "Analyser Type Select", "10-Band Q=2.5", true, 1.0}, {A, "Analyser Type Select", "10", false, 0},
        {A, "Analyser Top Level", "-70", true, 0.0}, {A, "Analyser Top Level", "0 dB", true, 7.0},
        // Numbers: the dialogs' form within range, the record's unit allowed.
        {D, "Expander Ratio Left", "3.25", true, 3.25}, {D, "Expander Ratio Left", "3x", false, 0},
        {D, "Expander Ratio Left", "", false, 0},    {D, "Expander Ratio Left", "nan", false, 0},
        {D, "Expander Ratio Left", "inf", false, 0}, {D, "Expander Ratio Left", "0x3", false, 0},
        {D, "Expander Ratio Left", "3.", true, 3.0}, {D, "Expander Ratio Left", ".5e1", true, 5.0},
        {D, "Delay Time Left", "120 ms", true, 120.0}, {D, "Delay Time Left", "120 s", false, 0},
        {D, "Delay Time Left", "9999", false, 0},    {D, "Delay Time Left", "-1", false, 0},
        {D, "Expander Threshold Left", "-1e400", false, 0},
        // The Stereo table's misspelt name takes the right one too.
        {S, "Expander Release", "5", true, 5.0},     {S, "expander relaese", "25.5", true, 25.5},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.text);
        // A name missing from the table fails here, before any value is read.
        const ParamDesc* p = FindUnitSetting(Unit.tables, c.function, c.name);
        ASSERT_NE(p, nullptr);
        const ValueReading r = ParseSettingValue(*p, c.text);
        ASSERT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) EXPECT_DOUBLE_EQ(r.value, c.value);
        else EXPECT_FALSE(r.error.empty());
    }
}

TEST_F(CtlValues, ARefusalNamesWhatTheSettingTakesAndClampSaysWhatItDid) {
    const ParamDesc* input = FindUnitSetting(Unit.tables, FunctionDualMono, "Input Select Left");
    // The refusal lists the labels and the # range from 0 to the last index.
    EXPECT_EQ(ParseSettingValue(*input, "7").error, "Input Select Left takes Line, Mic, MicPh (or #0 to #2): \"7\"");
    const ParamDesc* delay = FindUnitSetting(Unit.tables, FunctionDualMono, "Delay Time Left");
    ValueReading r = ParseSettingValue(*delay, "9999");
    EXPECT_TRUE(Has(r.error, "out of range 0.0 to 170.0 ms")) << r.error;
    // The third argument clamps: 9999 becomes the maximum 170.0, with a note saying so; an
    // in-range 12 gets no note.
    r = ParseSettingValue(*delay, "9999", true);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.value, 170.0);
    EXPECT_TRUE(Has(r.note, "limited to 170.0")) << r.note;
    r = ParseSettingValue(*delay, "12", true);
    EXPECT_TRUE(r.ok && r.note.empty());
    EXPECT_FALSE(ParseSettingValue(*delay, "0x10", true).ok);  // clamping is no licence for other forms
}

TEST_F(CtlValues, NamesCaseClosestAndWhatIsNotTheUnits) {
    // Lookup ignores case; Stereo has no per-side low cut, readouts and panel-only fields are not
    // unit settings.
    EXPECT_NE(FindUnitSetting(Unit.tables, FunctionDualMono, "low cut frequency LEFT"), nullptr);
    EXPECT_EQ(FindUnitSetting(Unit.tables, FunctionStereo, "Low Cut Frequency Right"), nullptr);  // Dual Mono only
    EXPECT_EQ(FindUnitSetting(Unit.tables, FunctionDualMono, "Peak Hold Left"), nullptr);        // a readout
    EXPECT_EQ(FindUnitSetting(Unit.tables, FunctionAnalyser, "Analyser Size"), nullptr);         // the panel's, not the unit's
    // A misspelt name still yields three suggestions, with the nearest first.
    const std::vector<std::string> near = ClosestSettingNames(Unit.tables, FunctionDualMono, "Low Cut Frequncy Left", 3);
    ASSERT_EQ(near.size(), 3u);
    EXPECT_EQ(near[0], "Low Cut Frequency Left");
    EXPECT_EQ(UnitSettingsOf(Unit.tables, FunctionDualMono).size(), 48u);
}

TEST_F(CtlValues, TheValueAfterTheWiresRounding) {
    const ParamDesc* ratio = FindUnitSetting(Unit.tables, FunctionDualMono, "Expander Ratio Left");        // tenths
    const ParamDesc* threshold = FindUnitSetting(Unit.tables, FunctionDualMono, "Expander Threshold Left");  // signed, cut
    const ParamDesc* delay = FindUnitSetting(Unit.tables, FunctionDualMono, "Delay Time Left");              // tenths word
    const ParamDesc* lowCut = FindUnitSetting(Unit.tables, FunctionDualMono, "Low Cut Frequency Left");      // byte, cut
    // Ratio rounds to tenths (3.26 to 3.3), threshold drops its fraction (-60.7 to -60.0), delay
    // rounds to tenths (123.45 to 123.5), low cut drops it (120.9 to 120.0).
    EXPECT_DOUBLE_EQ(WireValue(FunctionDualMono, *ratio, 3.26), 3.3);
    EXPECT_DOUBLE_EQ(WireValue(FunctionDualMono, *threshold, -60.7), -60.0);
    EXPECT_DOUBLE_EQ(WireValue(FunctionDualMono, *delay, 123.45), 123.5);
    EXPECT_DOUBLE_EQ(WireValue(FunctionDualMono, *lowCut, 120.9), 120.0);
}

TEST(CtlFunctions, NamesAsStatusPrintsThemOrAsWords) {
    const std::pair<const char*, int> cases[] = {
        {"Dual Mono", FunctionDualMono}, {"dual-mono", FunctionDualMono}, {"DUAL_MONO", FunctionDualMono},
        {"stereo", FunctionStereo},      {"Analyser", FunctionAnalyser},  {"analyzer", FunctionAnalyser},
        {"mono", FunctionNone},          {"", FunctionNone},              {"2", FunctionNone},
    };
    // Case, dashes, underscores and the "analyzer" spelling are all accepted; other words, the
    // empty string and digits give FunctionNone.
    for (const auto& [text, function] : cases) EXPECT_EQ(FunctionFromArgument(text), function) << text;
}

TEST(CtlMemoryNames, WhatTheUnitCanShowAndHowStoreWritesIt) {
    const std::pair<const char*, bool> cases[] = {
        {"MiXed 9", true},      {"TenLetters", true}, {"TenLetters  ", true}, {"", true},
        {"ElevenChars", false}, {"a@b", false},       {"tab\there", false},   {"caf\xc3\xa9", false},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false},
    };
    // Up to ten characters, trailing blanks not counted, and empty is allowed; characters the unit
    // cannot show are refused, and length is counted in characters, not bytes.
    for (const auto& [name, ok] : cases) EXPECT_EQ(MemoryNameProblem(name).empty(), ok) << name;
    // Six two-byte characters are six characters, not twelve bytes.
    EXPECT_TRUE(Has(MemoryNameProblem("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), "cannot show"));
    EXPECT_TRUE(Has(MemoryNameProblem("ElevenChars"), "11 characters"));
    // The store dialog's form is upper case with trailing blanks cut: "MiXed 9  " becomes "MIXED
    // 9".
    EXPECT_EQ(StoreDialogName("MiXed 9  "), "MIXED 9");
}

TEST(CtlPorts, TheWindowProgramsPortFromItsSettings) {
    const std::pair<const char*, const char*> cases[] = {
        {"[Settings]\r\nAlwaysTop=0\r\nCOMPort=COM12\r\nSafeMode=1\r\n", "COM12"},
        {"COMPort=  COM3 extra\n", "COM3"},
        {"COMPort=COM4567890\n", ""},  // too long for a port name: the window program keeps its own
        {"COMPort=\n", ""},
        {"AlwaysTop=1\n", ""},
        {"", ""},
    };
    // The COMPort value is taken up to the first blank after leading ones, with CRLF endings
    // accepted; an empty, missing or too-long value gives "".
    for (const auto& [text, port] : cases) EXPECT_EQ(PortFromSettingsText(text), port) << text;
}

TEST(CtlFileNames, GetAddsTheExtensionOnlyToAPlainName) {
    const std::pair<const char*, const char*> cases[] = {
        {"live", "live.c72"},         {"dir/live", "dir/live.c72"}, {"live.c72", "live.c72"},
        {"setup.txt", "setup.txt"},   {"-", "-"},                   {"/dev/stdout", "/dev/stdout"},
        {"/dev/ttyS0", "/dev/ttyS0"}, {"con", "con"},               {"NUL.txt", "NUL"},
        {"COM3", "COM3"},             {"COMPARE", "COMPARE.c72"},
    };
    for (const auto& [path, written] : cases) {
        // ".c72" is added only to a name without an extension that is not "-", a /dev path or a
        // device name; "COMPARE" is not COM3 and gets the extension.
        const std::string got = WithSetupExtension(FunctionDualMono, path);
        // The "NUL" entry is checked against the input itself, so "NUL.txt" must come back exactly
        // as typed.
        if (std::string(written) == "NUL") EXPECT_EQ(got, path);
        else EXPECT_EQ(got, written) << path;
    }
}

TEST(CtlFileNames, MemoryNamesFitForFiles) {
    EXPECT_EQ(FileSafeName("Live Stage"), "Live Stage");
    // Each of / : * ? and a trailing dot becomes "_"; an empty name becomes "unnamed".
    EXPECT_EQ(FileSafeName("A/B:C*?"), "A_B_C__");
    EXPECT_EQ(FileSafeName("end."), "end_");
    EXPECT_EQ(FileSafeName(""), "unnamed");
}

TEST(CaptureFile, RefusesWhatIsNotACapture) {
    // Refused: empty text, another header version, a bad hex byte field, a time going back from 9
    // to 5, a time that is not a number or overflows.
    const char* const bad[] = {
        "", "QIV72 capture 2\n", "QIV72 capture 1\n5 37383\n", "QIV72 capture 1\n5 zz\n",
        "QIV72 capture 1\n9 37\n5 38\n", "QIV72 capture 1\nx 37\n", "QIV72 capture 1\n99999999999999999999 37\n",
    };
    for (const char* text : bad) {
        std::vector<CaptureChunk> chunks;
        std::string error;
        EXPECT_FALSE(ParseCapture(text, std::strlen(text), &chunks, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    const uint8_t bytes[] = {0x37, 0x38, 0x00, 0xFF};
    // A CRLF header and a "#" line are accepted; four bytes, including 0x00 and 0xFF, at time 12
    // come back as one chunk.
    const std::string text = std::string(CaptureHeader) + "\r\n# port x\n" + FormatCaptureChunk(12, bytes, 4);
    std::vector<CaptureChunk> chunks;
    std::string error;
    ASSERT_TRUE(ParseCapture(text.data(), text.size(), &chunks, &error)) << error;
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].micros, 12);
    EXPECT_EQ(chunks[0].bytes, std::vector<uint8_t>(bytes, bytes + 4));
}

}  // namespace
