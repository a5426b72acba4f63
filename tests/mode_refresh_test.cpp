// The mode refresh through its seam: menu states per mode, when the menu is
// touched at all, the question about unsaved data of the function that was
// left, the look-ahead indicators, and the analyser's freeze release,
// display repaint and hold reset.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "app/mode_refresh.h"
#include "app/shell_state.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "resources/resource_ids.h"
#include "tests/fakes.h"
#include "tests/test_support.h"

namespace {

// What the refresh did to the platform.
struct Recorded {
    // Keyed by command, so a command set twice counts once; the size check of 14 relies on each
    // menu command landing here exactly once per applied mode.
    std::map<unsigned, bool> menu;  // last state per command
    // Counts every call, repeats included, so 14 more per applied mode shows whether a refresh
    // touched the menu at all.
    int menuCalls = 0;
    int closes = 0;
    int repaints = 0;
    int questions = 0;
    // What the question seam answers; false by default, which stands for the answer No.
    bool answerYes = false;
    std::vector<int> saves;
    // Snapshot of the unsaved mark taken inside the save, so a test can see the mark is still set
    // while saving and cleared only after; -1 means no save ran.
    int unsavedWhenSaving = -1;
};
// The seam's lambdas capture nothing, so they reach the recording only through this global, which
// SetUp resets before each test or table row.
Recorded Rec;

// Members in aggregate order: set a menu item, close the analyser settings, repaint, ask about
// unsaved data, save the previous function.
const ModeRefreshSeam Seam = {
    [](unsigned command, bool enabled) {
        Rec.menu[command] = enabled;
        ++Rec.menuCalls;
    },
    [] { ++Rec.closes; },
    [] { ++Rec.repaints; },
    [] {
        ++Rec.questions;
        return Rec.answerYes;
    },
    [](int function) {
        Rec.saves.push_back(function);
        // Read at save time to prove the refresh saves before it clears the mark.
        Rec.unsavedWhenSaving = Unit.link.unsavedChanges;
    },
};

// Four file items, two recall/store, three boot and four offline items, plus the analyser settings
// item, make the 14 commands each applied mode sets.
constexpr unsigned FileItems[] = {CMD_OPEN_SETUP, CMD_SAVE_SETUP, CMD_SAVE_SETUP_AS, CMD_COMMENT};
constexpr unsigned RecallStore[] = {CMD_RECALL, CMD_STORE};
constexpr unsigned BootItems[] = {CMD_BOOT_DUAL_MONO, CMD_BOOT_STEREO, CMD_BOOT_ANALYSER};
constexpr unsigned OfflineItems[] = {CMD_OFFLINE_SMALL_WINDOW, CMD_OFFLINE_DUAL_MONO, CMD_OFFLINE_STEREO,
                                     CMD_OFFLINE_ANALYSER};

// The window program's memory of the refresh, beside the test's session.
ModeRefreshMemory Memory;

// Each test starts from a fresh unit, shell state, refresh memory and recording, so the next
// refresh is the first call and counts as a change.
class ModeRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshStart();
        ResetShellState();
        // Emptying the memory is what makes ModeChangeWaiting report a change before the first
        // refresh.
        Memory = ModeRefreshMemory{};
        Rec = Recorded{};
    }
    // One refresh in a mode.
    static void Refresh(int function, bool online) {
        // The refresh reads function and link state from the unit itself, so both are written
        // before RunModeRefresh is called.
        Unit.link.deviceFunction = function;
        Unit.link.online = online ? 1 : 0;
        RunModeRefresh(Unit, Memory, Seam);
    }
    // Dereferences FindParam without a check, so only ids that exist in the table may be passed.
    static ParamDesc& Record(int table, int id) { return *FindParam(Unit.tables, table, id); }
    // Zeroes the flags of every table numbered from TableDualMono to TableAnalyserDisplay, so a
    // later flag check sees only what the next refresh set.
    static void ClearFlags() {
        for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t)
            for (int i = 0; i < TableRecordCount(t); ++i) TableByNumber(Unit.tables, t)[i].flags = 0;
    }
};

