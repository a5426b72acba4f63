// The tool's read loop around the link core: it reads the port, feeds the
// frame receiver (which answers each valid frame through PortWrite), counts
// the frames and runs the link supervision's 400 ms tick, until the
// command's condition holds. It stands where the window program has its
// port notification message. It owns the port and hands the session the
// seams that reach it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ctl/serial_port.h"

struct UnitSession;

enum class LinkOutcome {
    Done,         // the condition held
    NoUnit,       // no valid frame within the timeout
    PortFailed,   // the port failed while in use
    Interrupted,  // Ctrl+C
    GaveUp,       // the frame budget ran out before the condition held
};

// Bytes as they were read, with the time since the port was opened.
using ByteSink = std::function<void(const uint8_t* bytes, size_t count, int64_t microseconds)>;

class UnitLink {
public:
    explicit UnitLink(UnitSession& session) : session_(session) {}
    UnitLink(const UnitLink&) = delete;
    UnitLink& operator=(const UnitLink&) = delete;
    ~UnitLink();

    // Opens the port and starts the session afresh with this link's seams.
    SerialResult Open(const std::string& portName, int silenceLimitMs, SerialError* error);

    // Reads until `done` holds after a valid frame (checked after every
    // frame), the unit stays silent for the silence limit, `maxFrames`
    // further frames have passed (0: no limit), or `untilMs` of time has
    // passed (0: no limit; then Done).
    LinkOutcome Run(const std::function<bool()>& done, uint64_t maxFrames = 0, int64_t untilMs = 0);

    uint64_t Frames() const { return frames_; }
    // When the last answer went out (MonotonicMicros), 0 before the first.
    int64_t LastWriteUs() const { return lastWriteUs_; }
    void SetByteSink(ByteSink sink) { sink_ = std::move(sink); }
    // Off while the live setup is put back after Ctrl+C: that must finish.
    void SetInterruptible(bool on) { interruptible_ = on; }
    // On: a failed port or a silent unit does not end Run; the port is
    // opened again, after a growing pause, until it answers (for watching
    // a unit on a device server that restarts).
    void SetReconnect(bool on) { reconnect_ = on; }
    // Called after every read of the port (at most a read slice apart, also
    // while the unit is silent) and while the port is being opened again:
    // for a program that has more to do between frames than read them (the
    // requests of a server's clients). Run ends with Done when it returns
    // true.
    void SetPoll(std::function<bool()> poll) { poll_ = std::move(poll); }
    const SerialError& LastError() const { return error_; }
    const std::string& PortName() const { return name_; }

private:
    // The session's seams land here.
    static bool WriteSeam(void* link, const uint8_t* bytes, int count);
    static void FrameSeam(void* link);
    bool Write(const uint8_t* bytes, int count);

    // Done once the port is open again; Interrupted, or GaveUp when
    // `untilMs` of Run ran out first.
    LinkOutcome Reconnect(int64_t start, int64_t untilMs);

    UnitSession& session_;
    SerialPortPtr port_;
    std::string name_;
    int silenceLimitMs_ = 0;
    uint64_t frames_ = 0;
    int64_t lastWriteUs_ = 0;
    int64_t openedUs_ = 0;
    SerialError error_;
    bool writeFailed_ = false;
    bool interruptible_ = true;
    bool reconnect_ = false;
    ByteSink sink_;
    std::function<bool()> poll_;
    std::vector<uint8_t> unread_;  // read, not yet fed to the receiver
};

// Microseconds of a monotonic clock.
int64_t MonotonicMicros();
