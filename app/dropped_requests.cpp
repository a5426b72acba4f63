/*
 * Snapshots the store and recall slots waiting in a session, then turns the nonzero ones into one
 * message line each, joined by a newline. For example, store 3 with no recall gives "The unit did
 * not store memory 3: the link was lost."
 */
#include "app/dropped_requests.h"

#include <cstdio>

#include "link/unit_session.h"

WaitingRequests RequestsWaiting(const UnitSession& session) {
    return {session.requests.storeSlot, session.requests.recallSlot};
}

int FormatDroppedRequests(const WaitingRequests& dropped, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    size_t used = 0;
    auto line = [&](const char* verb, int32_t memory) {
        if (memory == 0 || used + 1 >= size) return;
        const int n = std::snprintf(out + used, size - used, "%sThe unit did not %s memory %d: the link was lost.",
                                    used > 0 ? "\n" : "", verb, static_cast<int>(memory));
        if (n < 0) return;
        // A cut line adds only what fit, size - used - 1 characters, so the recall line then finds
        // no room and is skipped.
        used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
    };
    line("store", dropped.store);
    line("recall", dropped.recall);
    return static_cast<int>(used);
}
