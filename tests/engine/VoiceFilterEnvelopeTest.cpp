// Voice envelopes and the voice filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DspTables.h"
#include "Random.h"
#include "TestRegions.h"
#include "TestVoiceEngine.h"
#include "Vexo.h"
#include "VoiceSlice.h"

using voicerender::EnvelopeFactors;
using voicerender::VoiceModulation;

namespace
{
constexpr int kSlice = 64;

class VoiceEnvelope : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = testvoices::makeEngine(44100.0);
        v = voice{};
        v.active = 1;
        v.pitch = 60 * 128.0f;
        v.lastCutoff = -1000.0f;
    }

    // Envelope factors for the engine's settings (no modulation slot).
    EnvelopeFactors factors()
    {
        VoiceModulation m;
        voicerender::modulateVoice(*engine, v, kSlice, 0, m);
        EnvelopeFactors f;
        voicerender::envelopeFactors(*engine, v, m, f);
        return f;
    }

    std::vector<float> ampLevels(const EnvelopeFactors& f, int n = kSlice)
    {
        std::vector<float> levels((std::size_t)n);
        voicerender::ampEnvelope(v, f, n, levels.data());
        return levels;
    }

    float coef(int index) const { return engine->envCoefTable[index]; }

    std::unique_ptr<Vexo> engine;
    voice v;
};
} // namespace

TEST_F(VoiceEnvelope, AmpAttackZeroJumpsAfterTheFirstFrame)
{
    engine->ampEnv[1] = 0;
    engine->ampEnv[2] = 0.5f;
    engine->ampEnv[0] = 0.25f;
    const EnvelopeFactors f = factors();
    EXPECT_EQ(f.ampAttack, 0.0f);
    const std::vector<float> levels = ampLevels(f);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[1], 1.0f);
    // Then the decay, with the factor of the decay value.
    EXPECT_EQ(levels[2], coef(512));
    EXPECT_EQ(levels[3], coef(512) * coef(512));
    EXPECT_EQ(v.ampEnvStage, 1);
}

TEST_F(VoiceEnvelope, AmpAttackRisesExponentiallyAndHandsOverAtNineTenths)
{
    engine->ampEnv[1] = 0.1f;   // index 102
    engine->ampEnv[0] = 0;
    const EnvelopeFactors f = factors();
    EXPECT_EQ(f.ampAttack, coef(102));

    std::vector<float> levels;
    for (int slice = 0; slice < 10; ++slice)
    {
        const std::vector<float> part = ampLevels(f);
        levels.insert(levels.end(), part.begin(), part.end());
    }
    // The level after k steps is 1 - a^k, with q taken again as 1 - L at the start
    // of every slice; the first value of 0.9 or more hands over.
    float L = 0, q = 1.0f;
    std::size_t k = 0;
    for (; k < levels.size(); ++k)
    {
        if (k > 0 && levels[k - 1] >= 0.9f)
            break;
        if (k % kSlice == 0)
            q = 1.0f - L;
        ASSERT_EQ(levels[k], L) << k;
        q = q * f.ampAttack;
        L = 1.0f - q;
    }
    ASSERT_LT(k, levels.size());
    EXPECT_GE(levels[k - 1], 0.9f);
    EXPECT_LT(levels[k - 2], 0.9f);
    EXPECT_EQ(levels[k], levels[k - 1] * f.ampDecay);
}

TEST_F(VoiceEnvelope, SustainLevels)
{
    for (float sustain : {0.25f, 0.0f})
    {
        SCOPED_TRACE(sustain);
        SetUp();
        engine->ampEnv[0] = sustain;
        engine->ampEnv[1] = 0;
        engine->ampEnv[2] = 0.05f;   // fast decay
        const EnvelopeFactors f = factors();
        std::vector<float> levels;
        for (int slice = 0; slice < 400 && v.ampEnvStage != 2; ++slice)
        {
            const std::vector<float> part = ampLevels(f);
            levels.insert(levels.end(), part.begin(), part.end());
        }
        if (sustain == 0.0f)
        {
            // Decays toward 0 without ever sustaining.
            EXPECT_EQ(v.ampEnvStage, 1);
            EXPECT_LT(v.ampLevel, 1e-9f);
            continue;
        }
        ASSERT_EQ(v.ampEnvStage, 2);
        // The held level lies just below the sustain value and then stands still.
        const float held = v.ampLevel;
        EXPECT_LT(held, sustain);
        EXPECT_GE(held, sustain * f.ampDecay);
        const std::vector<float> later = ampLevels(f);
        EXPECT_EQ(v.ampLevel, held);
        EXPECT_EQ(later.back(), held);
    }

    // Sustain 1: the level stops at its first decay step (1.0 x one decay factor).
    SetUp();
    engine->ampEnv[0] = 1.0f;
    engine->ampEnv[1] = 0;
    const EnvelopeFactors f = factors();
    ampLevels(f);
    EXPECT_EQ(v.ampLevel, f.ampDecay);
    EXPECT_EQ(v.ampEnvStage, 2);
}

