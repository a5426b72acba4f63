// Two units in one process: each session answers, decodes and remembers
// only its own unit, whatever the other one does meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "link/edit_history.h"
#include "link/frame_receiver.h"
#include "link/host_encoder.h"
#include "link/unit_session.h"
#include "link/user_change.h"
#include "model/param_tables.h"
#include "tests/fakes.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sessions are too large for a stack.
UnitSession First, Second;
FakeSeams FirstPort, SecondPort;

constexpr int DelayLeftId = 22;      // Dual Mono: Delay Time Left
constexpr int ThresholdLeftId = 9;   // Dual Mono: Expander Threshold Left, command 9
constexpr int AnalyserInputId = 34;  // Analyser: Input Select, command 8

double ValueOf(UnitSession& s, int table, int id) { return FindParam(s.tables, table, id)->value; }

// Both receivers get their frames byte by byte, interleaved, as two ports
// serviced by one thread would deliver them.
void FeedBoth(const Bytes& first, const Bytes& second) {
    for (size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        if (i < first.size()) ReceiveByte(First, first[i]);
        if (i < second.size()) ReceiveByte(Second, second[i]);
    }
}

TEST(UnitSessions, TwoUnitsShareNothing) {
    StartSession(First, FakeLinkSeams(FirstPort));
    StartSession(Second, FakeLinkSeams(SecondPort));
    UnitFrameState dualMono = DefaultState(FunctionDualMono);
    dualMono.settings[DelayLeftId] = 12.3;
    UnitFrameState analyser = DefaultState(FunctionAnalyser);
    analyser.settings[AnalyserInputId] = 1;
    const double delayAtStart = ValueOf(Second, TableDualMono, DelayLeftId);
    const double inputAtStart = ValueOf(First, TableAnalyser, AnalyserInputId);

    // Each unit's first frame is taken over by its own session only.
    FeedBoth(FrameOf(dualMono), FrameOf(analyser));
    EXPECT_EQ(First.link.deviceFunction, FunctionDualMono);
    EXPECT_EQ(Second.link.deviceFunction, FunctionAnalyser);
    EXPECT_EQ(First.link.online, 1);
    EXPECT_EQ(Second.link.online, 1);
    EXPECT_DOUBLE_EQ(ValueOf(First, TableDualMono, DelayLeftId), 12.3);
    EXPECT_DOUBLE_EQ(ValueOf(Second, TableDualMono, DelayLeftId), delayAtStart);
    EXPECT_DOUBLE_EQ(ValueOf(Second, TableAnalyser, AnalyserInputId), 1.0);
    EXPECT_DOUBLE_EQ(ValueOf(First, TableAnalyser, AnalyserInputId), inputAtStart);
    EXPECT_EQ(FirstPort.titleUpdates, 1);
    EXPECT_EQ(SecondPort.titleUpdates, 1);

    // An edit in each: the next answer of each carries its own change, byte
    // for byte, and nothing of the other's.
    ParamDesc& threshold = *FindParam(First.tables, TableDualMono, ThresholdLeftId);
    const double thresholdBefore = threshold.value;
    ASSERT_TRUE(CommitUserValue(First, threshold, -60.0, SendHoldFrames));
    NoteUserChange(First, threshold, thresholdBefore);
    ParamDesc& input = *FindParam(Second.tables, TableAnalyser, AnalyserInputId);
    RequestParamChange(Second, 2.0, AnalyserInputId, TableAnalyser);
    NoteUserChange(Second, input, 1.0, StepKind::Command);
    EXPECT_EQ(First.link.unsavedChanges, 1);
    EXPECT_EQ(Second.link.transmitCount, 1) << "the raise of the analyser key only";

    FirstPort.written.clear();
    SecondPort.written.clear();
    FeedBoth(FrameOf(dualMono), FrameOf(analyser));
    ASSERT_EQ(FirstPort.written.size(), 1u);
    ASSERT_EQ(SecondPort.written.size(), 1u);
    EXPECT_EQ(FirstPort.written[0], (Bytes{'Q', 'E', 'N', 9, 0xC4, 0xFF, 0xFF, 53}));
    EXPECT_EQ(SecondPort.written[0], (Bytes{'Q', 'E', 'N', 8, 2, 0, 0, 246}));
    // The units still report their old values: each session holds its own
    // change against its own unit, and the other's tables never saw it.
    EXPECT_DOUBLE_EQ(threshold.value, -60.0);
    EXPECT_DOUBLE_EQ(input.value, 2.0);
    EXPECT_DOUBLE_EQ(ValueOf(Second, TableDualMono, ThresholdLeftId), thresholdBefore);
    EXPECT_DOUBLE_EQ(ValueOf(First, TableAnalyser, AnalyserInputId), inputAtStart);

    // Each history holds its own step only; undo in one leaves the other.
    EXPECT_TRUE(CanUndo(First, FunctionDualMono));
    EXPECT_FALSE(CanUndo(First, FunctionAnalyser));
    EXPECT_TRUE(CanUndo(Second, FunctionAnalyser));
    EXPECT_FALSE(CanUndo(Second, FunctionDualMono));
    ASSERT_TRUE(UndoStep(First, FunctionDualMono));
    EXPECT_DOUBLE_EQ(threshold.value, thresholdBefore);
    EXPECT_DOUBLE_EQ(input.value, 2.0);
    EXPECT_TRUE(CanUndo(Second, FunctionAnalyser));
}

}  // namespace
