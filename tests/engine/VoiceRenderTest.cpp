// Rendering voices slice by slice: smoothing, pitch, playback, slices of REX loops,
// the output mix and the end of a voice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DspTables.h"
#include "InitPatchEngine.h"
#include "TestRegions.h"
#include "TestVoiceEngine.h"
#include "Vexo.h"

using testregions::install;
using testregions::ramp;
using testvoices::Buses;
using testvoices::render;

namespace
{
constexpr int kSlice = 64;

class VoiceRender : public ::testing::Test
{
protected:
    void SetUp() override { engine = testvoices::makeEngine(44100.0); }

    // Starts a note and puts it at full, steady level.
    voice& start(int note = 60, int velocity = 100)
    {
        engine->AllocVoice((char)note, (char)velocity, 0, 0);
        for (int s = 0; s < Vexo::kPlayableVoices; ++s)
        {
            voice& v = engine->voices[s];
            if (v.active && v.note == note && v.age == 0 && v.lastCutoff == -1000.0f)
            {
                testvoices::holdAtFullLevel(v);
                return v;
            }
        }
        ADD_FAILURE() << "no voice started";
        return engine->voices[0];
    }

    // A mono one-shot region at unity output gain.
    void installMono(const std::vector<float>& data, double rate = 44100.0, int keyCenter = 60)
    {
        region r = testregions::sfzRegion(data, 1, rate, keyCenter);
        r.gain = testvoices::kUnityRegionGain;
        install(*engine, {r});
    }

    std::unique_ptr<Vexo> engine;
};

// Position after n frames at a fixed increment, added frame by frame.
double advanced(double increment, int frames, double from = 0)
{
    for (int i = 0; i < frames; ++i)
        from += increment;
    return from;
}
} // namespace

TEST_F(VoiceRender, WithoutInstrumentNothingHappens)
{
    engine->FreeRegions();
    voice& v = engine->voices[0];
    v.active = 1;
    engine->modWheel = 1.0;
    engine->cutoffTarget = 0.2f;
    engine->lfoRateHz[0] = 10.0f;
    const Buses out = render(*engine, kSlice);
    EXPECT_EQ(engine->modWheelSmoothed, 0.0);
    EXPECT_EQ(engine->cutoffSmoothed, 1.0f);
    EXPECT_EQ(engine->voices[3].lfoPhase[0], 0u);
    for (float x : out.mainL)
        ASSERT_EQ(x, 0.0f);
}

TEST_F(VoiceRender, WheelAndCutoffAreSmoothedPerFrame)
{
    installMono(std::vector<float>(16, 0.0f));
    engine->modWheel = 1.0;
    engine->cutoffTarget = 0.25f;
    double wheel = 0;
    float cutoff = 1.0f;
    for (int i = 0; i < 37; ++i)
    {
        wheel += (1.0 - wheel) * (1.0 / 1024);
        cutoff += (0.25f - cutoff) * (1.0f / 1024);
    }
    // No voice sounds: the smoothing runs all the same.
    render(*engine, 37);
    EXPECT_EQ(engine->modWheelSmoothed, wheel);
    EXPECT_EQ(engine->cutoffSmoothed, cutoff);

    // Values that fall below 1e-9 are cut to 0.
    engine->modWheel = 0;
    engine->modWheelSmoothed = 5e-10;
    engine->cutoffTarget = 0;
    engine->cutoffSmoothed = 5e-10f;
    render(*engine, 1);
    EXPECT_EQ(engine->modWheelSmoothed, 0.0);
    EXPECT_EQ(engine->cutoffSmoothed, 0.0f);
}

