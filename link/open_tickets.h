// Results of the background port opens, kept by the program and named in
// MSG_PORT_REOPENED by a ticket number. A window message may come from any
// process on the desktop: were the handle itself in the message, anyone
// could make the program configure or close a handle of its choosing. A
// ticket that is not in the table names nothing and is ignored.
#pragma once

#include <cstdint>

#include "link/port_result.h"

inline constexpr int OpenTicketSlots = 8;

// What an open gave: the port, set up and settled, or the step that failed
// (the handle is then the invalid one).
struct OpenResult {
    uintptr_t handle;
    PortResult result;
};

struct OpenTicketTable {
    struct Slot {
        uint32_t ticket;  // 0: free
        OpenResult open;
    };
    Slot slots[OpenTicketSlots];
    uint32_t lastTicket;
};

// Keeps `open` under a new ticket (never 0) and returns it; 0 when every
// slot is taken, and the caller keeps the handle.
uint32_t DepositOpenResult(OpenTicketTable& table, const OpenResult& open);

// The result kept under `ticket`, which is freed; false for a ticket the
// table does not hold (never issued, or claimed before).
bool ClaimOpenResult(OpenTicketTable& table, uint32_t ticket, OpenResult& open);