TEST_F(VoiceEnvelope, ReleaseAndTheCapOfReleaseTails)
{
    engine->ampEnv[3] = 1.0f;   // 20 s
    EnvelopeFactors f = factors();
    EXPECT_EQ(f.ampRelease, coef(1024));
    v.ampLevel = 0.5f;
    v.ampEnvStage = 3;
    ampLevels(f, 10);
    float expected = 0.5f;
    for (int i = 0; i < 10; ++i)
        expected = expected * coef(1024);
    EXPECT_EQ(v.ampLevel, expected);

    // A release tail falls by a factor of ten within about 4.9 ms whatever the setting.
    v.isTail = 1;
    f = factors();
    EXPECT_EQ(f.ampRelease, coef(100));
    v.ampLevel = 1.0f;
    ampLevels(f, 217);
    EXPECT_LT(v.ampLevel, 0.1f);

    // Out-of-range values (after modulation) take the first or last entry.
    engine->highestModSlot = -1;
    testvoices::setSlot(*engine, 0, 7, 18, 1.0);    // Const -> Amp Decay: 1.5
    testvoices::setSlot(*engine, 1, 7, 17, -1.0);   // Const -> Amp Attack: -1
    v.isTail = 0;
    f = factors();
    EXPECT_EQ(f.ampDecay, coef(1024));
    EXPECT_EQ(f.ampAttack, 0.0f);
}

TEST_F(VoiceEnvelope, HoldDelaysDecayAndRelease)
{
    testvoices::setSlot(*engine, 0, 7, 31, 1.0);   // Const -> Amp Hold: 0.1 s
    EnvelopeFactors f = factors();
    ASSERT_EQ(f.holdSamples, 4410u);

    // The attack ignores the hold; the decay waits for it.
    std::vector<float> levels = ampLevels(f);
    EXPECT_EQ(levels[1], 1.0f);
    EXPECT_EQ(v.ampLevel, 1.0f);
    v.age = 4400;
    levels = ampLevels(f);
    for (std::size_t i = 0; i <= 10; ++i)
        EXPECT_EQ(levels[i], 1.0f) << i;
    EXPECT_EQ(levels[11], f.ampDecay);

    // A note released early waits for the hold too.
    v.age = 1000;
    v.ampLevel = 1.0f;
    v.ampEnvStage = 3;
    ampLevels(f);
    EXPECT_EQ(v.ampLevel, 1.0f);
}

TEST_F(VoiceEnvelope, ModulationEnvelope)
{
    testvoices::setSlot(*engine, 0, 25, 3, 1.0);   // Mod Env -> Volume
    engine->modEnv[0] = 0.25f;                    // attack index 256
    engine->modEnv[2] = 1.0f;                     // full sustain
    v.age = 64;
    EnvelopeFactors f = factors();
    EXPECT_EQ(f.modAttackInc, engine->envIncTable[256]);
    EXPECT_EQ(f.modSustain, 1.00001f);

    // A straight line up ...
    voicerender::modEnvelope(v, f, kSlice);
    float expected = 0;
    for (int i = 0; i < kSlice; ++i)
        expected += f.modAttackInc;
    EXPECT_EQ(v.modEnvLevel, expected);
    EXPECT_EQ(v.modEnvStage, 0);
    // ... to 1, where a full sustain holds exactly.
    for (int slice = 0; slice < 400 && v.modEnvStage == 0; ++slice)
        voicerender::modEnvelope(v, f, kSlice);
    EXPECT_EQ(v.modEnvStage, 2);
    EXPECT_EQ(v.modEnvLevel, 1.0f);

    // Release: the longest setting holds the level.
    engine->modEnv[3] = 1.0f;
    f = factors();
    EXPECT_EQ(f.modRelease, 1.0f);
    v.modEnvStage = 3;
    voicerender::modEnvelope(v, f, kSlice);
    EXPECT_EQ(v.modEnvLevel, 1.0f);

    // Levels below 1e-8 are cut to 0 outside the attack.
    engine->modEnv[3] = 0.0f;
    f = factors();
    v.modEnvLevel = 2e-8f;
    voicerender::modEnvelope(v, f, kSlice);
    EXPECT_EQ(v.modEnvLevel, 0.0f);

    // No attack on the first slice: the envelope starts in its decay at 1.
    SetUp();
    testvoices::setSlot(*engine, 0, 25, 3, 1.0);
    engine->modEnv[0] = 0.0005f;   // index 0, though not below 1e-5
    engine->modEnv[2] = 0.25f;
    v.age = 0;
    f = factors();
    EXPECT_EQ(v.modEnvStage, 1);
    EXPECT_EQ(v.modEnvLevel, 1.0f);
    voicerender::modEnvelope(v, f, 1);
    EXPECT_EQ(v.modEnvLevel, f.modDecay);
}

