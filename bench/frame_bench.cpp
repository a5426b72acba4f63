// Frames through the whole receive path: ReceiveByte, checksum, answer,
// decode. Reports the time per frame and how much faster than the wire that
// is (one 160-byte frame takes 41.7 ms at 38400 baud, 108 bytes 28.1 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "link/device_codec.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "model/param_ids.h"
#include "model/param_tables.h"
#include "tests/fakes.h"

namespace {

std::vector<uint8_t> MovingFrames(int function, int count) {
    std::vector<uint8_t> stream;
    UnitFrameState s;
    DefaultUnitState(function, &s);
    uint8_t buf[DualMonoFrameBytes];
    for (int i = 0; i < count; ++i) {
        s.meters.level[0] = 1000u * static_cast<uint32_t>(i + 1);
        s.meters.level[1] = 3000u * static_cast<uint32_t>(i + 1);
        s.meters.analyserLevel[0] = 5000u * static_cast<uint32_t>(i + 1);
        for (int b = 0; b < BandCount; ++b) s.meters.bands[b] = static_cast<uint8_t>(100 + (i * 7 + b * 13) % 150);
        s.memoryNumber = 1 + i % 16;
        const size_t n = BuildDeviceFrame(s, buf);
        stream.insert(stream.end(), buf, buf + n);
    }
    return stream;
}

// The benchmark's unit (static: a session is too large for a stack).
UnitSession Bench;

void RunFrames(benchmark::State& state, int function, double wireSeconds) {
    Fake.record = false;
    StartSession(Bench, FakeLinkSeams(Fake));
    constexpr int Frames = 64;
    const std::vector<uint8_t> stream = MovingFrames(function, Frames);
    const bool analyser = function == FunctionAnalyser;
    const int changedId = analyser ? int{AnalyserTypeId} : int{LowCutLeftId};
    const int changedTable = analyser ? TableAnalyser : TableDualMono;
    for (auto _ : state) {
        // A user change on every pass keeps the answer path busy too.
        RequestParamChange(Bench, analyser ? 2.0 : 60.0, changedId, changedTable);
        for (uint8_t b : stream) ReceiveByte(Bench, b);
        RequestParamChange(Bench, analyser ? 1.0 : 50.0, changedId, changedTable);
    }
    state.SetItemsProcessed(state.iterations() * Frames);
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations() * Frames),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_faster_than_wire"] = benchmark::Counter(
        static_cast<double>(state.iterations() * Frames) * wireSeconds, benchmark::Counter::kIsRate);
}

void BM_DualMonoFrames(benchmark::State& state) { RunFrames(state, FunctionDualMono, 160 * 10 / 38400.0); }
void BM_AnalyserFrames(benchmark::State& state) { RunFrames(state, FunctionAnalyser, 108 * 10 / 38400.0); }

}  // namespace

BENCHMARK(BM_DualMonoFrames);
BENCHMARK(BM_AnalyserFrames);
BENCHMARK_MAIN();
