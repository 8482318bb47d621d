// Cost of the delay and the reverb per 512-frame block at 48 kHz.
// "realtime_x" is seconds of audio per second of CPU; 100 / realtime_x is the share
// of one core in percent.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "DspTables.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "Vexo.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr unsigned kBlock = 512;

// The block driver renders with denormals flushed to zero; so do the benchmarks.
void flushDenormals()
{
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

struct Noise
{
    std::vector<float> L, R;
    Noise() : L(kBlock), R(kBlock)
    {
        std::mt19937 gen(1);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        for (unsigned i = 0; i < kBlock; ++i)
        {
            L[i] = d(gen);
            R[i] = d(gen);
        }
    }
};

void setRealtimeCounter(benchmark::State& state)
{
    state.counters["realtime_x"] =
        benchmark::Counter((double)state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_DelayBlock(benchmark::State& state)
{
    flushDenormals();
    buildGlobalTables((float)kRate);
    // LFO 2's table as the global LFO hands it over: a 1 Hz sine here.
    std::vector<float> table(2049);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float)std::sin(2.0 * 3.141592653589793 * (double)i / 2048.0);
    globLfo lfo{};
    lfo.table = table.data();
    lfo.increment = (uint32_t)(4294967296.0 / kRate);
    lfo.depth = (float)state.range(1) / 100.0f;

    FxDelay delay;
    delay.SetSamplingFrequency(kRate);
    delay.Reset();
    delay.ProcessParam(0, ((float)state.range(0) + 0.5f) / 8.0f);
    delay.ProcessParam(1, 0.6f);
    delay.ProcessParam(2, 6.0f / 16);
    delay.ProcessParam(3, 9.0f / 16);
    delay.ProcessParam(6, 0.3f);
    delay.ProcessParam(7, 0.7f);

    const Noise input;
    std::vector<float> L(kBlock), R(kBlock);
    for (auto _ : state)
    {
        L = input.L;
        R = input.R;
        float* bufs[2] = {L.data(), R.data()};
        delay.ProcessInsert(kBlock, bufs, 120.0f, &lfo);
        lfo.phase += lfo.increment * kBlock;
        benchmark::DoNotOptimize(L.data());
        benchmark::ClobberMemory();
    }
    setRealtimeCounter(state);
}
// Ping-Pong as the engine runs it (depth 0), with a swinging LFO, and Diffuse.
BENCHMARK(BM_DelayBlock)->ArgNames({"type", "depth%"})->Args({1, 0})->Args({1, 50})->Args({8, 0});

void BM_ReverbBlock(benchmark::State& state)
{
    flushDenormals();
    buildGlobalTables((float)kRate);
    FxReverb reverb;
    reverb.SetSamplingFrequency(kRate);
    reverb.Reset();
    reverb.ProcessParam(0, (float)state.range(0) * 0.25f);
    reverb.ProcessParam(1, 0.6f);
    reverb.ProcessParam(2, 0.5f);
    reverb.ProcessParam(4, 0.2f);
    reverb.ProcessParam(5, 0.3f);
    reverb.ProcessParam(8, 0.6f);

    const Noise input;
    std::vector<float> L(kBlock), R(kBlock);
    for (auto _ : state)
    {
        L = input.L;
        R = input.R;
        float* bufs[2] = {L.data(), R.data()};
        reverb.ProcessInsert(kBlock, bufs);
        benchmark::DoNotOptimize(L.data());
        benchmark::ClobberMemory();
    }
    setRealtimeCounter(state);
}
// Hall first; then the other types for comparison.
BENCHMARK(BM_ReverbBlock)->ArgName("type")->Arg(FxReverb::kHall)->Arg(FxReverb::kDiffuse1)->Arg(FxReverb::kDiffuse2)
    ->Arg(FxReverb::kRoom)->Arg(FxReverb::kCathedral);
} // namespace
