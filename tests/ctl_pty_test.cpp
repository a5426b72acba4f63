// qiv72ctl as a user runs it, against qiv72sim on a pseudo-terminal: what
// it prints, its exit codes, and what the unit's state file holds after.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ctl/capture_file.h"
#include "setup/setting_values.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
// Upper bound, 120000 ms or two minutes, on waiting for any qiv72ctl run, so a tool that hangs
// fails its test instead of stalling the whole suite.
constexpr int ProgramCeilingMs = 120000;

// What one qiv72ctl run left behind: its exit code, the text it wrote to standard output and
// standard error, and the wall time from launch to exit on the steady clock.
struct Result {
    int code;
    std::string out, err;
    double seconds;
};

// Each test gets its own temporary directory for links, state files, setups and captures;
// simulators started in a test live in sims_ until TearDown releases them.
class Qiv72ctl : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array rather
        // than a string literal.
        char t[] = "/tmp/qiv72ctl_test.XXXXXX";
        dir_ = mkdtemp(t);
        FreshStart();
    }
    void TearDown() override {
        // Release the simulators first, before the directory holding their links and state files
        // is removed.
        sims_.clear();
        std::error_code ec;
        // The error_code overload keeps remove_all from throwing; after a failure the directory
        // stays and its path goes to stderr so the files can be inspected.
        if (!HasFailure()) std::filesystem::remove_all(dir_, ec);
        else std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // A simulator on its own link; returns the link's path.
    std::string StartSim(const std::string& name, std::vector<std::string> extra) {
        // The simulator makes its link at Path(name) and keeps the unit's state in name.state,
        // which State() reads back.
        const std::string link = Path(name);
        std::vector<std::string> args = {QIV72SIM_PATH, "--quiet", "--link", link, "--state-file", Path(name + ".state")};
        args.insert(args.end(), extra.begin(), extra.end());
        sims_.push_back(std::make_unique<ChildProcess>(args, Path(name + ".out"), Path(name + ".err")));
        // This is an EXPECT, not an ASSERT, so a slow start is reported but the test still
        // receives the link path and goes on.
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }, 5000));
        return link;
    }
    // The simulator's state file as plain text; tests either compare it whole, to prove nothing
    // changed, or parse it with NameValueLines.
    std::string State(const std::string& name) const { return ReadText(Path(name + ".state")); }

    // Every run gets --port and a 3 second --timeout ahead of its own arguments and writes to the
    // shared ctl.out and ctl.err, so callers must take the text from the returned Result and not
    // from the files.
    Result Ctl(const std::string& port, std::vector<std::string> args) {
        std::vector<std::string> all = {QIV72CTL_PATH, "--port", port, "--timeout", "3"};
        all.insert(all.end(), args.begin(), args.end());
        const auto start = Clock::now();
        ChildProcess c(all, Path("ctl.out"), Path("ctl.err"));
        const int code = c.Wait(ProgramCeilingMs);
        // Measured around the whole child process, start-up included; the port test compares it
        // with the timeout.
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        return {code, ReadText(Path("ctl.out")), ReadText(Path("ctl.err")), s};
    }

    std::string dir_;
    std::vector<std::unique_ptr<ChildProcess>> sims_;
};



