// The 400 ms watchdog: when the link counts as lost, what it clears, and the
// meters at rest.
#include <gtest/gtest.h>

#include <cstring>

#include "app/dropped_requests.h"
#include "app/link_supervision.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/fakes.h"
#include "tests/test_support.h"

namespace {

// FreshStart resets the shared Unit and Fake before each test, so no test sees another's flags,
// requests or recorded redraws.
class LinkSupervisionTest : public ::testing::Test {
protected:
    void SetUp() override { FreshStart(); }
};

// Two silent ticks leave everything alone; the third reports the loss, sets online to 0, zeroes
// the transmit count and drops the store, name chunks and recall, while a boot request survives.
TEST_F(LinkSupervisionTest, LostOnTheThirdSilentTickAndOnEveryTickAfter) {
    Unit.link.online = 1;
    Unit.link.transmitCount = 4;
    Unit.requests.storeSlot = 3;
    Unit.requests.storeNameChunksLeft = 2;
    Unit.requests.recallSlot = 5;
    Unit.requests.bootRequest = 3;
    EXPECT_FALSE(LinkSupervisionTick(Unit));
    EXPECT_FALSE(LinkSupervisionTick(Unit));
    EXPECT_EQ(Unit.link.online, 1);
    EXPECT_EQ(Unit.requests.storeSlot, 3);
    EXPECT_TRUE(LinkSupervisionTick(Unit));
    EXPECT_EQ(Unit.link.online, 0);
    EXPECT_EQ(Unit.link.transmitCount, 0);
    EXPECT_EQ(Unit.requests.storeSlot, 0);
    EXPECT_EQ(Unit.requests.storeNameChunksLeft, 0);
    EXPECT_EQ(Unit.requests.recallSlot, 0);
    EXPECT_EQ(Unit.requests.bootRequest, 3) << "a waiting boot request stays";
    // Once lost, every further silent tick reports the loss again.
    EXPECT_TRUE(LinkSupervisionTick(Unit));
}

// What the loss drops is taken just before it and told once.
TEST_F(LinkSupervisionTest, DroppedStoreAndRecallRequestsAreTold) {
    // Each case gives the waiting store and recall slots and the text expected for them; zero
    // means no request, and both together give two lines joined by a newline.
    const struct {
        int32_t store, recall;
        const char* told;
    } cases[] = {
        {0, 0, ""},
        {3, 0, "The unit did not store memory 3: the link was lost."},
        {0, 16, "The unit did not recall memory 16: the link was lost."},
        {2, 5, "The unit did not store memory 2: the link was lost.\nThe unit did not recall memory 5: the link was lost."},
    };
    for (const auto& c : cases) {
        FreshStart();
        Unit.link.online = 1;
        Unit.requests.storeSlot = c.store;
        Unit.requests.recallSlot = c.recall;
        WaitingRequests waiting{};
        // The requests are taken before every tick, so after the loop waiting holds what the
        // losing tick dropped.
        for (int tick = 0; tick < SilenceTicksLost; ++tick) {
            waiting = RequestsWaiting(Unit);
            LinkSupervisionTick(Unit);
        }
        EXPECT_EQ(Unit.requests.storeSlot, 0);
        EXPECT_EQ(Unit.requests.recallSlot, 0);
        char text[DroppedRequestsTextSize];
        // The return value is the length of the text written, zero when nothing was waiting.
        EXPECT_EQ(FormatDroppedRequests(waiting, text, sizeof text), static_cast<int>(std::strlen(c.told)));
        EXPECT_STREQ(text, c.told);
        // The next tick has nothing left to tell.
        EXPECT_EQ(FormatDroppedRequests(RequestsWaiting(Unit), text, sizeof text), 0);
    }
    // With a 12-byte buffer the text stops after 11 characters plus the terminator, and the count
    // returned is what was written, not the full length.
    char small[12];
    EXPECT_EQ(FormatDroppedRequests({7, 8}, small, sizeof small), 11);
    EXPECT_STREQ(small, "The unit di");
}

TEST_F(LinkSupervisionTest, AFrameResetsTheCount) {
    LinkSupervisionTick(Unit);
    LinkSupervisionTick(Unit);
    // The test clears the count by hand, as a received frame would, so two more silent ticks stay
    // short of the loss.
    Unit.link.silenceTicks = 0;  // what every valid frame does
    Unit.link.online = 1;
    EXPECT_FALSE(LinkSupervisionTick(Unit));
    EXPECT_FALSE(LinkSupervisionTick(Unit));
    EXPECT_EQ(Unit.link.online, 1);
}

// The count climbs to 254 and stays there, and each tick at that count still reports the link
// lost.
TEST_F(LinkSupervisionTest, SilenceTicksStopsAt254) {
    for (int i = 0; i < 1000; ++i) LinkSupervisionTick(Unit);
    EXPECT_EQ(Unit.link.silenceTicks, 254);
    EXPECT_TRUE(LinkSupervisionTick(Unit));
}

// The twelve ids set to -7 rest at 0 and are marked for redraw, the six set to -3 rest at -138;
// the whole table then goes in one redraw of the main window.
TEST_F(LinkSupervisionTest, DualMonoMetersRestAndRedraw) {
    for (int id : {46, 12, 47, 16, 44, 28, 45, 32, 42, 37, 43, 40})
        FindParam(Unit.tables, TableDualMono, id)->value = -7.0;
    for (int id : {50, 51, 59, 60, 48, 49}) FindParam(Unit.tables, TableDualMono, id)->value = -3.0;
    PutMetersAtRest(Unit, FunctionDualMono);
    for (int id : {46, 12, 47, 16, 44, 28, 45, 32, 42, 37, 43, 40}) {
        EXPECT_EQ(FindParam(Unit.tables, TableDualMono, id)->value, 0.0) << id;
        EXPECT_TRUE(FindParam(Unit.tables, TableDualMono, id)->flags & Redraw) << id;
    }
    for (int id : {50, 51, 59, 60, 48, 49}) EXPECT_EQ(FindParam(Unit.tables, TableDualMono, id)->value, -138.0) << id;
    ASSERT_EQ(Fake.redraws.size(), 1u);
    EXPECT_EQ(Fake.redraws[0].target, PanelTarget::MainWindow);
    EXPECT_EQ(Fake.redraws[0].table, Unit.tables.dualMono);
    EXPECT_EQ(Fake.redraws[0].count, DualMonoCount);
    EXPECT_EQ(Fake.redraws[0].panelType, 0);
    // Putting meters at rest changes only the panel's values, so no answers are scheduled for the
    // unit.
    EXPECT_EQ(Unit.link.transmitCount, 0) << "nothing is sent for meters";
}

// The stereo table has no record with id 40; PutMetersAtRest passes over it and still rests id 48
// and redraws the stereo table once.
TEST_F(LinkSupervisionTest, StereoSkipsTheIdsItLacks) {
    PutMetersAtRest(Unit, FunctionStereo);
    EXPECT_EQ(FindParam(Unit.tables, TableStereo, 40), nullptr);
    EXPECT_EQ(FindParam(Unit.tables, TableStereo, 48)->value, -138.0);
    ASSERT_EQ(Fake.redraws.size(), 1u);
    EXPECT_EQ(Fake.redraws[0].table, Unit.tables.stereo);
    EXPECT_EQ(Fake.redraws[0].count, StereoCount);
}

// Display records from index 7 on rest at -138 and are marked for redraw, even one already at
// -138, while records 0 to 6 keep their flags.
TEST_F(LinkSupervisionTest, AnalyserDisplayRestsAndEveryRecordIsRedrawn) {
    for (int i = 0; i < AnalyserDisplayCount; ++i) Unit.tables.display[i].flags &= ~Redraw;
    Unit.tables.display[7].value = -138.0;  // already at rest: still redrawn
    PutMetersAtRest(Unit, FunctionAnalyser);
    for (int i = 7; i < AnalyserDisplayCount; ++i) {
        EXPECT_EQ(Unit.tables.display[i].value, -138.0) << i;
        EXPECT_TRUE(Unit.tables.display[i].flags & Redraw) << i;
    }
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(Unit.tables.display[i].flags & Redraw) << i;
    // The analyser settings window is redrawn first (panel type 2), then the main window with the
    // display table (panel type 3).
    ASSERT_EQ(Fake.redraws.size(), 2u);
    EXPECT_EQ(Fake.redraws[0].target, PanelTarget::AnalyserSettingsWindow);
    EXPECT_EQ(Fake.redraws[0].panelType, 2);
    EXPECT_EQ(Fake.redraws[1].target, PanelTarget::MainWindow);
    EXPECT_EQ(Fake.redraws[1].table, Unit.tables.display);
    EXPECT_EQ(Fake.redraws[1].panelType, 3);
}

// With no function running there are no meters and no redraw at all.
TEST_F(LinkSupervisionTest, NoFunctionNoMeters) {
    PutMetersAtRest(Unit, FunctionNone);
    EXPECT_TRUE(Fake.redraws.empty());
}

}  // namespace

