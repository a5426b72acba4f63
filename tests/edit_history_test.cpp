// Undo, redo and A/B compare of each device function, as the user sees them
// in the tables and on the wire (SendPending, TransmitCount).
#include <gtest/gtest.h>

#include <string>

#include "app/mode_menu.h"
#include "app/shell_state.h"
#include "link/edit_history.h"
#include "link/link_state.h"
#include "link/user_change.h"
#include "model/param_tables.h"
#include "panel/panel_input.h"
#include "setup/setup_file.h"
#include "tests/test_support.h"

namespace {

constexpr int ThresholdLeft = 9;
constexpr int ThresholdRight = 13;
constexpr int LowCutLeft = 6;
constexpr int DelayLeft = 22;
// The hold passed with drag commits. The tests expect transmitCount to equal it after undoing such
// a step.
constexpr int DragHold = 5;

// Both helpers dereference without a check, so the id must exist in that table.
ParamDesc& Dm(int id) { return *FindParam(Unit.tables, TableDualMono, id); }
ParamDesc& St(int id) { return *FindParam(Unit.tables, TableStereo, id); }

// A user's change of one record inside the open step, as the editing paths
// make it.
void Change(ParamDesc& r, double v, int hold = DragHold) {
    // The value is captured before the commit so NoteUserChange can record it for undo. A step
    // must already be open when this is called.
    const double before = r.value;
    CommitUserValue(Unit, r, v, hold);
    NoteUserChange(Unit, r, before);
}

// One record changed on its own: a step of its own.
void Edit(ParamDesc& r, double v) {
    // Each Edit is its own Dialog step with a hold of 10.
    BeginUserStep(Unit, StepKind::Dialog, 10);
    Change(r, v, 10);
    EndUserStep(Unit);
}

// The unit's own report of a value: no step, nothing to send.
void UnitSets(ParamDesc& r, double v) { r.value = v; }

// Only the dual mono table's SendPending marks are cleared, along with the counters. Later checks
// then see only what undo, redo or compare set.
void ClearMarks() {
    for (ParamDesc& r : Unit.tables.dualMono) r.flags &= ~static_cast<uint32_t>(SendPending);
    Unit.link.transmitCount = 0;
    Unit.link.unsavedChanges = 0;
}

class EditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { FreshStart(); }
};

TEST_F(EditHistoryTest, ADragIsOneStepHoweverManyValuesItPassed) {
    Dm(ThresholdLeft).value = -50.0;
    BeginUserStep(Unit, StepKind::Drag, DragHold);
    // Ten values from -49 to -40 go into one open step, so one undo goes straight back to -50.
    for (int v = -49; v <= -40; ++v) Change(Dm(ThresholdLeft), v);
    EndUserStep(Unit);
    ClearMarks();

    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    EXPECT_EQ(Dm(ThresholdLeft).value, -50.0);
    EXPECT_TRUE(Dm(ThresholdLeft).flags & SendPending);
    // The undo resends with the hold of the step being undone and counts as one unsaved change.
    EXPECT_EQ(Unit.link.transmitCount, DragHold);
    EXPECT_EQ(Unit.link.unsavedChanges, 1);
    EXPECT_FALSE(CanUndo(Unit, FunctionDualMono));

    ASSERT_TRUE(RedoStep(Unit, FunctionDualMono));
    EXPECT_EQ(Dm(ThresholdLeft).value, -40.0);
    EXPECT_FALSE(CanRedo(Unit, FunctionDualMono));
}

