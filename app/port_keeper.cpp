/*
 * Keeps the port's open state as plain fields changed on the user-interface thread: a user open,
 * quiet retries on a timer, and each attempt's end. Every start raises the attempt number, and so
 * does stopping, so an ending that carries an older number, or comes with nothing running, is
 * reported as stale.
 */
#include "app/port_keeper.h"

void StartUserOpen(PortKeeper& k) {
    k.retrying = false;
    k.attemptRunning = true;
    k.userAttempt = true;
    ++k.attempt;  // whatever is still under way is stale now
}

void StartPortRetries(PortKeeper& k, uint64_t nowMs) {
    if (k.retrying) return;
    k.retrying = true;
    k.nextTryMs = nowMs + PortRetryMs;
}

void StopPortRetries(PortKeeper& k) {
    k.retrying = false;
    k.attemptRunning = false;
    k.userAttempt = false;
    ++k.attempt;
}

void PortsArrived(PortKeeper& k, uint64_t nowMs) {
    // Only moves the due time while retries are on; it never starts them.
    if (k.retrying) k.nextTryMs = nowMs;
}

bool PortRetryDue(PortKeeper& k, uint64_t nowMs) {
    // An attempt under way holds back the next retry, so one open runs at a time.
    if (!k.retrying || k.attemptRunning || nowMs < k.nextTryMs) return false;
    k.attemptRunning = true;
    ++k.attempt;
    return true;
}

bool PortWanted(const PortKeeper& k) { return k.retrying || k.attemptRunning; }

PortAttemptEnd PortAttemptEnded(PortKeeper& k, uint32_t attempt, bool opened, uint64_t nowMs) {
    if (!k.attemptRunning || attempt != k.attempt) return PortAttemptEnd::Stale;
    k.attemptRunning = false;
    const bool user = k.userAttempt;
    k.userAttempt = false;
    if (opened) {
        k.retrying = false;
        return PortAttemptEnd::Opened;
    }
    // The user hears of it first: retries that began now would run in the
    // message's own loop.
    if (user) return PortAttemptEnd::Tell;
    // Retrying stays set: a retry that fails at 5000 ms makes the next one due at 6000.
    k.nextTryMs = nowMs + PortRetryMs;
    return PortAttemptEnd::Failed;
}
