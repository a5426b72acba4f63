/*
 * Shared machinery for the core tests. The global Unit session is restarted with recording fakes
 * before each test. Device frames are built from a unit state, fed byte by byte, and resealed
 * after hand edits. Further helpers poll a condition, read files, split name=value lines, and run
 * a program through posix_spawn; the child is reaped in Wait, or killed and reaped by the
 * destructor.
 */
#include "tests/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "link/frame_receiver.h"
#include "model/param_tables.h"
#include "tests/fakes.h"

UnitSession Unit;

const ParamPlace& PlaceOf(const UnitSession& session, const ParamDesc& record) {
    const ParamTables& t = session.tables;
    const ParamDesc* p = &record;
    // The record's table is found from the address range its pointer falls in, and its index there
    // picks the fixed place. Anything outside the stereo and analyser ranges is taken as a Dual
    // Mono record, so the record must belong to one of the three tables.
    if (p >= t.stereo && p < t.stereo + StereoCount) return FixedPlaces(TableStereo)[p - t.stereo];
    if (p >= t.analyser && p < t.analyser + AnalyserCount) return FixedPlaces(TableAnalyser)[p - t.analyser];
    return FixedPlaces(TableDualMono)[p - t.dualMono];
}

void FreshStart() {
    ResetFakes();
    StartSession(Unit, FakeLinkSeams(Fake));
}

std::vector<uint8_t> FrameOf(const UnitFrameState& state) {
    // A buffer of DualMonoFrameBytes must hold any frame built here; BuildDeviceFrame returns how
    // many bytes it used.
    uint8_t buf[DualMonoFrameBytes];
    const size_t n = BuildDeviceFrame(state, buf);
    return std::vector<uint8_t>(buf, buf + n);
}

void Feed(UnitSession& session, const std::vector<uint8_t>& bytes) {
    // One byte at a time, so the receiver meets every possible boundary between reads.
    for (uint8_t b : bytes) ReceiveByte(session, b);
}

void Feed(const std::vector<uint8_t>& bytes) { Feed(Unit, bytes); }

UnitFrameState DefaultState(int function) {
    UnitFrameState s;
    DefaultUnitState(function, &s);
    return s;
}

void SetWord(std::vector<uint8_t>& frame, int w, uint32_t v) {
    // Writes the low three bytes of v, low byte first, and leaves byte 4w + 3 untouched: 0x123456
    // becomes 0x56, 0x34, 0x12.
    frame[4 * w] = static_cast<uint8_t>(v & 0xFF);
    frame[4 * w + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    frame[4 * w + 2] = static_cast<uint8_t>((v >> 16) & 0xFF);
}

void Reseal(std::vector<uint8_t>& frame) {
    // The frame is taken as whole 4-byte words. The last word holds the 24-bit sum of the value
    // bytes of all the others, with any carry above bit 23 dropped.
    const int words = static_cast<int>(frame.size() / 4);
    uint32_t sum = 0;
    for (int w = 0; w < words - 1; ++w)
        sum += frame[4 * w] | (frame[4 * w + 1] << 8) | (static_cast<uint32_t>(frame[4 * w + 2]) << 16);
    SetWord(frame, words - 1, sum & 0xFFFFFFu);
}

bool WaitFor(const std::function<bool()>& cond, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more check after the deadline, so a condition that becomes true just as time runs out
    // still counts; an ms of 0 or less gives a single check.
    return cond();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

extern char** environ;

ChildProcess::ChildProcess(std::vector<std::string> args, const std::string& out, const std::string& err) {
    std::vector<char*> argv;
    // args is taken by value, so its strings give the mutable char* argv needs and outlive the
    // spawn call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // An empty name adds no action, so the child keeps the test's own stream there; a named file
    // is created or truncated with mode 0644.
    if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty()) posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // On a failed spawn pid_ is set to -1, and Started, Signal and the destructor all treat -1 as
    // no child.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        // Reaps the killed child so it does not linger as a zombie.
        waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::Signal(int sig) const {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
}

int ChildProcess::Wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // Polls every 5 ms without blocking. exited_ is set only once the child is reaped, which
        // keeps the destructor and Signal away from a reused pid.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

std::map<std::string, std::string> NameValueLines(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // Splits at the first '=', so a value may itself hold '='. Lines without '=' are skipped,
        // and a later line with the same name overwrites an earlier one.
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}
