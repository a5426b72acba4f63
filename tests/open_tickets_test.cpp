// MSG_PORT_REOPENED names the result of a background open by a ticket: a
// ticket the program never issued, or one already claimed, names nothing.
#include <gtest/gtest.h>

#include "link/open_tickets.h"

namespace {

OpenResult Opened(uintptr_t handle) { return {handle, {}}; }

TEST(OpenTickets, OnlyIssuedTicketsNameAResultAndEachOnlyOnce) {
    OpenTicketTable table = {};
    const uint32_t a = DepositOpenResult(table, Opened(0x1234));
    const OpenResult refused = {static_cast<uintptr_t>(-1), {PortError::OpenFailed, 5}};  // a failed open
    const uint32_t b = DepositOpenResult(table, refused);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);

    OpenResult open = Opened(7);
    for (uint32_t forged : {0u, a + b + 1, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ClaimOpenResult(table, forged, open)) << forged;
        EXPECT_EQ(open.handle, 7u);
    }
    EXPECT_TRUE(ClaimOpenResult(table, b, open));
    EXPECT_EQ(open.handle, static_cast<uintptr_t>(-1));
    EXPECT_EQ(open.result.error, PortError::OpenFailed);
    EXPECT_EQ(open.result.systemError, 5u);
    EXPECT_TRUE(ClaimOpenResult(table, a, open));
    EXPECT_EQ(open.handle, 0x1234u);
    EXPECT_TRUE(open.result.Ok());
    EXPECT_FALSE(ClaimOpenResult(table, a, open)) << "claimed twice";

    // A full table takes nothing more; a claim frees a slot, and tickets
    // are not issued again.
    uint32_t tickets[OpenTicketSlots];
    for (uint32_t& t : tickets) t = DepositOpenResult(table, Opened(1));
    EXPECT_EQ(DepositOpenResult(table, Opened(2)), 0u);
    EXPECT_TRUE(ClaimOpenResult(table, tickets[3], open));
    const uint32_t again = DepositOpenResult(table, Opened(3));
    EXPECT_NE(again, 0u);
    for (uint32_t t : tickets) EXPECT_NE(again, t);
    EXPECT_NE(again, a);

    table.lastTicket = 0xFFFFFFFFu;  // the count wraps past 0
    ASSERT_TRUE(ClaimOpenResult(table, tickets[0], open));
    EXPECT_EQ(DepositOpenResult(table, Opened(4)), 1u);
}

}  // namespace
