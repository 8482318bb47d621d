// Cost of Vexo::RenderSlice per voice and sample: 40 voices on a looped stereo
// region at 48 kHz, three LFOs and four matrix slots running, for the filter types
// Off, Lowpass and LP 24dB. The counter ns_per_voice_sample reads in seconds
// (shown with an n suffix for nanoseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#include <xmmintrin.h>

#include "TestRegions.h"
#include "Vexo.h"

namespace
{
constexpr int kVoices = 40;
constexpr int kSlice = 64;

std::unique_ptr<Vexo> makeEngine(uint8_t filterType)
{
    auto e = std::make_unique<Vexo>();
    e->Prepare(48000.0);

    // Steady voices: instant attack, full sustain.
    e->ampEnv[0] = 1.0f;
    e->ampEnv[1] = 0;
    e->ampEnv[2] = 0.5f;
    e->ampEnv[3] = 0.5f;
    e->filterEnv[0] = 0.5f;
    e->filterEnv[1] = 0.3f;
    e->filterEnv[2] = 0.5f;
    e->filterEnv[3] = 0.5f;
    e->filterType = filterType;
    e->cutoffTarget = e->cutoffSmoothed = 0.6f;
    e->filterEnvAmount = 0.2f;
    e->filterResonance = 0.5f;
    e->resonanceDamping = std::pow(32.0f, -0.5f);
    e->filterKeytrack = 0.5f;
    e->polyphony = kVoices;

    // Three LFOs on sine tables at different rates.
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < Vexo::kLfoTableSize; ++i)
            e->lfoTables[k][i] = (float)std::sin(6.283185307179586 * i / 2048.0);
        e->lfoShape[k] = 2;
        e->lfoRateHz[k] = 0.7f + 2.3f * (float)k;
    }
    e->lfoFadeIn[0] = 0.5f;

    // Four matrix slots: LFO 1 -> Pitch Fine, LFO 2 -> Filter Cutoff,
    // LFO 3 -> Pan, Velocity -> Volume.
    const struct
    {
        uint8_t source, destination;
        double amount;
    } slots[] = {{13, 2, 0.1}, {14, 5, 0.3}, {15, 4, 0.5}, {1, 3, 0.5}};
    e->highestModSlot = 3;
    for (int j = 0; j < 4; ++j)
    {
        e->modSource[j] = slots[j].source;
        e->modDest[j] = slots[j].destination;
        e->modAmount[j] = slots[j].amount;
    }

    // Two seconds of a stereo tone, looped over most of its length.
    const int frames = 96000;
    std::vector<float> left((std::size_t)frames), right((std::size_t)frames);
    for (int i = 0; i < frames; ++i)
    {
        left[(std::size_t)i] = 0.5f * (float)std::sin(0.0571 * i);
        right[(std::size_t)i] = 0.5f * (float)std::sin(0.0433 * i);
    }
    testregions::install(*e, {testregions::loopedRegion(testregions::interleave(left, right), 2,
                                                        1000.0, 95000.0, 44100.0)});

    for (int v = 0; v < kVoices; ++v)
        e->AllocVoice((char)(40 + v), (char)(60 + v), 0, 0);
    return e;
}

void RenderSlice(benchmark::State& state)
{
    // The block driver renders with denormals flushed.
    const unsigned savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040);

    auto engine = makeEngine((uint8_t)state.range(0));
    std::vector<float> mainL(kSlice), mainR(kSlice), sendL(kSlice), sendR(kSlice);
    float* main[2] = {mainL.data(), mainR.data()};
    float* send[2] = {sendL.data(), sendR.data()};
    // Past the first slices, so that every ramp runs.
    for (int i = 0; i < 16; ++i)
        engine->RenderSlice(kSlice, main, send, 0, 0);

    for (auto _ : state)
    {
        engine->RenderSlice(kSlice, main, send, 0, 0);
        benchmark::DoNotOptimize(mainL.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        (double)(kVoices * kSlice), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    static const char* names[] = {"Off", "Lowpass", "", "", "", "LP 24dB"};
    state.SetLabel(names[state.range(0)]);

    _mm_setcsr(savedCsr);
}
} // namespace

BENCHMARK(RenderSlice)->Arg(0)->Arg(1)->Arg(5);