TEST_F(VoiceRender, PitchGivesThePlaybackIncrement)
{
    struct Case
    {
        const char* what;
        int note, keyCenter;
        double regionRate;
        double bend;
        int rangeUp, rangeDown;
        double increment;
    };
    const double up256 = (double)g_fStepUp[256];
    const Case cases[] = {
        {"key centre", 60, 60, 44100.0, 0, 2, 2, 1.0},
        {"octave up", 72, 60, 44100.0, 0, 2, 2, 2.0},
        {"octave down", 48, 60, 44100.0, 0, 2, 2, 0.5},
        {"fifth up", 67, 60, 44100.0, 0, 2, 2, (double)g_fStepUp[7 * 128]},
        {"minor third down", 57, 60, 44100.0, 0, 2, 2, (double)(1.0f / g_fStepUp[3 * 128])},
        {"48 kHz region", 60, 60, 48000.0, 0, 2, 2, 48000.0 / 44100.0},
        {"83 semitones up", 83, 0, 44100.0, 0, 2, 2, (double)g_fStepUp[10624]},
        {"85 semitones up is out of range", 85, 0, 44100.0, 0, 2, 2, 0.5},
        {"full bend up, range 2", 60, 60, 44100.0, 1.0, 2, 12, up256},
        {"full bend down, range 12", 60, 60, 44100.0, -1.0, 2, 12, 0.5},
        {"half bend up, range 2", 60, 60, 44100.0, 0.5, 2, 12, (double)g_fStepUp[128]},
        {"bend below one step", 60, 60, 44100.0, -0.0001, 2, 12, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine->Reset();
        installMono(std::vector<float>(20000, 0.0f), c.regionRate, c.keyCenter);
        engine->pitchBend = c.bend;
        engine->bendRangeUp = c.rangeUp;
        engine->bendRangeDown = c.rangeDown;
        voice& v = start(c.note);
        render(*engine, kSlice);
        EXPECT_EQ(v.position, advanced(c.increment, kSlice));
    }
}

TEST_F(VoiceRender, GlideDecaysOncePerSlice)
{
    installMono(std::vector<float>(40000, 0.0f));
    engine->glideOn = 1;
    engine->glideTime = 0.25f;
    engine->glideOffset = 1200.0f;
    voice& v = start(60);

    const float coef = std::pow(0.1f, 1000.0f / (44100.0f * (float)std::exp(6.907755278982137 * 0.25)));
    float remaining = 1200.0f;
    double position = 0;
    for (int slice = 0; slice < 3; ++slice)
    {
        for (int i = 0; i < kSlice; ++i)
            remaining = remaining * coef;
        const int p = (int)(7680.0f + remaining) - 7680;
        render(*engine, kSlice);
        EXPECT_EQ(v.glideRemaining, remaining);
        position = advanced((double)g_fStepUp[p], kSlice, position);
        EXPECT_EQ(v.position, position);
    }
    EXPECT_LT(remaining, 1200.0f);
    EXPECT_GT(remaining, 0.0f);

    // Without glide the offset is ignored and left alone.
    engine->glideOn = 0;
    v.glideRemaining = 1200.0f;
    v.position = 0;
    render(*engine, kSlice);
    EXPECT_EQ(v.glideRemaining, 1200.0f);
    EXPECT_EQ(v.position, (double)kSlice);
}

TEST_F(VoiceRender, OneShotPlaysItsDataThenSilence)
{
    const std::vector<float> data = ramp(10, 1.0f, 1.0f);   // 1 .. 10
    installMono(data, 22050.0);                              // half speed
    voice& v = start();
    const Buses out = render(*engine, kSlice);
    for (int i = 0; i < kSlice; ++i)
    {
        const double pos = 0.5 * i;
        const int k = (int)pos;
        const double f = pos - k;
        // The last frame interpolates toward the zero padding after the data.
        const float next = k + 1 < 10 ? data[(std::size_t)k + 1] : 0.0f;
        const float expected = k < 10 ? (float)(data[(std::size_t)k] * (1.0 - f) + next * f) : 0.0f;
        EXPECT_EQ(out.mainL[(std::size_t)i], expected) << "frame " << i;
        EXPECT_EQ(out.mainR[(std::size_t)i], expected) << "frame " << i;
    }
    EXPECT_EQ(v.active, 1);   // silent, but ended only by its envelope
    EXPECT_EQ(v.position, 32.0);
}

TEST_F(VoiceRender, OneShotFarPastItsEndStaysSilent)
{
    // A voice held for hours: positions beyond 2^31 frames read nothing.
    installMono(ramp(10, 1.0f, 1.0f));
    voice& v = start();
    for (double position : {2147483647.5, 3.0e9, 1.0e15})
    {
        v.position = position;
        const Buses out = render(*engine, kSlice);
        for (float x : out.mainL)
            ASSERT_EQ(x, 0.0f) << "from position " << position;
        EXPECT_EQ(v.position, advanced(1.0, kSlice, position));
    }
}

TEST_F(VoiceRender, LoopWrapKeepsTheFractionInBothChannels)
{
    const std::vector<float> left = ramp(16, 1.0f, 1.0f);     // 1 .. 16
    const std::vector<float> right = ramp(16, -1.0f, -1.0f);  // -1 .. -16
    region r = testregions::loopedRegion(testregions::interleave(left, right), 2, 4.0, 12.0, 55125.0);
    r.gain = testvoices::kUnityRegionGain;
    install(*engine, {r});
    start();
    const Buses out = render(*engine, kSlice);

    // Increment 1.25. Frame 9 (position 11.25) interpolates toward the frame at the
    // loop end; frame 10 (12.5) wraps to 4.5 and keeps its fraction.
    EXPECT_EQ(out.mainL[9], 12.25f);
    EXPECT_EQ(out.mainR[9], -12.25f);
    EXPECT_EQ(out.mainL[10], 5.5f);
    EXPECT_EQ(out.mainR[10], -5.5f);

    double pos = 0;
    for (int i = 0; i < kSlice; ++i)
    {
        int k = (int)std::floor(pos);
        const double f = pos - k;
        if (k >= 12)
        {
            pos -= 8.0;
            k = (int)std::floor(pos);
        }
        const std::size_t a = (std::size_t)k, b = a + 1;
        EXPECT_EQ(out.mainL[(std::size_t)i], (float)(left[a] * (1.0 - f) + left[b] * f)) << i;
        EXPECT_EQ(out.mainR[(std::size_t)i], (float)(right[a] * (1.0 - f) + right[b] * f)) << i;
        pos += 1.25;
    }
}

TEST_F(VoiceRender, IncrementLongerThanTheLoopStaysInsideIt)
{
    // A two-frame loop played at 5.5 frames per output frame: one subtraction per
    // frame is not enough, the position must still come back into the loop.
    const std::vector<float> data = ramp(12, 1.0f, 1.0f);
    region r = testregions::loopedRegion(data, 1, 4.0, 6.0, 44100.0 * 5.5);
    r.gain = testvoices::kUnityRegionGain;
    install(*engine, {r});
    voice& v = start();
    for (int slice = 0; slice < 50; ++slice)
    {
        const Buses out = render(*engine, kSlice);
        for (int i = slice == 0 ? 2 : 0; i < kSlice; ++i)
        {
            // Loop frames 4 and 5 hold 5 and 6; the last interpolates toward 7.
            ASSERT_GE(out.mainL[(std::size_t)i], 5.0f) << "slice " << slice << " frame " << i;
            ASSERT_LE(out.mainL[(std::size_t)i], 7.0f) << "slice " << slice << " frame " << i;
        }
        ASSERT_LT(v.position, 6.0 + 5.5);
    }
}

TEST_F(VoiceRender, LoopOutsideTheDataPlaysOnce)
{
    // Loop points that are not inside the data (possible for regions not built by
    // the SFZ loader, which switches such loops off) must not read past the array.
    const std::vector<float> data = ramp(8, 1.0f, 1.0f);
    struct Case
    {
        double loopStart, loopEnd;
    };
    for (const Case& c : {Case{5, 5}, Case{5, 3}, Case{0, 5000}, Case{0, 4.0e9}, Case{9, 12}, Case{-2, 4}})
    {
        SCOPED_TRACE(testing::Message() << "loop " << c.loopStart << ".." << c.loopEnd);
        region r = testregions::loopedRegion(data, 1, c.loopStart, c.loopEnd);
        r.gain = testvoices::kUnityRegionGain;
        install(*engine, {r});
        engine->Reset();
        voice& v = start();
        std::vector<float> played;
        for (int slice = 0; slice < 100; ++slice)
        {
            const Buses out = render(*engine, kSlice);
            played.insert(played.end(), out.mainL.begin(), out.mainL.end());
        }
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(played[i], data[i]);
        for (std::size_t i = 8; i < played.size(); ++i)
            ASSERT_EQ(played[i], 0.0f) << i;
        EXPECT_EQ(v.position, 6400.0);
    }

    // A loop ending exactly at the end of the data loops.
    region r = testregions::loopedRegion(data, 1, 2.0, 8.0);
    r.gain = testvoices::kUnityRegionGain;
    install(*engine, {r});
    engine->Reset();
    start();
    const Buses out = render(*engine, kSlice);
    EXPECT_EQ(out.mainL[7], 8.0f);
    EXPECT_EQ(out.mainL[8], 3.0f);
}

TEST_F(VoiceRender, PanAndMainShareSplitTheVoice)
{
    installMono(std::vector<float>(4096, 1.0f));
    struct Case
    {
        double pan, dryWet;
        float mainL, mainR, sendL, sendR;
    };
    // Const sources: pan = amount, main share = 1 + amount (limited to 0..1).
    const Case cases[] = {
        {0.0, 0.0, 1.0f, 1.0f, 0.0f, 0.0f},
        {0.5, 0.0, 0.5f, 1.0f, 0.0f, 0.0f},
        {-1.0, 0.0, 1.0f, 0.0f, 0.0f, 0.0f},
        {0.5, -0.25, 0.375f, 0.75f, 0.125f, 0.25f},
        {0.0, -1.0, 0.0f, 0.0f, 1.0f, 1.0f},
        {0.0, 0.5, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " dry/wet " << c.dryWet);
        engine->Reset();
        testvoices::setSlot(*engine, 0, 7, 4, c.pan);
        testvoices::setSlot(*engine, 1, 7, 86, c.dryWet);
        start();
        const Buses out = render(*engine, kSlice);
        for (std::size_t i = 0; i < kSlice; ++i)
        {
            ASSERT_EQ(out.mainL[i], c.mainL) << i;
            ASSERT_EQ(out.mainR[i], c.mainR) << i;
            ASSERT_EQ(out.sendL[i], c.sendL) << i;
            ASSERT_EQ(out.sendR[i], c.sendR) << i;
        }
    }

    // Pan slots add up and the sum is limited to -1..1.
    engine->Reset();
    testvoices::setSlot(*engine, 0, 7, 4, 0.8);
    testvoices::setSlot(*engine, 1, 7, 4, 0.8);
    start();
    const Buses out = render(*engine, kSlice);
    EXPECT_EQ(out.mainL[0], 0.0f);
    EXPECT_EQ(out.mainR[0], 1.0f);
}

TEST_F(VoiceRender, FirstSliceHoldsItsGainsLaterSlicesRamp)
{
    installMono(std::vector<float>(4096, 1.0f));
    testvoices::setSlot(*engine, 0, 7, 3, 0.0);    // Const -> Volume
    testvoices::setSlot(*engine, 1, 7, 86, 0.0);   // Const -> FX Dry/Wet
    voice& v = start();

    Buses out = render(*engine, kSlice);
    for (std::size_t i = 0; i < kSlice; ++i)
        ASSERT_EQ(out.mainL[i], 1.0f);
    EXPECT_EQ(v.lastGain[0], 1.0f);
    EXPECT_EQ(v.lastSend, 1.0f);

    // Volume 1 gives the factor (1 + 1)^2 = 4; the share falls to 0.5.
    engine->modAmount[0] = 1.0;
    engine->modAmount[1] = -0.5;
    out = render(*engine, kSlice);
    float gain = 1.0f, share = 1.0f;
    const float gainStep = (4.0f - 1.0f) / kSlice, shareStep = (0.5f - 1.0f) / kSlice;
    for (std::size_t i = 0; i < kSlice; ++i)
    {
        ASSERT_EQ(out.mainL[i], gain * share) << i;
        ASSERT_EQ(out.sendL[i], gain * (1.0f - share)) << i;
        gain += gainStep;
        share += shareStep;
    }
    EXPECT_EQ(v.lastGain[0], 4.0f);
    EXPECT_EQ(v.lastGain[1], 4.0f);
    EXPECT_EQ(v.lastSend, 0.5f);

    out = render(*engine, kSlice);
    for (std::size_t i = 0; i < kSlice; ++i)
        ASSERT_EQ(out.mainL[i], 2.0f);
}

TEST_F(VoiceRender, VoiceEndsWhenItsLevelFallsBelowOneBillionth)
{
    installMono(std::vector<float>(4096, 1.0f));
    engine->ampEnv[3] = 0;   // fastest release: 2 ms
    voice& v = start();
    v.released = 1;
    v.ampLevel = 5e-9f;   // falls below 1e-9 within the slice
    v.filterEnvLevel = 0.5f;
    v.svfState[0][0] = 0.25f;
    v.ladderState[3][1] = 0.125f;
    render(*engine, kSlice);
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(v.ampLevel, 0.0f);
    EXPECT_EQ(v.filterEnvLevel, 0.0f);
    EXPECT_EQ(v.svfState[0][0], 0.0f);
    EXPECT_EQ(v.ladderState[3][1], 0.0f);

    // A voice above the threshold sounds on; tiny filter values are flushed.
    voice& w = start(62);
    w.ampLevel = 1e-6f;
    w.svfState[0][1] = 5e-10f;
    w.svfState[1][0] = -5e-10f;
    w.svfState[1][1] = 0.25f;
    w.filterEnvLevel = 5e-9f;
    render(*engine, kSlice);
    EXPECT_EQ(w.active, 1);
    EXPECT_EQ(w.svfState[0][1], 0.0f);
    EXPECT_EQ(w.svfState[1][0], 0.0f);
    EXPECT_EQ(w.svfState[1][1], 0.25f);
    EXPECT_EQ(w.filterEnvLevel, 0.0f);
}

TEST_F(VoiceRender, ReleaseTailsWaitForAPlayableVoice)
{
    installMono(std::vector<float>(100000, 1.0f));
    voice& v = start();
    engine->lfoRateHz[0] = 10.0f;
    const uint32_t inc = (uint32_t)(10.0f * engine->phasePerHz);

    // Move the voice into a tail slot, as a steal does.
    engine->voices[42] = v;
    engine->voices[42].released = 1;
    engine->voices[42].isTail = 1;
    v.active = 0;
    voice& tail = engine->voices[42];
    tail.ampLevel = 0.5f;
    tail.ampEnvStage = 3;
    engine->ampEnv[3] = 1.0f;   // 20 s release, capped for tails

    const Buses silent = render(*engine, kSlice, 3);
    EXPECT_EQ(tail.age, 0u);
    EXPECT_EQ(tail.ampLevel, 0.5f);
    EXPECT_EQ(engine->voices[5].lfoPhase[0], 0u);
    for (float x : silent.mainL)
        ASSERT_EQ(x, 0.0f);

    // A new note starts them again, from where they stood.
    start(64);
    render(*engine, kSlice);
    EXPECT_EQ(tail.age, (uint32_t)kSlice);
    EXPECT_LT(tail.ampLevel, 0.5f);
    EXPECT_EQ(engine->voices[5].lfoPhase[0], inc * kSlice);
}

TEST_F(VoiceRender, LfoPhasesRunForEveryVoiceAndSlot)
{
    installMono(std::vector<float>(100000, 1.0f));
    engine->lfoRateHz[0] = 3.0f;
    engine->lfoRateHz[1] = 0.5f;
    engine->lfoRateHz[2] = 40.0f;
    uint32_t inc[3];
    for (int k = 0; k < 3; ++k)
        inc[k] = (uint32_t)(engine->lfoRateHz[k] * engine->phasePerHz);

    engine->lfo1FreePhase = 1000;
    voice& a = start(60);   // slot 0, LFO 1 from the free phase
    engine->lfo1FreePhase = 0xfffff000u;
    voice& b = start(62);   // slot 1
    render(*engine, kSlice, 2);

    for (int k = 0; k < 3; ++k)
    {
        const uint32_t base = k == 0 ? 1000u : 0u;
        EXPECT_EQ(a.lfoPhase[k], base + inc[k] * 2 * kSlice) << "LFO " << k + 1;
        EXPECT_EQ(engine->voices[7].lfoPhase[k], inc[k] * 2 * kSlice) << "idle slot, LFO " << k + 1;
    }
    EXPECT_EQ(b.lfoPhase[0], 0xfffff000u + inc[0] * 2 * kSlice);   // wraps modulo 2^32
    // Slots run from the top down: the lowest voice's phase is the free phase.
    EXPECT_EQ(engine->lfo1FreePhase, a.lfoPhase[0]);
}

TEST_F(VoiceRender, SliceLengthDoesNotChangeASteadyVoice)
{
    const std::vector<float> data = ramp(3000, 0.001f, 0.0005f);
    installMono(data, 33075.0);   // increment 0.75

    voice& v = start();
    render(*engine, 1);   // the first slice sets the gains
    const Buses whole = render(*engine, kSlice);
    const double position = v.position;

    engine->Reset();
    voice& w = start();
    render(*engine, 1);
    Buses pieces(kSlice);
    for (int i = 0; i < kSlice; ++i)
    {
        const Buses one = render(*engine, 1);
        pieces.mainL[(std::size_t)i] = one.mainL[0];
    }
    EXPECT_EQ(pieces.mainL, whole.mainL);
    EXPECT_EQ(w.position, position);
    EXPECT_EQ(w.age, (uint32_t)kSlice + 1);

    // Longer spans are rendered in pieces of at most 64 frames.
    engine->Reset();
    voice& x = start();
    render(*engine, 1);
    const Buses longer = render(*engine, 100);
    EXPECT_EQ(x.age, 101u);
    EXPECT_EQ(std::vector<float>(longer.mainL.begin(), longer.mainL.begin() + kSlice), whole.mainL);
}

namespace
{
// A REX loop of two slices at 120 BPM: slice 0 at 0 PPQ, slice 1 at 3,840, loop 7,680.
class RexLoopRender : public VoiceRender
{
protected:
    voice& startLoop(const std::vector<float>& slice0, const std::vector<float>& slice1, int channels)
    {
        std::vector<region> records = {testregions::rexSlice(slice0, channels, 0, 0),
                                       testregions::rexSlice(slice1, channels, 1, 3840),
                                       testregions::rexWholeLoop(7680, channels)};
        records[2].gain = testvoices::kUnityRegionGain;
        install(*engine, records, 2);
        engine->Reset();
        voice& v = start(35);   // the whole loop's key: increment 1
        EXPECT_EQ(v.sampleRegion, &engine->regions[2]);
        return v;
    }
};
} // namespace

TEST_F(RexLoopRender, LongSliceFadesOutWhileTheNextStarts)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        const std::vector<float> up = ramp(200, 1.0f, 1.0f);
        const std::vector<float> down = ramp(200, -1.0f, -1.0f);
        const std::vector<float> slice0 = channels == 2 ? testregions::interleave(up, down) : up;
        const std::vector<float> steady(6000 * (std::size_t)channels, 0.25f);
        voice& v = startLoop(slice0, steady, channels);
        v.sliceLength = 40;   // shorter than the slice's 200 frames of data

        const Buses first = render(*engine, kSlice);
        const Buses second = render(*engine, kSlice);
        std::vector<float> left(first.mainL), right(first.mainR);
        left.insert(left.end(), second.mainL.begin(), second.mainL.end());
        right.insert(right.end(), second.mainR.begin(), second.mainR.end());

        for (std::size_t i = 0; i < 40; ++i)
        {
            EXPECT_EQ(left[i], up[i]);
            EXPECT_EQ(right[i], channels == 2 ? down[i] : up[i]);
        }
        // From frame 40 the next slice plays, with the faded continuation of slice 0
        // (frames 40..103, x 0.95 per frame) added.
        for (std::size_t j = 0; j < 64; ++j)
        {
            const double fade = std::pow(0.95, (double)j + 1);
            const double tailL = up[40 + j] * fade;
            const double tailR = (channels == 2 ? down[40 + j] : up[40 + j]) * fade;
            EXPECT_NEAR(left[40 + j], 0.25 + tailL, 1e-5 * std::fabs(tailL) + 1e-6) << j;
            EXPECT_NEAR(right[40 + j], 0.25 + tailR, 1e-5 * std::fabs(tailR) + 1e-6) << j;
        }
        for (std::size_t i = 104; i < 128; ++i)
            EXPECT_EQ(left[i], 0.25f);
        EXPECT_EQ(v.sliceIndex, 1);
        EXPECT_EQ(v.fadeCount, 0);
        // Slice 1 spans 3,840 PPQ at 120 BPM.
        EXPECT_EQ(v.sliceLength, 5512);
        EXPECT_EQ(v.position, 88.0);
    }
}

