/*
 * Hands out nonzero ticket numbers for stored open results and gives each result back once:
 * DepositOpenResult fills a free slot under the next unused number, ClaimOpenResult empties the
 * slot a ticket names.
 */
#include "link/open_tickets.h"

namespace {

bool Held(const OpenTicketTable& table, uint32_t ticket) {
    for (const OpenTicketTable::Slot& s : table.slots)
        if (s.ticket == ticket) return true;
    return false;
}

}  // namespace

uint32_t DepositOpenResult(OpenTicketTable& table, const OpenResult& open) {
    for (OpenTicketTable::Slot& s : table.slots) {
        if (s.ticket != 0) continue;
        // After the count wraps, a ticket still held is passed over.
        do {
            // Zero marks a free slot, so the wrap skips it.
            if (++table.lastTicket == 0) table.lastTicket = 1;
        } while (Held(table, table.lastTicket));
        s.ticket = table.lastTicket;
        s.open = open;
        return s.ticket;
    }
    return 0;
}

bool ClaimOpenResult(OpenTicketTable& table, uint32_t ticket, OpenResult& open) {
    // Zero would match every free slot.
    if (ticket == 0) return false;
    for (OpenTicketTable::Slot& s : table.slots) {
        if (s.ticket != ticket) continue;
        open = s.open;
        s.ticket = 0;
        s.open = {};
        return true;
    }
    return false;
}