// One expected menu state per item group for a function and link state; function 0 enables only
// the offline items.
struct MenuRow {
    int function;
    bool online;
    bool file, recallStore, boot, offline, analyser;
};

TEST_F(ModeRefreshTest, EachModeGetsTheMenuStatesOfItsRow) {
    // For example the row {3, true, ...} expects file and boot items on, recall/store and offline
    // items off, and the analyser settings item on.
    const MenuRow rows[] = {
        {0, false, false, false, false, true, false}, {1, false, true, false, false, true, false},
        {2, false, true, false, false, true, false},  {3, false, true, false, false, true, true},
        {1, true, true, true, true, false, false},    {2, true, true, true, true, false, false},
        {3, true, true, false, true, false, true},
    };
    for (const MenuRow& r : rows) {
        // Restarting per row makes every row a first call, so its menu is always applied.
        SetUp();
        Refresh(r.function, r.online);
        const std::string mode = std::to_string(r.function) + (r.online ? " online" : " offline");
        EXPECT_EQ(Rec.menu.size(), 14u) << mode;
        for (unsigned id : FileItems) EXPECT_EQ(Rec.menu[id], r.file) << mode << " item " << id;
        for (unsigned id : RecallStore) EXPECT_EQ(Rec.menu[id], r.recallStore) << mode << " item " << id;
        for (unsigned id : BootItems) EXPECT_EQ(Rec.menu[id], r.boot) << mode << " item " << id;
        for (unsigned id : OfflineItems) EXPECT_EQ(Rec.menu[id], r.offline) << mode << " item " << id;
        EXPECT_EQ(Rec.menu[CMD_ANALYSER_SETTINGS], r.analyser) << mode;
        // Function 3 repaints twice, once for the mode change and once for the analyser's first
        // layout; every other row repaints once.
        EXPECT_EQ(Rec.repaints, r.function == 3 ? 2 : 1) << mode << ": the change, and the analyser's first layout";
    }
}

TEST_F(ModeRefreshTest, OnlyAChangeOfFunctionOrLinkTouchesTheMenu) {
    Refresh(FunctionNone, false);  // the first call always counts as a change
    // The first call applies all 14 items.
    EXPECT_EQ(Rec.menuCalls, 14);
    for (int tick = 0; tick < 5; ++tick) Refresh(FunctionNone, false);
    EXPECT_EQ(Rec.menuCalls, 14) << "offline ticks with nothing changed leave the menu alone";
    EXPECT_EQ(Rec.repaints, 1);

    Refresh(FunctionDualMono, false);
    // A new function applies the menu again: 14 more calls.
    EXPECT_EQ(Rec.menuCalls, 28);
    Refresh(FunctionDualMono, true);  // the unit answers
    // The link coming up is a change as well, and enables recall.
    EXPECT_EQ(Rec.menuCalls, 42);
    EXPECT_TRUE(Rec.menu[CMD_RECALL]);
    Refresh(FunctionDualMono, false);  // the link is lost
    EXPECT_FALSE(Rec.menu[CMD_RECALL]);
    EXPECT_TRUE(Rec.menu[CMD_OFFLINE_STEREO]);
    // One repaint each for the first call, Dual Mono offline, online and offline again.
    EXPECT_EQ(Rec.repaints, 4);
}

// Only such a change may ask a question: the window program posts the
// refresh out of frame handling then, and runs every other one at once.
TEST_F(ModeRefreshTest, AChangeOfFunctionOrLinkIsSeenWaiting) {
    // Compares the unit's function and link against the memory without refreshing; the memory is
    // empty before the first refresh.
    EXPECT_TRUE(ModeChangeWaiting(Unit, Memory)) << "before the first refresh";
    Refresh(FunctionAnalyser, true);
    EXPECT_FALSE(ModeChangeWaiting(Unit, Memory));
    // Changing the link without a refresh is already seen as waiting.
    Unit.link.online = 0;
    EXPECT_TRUE(ModeChangeWaiting(Unit, Memory));
    Refresh(FunctionAnalyser, false);
    Unit.link.deviceFunction = FunctionStereo;
    EXPECT_TRUE(ModeChangeWaiting(Unit, Memory));
}

