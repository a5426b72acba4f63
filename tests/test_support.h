// Helpers shared by the core tests: a fresh start-up state for every test,
// and frames from the unit side.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/device_codec.h"
#include "link/unit_session.h"
#include "panel/panel_places.h"

// The session the core tests drive (static: a session is too large for a
// stack), its seams recording into Fake.
extern UnitSession Unit;

// Unit started afresh (its tables as the program starts), fakes emptied.
void FreshStart();

// Where the fixed panel of its table shows `record`, a record of table 1 to
// 3 of `session`.
const ParamPlace& PlaceOf(const UnitSession& session, const ParamDesc& record);

// The frame for a unit state, as bytes.
std::vector<uint8_t> FrameOf(const UnitFrameState& state);

// Feeds bytes to the receiver of `session` (Unit by default) one by one.
void Feed(const std::vector<uint8_t>& bytes);
void Feed(UnitSession& session, const std::vector<uint8_t>& bytes);

// A unit state for a function that matches the program's start-up tables.
UnitFrameState DefaultState(int function);

// Recomputes the checksum word of a frame built by FrameOf after its bytes
// were changed by hand.
void Reseal(std::vector<uint8_t>& frame);

// Sets value byte i of word w (frame offset 4w + i).
inline void SetValueByte(std::vector<uint8_t>& frame, int w, int i, uint8_t v) { frame[4 * w + i] = v; }
void SetWord(std::vector<uint8_t>& frame, int w, uint32_t v);

// Polls `cond` every 5 ms until it holds or `ms` have passed; its last answer.
bool WaitFor(const std::function<bool()>& cond, int ms);

// The whole content of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

// The name=value lines of a state file, a setup file or a program's output.
std::map<std::string, std::string> NameValueLines(const std::string& text);
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A program run as a child process, its standard input /dev/null and its
// output in the files named (the test's own output where none is); killed
// if a test leaves it running.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args, const std::string& out = "", const std::string& err = "");
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();
    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Signal(int sig) const;
    // The exit code, or -1 on a timeout or a death by signal.
    int Wait(int ms);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};