TEST_F(EditHistoryTest, APanelDragAndASwitchClickAreOneStepEach) {
    ParamDesc& t = Dm(ThresholdLeft);
    const ParamPlace& at = PlaceOf(Unit, t);
    const ParamPlace* places = FixedPlaces(TableDualMono);
    PanelDragState drag{};
    const int y = at.y + at.height / 2;
    PanelPress(Unit, Unit.tables.dualMono, places, DualMonoCount, at.x + 1, y, false, drag);
    // Ten moves of 2 pixels upward from the middle of the control are expected to move the
    // threshold from its fresh -50 to -40.
    for (int dy = 2; dy <= 20; dy += 2) PanelDragTo(Unit, Unit.tables.dualMono, DualMonoCount, y - dy, false, drag);
    PanelRelease(Unit, Unit.tables.dualMono, DualMonoCount, drag);
    EXPECT_EQ(t.value, -40.0);
    ParamDesc& expander = Dm(8);
    const double off = expander.value;
    // A press and release with no drag in between works as a click on the expander switch.
    PanelPress(Unit, Unit.tables.dualMono, places, DualMonoCount, PlaceOf(Unit, expander).x + 1,
               PlaceOf(Unit, expander).y + 1, false, drag);
    PanelRelease(Unit, Unit.tables.dualMono, DualMonoCount, drag);

    // Undo runs in reverse order: the switch click first, then the drag.
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    EXPECT_EQ(expander.value, off);
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    EXPECT_EQ(t.value, -50.0);
    EXPECT_FALSE(CanUndo(Unit, FunctionDualMono));
}

TEST_F(EditHistoryTest, AFileLoadIsUndoneInOneStep) {
    const std::string text = "Expander Threshold Left=-40.000000\nLow Cut Frequency Left=80.000000\n"
                             "Delay Time Left=12.500000\nComment=kept\n";
    SetupReader reader{};
    char comment[SetupCommentSize] = {};
    ScreenRect window = {};
    // The load is bracketed by Begin and Finish, so the three values it sets form a single step.
    // The Comment line goes to comment and not to the tables.
    BeginSetupLoad(reader, Unit, Unit.tables.dualMono, DualMonoCount, comment, window);
    FeedSetupBytes(reader, text.data(), text.size());
    FinishSetupLoad(reader);
    ASSERT_EQ(Dm(DelayLeft).value, 12.5);
    ClearMarks();

    // One undo restores all three loaded records to their fresh values.
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    EXPECT_EQ(Dm(ThresholdLeft).value, -50.0);
    EXPECT_EQ(Dm(LowCutLeft).value, 50.0);
    EXPECT_EQ(Dm(DelayLeft).value, 0.0);
    EXPECT_FALSE(CanUndo(Unit, FunctionDualMono));
    EXPECT_GE(Unit.link.transmitCount, 3) << "sent like a load";
    EXPECT_EQ(Unit.link.unsavedChanges, 1);
}

TEST_F(EditHistoryTest, EditMenuStatesFollowTheHistoryOfTheFunctionShown) {
    // The first two fields follow CanUndo and CanRedo. The third is set for any shown function but
    // not for FunctionNone, and the fourth turns on once compare is in use.
    EXPECT_EQ(EditMenuStatesFor(Unit, FunctionNone), (EditMenuStates{false, false, false, false}));
    EXPECT_EQ(EditMenuStatesFor(Unit, FunctionDualMono), (EditMenuStates{false, false, true, false}));
    Edit(Dm(ThresholdLeft), -40.0);
    EXPECT_EQ(EditMenuStatesFor(Unit, FunctionDualMono), (EditMenuStates{true, false, true, false}));
    UndoStep(Unit, FunctionDualMono);
    // The first compare switch is itself a new step. It makes undo possible again and throws away
    // the redo left by the undo just before it.
    ToggleCompare(Unit, FunctionDualMono);
    EXPECT_EQ(EditMenuStatesFor(Unit, FunctionDualMono), (EditMenuStates{true, false, true, true}))
        << "the compare cleared the redo";
    // Stereo keeps its own, still empty, history.
    EXPECT_EQ(EditMenuStatesFor(Unit, FunctionStereo), (EditMenuStates{false, false, true, false}));
}