TEST_F(ModeRefreshTest, TheAnalyserSettingsWindowClosesWhenTheFunctionLeavesTheAnalyser) {
    Refresh(FunctionAnalyser, true);
    EXPECT_EQ(Rec.closes, 0);
    Refresh(FunctionAnalyser, false);
    EXPECT_EQ(Rec.closes, 0) << "losing the link keeps the window";
    // Each round first goes back to the Analyser, which closes nothing, then leaves it for f,
    // which must close the window once.
    for (int f : {FunctionDualMono, FunctionStereo, FunctionNone}) {
        Refresh(FunctionAnalyser, false);
        const int before = Rec.closes;
        Refresh(f, false);
        EXPECT_EQ(Rec.closes, before + 1) << f;
    }
}

// One function switch: the function and link state before and after, whether it asks, and the
// reason printed on failure.
struct SwitchCase {
    int from, to;
    bool fromOnline, toOnline;
    bool asks;
    const char* why;
};

TEST_F(ModeRefreshTest, LeavingAFunctionWithUnsavedDataAsksOnce) {
    // Function 0 is no function: switching into it asks, switching out of it never does.
    const SwitchCase cases[] = {
        {1, 2, false, false, true, "Offline Mode Stereo from Dual Mono"},
        {2, 0, false, false, true, "Small Window from Stereo"},
        {3, 1, true, true, true, "the unit booted into another function"},
        {0, 1, false, false, false, "from no function never asks"},
        {1, 1, true, false, false, "losing the link is no change of function"},
        {1, 1, false, true, false, "the unit answering is no change of function"},
    };
    for (const SwitchCase& c : cases) {
        SetUp();
        Refresh(c.from, c.fromOnline);
        // The mark is set only after the first refresh, so the question can come only from the
        // switch to c.to.
        Unit.link.unsavedChanges = 1;
        const int titles = Fake.titleUpdates;
        Refresh(c.to, c.toOnline);
        EXPECT_EQ(Rec.questions, c.asks ? 1 : 0) << c.why;
        // Rec.answerYes is false here, so an asking case answers No, and the mark is still
        // cleared.
        EXPECT_EQ(Unit.link.unsavedChanges, c.asks ? 0 : 1) << c.why << ": the answer No clears the modified mark";
        if (c.asks) {
            EXPECT_GT(Fake.titleUpdates, titles) << c.why << ": the title loses its '*'";
        }
        EXPECT_TRUE(Rec.saves.empty()) << c.why;
        // A second refresh in the same mode is no change, so the question count must not grow.
        Refresh(c.to, c.toOnline);
        EXPECT_EQ(Rec.questions, c.asks ? 1 : 0) << c.why << ": asked once only";
    }
}

TEST_F(ModeRefreshTest, YesSavesThePreviousFunctionAndClearsTheMarkWhateverTheSaveGave) {
    Refresh(FunctionDualMono, false);
    Unit.link.unsavedChanges = 1;
    Rec.answerYes = true;
    Refresh(FunctionStereo, false);
    ASSERT_EQ(Rec.saves.size(), 1u);
    EXPECT_EQ(Rec.saves[0], FunctionDualMono);
    // The save ran while the mark still read 1, so the refresh clears it only after saving.
    EXPECT_EQ(Rec.unsavedWhenSaving, 1);
    EXPECT_EQ(Unit.link.unsavedChanges, 0) << "cleared even though the fake save wrote nothing";
}

TEST_F(ModeRefreshTest, NoQuestionWithoutSafeFileModeOrAtTheFirstCall) {
    Unit.link.unsavedChanges = 1;
    Refresh(FunctionDualMono, false);
    EXPECT_EQ(Rec.questions, 0) << "the first call has no previous function";
    // With safeMode off the switch to Stereo asks nothing and leaves the mark set.
    ProgramSettings.safeMode = 0;
    Refresh(FunctionStereo, false);
    EXPECT_EQ(Rec.questions, 0);
    EXPECT_EQ(Unit.link.unsavedChanges, 1) << "without the question the data stay marked";
}

