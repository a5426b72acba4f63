// Store and recall requests the user confirmed and a link loss drops before
// they reach the unit. They were dropped silently; now the user is told
// once, after the loss has been handled.
#pragma once

#include <cstddef>
#include <cstdint>

struct UnitSession;

struct WaitingRequests {
    int32_t store;   // memory number of a store not yet sent, 0 for none
    int32_t recall;  // memory number of a recall not yet sent, 0 for none
};

// The requests that wait now: taken just before the link loss drops them.
WaitingRequests RequestsWaiting(const UnitSession& session);

inline constexpr size_t DroppedRequestsTextSize = 128;

// "The unit did not store memory N: the link was lost." and the same for a
// recall, one line each; 0 and an empty text when nothing waited. Returns
// the length written, cut to `size` - 1.
int FormatDroppedRequests(const WaitingRequests& dropped, char* out, size_t size);