namespace {

// PortFailureNoticeFor gives null for an error that shows nothing; otherwise the notice carries
// its text, optional caption, whether the main window owns it and whether it beeps.
TEST(PortFailureNotice, TheUserHearsOfAPortThatCannotBeUsedAndOfNoReportedBytes) {
    const char* const notAvailable =
        "Selected COM-Port is not available.\nCheck setup or stop other applications\n using this port!";
    struct Case {
        PortError error;
        const char* text;  // null: nothing is shown
        const char* caption;
        bool owned, beep;
    };
    const Case cases[] = {
        {PortError::None, nullptr, nullptr, false, false},
        {PortError::OpenFailed, notAvailable, nullptr, true, true},
        {PortError::ConfigFailed, notAvailable, nullptr, true, true},
        {PortError::ThreadFailed, nullptr, nullptr, false, false},
        {PortError::EventFailed, "Failed to create event for thread!", "TTY Error!", false, false},
    };
    for (const Case& c : cases) {
        const PortFailureNotice* n = PortFailureNoticeFor(c.error);
        const int e = static_cast<int>(c.error);
        if (c.text == nullptr) {
            EXPECT_EQ(n, nullptr) << e;
            continue;
        }
        ASSERT_NE(n, nullptr) << e;
        EXPECT_STREQ(n->text, c.text) << e;
        // A null caption is compared as a pointer, since EXPECT_STREQ is meant for two strings.
        if (c.caption == nullptr)
            EXPECT_EQ(n->caption, nullptr) << e;
        else
            EXPECT_STREQ(n->caption, c.caption) << e;
        EXPECT_EQ(n->ownedByWindow, c.owned) << e;
        EXPECT_EQ(n->beep, c.beep) << e;
    }
}

}  // namespace