// Dual Mono and Stereo: the look-ahead indicators.
struct LookAhead {
    // Inputs written to records 21, 8, 66, 34, 22 and 23, and the expected indicators 67, 69, 68
    // and 70.
    double delayOn, expanderOn, attackSlow, alcOn, left, right;
    double expLeft, expRight, alcLeft, alcRight;
    const char* why;
};

TEST_F(ModeRefreshTest, LookAheadIndicatorsFollowDelayExpanderAndAlc) {
    // In the first case the attack is fast, so left 0.5 is under 1 ms and stays off, while right
    // 1.0 reaches it; the ALC needs more than 4 ms, so both ALC indicators stay off.
    const LookAhead cases[] = {
        {1, 1, 0, 1, 0.5, 1.0, 0, 1, 0, 0, "a fast attack needs at least 1 ms"},
        {1, 1, 1, 1, 24.9, 25.0, 0, 1, 1, 1, "a slow attack needs at least 25 ms"},
        {1, 1, 0, 1, 4.0, 4.1, 1, 1, 0, 1, "the ALC needs more than 4 ms"},
        {0, 1, 0, 1, 100, 100, 0, 0, 0, 0, "without the delay all four are off"},
        {1, 0, 0, 0, 100, 100, 0, 0, 0, 0, "expander and ALC off"},
        {1, 1, 0.5, 1, 100, 100, 0, 0, 1, 1, "an attack value of exactly 0.5 is neither slow nor fast"},
        {0.5, 1, 0, 1, 100, 100, 0, 0, 0, 0, "a switch at 0.5 is off"},
    };
    // The table number is passed as the function too, so this loop relies on TableDualMono and
    // TableStereo being equal to their function numbers.
    for (int table : {TableDualMono, TableStereo}) {
        for (const LookAhead& c : cases) {
            SetUp();
            // The first refresh is the mode change; clearing the flags afterwards leaves only the
            // indicators' own marks from the second refresh.
            Refresh(table, false);
            ClearFlags();
            Record(table, 21).value = c.delayOn;
            Record(table, 8).value = c.expanderOn;
            Record(table, 66).value = c.attackSlow;
            Record(table, 34).value = c.alcOn;
            Record(table, 22).value = c.left;
            Record(table, 23).value = c.right;
            const int32_t transmit = Unit.link.transmitCount;
            Refresh(table, false);
            EXPECT_EQ(Record(table, 67).value, c.expLeft) << table << ": " << c.why;
            EXPECT_EQ(Record(table, 69).value, c.expRight) << table << ": " << c.why;
            EXPECT_EQ(Record(table, 68).value, c.alcLeft) << table << ": " << c.why;
            EXPECT_EQ(Record(table, 70).value, c.alcRight) << table << ": " << c.why;
            for (int id : {67, 68, 69, 70}) {
                // The expected flag is Redraw exactly when the indicator reads non-zero, because
                // in these cases only an indicator that lit up has changed its value.
                const uint32_t expected = Record(table, id).value != 0.0 ? static_cast<uint32_t>(Redraw) : 0u;
                EXPECT_EQ(Record(table, id).flags, expected) << table << " id " << id << ": " << c.why;
            }
            // Setting indicators must not raise the transmit count.
            EXPECT_EQ(Unit.link.transmitCount, transmit) << "indicators are never sent";
        }
    }
}

TEST_F(ModeRefreshTest, AnUnchangedIndicatorIsNotRedrawnAgain) {
    Refresh(FunctionDualMono, false);
    // 30 ms on the left meets the 25 ms a slow attack needs, so indicator 67 lights up.
    Record(TableDualMono, 22).value = 30.0;
    Refresh(FunctionDualMono, false);
    ASSERT_EQ(Record(TableDualMono, 67).value, 1.0);
    ClearFlags();
    Refresh(FunctionDualMono, false);
    // The third refresh writes the same value again, so no Redraw flag is set.
    EXPECT_EQ(Record(TableDualMono, 67).flags, 0u);
}

