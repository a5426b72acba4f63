// Keeping the chosen port open. Every open runs off the user-interface
// thread, since a port may take seconds to open or to fail (a Bluetooth
// port): the user's own (the first at start, and after a port was chosen in
// the dialog), whose failure the user is told about once, and the quiet
// retries that follow it or a port that vanished (a USB adapter pulled
// out), about once a second and at once when the system announces new
// devices. An open's result may come after the user chose another port or
// the program began to close, and such a result is thrown away. Portable,
// so that the rules are tested without Windows; user-interface thread only.
#pragma once

#include <cstdint>

inline constexpr uint64_t PortRetryMs = 1000;

struct PortKeeper {
    bool retrying = false;
    bool attemptRunning = false;  // an open is under way off the thread
    bool userAttempt = false;     // ... and it is the user's own
    uint32_t attempt = 0;         // number of the latest attempt started
    uint64_t nextTryMs = 0;       // when the next retry is due
};

// The user's open of the chosen port: retries end, an attempt still under
// way no longer counts, and a new one starts now, with the number
// `k.attempt`.
void StartUserOpen(PortKeeper& k);

// The user's open failed (after the user was told) or the port vanished:
// retries begin, the first after PortRetryMs.
void StartPortRetries(PortKeeper& k, uint64_t nowMs);

// Another port is being chosen, the port is open again, or the program
// closes: no more attempts, and a result still under way is thrown away.
void StopPortRetries(PortKeeper& k);

// The system announced new devices: the next retry is due at once.
void PortsArrived(PortKeeper& k, uint64_t nowMs);

// On every timer tick: true when a retry is to start now; it is then
// counted as running, with the number `k.attempt`.
bool PortRetryDue(PortKeeper& k, uint64_t nowMs);

// An open is under way or retries are: the port is in use.
bool PortWanted(const PortKeeper& k);

enum class PortAttemptEnd {
    Opened,  // the open port is to be used
    Failed,  // a retry failed; the next follows PortRetryMs later
    Tell,    // the user's open failed: the user is told, then retries begin
    Stale,   // the attempt no longer counts; a port it opened is to be closed
};

// An attempt has ended, with its port open or not.
PortAttemptEnd PortAttemptEnded(PortKeeper& k, uint32_t attempt, bool opened, uint64_t nowMs);