TEST_F(RexLoopRender, ShortSliceLeavesSilenceAndNoCrossfade)
{
    voice& v = startLoop(std::vector<float>(20, 0.5f), std::vector<float>(6000, 0.25f), 1);
    v.sliceLength = 40;
    const Buses out = render(*engine, kSlice);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(out.mainL[i], 0.5f) << i;
    for (std::size_t i = 20; i < 40; ++i)
        EXPECT_EQ(out.mainL[i], 0.0f) << i;
    for (std::size_t i = 40; i < kSlice; ++i)
        EXPECT_EQ(out.mainL[i], 0.25f) << i;
    EXPECT_EQ(v.fadeCount, 0);
}

TEST_F(RexLoopRender, CrossfadeAddsToTheInterpolatedSample)
{
    // A fractional increment (bent up 76 pitch units): each frame is interpolated
    // into a sample, and the faded continuation is added to that sample.
    for (int channels : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        std::vector<float> slice0((std::size_t)(300 * channels)), slice1((std::size_t)(6000 * channels));
        for (std::size_t i = 0; i < slice0.size(); ++i)
            slice0[i] = 0.7f * (float)std::sin(0.37 * (double)i + 0.1);
        for (std::size_t i = 0; i < slice1.size(); ++i)
            slice1[i] = 0.3f * (float)std::sin(0.23 * (double)i + 0.5);
        voice& v = startLoop(slice0, slice1, channels);
        engine->bendRangeUp = 2;
        engine->pitchBend = 0.3;   // 2457 x 2 / 64 = 76 pitch units
        v.sliceLength = 40;
        const Buses out = render(*engine, kSlice, 2);

        const double increment = (double)g_fStepUp[76];
        const std::vector<float>* S = &slice0;
        float tail[2][64] = {};
        int fadeCount = 0;
        double pos = 0;
        for (std::size_t i = 0; i < 2 * kSlice; ++i)
        {
            int64_t k = (int64_t)std::floor(pos);
            if (S == &slice0 && k >= 40)
            {
                float fade = 0.95f;
                for (int j = 0; j < 64; ++j)
                {
                    for (int ch = 0; ch < channels; ++ch)
                        tail[ch][j] = slice0[(std::size_t)((k + j) * channels + ch)] * fade;
                    fade = fade * 0.95f;
                }
                fadeCount = 64;
                S = &slice1;
                pos = 0;
                k = 0;
            }
            float value[2];
            for (int ch = 0; ch < channels; ++ch)
            {
                const float a = (*S)[(std::size_t)(k * channels + ch)];
                const float b = (*S)[(std::size_t)((k + 1) * channels + ch)];
                value[ch] = (float)(a + (double)(b - a) * (pos - (double)k));
            }
            if (fadeCount > 0)
            {
                for (int ch = 0; ch < channels; ++ch)
                    value[ch] += tail[ch][64 - fadeCount];
                --fadeCount;
            }
            ASSERT_EQ(out.mainL[i], value[0]) << i;
            ASSERT_EQ(out.mainR[i], value[channels - 1]) << i;
            pos += increment;
        }
        ASSERT_EQ(S, &slice1);
    }
}

