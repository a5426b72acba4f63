#include "ctl/unit_link.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "ctl/console.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/link_supervision.h"
#include "link/unit_session.h"
#include "model/param_tables.h"

namespace {

constexpr int ReadSliceMs = 20;
// A lost connection is tried again after a pause that doubles up to the
// last one: quick after a server's restart, quiet while it stays away.
constexpr int FirstReconnectPauseMs = 250;
constexpr int LastReconnectPauseMs = 4000;

// A wait's frame budget is also a time budget of this much per frame: when
// the tool falls behind (a busy computer), frames that waited in the port
// arrive in a burst, and they were sent before the unit could answer what
// the tool wrote since. A quarter of the unit's shortest frame period.
constexpr int64_t BudgetMicrosPerFrame = 10000;

constexpr int WriteLimitMs = 500;
constexpr int64_t MicrosPerMs = 1000;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int ReadNothing(void*, uint8_t*, int) { return 0; }  // the read loop feeds the receiver itself

// No panel: the marks are only for drawing.
void ClearRedrawMarks(void*, PanelTarget, ParamDesc* table, int count, int) {
    for (int i = 0; i < count; ++i) table[i].flags &= ~Redraw;
}

}  // namespace

int64_t MonotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

UnitLink::~UnitLink() {
    // The session outlives the link: nothing may reach it any more.
    if (session_.seams.context == this) session_.seams = InertLinkSeams;
}

bool UnitLink::WriteSeam(void* link, const uint8_t* bytes, int count) {
    return static_cast<UnitLink*>(link)->Write(bytes, count);
}

// Called once at the end of every valid frame's sequence.
void UnitLink::FrameSeam(void* link) { ++static_cast<UnitLink*>(link)->frames_; }

SerialResult UnitLink::Open(const std::string& portName, int silenceLimitMs, SerialError* error) {
    name_ = portName;
    silenceLimitMs_ = silenceLimitMs;
    const SerialResult r = OpenSerialPort(portName, &port_, error);
    if (r != SerialResult::Ok) return r;
    StartSession(session_, {this, ReadNothing, WriteSeam, ClearRedrawMarks, FrameSeam});
    openedUs_ = MonotonicMicros();
    return r;
}

bool UnitLink::Write(const uint8_t* bytes, int count) {
    if (port_ == nullptr || writeFailed_) return false;
    SerialError e;
    if (WriteSerialPort(port_.get(), bytes, static_cast<size_t>(count), WriteLimitMs, &e) != SerialResult::Ok) {
        error_ = e;
        writeFailed_ = true;
        return false;
    }
    lastWriteUs_ = MonotonicMicros();
    return true;
}

LinkOutcome UnitLink::Run(const std::function<bool()>& done, uint64_t maxFrames, int64_t untilMs) {
    const int64_t start = MonotonicMicros();
    const uint64_t firstFrame = frames_;
    int64_t lastFrameUs = start;
    int64_t nextTickUs = start + SupervisionTimerMs * MicrosPerMs;
    uint8_t buffer[PortReadChunk];
    for (;;) {
        if (interruptible_ && InterruptCount() > 0) return LinkOutcome::Interrupted;
        size_t got = unread_.size();
        const bool fromPort = got == 0;
        const bool failed = writeFailed_ || (fromPort && ReadSerialPort(port_.get(), buffer, sizeof buffer, ReadSliceMs,
                                                                        &got, &error_) != SerialResult::Ok);
        if (failed) {
            if (!reconnect_) return LinkOutcome::PortFailed;
            if (const LinkOutcome ended = Reconnect(start, untilMs); ended != LinkOutcome::Done) return ended;
            if (port_ == nullptr) return LinkOutcome::Done;  // the poll ended the run
            lastFrameUs = MonotonicMicros();
            continue;
        }
        if (!fromPort) {
            std::memcpy(buffer, unread_.data(), got);
            unread_.clear();
        }
        const int64_t now = MonotonicMicros();
        if (fromPort && got > 0 && sink_) sink_(buffer, got, now - openedUs_);
        for (size_t i = 0; i < got; ++i) {
            const uint64_t before = frames_;
            ReceiveByte(session_, buffer[i]);
            if (frames_ == before) continue;
            lastFrameUs = now;
            const bool held = done && done();
            const bool spent = maxFrames > 0 && frames_ - firstFrame >= maxFrames &&
                               now - start >= static_cast<int64_t>(maxFrames) * BudgetMicrosPerFrame;
            if (held || spent) {
                // The rest of the read belongs to the next wait.
                unread_.assign(buffer + i + 1, buffer + got);
                return held ? LinkOutcome::Done : LinkOutcome::GaveUp;
            }
        }
        // The window program's supervision tick: after three silent ticks the
        // link counts as lost, so that the next frame is a fresh start.
        if (now >= nextTickUs) {
            LinkSupervisionTick(session_);
            nextTickUs = now + SupervisionTimerMs * MicrosPerMs;
        }
        if (untilMs > 0 && now - start >= untilMs * MicrosPerMs) return LinkOutcome::Done;
        if (poll_ && poll_()) return LinkOutcome::Done;
        if (now - lastFrameUs >= silenceLimitMs_ * MicrosPerMs) {
            if (!reconnect_) return LinkOutcome::NoUnit;
            // A connection can stay open with nobody behind it (a device
            // server that lost power): a new one finds out.
            if (const LinkOutcome ended = Reconnect(start, untilMs); ended != LinkOutcome::Done) return ended;
            if (port_ == nullptr) return LinkOutcome::Done;
            lastFrameUs = MonotonicMicros();
        }
    }
}

LinkOutcome UnitLink::Reconnect(int64_t start, int64_t untilMs) {
    port_.reset();
    unread_.clear();
    writeFailed_ = false;
    // No supervision ticks while the port is closed: the link is lost now,
    // as when the window program's port goes away.
    MarkLinkLost(session_);
    int pauseMs = FirstReconnectPauseMs;
    for (;;) {
        const int64_t resume = MonotonicMicros() + pauseMs * MicrosPerMs;
        while (MonotonicMicros() < resume) {
            if (interruptible_ && InterruptCount() > 0) return LinkOutcome::Interrupted;
            if (untilMs > 0 && MonotonicMicros() - start >= untilMs * MicrosPerMs) return LinkOutcome::GaveUp;
            // Done with the port still closed: Run sees that and ends.
            if (poll_ && poll_()) return LinkOutcome::Done;
            SleepMs(ReadSliceMs);
        }
        SerialError e;
        if (OpenSerialPort(name_, &port_, &e) == SerialResult::Ok) return LinkOutcome::Done;
        error_ = e;
        pauseMs = std::min(pauseMs * 2, LastReconnectPauseMs);
    }
}
