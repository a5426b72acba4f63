// MSG_PORT_REOPENED names the result of a background open by a ticket: a
// ticket the program never issued, or one already claimed, names nothing.
#include <gtest/gtest.h>

#include "link/open_tickets.h"

namespace {

TEST(OpenTickets, OnlyIssuedTicketsNameAHandleAndEachOnlyOnce) {
    OpenTicketTable table = {};
    const uint32_t a = DepositOpenResult(table, 0x1234);
    const uint32_t b = DepositOpenResult(table, static_cast<uintptr_t>(-1));  // a failed open
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);

    uintptr_t handle = 7;
    for (uint32_t forged : {0u, a + b + 1, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ClaimOpenResult(table, forged, handle)) << forged;
        EXPECT_EQ(handle, 7u);
    }
    EXPECT_TRUE(ClaimOpenResult(table, b, handle));
    EXPECT_EQ(handle, static_cast<uintptr_t>(-1));
    EXPECT_TRUE(ClaimOpenResult(table, a, handle));
    EXPECT_EQ(handle, 0x1234u);
    EXPECT_FALSE(ClaimOpenResult(table, a, handle)) << "claimed twice";

    // A full table takes nothing more; a claim frees a slot, and tickets
    // are not issued again.
    uint32_t tickets[OpenTicketSlots];
    for (uint32_t& t : tickets) t = DepositOpenResult(table, 1);
    EXPECT_EQ(DepositOpenResult(table, 2), 0u);
    EXPECT_TRUE(ClaimOpenResult(table, tickets[3], handle));
    const uint32_t again = DepositOpenResult(table, 3);
    EXPECT_NE(again, 0u);
    for (uint32_t t : tickets) EXPECT_NE(again, t);
    EXPECT_NE(again, a);

    table.lastTicket = 0xFFFFFFFFu;  // the count wraps past 0
    ASSERT_TRUE(ClaimOpenResult(table, tickets[0], handle));
    EXPECT_EQ(DepositOpenResult(table, 4), 1u);
}

}  // namespace