TEST_F(VoiceEnvelope, FilterAttackZeroUsesTheFastestEntry)
{
    engine->filterType = 1;
    engine->filterEnv[1] = 0;
    const EnvelopeFactors f = factors();
    EXPECT_EQ(f.filterAttack, coef(0));
    std::vector<float> left(kSlice, 0.0f), right(kSlice, 0.0f);
    voicerender::filterVoice(*engine, v, f, 0.5f, 0.5f, kSlice, left.data(), right.data());
    // 2 ms do not pass in 64 frames: still rising.
    float q = 1.0f, L = 0;
    for (int i = 0; i < kSlice; ++i)
    {
        L = 1.0f - q;
        q = q * coef(0);
    }
    EXPECT_EQ(v.filterEnvStage, 0);
    EXPECT_EQ(v.filterEnvLevel, L);
    EXPECT_GT(L, 0.5f);
    EXPECT_LT(L, 0.9f);
}

TEST_F(VoiceEnvelope, FilterOffLeavesSoundAndEnvelopeAlone)
{
    engine->filterType = 0;
    v.filterEnvLevel = 0.3f;
    v.filterEnvStage = 0;
    const EnvelopeFactors f = factors();
    std::vector<float> left = testregions::ramp(kSlice, 0.5f, -0.01f), right(left);
    const std::vector<float> input(left);
    voicerender::filterVoice(*engine, v, f, 0.5f, 0.5f, kSlice, left.data(), right.data());
    EXPECT_EQ(left, input);
    EXPECT_EQ(right, input);
    EXPECT_EQ(v.filterEnvLevel, 0.3f);
    EXPECT_EQ(v.filterEnvStage, 0);
}

TEST_F(VoiceEnvelope, CutoffIndexFromCutoffAndEnvelope)
{
    struct Case
    {
        const char* what;
        float cutoff, level, amount, lastCutoff;
        int index;
    };
    const Case cases[] = {
        {"half", 0.5f, 0, 0, -1000.0f, 5760},
        {"envelope adds", 0.25f, 0.5f, 0.25f, -1000.0f, 4320},
        {"above the table", 1.2f, 0, 0, -1000.0f, 11519},
        {"below the table", -0.3f, 0, 0, -1000.0f, 0},
        {"envelope pulls below", 0.3f, 1.0f, -0.5f, -1000.0f, 0},
        {"ramp starts at the last cutoff", 1.0f, 0, 0, 0.125f, 1440},
        {"first step", 0.75f, 0, 0, -1000.0f, 8640},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        engine->filterType = 1;
        v.filterEnvLevel = c.level;
        v.filterEnvStage = 2;
        v.lastCutoff = c.lastCutoff;
        const EnvelopeFactors f = factors();
        std::vector<float> left(kSlice, 0.0f), right(kSlice, 0.0f);
        left[0] = right[0] = 1.0f;
        voicerender::filterVoice(*engine, v, f, c.cutoff, c.amount, kSlice, left.data(), right.data());
        // From rest, the low-pass answers an impulse with g^2 h.
        const float g = g_cutoff[c.index];
        const float h = 1.0f / (1.0f + g * (g + 2.0f));
        EXPECT_EQ(left[0], g * (g * h));
        EXPECT_EQ(right[0], left[0]);
    }
}

TEST_F(VoiceEnvelope, KeyTrackingMovesTheCutoff)
{
    engine->cutoffSmoothed = 0.25f;
    engine->filterKeytrack = 1.0f;
    testvoices::setSlot(*engine, 0, 7, 5, 0.5);   // Const -> Filter Cutoff: +0.25
    VoiceModulation m;
    voicerender::modulateVoice(*engine, v, kSlice, 0, m);
    // An amount of 1 moves the cutoff by 1/180 per semitone: note 60 adds 1/3.
    EXPECT_EQ(voicerender::sliceCutoff(*engine, v, m), (float)(0.25 + 0.25 + 7680.0 / 23040.0));
}