// The analyser.
TEST_F(ModeRefreshTest, ChangingAnotherAnalyserSettingReleasesTheFreezeOnTheUnitToo) {
    Refresh(FunctionAnalyser, true);
    ParamDesc& freeze = Record(TableAnalyser, 46);
    freeze.value = 1.0;  // Space froze the display
    ClearFlags();
    // Zeroed so that the count of 1 checked below is the freeze release alone.
    Unit.link.transmitCount = 0;
    Refresh(FunctionAnalyser, true);
    // Record 46 is the freeze; setting it alone changes no other setting, so it stays on.
    EXPECT_EQ(freeze.value, 1.0) << "the freeze itself is not a settings change";

    // Record 35 is the rise time, a setting outside the display layout, which still releases the
    // freeze.
    Record(TableAnalyser, 35).value = 20.0;  // rise time: no display change
    const int repaints = Rec.repaints;
    Refresh(FunctionAnalyser, true);
    EXPECT_EQ(freeze.value, 0.0);
    // The release carries UserChangeFlags rather than only Redraw, so it is sent to the unit.
    EXPECT_EQ(freeze.flags, static_cast<uint32_t>(UserChangeFlags)) << "the release goes to the unit";
    EXPECT_EQ(Unit.link.transmitCount, 1);
    EXPECT_EQ(Rec.repaints, repaints) << "the rise time does not shape the display";
}

TEST_F(ModeRefreshTest, DisplayShapingSettingsRepaintTheWindowOnce) {
    Refresh(FunctionAnalyser, false);
    // The ids whose changes the display layout follows; each must repaint exactly once.
    for (int id : {43, 44, 40, 37, 33, 42, 38, 55, 51}) {
        ParamDesc& r = Record(TableAnalyser, id);
        // Steps up by one, or wraps to the minimum when already at the maximum, so every id gets a
        // new value.
        r.value = r.value == r.max ? r.min : r.value + 1.0;
        const int repaints = Rec.repaints;
        Refresh(FunctionAnalyser, false);
        EXPECT_EQ(Rec.repaints, repaints + 1) << id;
        Refresh(FunctionAnalyser, false);
        // A refresh with nothing changed repaints nothing.
        EXPECT_EQ(Rec.repaints, repaints + 1) << id << ": once per change";
    }
}

TEST_F(ModeRefreshTest, ChangesThatCancelInTheSumStillLayTheDisplayOutButKeepTheFreeze) {
    Refresh(FunctionAnalyser, false);
    // Freeze on before two changes whose sum is zero.
    Record(TableAnalyser, 46).value = 1.0;
    Record(TableAnalyser, 33).value += 1.0;  // type up
    Record(TableAnalyser, 38).value -= 1.0;  // top level down
    const int repaints = Rec.repaints;
    Refresh(FunctionAnalyser, false);
    EXPECT_EQ(Rec.repaints, repaints + 1) << "the display follows the new type and top level";
    EXPECT_EQ(Record(TableAnalyser, 46).value, 1.0) << "the settings sum is the same: the freeze stays";
    Refresh(FunctionAnalyser, false);
    EXPECT_EQ(Rec.repaints, repaints + 1);

    // A change that the layout does not see (a fraction of a label, a
    // sample rate other than 32 and 64 kHz) repaints once for the sum.
    Record(TableAnalyser, 55).value = 2.0;
    // Record 55 set to 2.0 is the kind of change the comment above describes: one repaint for the
    // sum.
    Refresh(FunctionAnalyser, false);
    EXPECT_EQ(Rec.repaints, repaints + 2);
    Refresh(FunctionAnalyser, false);
    EXPECT_EQ(Rec.repaints, repaints + 2);
}

// NaN never compares equal to itself, so this guards against a setting being seen as changed on
// every pass.
TEST_F(ModeRefreshTest, ASettingThatIsNotANumberDoesNotRepaintEveryPass) {
    Refresh(FunctionAnalyser, false);
    Record(TableAnalyser, 43).value = std::nan("");
    // The pass that first sees the NaN may repaint; the count is taken after it.
    Refresh(FunctionAnalyser, false);
    const int repaints = Rec.repaints;
    for (int pass = 0; pass < 3; ++pass) Refresh(FunctionAnalyser, false);
    EXPECT_EQ(Rec.repaints, repaints);
}

