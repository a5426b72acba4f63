// Opening the chosen port off the user-interface thread: the user's open is
// told about once when it fails, retries follow about once a second, at once
// on a device announcement, never two opens at a time, and no stale result
// is used after another port was chosen.
#include <gtest/gtest.h>

#include "app/port_keeper.h"

namespace {

using End = PortAttemptEnd;

TEST(PortKeeper, RetriesOnceASecondUntilThePortOpens) {
    PortKeeper k;
    EXPECT_FALSE(PortRetryDue(k, 0)) << "nothing to retry before a failure";
    StartPortRetries(k, 100);
    EXPECT_FALSE(PortRetryDue(k, 100 + PortRetryMs - 1));
    ASSERT_TRUE(PortRetryDue(k, 100 + PortRetryMs));
    EXPECT_FALSE(PortRetryDue(k, 5000)) << "one attempt at a time, however slow";
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, false, 5000), End::Failed);
    EXPECT_FALSE(PortRetryDue(k, 5000 + PortRetryMs - 1));
    ASSERT_TRUE(PortRetryDue(k, 5000 + PortRetryMs));
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, true, 6100), End::Opened) << "the opened port is used";
    EXPECT_FALSE(k.retrying);
    EXPECT_FALSE(PortRetryDue(k, 99999));
}

TEST(PortKeeper, ADeviceAnnouncementTriesAtOnce) {
    PortKeeper k;
    PortsArrived(k, 10);
    EXPECT_FALSE(PortRetryDue(k, 10)) << "no retries: an announcement opens nothing";
    StartPortRetries(k, 0);
    PortsArrived(k, 20);
    EXPECT_TRUE(PortRetryDue(k, 20));
}

TEST(PortKeeper, AResultAfterAnotherChoiceIsThrownAway) {
    PortKeeper k;
    StartPortRetries(k, 0);
    ASSERT_TRUE(PortRetryDue(k, PortRetryMs));
    const uint32_t old = k.attempt;
    StopPortRetries(k);  // the user chose another port meanwhile
    EXPECT_EQ(PortAttemptEnded(k, old, true, 1500), End::Stale) << "the old port must be closed, not used";
    StartPortRetries(k, 2000);  // ... and that one failed too
    EXPECT_EQ(PortAttemptEnded(k, old, true, 2100), End::Stale);
    ASSERT_TRUE(PortRetryDue(k, 2000 + PortRetryMs));
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, true, 3100), End::Opened);
}

// The first open at start and a port chosen in the dialog: the open runs
// off the thread, the port counts as in use meanwhile, a failure is told
// once and only then do the quiet retries begin.
TEST(PortKeeper, TheUsersOpenIsToldOnceThenRetried) {
    PortKeeper k;
    EXPECT_FALSE(PortWanted(k));
    StartUserOpen(k);
    EXPECT_TRUE(PortWanted(k)) << "a port chosen meanwhile reconnects";
    EXPECT_FALSE(PortRetryDue(k, 99999)) << "no retry beside the user's open";
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, false, 100), End::Tell);
    EXPECT_FALSE(PortRetryDue(k, 99999)) << "no retry while the user is told";
    StartPortRetries(k, 200);
    ASSERT_TRUE(PortRetryDue(k, 200 + PortRetryMs));
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, false, 1300), End::Failed) << "retries fail quietly";

    // Chosen again while a retry runs: the retry's port is not used, and
    // the new open is the user's again.
    ASSERT_TRUE(PortRetryDue(k, 1300 + PortRetryMs));
    const uint32_t retry = k.attempt;
    StartUserOpen(k);
    EXPECT_EQ(PortAttemptEnded(k, retry, true, 2400), End::Stale);
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, true, 2500), End::Opened);
    EXPECT_FALSE(PortWanted(k));

    // A second choice while the first open still runs (a slow port).
    StartUserOpen(k);
    const uint32_t slow = k.attempt;
    StartUserOpen(k);
    EXPECT_EQ(PortAttemptEnded(k, slow, false, 3000), End::Stale) << "no message about a port no longer chosen";
    EXPECT_EQ(PortAttemptEnded(k, k.attempt, false, 3100), End::Tell);
}

}  // namespace