TEST_F(EditHistoryTest, ANewStepClearsRedoButAStepThatChangedNothingDoesNot) {
    const double lowCut = Dm(LowCutLeft).value;
    Edit(Dm(LowCutLeft), 60.0);
    Edit(Dm(LowCutLeft), 80.0);
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));

    // A drag that came back to where it began is no step.
    const double start = Dm(DelayLeft).value;
    BeginUserStep(Unit, StepKind::Drag, DragHold);
    Change(Dm(DelayLeft), start + 10.0);
    Change(Dm(DelayLeft), start);
    EndUserStep(Unit);
    // A drag that changed nothing records no step, so the redo from the earlier undo survives.
    EXPECT_TRUE(CanRedo(Unit, FunctionDualMono));
    // Undo and redo wait while a step is open.
    BeginUserStep(Unit, StepKind::Drag, DragHold);
    // While a step is open, undo returns false and leaves the history alone.
    EXPECT_FALSE(UndoStep(Unit, FunctionDualMono));
    EndUserStep(Unit);

    Edit(Dm(DelayLeft), start + 1.0);
    // A step that does change something clears the redo.
    EXPECT_FALSE(CanRedo(Unit, FunctionDualMono));
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    // The two undos remove the delay edit and then the 60 Hz edit, so the low cut returns to its
    // value from before both.
    EXPECT_EQ(Dm(LowCutLeft).value, lowCut) << "the undone 80 Hz cannot come back";
    EXPECT_EQ(Dm(DelayLeft).value, start);
}

TEST_F(EditHistoryTest, UndoRestoresTheValueFromBeforeTheStepWhateverTheUnitDidSince) {
    Dm(ThresholdLeft).value = -50.0;
    Edit(Dm(ThresholdLeft), -40.0);
    UnitSets(Dm(ThresholdLeft), -30.0);  // its own front panel
    ClearMarks();
    // Undo restores the value from before the step (-50), not the -40 the step set, and overwrites
    // the unit's own -30.
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    EXPECT_EQ(Dm(ThresholdLeft).value, -50.0);
    EXPECT_TRUE(Dm(ThresholdLeft).flags & SendPending);
}

TEST_F(EditHistoryTest, EachFunctionKeepsItsOwnHistoryAcrossABoot) {
    Edit(Dm(ThresholdLeft), -40.0);
    // Setting deviceFunction directly is all it takes for the shown function to change here.
    Unit.link.deviceFunction = FunctionStereo;  // booted
    Edit(St(ThresholdLeft), -35.0);
    ASSERT_TRUE(UndoStep(Unit, FunctionStereo));
    EXPECT_FALSE(CanUndo(Unit, FunctionStereo));
    Unit.link.deviceFunction = FunctionDualMono;  // and back
    EXPECT_TRUE(CanUndo(Unit, FunctionDualMono));
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    // Only inequality is checked: the value goes back to whatever it was before the edit.
    EXPECT_NE(Dm(ThresholdLeft).value, -40.0);
    // Stereo's undone step can still be redone after dual mono's history was used.
    EXPECT_TRUE(CanRedo(Unit, FunctionStereo));
    EXPECT_FALSE(CanUndo(Unit, FunctionAnalyser));
    EXPECT_FALSE(UndoStep(Unit, FunctionNone));
}

TEST_F(EditHistoryTest, KeepsAThousandStepsOfAnySizeAndDropsTheOldest) {
    // Each step flips every saved record between its min and max, so every step changes something.
    // Ten steps more than the capacity are made, and the oldest ten must be dropped.
    for (int n = 0; n < HistoryStepCapacity + 10; ++n) {
        BeginUserStep(Unit, StepKind::Load, DragHold);
        for (ParamDesc& r : Unit.tables.dualMono)
            if (IsSavedKind(r.kind)) Change(r, r.value == r.min ? r.max : r.min);
        EndUserStep(Unit);
    }
    int undone = 0;
    while (UndoStep(Unit, FunctionDualMono)) ++undone;
    EXPECT_EQ(undone, HistoryStepCapacity);
    EXPECT_GE(undone, 1000);
}