// Reads, writes and saves settings through the tool, comparing what it shows and writes with the
// simulator's state file.
TEST_F(Qiv72ctl, StatusSetAndGetAsTheUnitHasThem) {
    const std::string port = StartSim("unit", {"--speed", "4"});
    Result r = Ctl(port, {"status"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The first three lines of plain status come in this order: function, link state, current
    // memory.
    EXPECT_TRUE(Has(r.out, "Function=Dual Mono\nLink=ONLINE\nCurrent Memory=1\n"));
    const auto state = NameValueLines(State("unit"));
    const auto shown = NameValueLines(r.out);
    for (int m = 1; m <= 16; ++m) EXPECT_EQ(shown.at("Memory " + std::to_string(m)), state.at("Memory " + std::to_string(m)));
    EXPECT_EQ(shown.at("Low Cut Frequency Left"), state.at("Low Cut Frequency Left"));

    r = Ctl(port, {"status", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind with position 0 is a starts-with test: the JSON object must open with exactly these
    // fields in this order.
    EXPECT_EQ(r.out.rfind("{\"function\":\"Dual Mono\",\"online\":true,\"currentMemory\":1,\"memories\":[", 0), 0u);
    EXPECT_TRUE(Has(r.out, "\"Input Select Left\":\"Line\""));

    // Names match regardless of case and labels map to their index (MIC becomes 1, on becomes 1);
    // with --clamp, 9999 ms of delay is limited to 170 and a note goes to stderr instead of a
    // refusal.
    r = Ctl(port, {"set", "--clamp", "Low Cut Frequency Left=120", "input select left=MIC", "Phase Invert Right=on",
                   "Delay Time Left=9999"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto after = NameValueLines(State("unit"));
    EXPECT_EQ(after.at("Low Cut Frequency Left"), "120");
    EXPECT_EQ(after.at("Input Select Left"), "1");
    EXPECT_EQ(after.at("Phase Invert Right"), "1");
    EXPECT_EQ(after.at("Delay Time Left"), "170");  // limited like a panel edit
    EXPECT_TRUE(Has(r.err, "Delay Time Left: 9999 limited to 170.0")) << r.err;

    // A misspelt name exits 2 and names the closest setting.
    r = Ctl(port, {"set", "Low Cut Frequncy Left=80"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err, "closest: Low Cut Frequency Left")) << r.err;
    r = Ctl(port, {"set", "Low Cut Frequency Left=eighty"});
    EXPECT_EQ(r.code, 2);
    // Two values for one setting in one call: the whole call is refused, and Dither keeps the
    // value it had after the previous set.
    r = Ctl(port, {"set", "Dither=2", "Dither=tape"});  // nothing changes when one is wrong
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(NameValueLines(State("unit")).at("Dither"), after.at("Dither"));

    // The path has no extension; the tool writes setup.c72 and leaves no setup.c72.part behind.
    r = Ctl(port, {"get", Path("setup")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string file = ReadText(Path("setup.c72"));
    EXPECT_EQ(file.rfind("QIV-72 Dual Mono Configuration\nComment=\n", 0), 0u);
    EXPECT_TRUE(Has(file, "\nLow Cut Frequency Left=120.000000\n"));
    EXPECT_TRUE(Has(file, "\nWinPos=100,200,100,200\n"));
    EXPECT_FALSE(std::filesystem::exists(Path("setup.c72.part")));
}

// A simulator started with corruption and noise options and a fixed seed, so the faulty line
// behaves the same on every run.
TEST_F(Qiv72ctl, PutOverAFaultyLineLeavesTheUnitEqualToTheFile) {
    const std::string port = StartSim("unit", {"--corrupt", "0.05", "--noise", "0.02", "--seed", "7"});
    ASSERT_EQ(Ctl(port, {"get", Path("base.c72")}).code, 0);
    // Every one of the unit's settings gets another value; numbers off the
    // wire's grid, so that the unit's rounding shows.
    const auto base = NameValueLines(ReadText(Path("base.c72")));
    // Builds a file giving every Dual Mono setting a new value and records, per name, the value
    // the unit should end up holding.
    std::string text = "QIV-72 Dual Mono Configuration\nComment=all new\n";
    std::map<std::string, double> expected;
    for (const ParamDesc* p : UnitSettingsOf(Unit.tables, FunctionDualMono)) {
        const double old = std::strtod(base.at(p->name).c_str(), nullptr);
        double v = 0.0;
        // Numeric settings move 3.4 steps up, or to min plus 0.6 steps when that would pass max;
        // with step 1, old 100 and max 200 the file says 103.4. Labelled settings take the next
        // index, wrapping to min.
        if (p->kind == ControlKind::Numeric) v = old + p->step * 3.4 <= p->max ? old + p->step * 3.4 : p->min + p->step * 0.6;
        else v = old + 1.0 <= p->max ? old + 1.0 : p->min;
        char line[128];
        std::snprintf(line, sizeof line, "%s=%f\n", p->name, v);
        text += line;
        // The expectation is the value after the wire's rounding, not the value written in the
        // file.
        expected[p->name] = WireValue(FunctionDualMono, *p, v);
    }
    ASSERT_EQ(expected.size(), 48u);
    // A line that is no setting and a short WinPos end the file; --lenient lets the put go ahead
    // despite them.
    std::ofstream(Path("new.c72")) << text << "garbage line\nWinPos=1,2\n";
    const Result r = Ctl(port, {"put", "--lenient", Path("new.c72")});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto state = NameValueLines(State("unit"));
    for (const auto& [name, v] : expected) EXPECT_NEAR(std::strtod(state.at(name).c_str(), nullptr), v, 1e-9) << name;
}

// Memory names, recalls and function changes, and how a setup from one function is handled under
// another.
TEST_F(Qiv72ctl, StoreRecallAndBoot) {
    const std::string port = StartSim("unit", {"--speed", "4", "--boot-pause", "400"});
    Result r = Ctl(port, {"store", "3", "MiXed 9"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The stored name comes back upper-cased; an 11-character name and memory 17 are refused with
    // exit 2.
    EXPECT_EQ(NameValueLines(State("unit")).at("Memory 3"), "MIXED 9");  // as the Store dialog writes it
    EXPECT_EQ(Ctl(port, {"store", "3", "ElevenChars"}).code, 2);
    EXPECT_EQ(Ctl(port, {"store", "17", "x"}).code, 2);
    r = Ctl(port, {"recall", "5"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(NameValueLines(State("unit")).at("Current Memory"), "5");
    // The function must be named as status shows it: mono is refused, Dual Mono is taken.
    EXPECT_EQ(Ctl(port, {"boot", "mono"}).code, 2);
    ASSERT_EQ(Ctl(port, {"boot", "Dual Mono"}).code, 0);  // as status names it
    // Saved while still in Dual Mono, so it can be put after the unit boots Stereo.
    ASSERT_EQ(Ctl(port, {"get", Path("dual")}).code, 0);
    r = Ctl(port, {"boot", "stereo"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(NameValueLines(State("unit")).at("Function"), "Stereo");
    // A Dual Mono file in Stereo: what Stereo has, and the rest named.
    r = Ctl(port, {"put", Path("dual.c72")});
    EXPECT_EQ(r.code, 2);  // another function's file: only when asked for
    EXPECT_TRUE(Has(r.err, ":1: a Dual Mono setup; the unit runs Stereo: nothing sent")) << r.err;
    r = Ctl(port, {"put", "--lenient", Path("dual.c72")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "is a Dual Mono setup; the unit runs Stereo")) << r.err;
    EXPECT_TRUE(Has(r.err, "skipped: ") && Has(r.err, "Expander Release Left")) << r.err;
    // Stereo has memories 1 to 6, so recalling 7 is refused.
    EXPECT_EQ(Ctl(port, {"recall", "7"}).code, 2);  // Stereo has 6
    // Analyzer is accepted here although the refusal below spells it Analyser; a unit in that
    // function has no memories to back up.
    r = Ctl(port, {"boot", "Analyzer"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = Ctl(port, {"backup", Path("none"), "--yes"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err, "Analyser has no memories")) << r.err;
}

// Each kind of bad port ends with exit 3 and a message naming the port: a missing path, a plain
// file, /dev/null, a terminal nobody answers on, and a port already held.
TEST_F(Qiv72ctl, PortProblemsEndWithExitThreeWithinTheTimeout) {
    std::ofstream(Path("plain")) << "x";
    for (const std::string& port : {Path("missing"), Path("plain"), std::string("/dev/null")}) {
        const Result r = Ctl(port, {"status"});
        EXPECT_EQ(r.code, 3) << port;
        EXPECT_TRUE(Has(r.err, "port " + port)) << r.err;
    }
    // A line with no unit on it.
    int master = -1, slave = -1;
    char name[128];
    // openpty gives a terminal with nothing on the far end; with --timeout 3 the tool must give up
    // well inside 6 seconds.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    Result r = Ctl(name, {"status"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.err, "no unit answering")) << r.err;
    EXPECT_LT(r.seconds, 6.0);
    close(master);
    close(slave);

    // A second reader is refused while the first holds the port.
    const std::string port = StartSim("unit", {"--speed", "4"});
    // A three-second JSON watch holds the port while a second run tries it; the test waits until
    // the watch has printed before making that attempt.
    ChildProcess first({QIV72CTL_PATH, "--port", port, "watch", "--json", "--seconds", "3"}, Path("w.out"), Path("w.err"));
    ASSERT_TRUE(WaitFor([&] { return !ReadText(Path("w.out")).empty(); }, 5000));
    r = Ctl(port, {"status"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.err, "in use")) << r.err;
    // The held port does not disturb the first reader: it runs its full time and exits 0.
    EXPECT_EQ(first.Wait(10000), 0);
    // One JSON object per frame.
    std::istringstream lines(ReadText(Path("w.out")));
    std::string line;
    int objects = 0;
    while (std::getline(lines, line)) {
        // Each output line is one complete object starting with the frame field; more than 50 of
        // them over the three seconds.
        EXPECT_EQ(line.rfind("{\"frame\":", 0), 0u) << line;
        EXPECT_TRUE(Has(line, "\"Level Meter Left\":") && line.back() == '}') << line;
        ++objects;
    }
    EXPECT_GT(objects, 50);
}

// A backup leaves the unit unchanged and writes a file per memory plus the live setup; restoring
// that folder brings the state file back byte for byte.
TEST_F(Qiv72ctl, BackupThenRestoreAllSixteenMemories) {
    const std::string port = StartSim("unit", {"--speed", "4"});
    ASSERT_EQ(Ctl(port, {"set", "Low Cut Frequency Left=77"}).code, 0);
    ASSERT_EQ(Ctl(port, {"store", "5", "MiXed Case"}).code, 0);
    ASSERT_EQ(Ctl(port, {"recall", "4"}).code, 0);
    // These values are set live after recalling memory 4 and never stored, so only live.c72 can
    // keep them.
    ASSERT_EQ(Ctl(port, {"set", "Low Cut Frequency Left=99", "Dither=#2"}).code, 0);  // live, not stored
    const std::string before = State("unit");

    // The port does not exist, yet the exit is 2 and not 3: without a terminal and without --yes,
    // the refusal comes before the port is opened.
    Result r = Ctl(Path("no-port"), {"backup", Path("a")});  // no terminal to ask, no --yes: not even the port
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err, "give --yes")) << r.err;
    r = Ctl(port, {"backup", Path("a"), "--yes"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(State("unit"), before);
    // Sixteen memories plus live.c72; files are named by two-digit memory number and memory name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("a")), {}), 17);  // and live.c72
    EXPECT_TRUE(Has(ReadText(Path("a/05 MIXED CASE.c72")), "\nComment=MIXED CASE\nInput Select Left="));
    EXPECT_TRUE(Has(ReadText(Path("a/05 MIXED CASE.c72")), "\nLow Cut Frequency Left=77.000000\n"));
    EXPECT_TRUE(Has(ReadText(Path("a/03 Guitar.c72")), "\nComment=Guitar\n"));  // the unit's names as they are
    EXPECT_TRUE(Has(ReadText(Path("a/live.c72")), "\nComment=live setup; memory 4 was current\n"));
    EXPECT_TRUE(Has(ReadText(Path("a/live.c72")), "\nLow Cut Frequency Left=99.000000\n"));
    EXPECT_TRUE(Has(r.err, "a/live.c72 keeps a copy")) << r.err;

    // Other settings under other names in two memories, then back.
    ASSERT_EQ(Ctl(port, {"store", "2", "junk"}).code, 0);
    ASSERT_EQ(Ctl(port, {"set", "Low Cut Frequency Left=200"}).code, 0);
    ASSERT_EQ(Ctl(port, {"store", "16", "other"}).code, 0);
    ASSERT_EQ(Ctl(port, {"set", "Low Cut Frequency Left=99"}).code, 0);
    // A hand-edited comment that is no memory name: refused before anything changes.
    std::filesystem::create_directories(Path("bad"));
    // A comment longer than a memory name allows: the restore refuses this folder and the state
    // file stays as it was.
    std::ofstream(Path("bad/03 x.c72")) << "QIV-72 Dual Mono Configuration\nComment=much too long a name\n";
    const std::string messed = State("unit");
    r = Ctl(port, {"restore", Path("bad"), "--yes"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err, "is no memory name")) << r.err;
    EXPECT_EQ(State("unit"), messed);
    r = Ctl(port, {"restore", Path("a"), "--yes"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(State("unit"), before);
    r = Ctl(port, {"backup", Path("b"), "--yes"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The memories alike; the live setups each run kept aside.
    for (const auto& f : std::filesystem::directory_iterator(Path("a"))) {
        if (f.path().filename().string().rfind("live", 0) == 0) continue;
        EXPECT_EQ(ReadText(f.path().string()), ReadText(Path("b/") + f.path().filename().string())) << f.path();
    }
}

// Valid frames of a byte stream, cut at their sync words.
std::vector<std::string> FramesIn(const std::string& capture) {
    // The capture text is collected into raw bytes: comment lines, lines starting with Q, empty
    // lines and lines without a space are skipped.
    std::string bytes;
    std::istringstream in(capture);
    std::string line;
    while (std::getline(in, line)) {
        const size_t blank = line.find(' ');
        if (line.empty() || line[0] == '#' || line[0] == 'Q' || blank == std::string::npos) continue;
        // After the first space the line is read as hex pairs; a trailing odd character is
        // ignored.
        for (size_t i = blank + 1; i + 1 < line.size(); i += 2)
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    std::vector<std::string> frames;
    // Bytes are scanned one offset at a time: a frame starts only where one of the sync words
    // matches all four bytes.
    for (size_t i = 0; i + 4 <= bytes.size();) {
        bool sync = false;
        for (const SyncWord& s : SyncWords) sync = sync || std::memcmp(bytes.data() + i, s.bytes, 4) == 0;
        // The third byte of the sync decides the length: '4' means an analyser frame, anything
        // else a Dual Mono sized frame.
        const size_t size = bytes[i + 2] == '4' ? AnalyserFrameBytes : DualMonoFrameBytes;
        // Garbage before a sync, or a last frame cut short by the end of the capture, costs one
        // byte of advance and yields no frame.
        if (!sync || i + size > bytes.size()) {
            ++i;
            continue;
        }
        frames.push_back(bytes.substr(i, size));
        i += size;
    }
    return frames;
}

// A replaying simulator must give back exactly the captured frames, in their order, wrapping
// around to the start.
TEST_F(Qiv72ctl, CaptureThenReplayGivesTheSameFrames) {
    const std::string unit = StartSim("unit", {"--speed", "2", "--seed", "5"});
    Result r = Ctl(unit, {"capture", Path("first.cap"), "--seconds", "1.5"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> first = FramesIn(ReadText(Path("first.cap")));
    ASSERT_GT(first.size(), 40u);

    const std::string replay = StartSim("replay", {"--replay", Path("first.cap")});
    r = Ctl(replay, {"capture", Path("second.cap"), "--seconds", "2.5"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> second = FramesIn(ReadText(Path("second.cap")));
    // 2.5 seconds of replay against a 1.5 second recording must hold more frames, so the loop is
    // crossed at least once.
    ASSERT_GT(second.size(), first.size());  // it went round the loop
    // The replay from wherever the tool came in, round the loop.
    size_t k = 0;
    while (k < first.size() && first[k] != second[0]) ++k;
    ASSERT_LT(k, first.size());
    for (size_t i = 0; i < second.size(); ++i) ASSERT_EQ(second[i], first[(k + i) % first.size()]) << i;

    // A replayed unit takes nothing: the value is named, exit 1.
    r = Ctl(replay, {"set", "Low Cut Frequency Left=222"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "did not take: Low Cut Frequency Left")) << r.err;
}

}  // namespace

namespace {

// SIGINT during a backup ends it with 130, the live setup is restored, and the backup stops before
// memory 16.
TEST_F(Qiv72ctl, CtrlCDuringBackupPutsTheLiveSetupBack) {
    const std::string port = StartSim("unit", {"--speed", "2"});
    ASSERT_EQ(Ctl(port, {"set", "Low Cut Frequency Left=99"}).code, 0);  // live, not in any memory
    const std::string before = State("unit");
    ChildProcess backup({QIV72CTL_PATH, "--port", port, "backup", Path("a"), "--yes"}, Path("b.out"), Path("b.err"));
    // Memory 3's file existing means the backup is underway, with the live setup already displaced
    // by recalls.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Path("a/03 Guitar.c72")); }, 20000));
    backup.Signal(SIGINT);
    EXPECT_EQ(backup.Wait(20000), 130);
    EXPECT_TRUE(Has(ReadText(Path("b.err")), "putting back the live setup")) << ReadText(Path("b.err"));
    EXPECT_EQ(State("unit"), before);
    EXPECT_FALSE(std::filesystem::exists(Path("a/16 Init.c72")));
}

}  // namespace

namespace {

// Every refusal ends with exit 2 before anything reaches the unit, and says
// where the fault is.
TEST_F(Qiv72ctl, EveryRefusalExitsTwoAndSendsNothing) {
    // Every case below must exit 2, say where the fault lies, and leave the unit's state file
    // unchanged.
    const std::string port = StartSim("unit", {"--speed", "4"});
    const std::string type = "QIV-72 Dual Mono Configuration\nComment=\n";
    // Setup files with one fault each, plus folders for restore: two files for memory 3, a memory
    // 17, a comment with a character the display lacks, and a bad Dither value.
    const std::pair<const char*, std::string> files[] = {
        {"empty.c72", ""},
        {"notype.c72", "Low Cut Frequency Left=100\n"},
        {"unknown.c72", type + "Low Cut Frequncy Left=100.000000\n"},
        {"word.c72", type + "Low Cut Frequency Left=abc\n"},
        {"hex.c72", type + "Low Cut Frequency Left=0x20\n"},
        {"range.c72", type + "Delay Time Left=9999.000000\n"},
        {"stereo.s72", "QIV-72 Stereo Configuration\nComment=\n"},
        {"twice/03 a.c72", type}, {"twice/03 b.c72", type},
        {"beyond/17 x.c72", type},
        {"fill/02 x.c72", "QIV-72 Dual Mono Configuration\nComment=a@b\n"},
        {"faulty/02 x.c72", type + "Dither=off\n"},
    };
    for (const auto& [name, text] : files) {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name)) << text;
    }
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs the arguments with a piece of the message; file faults carry the file name
    // and line number.
    const Case cases[] = {
        {{"set", "Input Select Left=7"}, "takes Line, Mic, MicPh (or #0 to #2): \"7\""},
        {{"set", "Sample Rate=50"}, "Sample Rate takes 32.0 kHz,"},
        {{"set", "Audio Wordlength=12"}, "Audio Wordlength takes"},
        {{"set", "Phase Invert Left=2"}, "0/1, on/off, true/false or yes/no"},
        {{"set", "Delay Time Left=9999"}, "out of range 0.0 to 170.0 ms"},
        {{"set", "Delay Time Left=0x10"}, "Delay Time Left takes"},
        {{"set", "Dither=#1", "dither=off"}, "Dither is given twice"},
        {{"store", "3", "a@b"}, "cannot show \"@\""},
        {{"store", "3", "ElevenChars"}, "11 characters"},
        {{"put", Path("empty.c72")}, "empty.c72: the file is empty"},
        {{"put", Path("notype.c72")}, "notype.c72:1: no setup type line"},
        {{"put", Path("unknown.c72")}, "unknown.c72:3: the Dual Mono function has no setting \"Low Cut Frequncy Left\""},
        {{"put", Path("word.c72")}, "word.c72:3: Low Cut Frequency Left: not a number"},
        {{"put", Path("hex.c72")}, "hex.c72:3: Low Cut Frequency Left: not a number"},
        {{"put", Path("range.c72")}, "range.c72:3: Delay Time Left: 9999.000000 is out of range"},
        {{"put", Path("stereo.s72")}, "stereo.s72:1: a Stereo setup; the unit runs Dual Mono"},
        {{"restore", "--yes", Path("twice")}, "a second file for memory 3"},
        {{"restore", "--yes", Path("beyond")}, "has memories 1 to 16"},
        {{"restore", "--yes", Path("fill")}, "cannot show \"@\""},
        {{"restore", "--yes", Path("faulty")}, "02 x.c72:3: Dither: not a number"},
    };
    // One snapshot taken before all cases; each refused call is compared with it.
    const std::string before = State("unit");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Result r = Ctl(port, c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(Has(r.err, c.says)) << r.err;
        EXPECT_EQ(State("unit"), before);
    }
    // The faulty folder still holds only its own file: no live.c72 was written, so the restore was
    // refused before it started.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("faulty")), {}), 1);  // no live.c72: nothing began
}

// Labelled settings given by text or #index, status lines for named settings, and full status
// output fed back to set without changing anything.
TEST_F(Qiv72ctl, LabelsByNumberStatusByNameAndItsLinesGoBackUnchanged) {
    const std::string port = StartSim("unit", {"--speed", "4"});
    // 48 becomes index 2, 16 bit becomes 1, and #1 picks index 1 directly.
    Result r = Ctl(port, {"set", "Sample Rate=48", "Audio Wordlength=16 bit", "Input Select Left=#1"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto state = NameValueLines(State("unit"));
    EXPECT_EQ(state.at("Sample Rate"), "2");
    EXPECT_EQ(state.at("Audio Wordlength"), "1");
    EXPECT_EQ(state.at("Input Select Left"), "1");
    r = Ctl(port, {"status", "sample rate", "Audio Wordlength"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Sample Rate=48.0 kHz\nAudio Wordlength=16 Bit\n");
    // A partial name is not completed: Sample Rat exits 2.
    EXPECT_EQ(Ctl(port, {"status", "Sample Rat"}).code, 2);

    r = Ctl(port, {"status", "--settings"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> args = {"set"};
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    // One set word plus a name=value line for each of the 48 Dual Mono settings.
    ASSERT_EQ(args.size(), 49u);
    const std::string before = State("unit");
    r = Ctl(port, args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(State("unit"), before);

    // A setup through standard input and output.
    ChildProcess get({"/bin/sh", "-c", std::string(QIV72CTL_PATH) + " -p '" + port + "' get - >'" + Path("out.c72") + "'"});
    ASSERT_EQ(get.Wait(ProgramCeilingMs), 0);
    EXPECT_EQ(ReadText(Path("out.c72")).rfind("QIV-72 Dual Mono Configuration\nComment=\nInput Select Left=1.000000\n", 0), 0u);
    std::ofstream(Path("in.c72")) << "QIV-72 Dual Mono Configuration\nComment=\nLow Cut Frequency Left=133.000000\n";
    ChildProcess put({"/bin/sh", "-c", std::string(QIV72CTL_PATH) + " -p '" + port + "' put - <'" + Path("in.c72") + "'"});
    ASSERT_EQ(put.Wait(ProgramCeilingMs), 0);
    EXPECT_EQ(NameValueLines(State("unit")).at("Low Cut Frequency Left"), "133");
}

// A signal and the exit status the tool must end with after it.
struct SignalCase {
    int signal;
    int exitStatus;
};
// 128 plus the signal number, as shells report it: SIGINT 2, SIGTERM 15, SIGHUP 1.
constexpr SignalCase Signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

// Counts entries whose names start with live; each backup or restore run adds its own such file.
size_t LiveFiles(const std::string& folder) {
    size_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder)) n += f.path().filename().string().rfind("live", 0) == 0;
    return n;
}

// Each signal in the middle of a backup or a restore: the unit's memories
// and live setup as they were, and the live setup in the folder as well.
TEST_F(Qiv72ctl, EverySignalDuringBackupAndRestorePutsTheLiveSetupBack) {
    const std::string port = StartSim("unit", {"--speed", "2"});
    ASSERT_EQ(Ctl(port, {"recall", "2"}).code, 0);
    ASSERT_EQ(Ctl(port, {"set", "Low Cut Frequency Left=99"}).code, 0);  // live, not in any memory
    // The full folder is a reference backup taken with memory 2 recalled and the live setup
    // changed, used below as the restore source.
    ASSERT_EQ(Ctl(port, {"backup", "--yes", Path("full")}).code, 0);
    const std::string before = State("unit");
    for (const SignalCase& s : Signals) {
        SCOPED_TRACE(s.signal);
        const std::string folder = Path("b" + std::to_string(s.signal));
        ChildProcess backup({QIV72CTL_PATH, "--port", port, "backup", folder, "--yes"}, Path("b.out"), Path("b.err"));
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder + "/03 Guitar.c72"); }, 20000));
        backup.Signal(s.signal);
        EXPECT_EQ(backup.Wait(20000), s.exitStatus);
        EXPECT_TRUE(Has(ReadText(Path("b.err")), "putting back the live setup")) << ReadText(Path("b.err"));
        EXPECT_EQ(State("unit"), before);
        // live.c72 was written before the interruption, so the folder keeps the unsaved value 99.
        EXPECT_TRUE(Has(ReadText(folder + "/live.c72"), "\nLow Cut Frequency Left=99.000000\n"));

        // Taken anew in each round, since every restore run adds one live file to the folder.
        const size_t liveBefore = LiveFiles(Path("full"));
        ChildProcess restore({QIV72CTL_PATH, "--port", port, "restore", Path("full"), "--yes"}, Path("r.out"), Path("r.err"));
        // The first memory's setup going in shows as another live setup.
        ASSERT_TRUE(WaitFor([&] { return State("unit") != before; }, 20000));
        restore.Signal(s.signal);
        EXPECT_EQ(restore.Wait(20000), s.exitStatus);
        EXPECT_EQ(State("unit"), before);
        // The restore wrote the live setup to the folder before changing anything, giving one more
        // live file.
        EXPECT_EQ(LiveFiles(Path("full")), liveBefore + 1);
    }
}

// A capture cut by SIGTERM is renamed from its .part file and stays replayable; a capture hitting
// a file size limit keeps only whole records.
TEST_F(Qiv72ctl, ACaptureCutShortKeepsWhatItRecorded) {
    const std::string unit = StartSim("unit", {"--speed", "2", "--seed", "5"});
    // Without --seconds the capture runs until the signal; it waits until the .part file passes
    // 4000 bytes.
    ChildProcess capture({QIV72CTL_PATH, "--port", unit, "capture", Path("cut.cap")}, Path("c.out"), Path("c.err"));
    ASSERT_TRUE(WaitFor([&] { return ReadText(Path("cut.cap.part")).size() > 4000; }, 20000));
    capture.Signal(SIGTERM);
    EXPECT_EQ(capture.Wait(20000), 143);
    EXPECT_FALSE(std::filesystem::exists(Path("cut.cap.part")));
    const size_t frames = FramesIn(ReadText(Path("cut.cap"))).size();
    EXPECT_GT(frames, 10u);
    const std::string replay = StartSim("replay", {"--replay", Path("cut.cap")});
    Result r = Ctl(replay, {"capture", Path("again.cap"), "--seconds", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_GT(FramesIn(ReadText(Path("again.cap"))).size(), 0u);

    // A full disk (here a file size limit): the file up to its last whole record.
    constexpr int Limit = 3000;
    // prlimit caps files the tool writes at 3000 bytes, standing for a full disk; the tool must
    // exit 2 and cut the file back to its last complete line.
    ChildProcess full({"/usr/bin/prlimit", "--fsize=" + std::to_string(Limit), QIV72CTL_PATH, "--port", unit, "capture",
                       Path("full.cap")},
                      Path("f.out"), Path("f.err"));
    EXPECT_EQ(full.Wait(ProgramCeilingMs), 2);
    EXPECT_TRUE(Has(ReadText(Path("f.err")), "up to the last whole record")) << ReadText(Path("f.err"));
    const std::string kept = ReadText(Path("full.cap"));
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), static_cast<size_t>(Limit));
    EXPECT_EQ(kept.back(), '\n');
    std::vector<CaptureChunk> chunks;
    std::string error;
    // The trimmed file must still parse as a capture.
    EXPECT_TRUE(ParseCapture(kept.data(), kept.size(), &chunks, &error)) << error;
}

// A unit lost in the middle of a put is no unit (3), not a refusal (1).
TEST_F(Qiv72ctl, AUnitLostDuringPutIsExitThree) {
    // A simulator with no speed or fault options, so the put below runs against it at its normal
    // pace.
    const std::string port = StartSim("unit", {});
    ASSERT_EQ(Ctl(port, {"get", Path("base.c72")}).code, 0);
    std::string text = "QIV-72 Dual Mono Configuration\nComment=\n";
    for (const ParamDesc* p : UnitSettingsOf(Unit.tables, FunctionDualMono)) {
        // Numeric settings at their maximum, labelled ones at their minimum, so the put has many
        // settings to send.
        const double v = p->kind == ControlKind::Numeric ? p->max : p->min;
        text += std::string(p->name) + "=" + std::to_string(v) + "\n";
    }
    std::ofstream(Path("far.c72")) << text;
    const std::string before = State("unit");
    ChildProcess put({QIV72CTL_PATH, "--port", port, "--timeout", "1", "put", Path("far.c72")}, Path("p.out"), Path("p.err"));
    ASSERT_TRUE(WaitFor([&] { return State("unit") != before; }, 20000));
    // SIGUSR1 goes to the last simulator started, the only one here, once the state file shows the
    // put has begun.
    sims_.back()->Signal(SIGUSR1);  // the cable out: the unit goes silent
    // A unit that stops answering is exit 3 with no unit answering, never exit 1 blaming settings
    // that did not take.
    EXPECT_EQ(put.Wait(ProgramCeilingMs), 3);
    EXPECT_TRUE(Has(ReadText(Path("p.err")), "no unit answering")) << ReadText(Path("p.err"));
    EXPECT_FALSE(Has(ReadText(Path("p.err")), "did not take")) << ReadText(Path("p.err"));
}

TEST_F(Qiv72ctl, WatchEndsWithItsReaderAndFreesThePort) {
    const std::string port = StartSim("unit", {"--speed", "4"});
    // head takes one line and exits, and the watch must then end on its own; Wait returns the
    // status of head, the last command of the pipeline.
    ChildProcess pipeline(
        {"/bin/sh", "-c", std::string(QIV72CTL_PATH) + " -p '" + port + "' watch --json | head -1 >'" + Path("w.out") + "'"});
    // It ends because head has gone, long before the ceiling.
    ASSERT_EQ(pipeline.Wait(ProgramCeilingMs), 0);
    const std::string line = ReadText(Path("w.out"));
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    // The line carries a time field starting with 20 and ending in Z before the function.
    EXPECT_TRUE(Has(line, ",\"time\":\"20") && Has(line, "Z\",\"function\":\"Dual Mono\"")) << line;
    // A status call right after succeeds, so the watch has let go of the port.
    EXPECT_EQ(Ctl(port, {"status", "Dither"}).code, 0);
}

}  // namespace
