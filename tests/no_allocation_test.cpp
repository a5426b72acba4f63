// The receive path allocates nothing: not per byte, not per frame, not per
// answer. Every allocation of this program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "link/edit_history.h"
#include "link/frame_receiver.h"
#include "link/host_encoder.h"
#include "link/link_state.h"
#include "link/user_change.h"
#include "model/param_tables.h"
#include "tests/fakes.h"
#include "tests/test_support.h"

namespace {
// Counts every call to the replaced operator new in the whole test program.
std::atomic<long> Allocations{0};
}

// Replaces the global allocation function so every allocation is counted; a request of 0 bytes
// asks malloc for 1, and failure throws std::bad_alloc as the standard requires.
void* operator new(std::size_t n) {
    ++Allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form so each array allocation is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
// Every delete form frees with free, matching the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(NoAllocation, TheCounterSeesAllocations) {
    const long before = Allocations.load();
    std::vector<int>* v = new std::vector<int>(10);
    delete v;
    // The vector object and its buffer of ten ints are two allocations.
    EXPECT_EQ(Allocations.load() - before, 2);
}

TEST(NoAllocation, FramesOfEveryFunctionWithAnswersAllocateNothing) {
    FreshStart();
    Fake.record = false;
    // The input stream is built before the count is taken, so its own allocations are not counted.
    std::vector<uint8_t> stream;
    for (int function : {FunctionDualMono, FunctionStereo, FunctionAnalyser}) {
        UnitFrameState s = DefaultState(function);
        for (int i = 0; i < 20; ++i) {
            // Meters, bands and memory number change from frame to frame, so every frame carries
            // new values.
            s.meters.level[0] = 1000u * static_cast<uint32_t>(i + 1);
            s.meters.bands[i] = static_cast<uint8_t>(50 + i);
            s.memoryNumber = 1 + i % 16;
            const std::vector<uint8_t> f = FrameOf(s);
            stream.insert(stream.end(), f.begin(), f.end());
        }
    }
    Fake.portInput = stream;

    const long before = Allocations.load();
    // A user change, a parameter request and a store with four name chunks pending, so the receive
    // loop also sends answers.
    CommitUserValue(Unit, *FindParam(Unit.tables, TableDualMono, 6), 120.0, 5);
    RequestParamChange(Unit, 3.0, 33, TableAnalyser);
    Unit.requests.storeSlot = 2;
    Unit.requests.storeNameChunksLeft = 4;
    while (Fake.portInputPos < Fake.portInput.size()) ReceiveFromPort(Unit);
    const long after = Allocations.load();
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(Unit.link.online, 1);
}

// A drag, its undo and redo, and A/B switches between frames: the history
// is static.
TEST(NoAllocation, UndoRedoAndCompareAllocateNothing) {
    FreshStart();
    Fake.record = false;
    // A single frame, replayed after every step by rewinding portInputPos.
    Fake.portInput = FrameOf(DefaultState(FunctionDualMono));
    ParamDesc& threshold = *FindParam(Unit.tables, TableDualMono, 9);

    const long before = Allocations.load();
    for (int round = 0; round < 3; ++round) {
        BeginUserStep(Unit, StepKind::Drag, 5);
        // Ten drag values, -49 to -40, each committed, noted and followed by a received frame.
        for (int v = -49; v <= -40; ++v) {
            const double old = threshold.value;
            CommitUserValue(Unit, threshold, v, 5);
            NoteUserChange(Unit, threshold, old);
            Fake.portInputPos = 0;
            ReceiveFromPort(Unit);
        }
        EndUserStep(Unit);
        UndoStep(Unit, FunctionDualMono);
        RedoStep(Unit, FunctionDualMono);
        ToggleCompare(Unit, FunctionDualMono);
        CopyCompareSide(Unit, FunctionDualMono, CompareSide::A);
    }
    EXPECT_EQ(Allocations.load() - before, 0);
    // After the redo there is still a step to undo.
    EXPECT_TRUE(CanUndo(Unit, FunctionDualMono));
}

}  // namespace