TEST_F(RexLoopRender, LastSliceGoesBackToTheFirst)
{
    voice& v = startLoop(std::vector<float>(6000, 0.5f), std::vector<float>(10, 0.25f), 1);
    v.sliceIndex = 1;
    v.sliceLength = 10;
    v.position = 0;
    const Buses out = render(*engine, kSlice);
    EXPECT_EQ(out.mainL[9], 0.25f);
    EXPECT_EQ(out.mainL[10], 0.5f);
    EXPECT_EQ(v.sliceIndex, 0);
    EXPECT_EQ(v.sliceLength, 5512);
}

TEST(VoiceEndToEnd, InitPatchPlaysAConstantRegion)
{
    // "Init Patch" pushed controller by controller, as a program change does, then a
    // note on a looped region of constant 0.5 at its key centre.
    auto engine = testengine::initPatchEngine(44100.0);
    install(*engine, {testregions::loopedRegion(std::vector<float>(1000, 0.5f), 1, 0.0, 1000.0)});
    engine->AllocVoice(60, 100, 0, 0);

    // What the patch means for this voice:
    // - amplitude attack 0: the first frame plays at level 0, the second at 1;
    // - decay value 0.505 (table entry 517) with sustain 1: one decay step, then held;
    // - filter "Off"; region gain 1 x 0.2; centre pan; everything to the main bus;
    // - matrix slot 1 is "Amp Env" -> "Volume" with amount 1 (source 1.000001 picks
    //   the last source choice, destination 3.000001 the last destination choice):
    //   each slice's volume factor is (1 + the level at the slice's start)^2.
    const int decayIndex = (int)(0.505f * 1024);
    ASSERT_EQ(decayIndex, 517);
    const float time = (float)(2.0 * std::exp(decayIndex * (1.0 / 1024) * 9.210340371976184));
    const float decay = std::pow(0.1f, 1000.0f / (time * 44100.0f));
    const float gain = 1.0f * 0.2f;
    const float held = 0.5f * decay;

    // First slice: gains at their targets, volume factor 1.
    Buses out = render(*engine, kSlice);
    EXPECT_EQ(out.mainL[0], 0.0f);
    EXPECT_EQ(out.mainL[1], 0.5f * gain);
    for (std::size_t i = 2; i < kSlice; ++i)
    {
        ASSERT_EQ(out.mainL[i], held * gain) << i;
        ASSERT_EQ(out.mainR[i], out.mainL[i]) << i;
        ASSERT_EQ(out.sendL[i], 0.0f) << i;
    }

    // Second slice: the gain ramps from 0.2 to 0.2 (1 + decay)^2.
    const float target = gain * (float)((1.0 + decay) * (1.0 + decay));
    out = render(*engine, kSlice);
    float g = gain;
    for (std::size_t i = 0; i < kSlice; ++i)
    {
        ASSERT_EQ(out.mainL[i], held * g) << i;
        g += (target - gain) / kSlice;
    }
    // Then it holds.
    out = render(*engine, kSlice);
    for (std::size_t i = 0; i < kSlice; ++i)
        ASSERT_EQ(out.mainL[i], held * target) << i;
    EXPECT_NEAR(held * target / (held * gain), 4.0, 0.01);

    // Note-off: release value 0 falls by ten in 2 ms; the voice ends in the first
    // slice whose end level is below 1e-9.
    const float release = std::pow(0.1f, 1000.0f / (2.0f * 44100.0f));
    float level = decay;
    int slices = 0;
    while (level >= 1e-9f)
    {
        for (int i = 0; i < kSlice; ++i)
            level *= release;
        ++slices;
    }
    voice& v = engine->voices[0];
    v.released = 1;
    for (int s = 1; s < slices; ++s)
    {
        render(*engine, kSlice);
        ASSERT_EQ(v.active, 1) << "slice " << s;
    }
    render(*engine, kSlice);
    EXPECT_EQ(v.active, 0);
}