namespace
{
// Runs a steady input through the engine's filter for a while; returns the last frame.
float settle(Vexo& e, voice& v, const EnvelopeFactors& f, float input, float cutoff, int slices)
{
    std::vector<float> left(kSlice), right(kSlice);
    for (int s = 0; s < slices; ++s)
    {
        std::fill(left.begin(), left.end(), input);
        std::fill(right.begin(), right.end(), input);
        voicerender::filterVoice(e, v, f, cutoff, 0.0f, kSlice, left.data(), right.data());
        v.lastCutoff = cutoff;
    }
    return left.back();
}
} // namespace

TEST_F(VoiceEnvelope, FilterResponseAtDc)
{
    struct Case
    {
        const char* what;
        uint8_t type;
        float gain;
    };
    const Case cases[] = {{"Lowpass", 1, 1.0f},     {"Bandpass", 2, 0.0f}, {"Band Reject", 3, 1.0f},
                          {"Highpass", 4, 0.0f},    {"LP 24dB", 5, 1.0f}};
    for (const Case& c : cases)
    {
        for (float resonance : {0.0f, 0.5f})
        {
            SCOPED_TRACE(testing::Message() << c.what << ", resonance " << resonance);
            SetUp();
            engine->filterType = c.type;
            engine->filterResonance = c.type == 5 ? 0.0f : resonance;
            engine->resonanceDamping = std::pow(32.0f, -resonance);
            const EnvelopeFactors f = factors();
            EXPECT_NEAR(settle(*engine, v, f, 0.5f, 0.5f, 200), 0.5f * c.gain, 1e-4);
        }
    }
}

TEST_F(VoiceEnvelope, LadderStaysBoundedAtFullResonance)
{
    engine->filterType = 5;
    engine->filterResonance = 1.0f;
    const EnvelopeFactors f = factors();
    std::vector<float> left(kSlice), right(kSlice);
    vexo::rand31Restart();
    float peak = 0;
    for (int s = 0; s < 2000; ++s)
    {
        for (int i = 0; i < kSlice; ++i)
        {
            left[(std::size_t)i] = (float)vexo::rand31() / 2147483648.0f - 0.5f;
            right[(std::size_t)i] = s < 1000 ? -left[(std::size_t)i] : 0.0f;   // then silence
        }
        // Sweep the cutoff across the whole range.
        const float cutoff = (float)(s % 200) / 200.0f;
        voicerender::filterVoice(*engine, v, f, cutoff, 0.0f, kSlice, left.data(), right.data());
        for (int i = 0; i < kSlice; ++i)
        {
            ASSERT_TRUE(std::isfinite(left[(std::size_t)i])) << s;
            ASSERT_TRUE(std::isfinite(right[(std::size_t)i])) << s;
            peak = std::max(peak, std::max(std::fabs(left[(std::size_t)i]), std::fabs(right[(std::size_t)i])));
        }
    }
    EXPECT_LT(peak, 10.0f);
    for (const auto& stage : v.ladderState)
        for (float z : stage)
            EXPECT_TRUE(std::isfinite(z));
}

TEST_F(VoiceEnvelope, LadderWithoutResonanceIsAPlainFourPoleLowpass)
{
    // An impulse from rest: the output starts with A = (g / (1 + g))^4.
    engine->filterType = 5;
    engine->filterResonance = 0;
    const EnvelopeFactors f = factors();
    std::vector<float> left(kSlice, 0.0f), right(kSlice, 0.0f);
    left[0] = 1.0f;
    voicerender::filterVoice(*engine, v, f, 0.5f, 0.0f, kSlice, left.data(), right.data());
    const float g = g_cutoff[5760];
    const float G = (float)(1.0 / (1.0 + (double)g));
    const float a = g * G;
    EXPECT_EQ(left[0], a * a * a * a * 1.0f);
    EXPECT_EQ(right[0], 0.0f);
    // Each of the four stages smooths: the response stays positive and rises at first.
    EXPECT_GT(left[1], left[0]);
    for (float y : left)
        EXPECT_GT(y, 0.0f);
}