TEST_F(ModeRefreshTest, HoldResetDropsTheHeldPeaksAndSwitchesItselfOff) {
    Refresh(FunctionAnalyser, true);
    // Every display value starts at -20, so it shows which ones the reset drops.
    for (int id = 1; id <= 60; ++id) Record(TableAnalyserDisplay, id).value = -20.0;
    ClearFlags();
    ParamDesc& reset = Record(TableAnalyser, 45);
    reset.value = 1.0;  // as the unit reported it
    // A pending transmit count of 3 that the hold reset must bring to 0.
    Unit.link.transmitCount = 3;
    Unit.link.unsavedChanges = 0;
    Refresh(FunctionAnalyser, true);
    EXPECT_EQ(Unit.link.transmitCount, 0);
    for (int id = 1; id <= 60; ++id) {
        const ParamDesc& r = Record(TableAnalyserDisplay, id);
        // Odd ids drop to -130 and even ids keep -20, and none of them is flagged.
        EXPECT_EQ(r.value, id % 2 == 1 ? -130.0 : -20.0) << id;
        EXPECT_EQ(r.flags, 0u) << id << ": the peaks are not marked";
    }
    EXPECT_EQ(reset.value, 0.0);
    // Switching itself off is only redrawn, not sent, yet it marks the data as unsaved.
    EXPECT_EQ(reset.flags, static_cast<uint32_t>(Redraw));
    EXPECT_EQ(Unit.link.unsavedChanges, 1);
}

TEST_F(ModeRefreshTest, AHoldResetWaitingToBeSentStaysOn) {
    Refresh(FunctionAnalyser, true);
    ParamDesc& reset = Record(TableAnalyser, 45);
    reset.value = 1.0;
    // UserChangeFlags marks the reset as waiting to be sent, so the refresh leaves it on.
    reset.flags = UserChangeFlags;  // the user clicked it
    Refresh(FunctionAnalyser, true);
    EXPECT_EQ(reset.value, 1.0);
    EXPECT_EQ(Record(TableAnalyserDisplay, 1).value, -130.0);
}

// With no function the refresh leaves the indicators, the hold reset and the transmit count as
// they were.
TEST_F(ModeRefreshTest, NoFunctionTouchesNoTable) {
    Refresh(FunctionNone, false);
    ClearFlags();
    Record(TableDualMono, 22).value = 30.0;
    Record(TableAnalyser, 45).value = 1.0;
    Unit.link.transmitCount = 2;
    Refresh(FunctionNone, false);
    EXPECT_EQ(Record(TableDualMono, 67).value, 0.0);
    EXPECT_EQ(Record(TableAnalyser, 45).value, 1.0);
    EXPECT_EQ(Unit.link.transmitCount, 2);
}

// Under Windows the repaint runs the paint of the main window at once, and
// the question runs a message loop in which frames, timer ticks and paints
// arrive; all of them draw panels, and every drawing pass starts with the
// refresh. Such calls find a refresh under way and do nothing.
const ModeRefreshSeam* Reentrant = nullptr;
// Counts how often the repaint and the question seams re-entered the refresh.
int NestedCalls = 0;
int FunctionDuringQuestion = -1;  // the unit changes function while the question is open

// Keeps Seam's menu, close and save entries, but its repaint and question call RunModeRefresh
// again through Reentrant, as drawing passes would.
const ModeRefreshSeam DrawingSeam = {
    Seam.setMenuItem,
    Seam.closeAnalyserSettings,
    [] {
        ++Rec.repaints;
        ++NestedCalls;
        RunModeRefresh(Unit, Memory, *Reentrant);  // the paint's drawing pass
    },
    [] {
        ++Rec.questions;
        for (int frame = 0; frame < 3; ++frame) {
            // Each frame can switch the unit's function before its nested pass.
            if (FunctionDuringQuestion >= 0) Unit.link.deviceFunction = FunctionDuringQuestion;
            ++NestedCalls;
            RunModeRefresh(Unit, Memory, *Reentrant);  // a frame's drawing pass
        }
        return Rec.answerYes;
    },
    Seam.savePrevious,
};