TEST_F(EditHistoryTest, CompareFirstUseCopiesAThenSwitchesSendTheDifferences) {
    Dm(ThresholdLeft).value = -50.0;
    Dm(ThresholdRight).value = -50.0;
    EXPECT_FALSE(CompareInUse(Unit, FunctionDualMono));
    // The first switch copies A into B and shows B. Nothing is resent, because the two sides are
    // equal.
    ToggleCompare(Unit, FunctionDualMono);  // B = A, shown
    EXPECT_TRUE(CompareInUse(Unit, FunctionDualMono));
    EXPECT_EQ(ShownCompareSide(Unit, FunctionDualMono), CompareSide::B);
    EXPECT_EQ(Unit.link.transmitCount, 0) << "B starts equal to A: nothing to send";

    Edit(Dm(ThresholdLeft), -40.0);  // B differs in one value
    ClearMarks();
    // Switching back to A marks only the records that differ between the sides.
    ToggleCompare(Unit, FunctionDualMono);
    EXPECT_EQ(ShownCompareSide(Unit, FunctionDualMono), CompareSide::A);
    EXPECT_EQ(Dm(ThresholdLeft).value, -50.0);
    EXPECT_TRUE(Dm(ThresholdLeft).flags & SendPending);
    EXPECT_FALSE(Dm(ThresholdRight).flags & SendPending) << "equal on both sides";
    EXPECT_GT(Unit.link.transmitCount, 0);
    ToggleCompare(Unit, FunctionDualMono);
    EXPECT_EQ(Dm(ThresholdLeft).value, -40.0);

    // A switch is one step: undo shows A again with its values.
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));
    EXPECT_EQ(ShownCompareSide(Unit, FunctionDualMono), CompareSide::A);
    EXPECT_EQ(Dm(ThresholdLeft).value, -50.0);
    // B still holds its -40 after the undo.
    ToggleCompare(Unit, FunctionDualMono);  // B kept its edit
    EXPECT_EQ(Dm(ThresholdLeft).value, -40.0);
}

TEST_F(EditHistoryTest, CopiesMakeBothSidesEqual) {
    Dm(ThresholdLeft).value = -50.0;
    // A copy before compare is first used does nothing and records no step.
    CopyCompareSide(Unit, FunctionDualMono, CompareSide::A);  // before first use: nothing
    EXPECT_FALSE(CanUndo(Unit, FunctionDualMono));
    ToggleCompare(Unit, FunctionDualMono);
    Edit(Dm(ThresholdLeft), -40.0);  // B

    // B, which is shown, is copied onto the hidden A, so the shown values stay as they are.
    CopyCompareSide(Unit, FunctionDualMono, CompareSide::A);  // B onto the hidden A
    EXPECT_EQ(Dm(ThresholdLeft).value, -40.0);
    ToggleCompare(Unit, FunctionDualMono);
    EXPECT_EQ(Dm(ThresholdLeft).value, -40.0) << "A now equals B";
    // Two undos take back the switch and then the copy, and A regains its -50.
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));  // the switch
    ASSERT_TRUE(UndoStep(Unit, FunctionDualMono));  // the copy
    ToggleCompare(Unit, FunctionDualMono);
    EXPECT_EQ(Dm(ThresholdLeft).value, -50.0) << "A as it was before the copy";

    Edit(Dm(ThresholdLeft), -30.0);             // A
    // Copying the hidden B onto the shown A loads B's -40 and marks the record to send.
    CopyCompareSide(Unit, FunctionDualMono, CompareSide::A);  // onto the shown A
    EXPECT_EQ(Dm(ThresholdLeft).value, -40.0);
    EXPECT_TRUE(Dm(ThresholdLeft).flags & SendPending);
}

TEST_F(EditHistoryTest, UndoingTheFirstCompareHidesItAgain) {
    // Turning compare on for the first time is an undoable step. Undoing it turns compare off
    // again, and dual mono's compare is unaffected throughout.
    ToggleCompare(Unit, FunctionStereo);
    ASSERT_TRUE(UndoStep(Unit, FunctionStereo));
    EXPECT_FALSE(CompareInUse(Unit, FunctionStereo));
    ASSERT_TRUE(RedoStep(Unit, FunctionStereo));
    EXPECT_TRUE(CompareInUse(Unit, FunctionStereo));
    EXPECT_FALSE(CompareInUse(Unit, FunctionDualMono));
}

}  // namespace