TEST_F(VoiceEnvelope, VoicesFilteredTogetherSoundAsEachAlone)
{
    // Eleven voices on different notes (key tracking gives each its own cutoff),
    // rendered together and one at a time: every voice ends in the same state and
    // the mix is the sum of the voices in slot order.
    const int kVoices = 11;
    const int kSlices = 6;
    std::vector<float> data(4000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = (float)std::sin(0.05 * (double)i) * 0.5f;
    region r = testregions::loopedRegion(testregions::interleave(data, testregions::ramp(4000, -0.5f, 0.00025f)),
                                         2, 100.0, 3900.0);
    testregions::install(*engine, {r});
    engine->polyphony = 16;
    engine->filterKeytrack = 1.0f;
    engine->cutoffTarget = engine->cutoffSmoothed = 0.3f;
    engine->filterEnvAmount = 0.3f;
    engine->filterEnv[1] = 0.2f;
    engine->filterEnv[0] = 0.25f;
    engine->filterResonance = 0.7f;
    engine->resonanceDamping = std::pow(32.0f, -0.7f);

    for (uint8_t type = 1; type <= 5; ++type)
    {
        SCOPED_TRACE(testing::Message() << "filter type " << (int)type);
        engine->filterType = type;

        std::vector<voice> alone(kVoices);
        std::vector<testvoices::Buses> solo;
        for (int s = 0; s < kVoices; ++s)
        {
            engine->Reset();
            engine->AllocVoice((char)(40 + 5 * s), 100, 0, 0);
            engine->voices[s] = engine->voices[0];
            if (s != 0)
                engine->voices[0] = voice{};
            solo.push_back(testvoices::render(*engine, kSlice, kSlices));
            alone[(std::size_t)s] = engine->voices[s];
        }

        engine->Reset();
        for (int s = 0; s < kVoices; ++s)
            engine->AllocVoice((char)(40 + 5 * s), 100, 0, 0);
        const testvoices::Buses together = testvoices::render(*engine, kSlice, kSlices);

        for (int s = 0; s < kVoices; ++s)
        {
            const voice& a = alone[(std::size_t)s];
            const voice& b = engine->voices[s];
            EXPECT_EQ(std::memcmp(a.svfState, b.svfState, sizeof a.svfState), 0) << "voice " << s;
            EXPECT_EQ(std::memcmp(a.ladderState, b.ladderState, sizeof a.ladderState), 0) << "voice " << s;
            EXPECT_EQ(a.filterEnvLevel, b.filterEnvLevel) << "voice " << s;
            EXPECT_EQ(a.position, b.position) << "voice " << s;
        }
        for (std::size_t i = 0; i < together.mainL.size(); ++i)
        {
            float left = 0, right = 0;
            for (int s = kVoices - 1; s >= 0; --s)
            {
                left += solo[(std::size_t)s].mainL[i];
                right += solo[(std::size_t)s].mainR[i];
            }
            ASSERT_EQ(together.mainL[i], left) << i;
            ASSERT_EQ(together.mainR[i], right) << i;
        }
    }
}

TEST_F(VoiceEnvelope, ChannelsKeepTheirOwnState)
{
    // Sound on the left only: the right channel stays silent slice after slice, and
    // the left matches a voice that has the same sound on both channels.
    engine->filterResonance = 0.5f;
    engine->resonanceDamping = std::pow(32.0f, -0.5f);
    for (uint8_t type = 1; type <= 5; ++type)
    {
        SCOPED_TRACE(testing::Message() << "filter type " << (int)type);
        engine->filterType = type;
        voice oneSided = v, twoSided = v;
        const EnvelopeFactors f = factors();
        vexo::rand31Restart();
        for (int s = 0; s < 8; ++s)
        {
            std::vector<float> left(kSlice), right(kSlice, 0.0f);
            for (float& x : left)
                x = (float)vexo::rand31() / 2147483648.0f - 0.5f;
            std::vector<float> bothL(left), bothR(left);
            voicerender::filterVoice(*engine, oneSided, f, 0.4f, 0.0f, kSlice, left.data(), right.data());
            voicerender::filterVoice(*engine, twoSided, f, 0.4f, 0.0f, kSlice, bothL.data(), bothR.data());
            oneSided.lastCutoff = twoSided.lastCutoff = 0.4f;
            for (int i = 0; i < kSlice; ++i)
            {
                ASSERT_EQ(right[(std::size_t)i], 0.0f) << "slice " << s << " frame " << i;
                ASSERT_EQ(left[(std::size_t)i], bothL[(std::size_t)i]) << "slice " << s << " frame " << i;
                ASSERT_EQ(bothR[(std::size_t)i], bothL[(std::size_t)i]) << "slice " << s << " frame " << i;
            }
        }
    }
}