class ModeRefreshReentryTest : public ModeRefreshTest {
protected:
    // Points nested passes at DrawingSeam too, so a nested pass that did repaint or ask would
    // recurse further.
    void SetUp() override {
        ModeRefreshTest::SetUp();
        Reentrant = &DrawingSeam;
        NestedCalls = 0;
        FunctionDuringQuestion = -1;
    }
    static void RefreshDrawing(int function, bool online) {
        Unit.link.deviceFunction = function;
        Unit.link.online = online ? 1 : 0;
        RunModeRefresh(Unit, Memory, DrawingSeam);
    }
};

// Both repaints of the Analyser mode change ran a nested pass, but the pass did nothing: no extra
// repaints and no extra menu calls.
TEST_F(ModeRefreshReentryTest, ThePaintsDrawingPassDoesNotRefreshAgain) {
    RefreshDrawing(FunctionAnalyser, true);
    EXPECT_EQ(Rec.repaints, 2) << "the change of mode and the first layout, as without the nested passes";
    EXPECT_EQ(NestedCalls, 2);
    EXPECT_EQ(Rec.menuCalls, 14) << "the nested passes did not apply the menu again";
    // The flag for a refresh under way is cleared once the outer call returns.
    EXPECT_FALSE(Memory.running);

    // Record 43 shapes the display, so the next refresh repaints once.
    Record(TableAnalyser, 43).value = 2.0;  // big
    RefreshDrawing(FunctionAnalyser, true);
    EXPECT_EQ(Rec.repaints, 3);
    RefreshDrawing(FunctionAnalyser, true);
    EXPECT_EQ(Rec.repaints, 3) << "the refresh after the nested ones runs as usual";
}

TEST_F(ModeRefreshReentryTest, FramesDuringTheQuestionAskNoSecondQuestion) {
    RefreshDrawing(FunctionDualMono, true);
    Unit.link.unsavedChanges = 1;
    // The unit boots into the Analyser; while the question about the Dual
    // Mono data is open, it boots once more, into Stereo.
    FunctionDuringQuestion = FunctionStereo;
    RefreshDrawing(FunctionAnalyser, true);
    EXPECT_EQ(Rec.questions, 1);
    EXPECT_EQ(Unit.link.unsavedChanges, 0);
    // Three frames during the question, plus any repaints.
    EXPECT_GE(NestedCalls, 3);
    // The unit booted into Stereo while the question was open.
    ASSERT_EQ(Unit.link.deviceFunction, FunctionStereo);

    // The next drawing pass sees the Stereo function: the menu follows it,
    // the analyser settings window closes, and the data, cleared by the
    // answer, are not asked about again.
    const int closes = Rec.closes;
    FunctionDuringQuestion = -1;
    // A plain call from outside any nested pass, which sees Stereo as the new mode.
    RunModeRefresh(Unit, Memory, DrawingSeam);
    EXPECT_EQ(Rec.questions, 1);
    EXPECT_EQ(Rec.closes, closes + 1);
    EXPECT_FALSE(Rec.menu[CMD_ANALYSER_SETTINGS]);
    EXPECT_TRUE(Rec.menu[CMD_RECALL]);
}

TEST_F(ModeRefreshReentryTest, ChangesMadeDuringTheQuestionAreSeenByTheNextPass) {
    RefreshDrawing(FunctionAnalyser, true);
    Unit.link.unsavedChanges = 1;
    // The unit returns to the Analyser before the answer, so the outer pass ends where it started.
    FunctionDuringQuestion = FunctionAnalyser;  // back before the answer
    RefreshDrawing(FunctionDualMono, true);
    EXPECT_EQ(Rec.questions, 1);
    // The outer pass read the function again after the question: the
    // analyser part ran for the Analyser table, but the mode memory still
    // says Dual Mono, so the next pass applies the Analyser's mode.
    RunModeRefresh(Unit, Memory, DrawingSeam);
    // The next pass applies the Analyser's menu: its settings item on, recall off.
    EXPECT_TRUE(Rec.menu[CMD_ANALYSER_SETTINGS]);
    EXPECT_FALSE(Rec.menu[CMD_RECALL]);
    EXPECT_EQ(Rec.questions, 1) << "nothing unsaved is left to ask about";
}

}  // namespace
