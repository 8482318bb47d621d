// The reverb: line lengths, reflection taps, parameters, the silence gate, the wet
// mix and the safety of every position across type and rate changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "DspMath.h"
#include "DspTables.h"
#include "FxReverb.h"
#include "Random.h"
#include "ReverbTables.h"

namespace
{
using vexo::kPi;

// Two equal-length channels, zero-filled. run processes them in place, so the results are read
// back from L and R.
struct Stereo
{
    std::vector<float> L, R;
    explicit Stereo(size_t n) : L(n, 0.0f), R(n, 0.0f) {}
};

// Feeds the buffers to ProcessInsert in chunks of block frames, and the last chunk takes the
// remainder. For example, 6000 frames with block 997 give six chunks of 997 and one of 18.
void run(FxReverb& r, Stereo& s, unsigned block = 512)
{
    for (size_t f = 0; f < s.L.size(); f += block)
    {
        const unsigned n = (unsigned)std::min<size_t>(block, s.L.size() - f);
        float* bufs[2] = {s.L.data() + f, s.R.data() + f};
        r.ProcessInsert(n, bufs);
    }
}

// Types are one quarter apart on the parameter's 0..1 scale: type 0 is 0.0 and type 4 is 1.0.
float typeValue(int type) { return (float)type * 0.25f; }

class Reverb : public ::testing::Test
{
protected:
    // The shared tables are built once for the whole suite at 44.1 kHz, before any test creates a
    // reverb.
    static void SetUpTestSuite() { buildGlobalTables(44100.0f); }

    // A reverb at fs with a type selected and every parameter set, as a patch push does.
    static std::unique_ptr<FxReverb> make(double fs, int type, float amount = 1.0f, float decay = 0.5f,
                                          float predelay = 0.0f)
    {
        auto r = std::make_unique<FxReverb>();
        r->SetSamplingFrequency(fs);
        r->Reset();
        r->ProcessParam(0, typeValue(type));
        r->ProcessParam(1, decay);
        r->ProcessParam(2, 0.5f);
        r->ProcessParam(4, predelay);
        r->ProcessParam(5, 0.0f);
        // The amount parameter is squared on the way in, so the square root gives back the
        // requested amount. For example, amount 0.7 is sent as 0.8367 and is stored as 0.7.
        r->ProcessParam(8, std::sqrt(amount));
        return r;
    }

    // Returns the index of the first sample whose magnitude exceeds the threshold, or -1 if none
    // does. The tests use it as the arrival time of an impulse.
    static long firstAbove(const std::vector<float>& v, float threshold)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::fabs(v[i]) > threshold)
                return (long)i;
        return -1;
    }

    // Comb and network lines are all carved out of combMemory. Each one must start inside it, have
    // a positive length and end no later than the end of the memory.
    static void expectLinesInsideMemory(const FxReverb& r)
    {
        const float* begin = r.combMemory;
        const float* end = r.combMemory + FxReverb::kCombMemorySize;
        for (int i = 0; i < FxReverb::kCombLines; ++i)
        {
            ASSERT_GE(r.combLine[i], begin);
            ASSERT_GT(r.combLength[i], 0);
            ASSERT_LE(r.combLine[i] + r.combLength[i], end) << "comb line " << i;
        }
        for (int j = 0; j < FxReverb::kFdnLines; ++j)
        {
            ASSERT_GE(r.fdnLine[j], begin);
            ASSERT_GT(r.fdnLength[j], 0);
            ASSERT_LE(r.fdnLine[j] + r.fdnLength[j], end) << "network line " << j;
        }
        // The longest modulated all-pass delay is twice a base plus one.
        for (int i = 0; i < 4; ++i)
            ASSERT_LT(2 * r.allpassLength[i] + 1, FxReverb::kAllpassSize);
    }

    static void expectPositionsInside(const FxReverb& r)
    {
        // Diffuse-2 keeps its network positions in combPos. Those indices are therefore checked
        // against fdnLength, and every other type is checked against combLength.
        const bool network = r.type == FxReverb::kDiffuse2;
        for (int i = 0; i < (network ? FxReverb::kFdnLines : FxReverb::kCombLines); ++i)
        {
            ASSERT_GE(r.combPos[i], 0);
            ASSERT_LT(r.combPos[i], network ? r.fdnLength[i] : r.combLength[i]) << "line " << i;
        }
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_GE(r.allpassPos[k], 0);
            ASSERT_LT(r.allpassPos[k], FxReverb::kAllpassSize);
        }
    }
};
} // namespace

// At 44.1 kHz the 64 comb lengths are primes taken from nPrimes, never decrease, and are packed
// back to back into 68,088 floats.
TEST_F(Reverb, LineLengthsAt44100And48000)
{
    FxReverb r;
    r.SetSamplingFrequency(44100.0);
    const int32_t firstCombs[4] = {521, 541, 557, 569};
    const int32_t lastCombs[4] = {1553, 1571, 1597, 1607};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r.combLength[i], firstCombs[i]);
        EXPECT_EQ(r.combLength[60 + i], lastCombs[i]);
    }
    int32_t total = 0;
    for (int i = 0; i < FxReverb::kCombLines; ++i)
    {
        EXPECT_EQ(r.combLine[i], r.combMemory + total) << i;   // one after the other
        total += r.combLength[i];
        if (i > 0)
        {
            EXPECT_GE(r.combLength[i], r.combLength[i - 1]);
        }
        // binary_search needs nPrimes sorted, which the table test establishes.
        EXPECT_TRUE(std::binary_search(nPrimes, nPrimes + kPrimeCount, r.combLength[i]));
    }
    EXPECT_EQ(total, 68088);

    const int32_t allpass44[4] = {257, 293, 251, 293};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.allpassLength[i], allpass44[i]);

    // The network lines are also packed from the start of combMemory, so they reuse the same
    // memory as the comb lines.
    const int32_t network[16] = {761, 967, 1153, 1373, 1571, 1787, 2011, 2239,
                                 2441, 2687, 2897, 3163, 3371, 3607, 3833, 4073};
    int32_t offset = 0;
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_EQ(r.fdnLength[j], network[j]) << j;
        EXPECT_EQ(r.fdnLine[j], r.combMemory + offset) << j;
        offset += network[j];
    }

    // At 48 kHz the all-pass and network lengths change, while the first comb length stays 521.
    r.SetSamplingFrequency(48000.0);
    const int32_t allpass48[4] = {281, 317, 277, 313};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.allpassLength[i], allpass48[i]);
    EXPECT_EQ(r.combLength[0], 521);
    EXPECT_EQ(r.fdnLength[0], 829);
    EXPECT_EQ(r.fsRatio, 48000.0f / 44100.0f);
}

TEST_F(Reverb, LinesFitTheirMemoryAtEveryRate)
{
    FxReverb r;
    for (double fs : {8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0,
                      384000.0, 768000.0})
    {
        SCOPED_TRACE(fs);
        r.SetSamplingFrequency(fs);
        expectLinesInsideMemory(r);
    }
    // Up to 192 kHz the comb lines still lie one after the other.
    r.SetSamplingFrequency(192000.0);
    for (int i = 1; i < FxReverb::kCombLines; ++i)
        EXPECT_EQ(r.combLine[i], r.combLine[i - 1] + r.combLength[i - 1]);
}

TEST_F(Reverb, RoomReflectionsAt44100)
{
    // Room at 44.1 kHz uses 47 reflections on each side, taken from the 47-entry room tables.
    auto r = make(44100.0, FxReverb::kRoom);
    EXPECT_EQ(r->erCount[0], 47);
    EXPECT_EQ(r->erCount[1], 47);
    EXPECT_EQ(r->erTap[0][0], 86);   // (1693 - 1599) * 44100 / 48000
    EXPECT_EQ(r->erTap[1][0], 9);
    EXPECT_FLOAT_EQ(r->erGain[0][0], 0.328189f * 0.5f);
    // The last random tap, 4410 samples, is 100 ms at 44.1 kHz.
    EXPECT_EQ(r->randomCount, 128);
    EXPECT_EQ(r->randomTap[127], 4410);
    EXPECT_EQ(r->lateOffset, 3835);
    for (int j = 0; j < 128; ++j)
    {
        // Gains grow with the delay: at most (j / 128) / 2 / 16.
        const float s = j == 0 ? 1.0f / 128 : (float)j / 128;
        EXPECT_LE(std::fabs(r->randomGain[j]), s * 0.5f * 0.0625f + 1e-9f) << j;
        if (j > 0)
        {
            EXPECT_GE(r->randomTap[j], r->randomTap[j - 1]);
        }
    }

    // Every build draws new gains over the same taps.
    float before[128];
    // The gains are copied before a rebuild. Fresh random draws must change them while the tap
    // times stay the same.
    std::memcpy(before, r->randomGain, sizeof(before));
    const int32_t lastTap = r->randomTap[127];
    r->BuildPredelayTable();
    EXPECT_NE(std::memcmp(before, r->randomGain, sizeof(before)), 0);
    EXPECT_EQ(r->randomTap[127], lastTap);
}

// Hall at 48 kHz gives 39 left and 35 right reflections and no random taps. Its lateOffset of 2880
// samples is 60 ms.
TEST_F(Reverb, HallAndCathedralReflectionsAt48000)
{
    auto hall = make(48000.0, FxReverb::kHall);
    EXPECT_EQ(hall->erCount[0], 39);
    EXPECT_EQ(hall->erCount[1], 35);
    EXPECT_EQ(hall->randomCount, 0);
    EXPECT_EQ(hall->lateOffset, 2880);
    EXPECT_EQ(hall->erTap[0][16], 836);   // 1394 * 0.6
    EXPECT_EQ(hall->erGain[0][16], 0.395004f);
    EXPECT_EQ(hall->erTap[1][16], 212);   // 354 * 0.6
    for (int k = 0; k < 16; ++k)
    {
        // The comb lines' own delays as early echoes, alternating in sign.
        EXPECT_EQ(hall->erTap[0][k], hall->combLength[k] + 2880);
        EXPECT_EQ(hall->erTap[1][k], hall->combLength[k] + 2880);
        // The sign alternates: even k gets +1/64 and odd k gets -1/64, so erGain[0][1] is
        // fCombGainL[1] * -1/64.
        const float c = (k & 1) ? -1.0f / 64 : 1.0f / 64;
        EXPECT_EQ(hall->erGain[0][k], fCombGainL[k] * c);
        EXPECT_EQ(hall->erGain[1][k], fCombGainR[k] * c);
    }

    // Cathedral uses the unscaled tap 1394 where Hall scaled it by 0.6. Its gain, 0.790008, is
    // twice Hall's, and its lateOffset of 4320 samples is 90 ms at 48 kHz.
    auto cathedral = make(48000.0, FxReverb::kCathedral);
    EXPECT_EQ(cathedral->lateOffset, 4320);
    EXPECT_EQ(cathedral->erTap[0][16], 1394);
    EXPECT_EQ(cathedral->erGain[0][16], 0.790008f);
    EXPECT_EQ(cathedral->erTap[1][34], 17194);
    EXPECT_EQ(cathedral->erCount[0], 39);
}

TEST_F(Reverb, PredelayShiftsEveryTap)
{
    for (int type : {FxReverb::kRoom, FxReverb::kHall, FxReverb::kCathedral})
    {
        SCOPED_TRACE(type);
        auto plain = make(44100.0, type);
        // Predelay 0.1 gives 441 samples at 44.1 kHz. Every reflection and random tap moves by
        // exactly that, while lateOffset does not.
        auto later = make(44100.0, type, 1.0f, 0.5f, 0.1f);   // 10 ms
        EXPECT_EQ(later->predelay, 441);
        EXPECT_EQ(later->lateOffset, plain->lateOffset);
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < plain->erCount[side]; ++k)
                EXPECT_EQ(later->erTap[side][k], plain->erTap[side][k] + 441);
        for (int j = 0; j < plain->randomCount; ++j)
            EXPECT_EQ(later->randomTap[j], plain->randomTap[j] + 441);
    }
}

TEST_F(Reverb, DiffuseTypesHaveNoReflections)
{
    for (int type : {FxReverb::kDiffuse1, FxReverb::kDiffuse2})
    {
        // The reverb is built as Hall with a predelay, so switching away must also clear
        // reflections that already exist.
        auto r = make(44100.0, FxReverb::kHall, 1.0f, 0.5f, 0.3f);
        r->ProcessParam(0, typeValue(type));
        EXPECT_EQ(r->type, type);
        EXPECT_EQ(r->erCount[0], 0);
        EXPECT_EQ(r->erCount[1], 0);
        EXPECT_EQ(r->randomCount, 0);
        EXPECT_EQ(r->lateOffset, 0);
    }
}

TEST_F(Reverb, TypeValuesSelectTypes)
{
    struct Case
    {
        float v;
        int32_t type;
    };
    // Values are rounded to the nearest quarter, so 0.24998 selects 1. Values outside 0..1 clamp
    // to the ends. NaN selects 0 even though the previous case left type 4.
    const Case cases[] = {{0.0f, 0}, {0.25f, 1}, {0.5f, 2}, {0.75f, 3}, {1.0f, 4},
                          {0.24998f, 1}, {-1.0f, 0}, {7.0f, 4}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    FxReverb r;
    for (const auto& c : cases)
    {
        r.ProcessParam(0, c.v);
        EXPECT_EQ(r.type, c.type) << "v = " << c.v;
    }
}

TEST_F(Reverb, SelectingTheSameTypeAgainKeepsTheState)
{
    auto r = make(44100.0, FxReverb::kHall);
    Stereo s(4096);
    for (size_t f = 0; f < s.L.size(); ++f)
        s.L[f] = s.R[f] = (float)std::sin((double)f * 0.05);
    run(*r, s);
    // 70,000 floats cover the 68,088 that the comb lines use at 44.1 kHz.
    std::vector<float> memory(r->combMemory, r->combMemory + 70000);
    std::vector<float> ring(r->rightDelay, r->rightDelay + 256);
    int32_t positions[64];
    std::memcpy(positions, r->combPos, sizeof(positions));

    // 0.75 selects Hall, the type already running, so nothing may be touched.
    r->ProcessParam(0, 0.75f);
    EXPECT_EQ(std::vector<float>(r->combMemory, r->combMemory + 70000), memory);
    EXPECT_EQ(std::vector<float>(r->rightDelay, r->rightDelay + 256), ring);
    EXPECT_EQ(std::memcmp(positions, r->combPos, sizeof(positions)), 0);

    // Another comb type keeps the comb memory but clears the offset ring and the positions.
    r->ProcessParam(0, 1.0f);
    EXPECT_EQ(std::vector<float>(r->combMemory, r->combMemory + 70000), memory);
    EXPECT_TRUE(std::all_of(r->rightDelay, r->rightDelay + 256, [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(r->combPos, r->combPos + 64, [](int32_t p) { return p == 0; }));
}

// Switching to Diffuse-2 clears every buffer and filter state and puts the reverb to sleep. It
// also sets wetNow and predelayNow to -1, the values an asleep reverb shows in the sleep test.
TEST_F(Reverb, SelectingDiffuse2ClearsEverythingAndSleeps)
{
    auto r = make(44100.0, FxReverb::kCathedral);
    Stereo s(4096);
    std::fill(s.L.begin(), s.L.end(), 0.5f);
    run(*r, s);
    const uint32_t lfo = r->lfoPhase;
    const uint32_t pos = r->predelayPos;
    r->ProcessParam(0, 0.25f);
    EXPECT_EQ(r->silenceCount, FxReverb::kAsleep);
    EXPECT_EQ(r->wetNow, -1.0f);
    EXPECT_EQ(r->predelayNow, -1);
    EXPECT_TRUE(std::all_of(r->combMemory, r->combMemory + FxReverb::kCombMemorySize, [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(r->predelayBuf, r->predelayBuf + FxReverb::kPredelaySize, [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(r->combState, r->combState + 64, [](float v) { return v == 0.0f; }));
    // Positions that only wrap by masking run on.
    EXPECT_EQ(r->lfoPhase, lfo);
    EXPECT_EQ(r->predelayPos, pos);
}

TEST_F(Reverb, LeavingDiffuse2KeepsTheCombPositionsInsideTheirLines)
{
    for (int next : {FxReverb::kDiffuse1, FxReverb::kRoom, FxReverb::kHall, FxReverb::kCathedral})
    {
        SCOPED_TRACE(next);
        auto r = make(96000.0, FxReverb::kDiffuse2);
        Stereo s(6000);
        std::fill(s.L.begin(), s.L.end(), 0.3f);
        // After 6000 frames at 96 kHz the network positions run far past the shorter comb lines.
        // Without zeroing combPos, the next type would index outside its lines.
        run(*r, s);
        // The network's positions lie far beyond the comb lines of the same index.
        EXPECT_GT(r->combPos[15], r->combLength[15]);
        r->ProcessParam(0, typeValue(next));
        EXPECT_TRUE(std::all_of(r->combPos, r->combPos + 64, [](int32_t p) { return p == 0; }));
        // Twenty blocks are run after the switch, and the positions must stay inside the new lines
        // after each one.
        for (int block = 0; block < 20; ++block)
        {
            Stereo more(512);
            std::fill(more.L.begin(), more.L.end(), 0.3f);
            run(*r, more);
            expectPositionsInside(*r);
        }
    }
}

// Decay maps 0..1 to 0.5..10 s. Damping maps dampCoef to 0.5..1 and hfDecayRatio to 0.15..1.
TEST_F(Reverb, DecayAndDampingRanges)
{
    FxReverb r;
    r.SetSamplingFrequency(44100.0);
    r.ProcessParam(1, 0.0f);
    EXPECT_FLOAT_EQ(r.decayTime, 0.5f);
    r.ProcessParam(1, 1.0f);
    EXPECT_NEAR(r.decayTime, 10.0f, 1e-4f);
    r.ProcessParam(2, 0.0f);
    EXPECT_EQ(r.dampCoef, 0.5f);
    EXPECT_FLOAT_EQ(r.hfDecayRatio, 0.15f);
    r.ProcessParam(2, 1.0f);
    EXPECT_EQ(r.dampCoef, 1.0f);
    EXPECT_NEAR(r.hfDecayRatio, 1.0f, 1e-5f);

    // Each comb line falls by 60 dB in the decay time; two lines carry an extra 0.8.
    r.decayTime = 1.0f;
    r.ProcessParam(2, 1.0f);
    EXPECT_FLOAT_EQ(r.combGain[0], (float)std::pow(0.001, 521.0 / 44100.0));
    EXPECT_NEAR(r.combGain[0], 0.921, 1e-3);
    // Indices 31 and 63 are also the two entries where the gain tables break their repeating
    // pattern.
    EXPECT_FLOAT_EQ(r.combGain[31], (float)(std::pow(0.001, r.combLength[31] / 44100.0) * 0.8));
    EXPECT_FLOAT_EQ(r.combGain[63], (float)(std::pow(0.001, r.combLength[63] / 44100.0) * 0.8));

    // Out-of-range values land on the ends of the ranges.
    r.ProcessParam(1, 9.0f);
    EXPECT_NEAR(r.decayTime, 10.0f, 1e-4f);
    // NaN lands on the bottom of the decay range.
    r.ProcessParam(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(r.decayTime, 0.5f);
    r.ProcessParam(2, -4.0f);
    EXPECT_EQ(r.dampCoef, 0.5f);
}

TEST_F(Reverb, ParameterCurvesAreSinglePrecision)
{
    // Decay, high-frequency ratio and the low-cut corner are single-precision
    // exponentials (only the low cut's prewarping runs in double); the double forms
    // differ in the last bits for many values, e.g. decay 0.58 and 0.9, damping 0.3
    // and 0.7, low cut 99/128.
    for (double fs : {44100.0, 96000.0})
    {
        FxReverb r;
        r.SetSamplingFrequency(fs);
        std::vector<float> values = {0.58f, 0.9f, 0.3f, 0.7f};
        for (int i = 0; i <= 128; ++i)
            values.push_back((float)i / 128.0f);
        for (float v : values)
        {
            SCOPED_TRACE(::testing::Message() << fs << " Hz, v " << v);
            r.ProcessParam(1, v);
            // 2.9957323 is ln 20, so decay is 0.5 * 20^v, and v = 1 gives 10 s. 1.89712 is about
            // ln(1 / 0.15), so the ratio reaches 1 at v = 1.
            ASSERT_EQ(r.decayTime, 0.5f * std::exp(2.9957323f * v));
            r.ProcessParam(2, v);
            ASSERT_EQ(r.hfDecayRatio, 0.15f * std::exp(1.89712f * v));
            r.ProcessParam(5, v);
            // 4.6051702 is ln 100, so the corner is 10 * 100^v: 10 Hz at v = 0, 100 Hz at v = 0.5
            // and 1 kHz at v = 1.
            const float fc = 10.0f * std::exp(4.6051702f * v);
            const float w = (float)(2.0 * fs * std::atan(kPi * (double)fc / fs));
            const float T = (float)(2.0 * fs);
            // Exact equality, so the reverb must do these float operations in this same order.
            ASSERT_EQ(r.lowCutCoef[0], T / (w + T));
            ASSERT_EQ(r.lowCutCoef[1], (w - T) / (w + T));
        }
    }
}

TEST_F(Reverb, PredelayAmountAndLowCutParameters)
{
    FxReverb r;
    r.SetSamplingFrequency(44100.0);
    r.ProcessParam(4, 0.5f);
    // The predelay parameter is scaled to 0..100 ms and truncated to whole milliseconds. For
    // example, 0.0199 gives 1.99 ms, then 1 ms, then 44 samples.
    EXPECT_EQ(r.predelay, 2205);   // 50 ms
    r.ProcessParam(4, 0.0199f);
    EXPECT_EQ(r.predelay, 44);     // whole milliseconds: 1 ms
    r.ProcessParam(4, 3.0f);
    EXPECT_EQ(r.predelay, 4410);   // at most 100 ms
    r.ProcessParam(8, 0.5f);
    EXPECT_EQ(r.amount, 0.25f);
    // -2 gives 0 rather than 1, so the value is clamped to 0..1 before it is squared.
    r.ProcessParam(8, -2.0f);
    EXPECT_EQ(r.amount, 0.0f);
    r.ProcessParam(8, 2.0f);
    EXPECT_EQ(r.amount, 1.0f);

    // Low cut: first-order high-pass at 10 Hz .. 1 kHz (analog corner 2 fs atan(pi fc / fs),
    // bilinear transform).
    const double fs = 44100.0;
    for (auto [v, corner] : {std::pair<float, double>{0.0f, 10.0}, {0.5f, 100.0}, {1.0f, 1000.0}})
    {
        r.ProcessParam(5, v);
        const double b = r.lowCutCoef[0], a1 = r.lowCutCoef[1];
        // Magnitude response of H(z) = b (1 - z^-1) / (1 + a1 z^-1) at hz.
        auto gain = [&](double hz) {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / fs);
            return std::abs(b * (1.0 - z1) / (1.0 + a1 * z1));
        };
        // The bilinear transform maps the prewarped analog corner to the digital frequency fs/pi *
        // atan(atan(pi fc / fs)). The -3 dB point lands exactly there, while at fc itself it only
        // comes within 2e-3.
        EXPECT_NEAR(gain(fs / kPi * std::atan(std::atan(kPi * corner / fs))), std::sqrt(0.5), 1e-4) << v;
        EXPECT_NEAR(gain(corner), std::sqrt(0.5), 2e-3) << v;
        // At Nyquist, z^-1 = -1 and the gain is 2b / (1 - a1). With these coefficients that equals
        // exactly 1.
        EXPECT_NEAR(gain(fs / 2), 1.0, 1e-6) << v;
    }
    // Indices without a parameter change nothing.
    r.ProcessParam(3, 1.0f);
    r.ProcessParam(6, 1.0f);
    r.ProcessParam(-1, 1.0f);
    EXPECT_EQ(r.amount, 1.0f);
    EXPECT_EQ(r.predelay, 4410);
}

TEST_F(Reverb, AmountZeroPassesTheInput)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int type = 0; type <= FxReverb::kCathedral; ++type)
    {
        SCOPED_TRACE(type);
        // Amount 0 must leave the input bit-exact for every type, even with the longest decay and
        // a 20 ms predelay.
        auto r = make(44100.0, type, 0.0f, 1.0f, 0.2f);
        Stereo s(8192);
        for (size_t f = 0; f < s.L.size(); ++f)
        {
            s.L[f] = noise(gen);
            s.R[f] = noise(gen);
        }
        const Stereo in = s;
        run(*r, s);
        EXPECT_EQ(s.L, in.L);
        EXPECT_EQ(s.R, in.R);
    }
}

TEST_F(Reverb, GateZeroesTheSilentEndOfABlock)
{
    // Amount 0 leaves the dry signal, so only the gate acts here. Tiny samples after the last
    // louder one (index 20) become zero, while an equally tiny one earlier in the block is kept.
    auto r = make(44100.0, FxReverb::kHall, 0.0f);
    Stereo s(64);
    s.L[0] = 0.5f;
    s.R[10] = 1e-10f;   // before the last sound: kept
    s.L[20] = -0.25f;
    for (size_t f = 21; f < 64; ++f)
        s.L[f] = s.R[f] = 5e-10f;
    run(*r, s);
    EXPECT_EQ(s.L[0], 0.5f);
    EXPECT_EQ(s.R[10], 1e-10f);
    EXPECT_EQ(s.L[20], -0.25f);
    for (size_t f = 21; f < 64; ++f)
    {
        EXPECT_EQ(s.L[f], 0.0f);
        EXPECT_EQ(s.R[f], 0.0f);
    }
}

TEST_F(Reverb, SleepsAfterTheDecayTimeOfSilence)
{
    // Decay parameter 0 gives the shortest decay, 0.5 s.
    auto r = make(44100.0, FxReverb::kDiffuse1, 1.0f, 0.0f);   // 0.5 s: 22,050 samples
    // Asleep after the reset: silent blocks pass and nothing moves.
    const uint32_t lfo = r->lfoPhase;
    Stereo quiet(2048);
    run(*r, quiet);
    EXPECT_TRUE(std::all_of(quiet.L.begin(), quiet.L.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(r->lfoPhase, lfo);
    EXPECT_EQ(r->wetNow, -1.0f);

    // Sound wakes it at once.
    Stereo hit(512);
    hit.L[0] = hit.R[0] = 1.0f;
    run(*r, hit);
    EXPECT_EQ(r->silenceCount, 0);
    EXPECT_EQ(r->wetNow, 1.0f);

    // Silent blocks keep the tail going until more than 22,050 silent samples lie
    // behind; the 45th silent block of 512 is the first to be skipped.
    bool tail = false;
    // wetNow must stay 1 through all 44 silent blocks, and at least one of them must still carry
    // tail above 1e-6.
    for (int block = 1; block <= 44; ++block)
    {
        Stereo s(512);
        run(*r, s);
        tail = tail || firstAbove(s.L, 1e-6f) >= 0;
        ASSERT_EQ(r->wetNow, 1.0f) << block;
    }
    EXPECT_TRUE(tail);
    Stereo last(512);
    run(*r, last);
    EXPECT_EQ(r->wetNow, -1.0f);
    EXPECT_TRUE(std::all_of(last.L.begin(), last.L.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(last.R.begin(), last.R.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(Reverb, WetLevelRampsAcrossABlock)
{
    auto r = make(44100.0, FxReverb::kRoom, 1.0f);
    Stereo s(512);
    std::fill(s.L.begin(), s.L.end(), 0.5f);
    run(*r, s);
    EXPECT_EQ(r->wetNow, 1.0f);
    // Amount 0 from here: the first frame is still fully wet, the ramp ends dry.
    r->ProcessParam(8, 0.0f);
    Stereo t(512);
    std::fill(t.L.begin(), t.L.end(), 0.5f);
    std::fill(t.R.begin(), t.R.end(), 0.5f);
    run(*r, t);
    EXPECT_EQ(r->wetNow, 0.0f);
    // The first frame still carries reverb, so it differs from the dry 0.5.
    EXPECT_NE(t.L[0], 0.5f);
    EXPECT_NEAR(t.L[511], 0.5f, 0.01f);
    Stereo u(512);
    std::fill(u.L.begin(), u.L.end(), 0.5f);
    run(*r, u);
    // Once the ramp has reached 0, the whole next block is exactly dry.
    EXPECT_TRUE(std::all_of(u.L.begin(), u.L.end(), [](float v) { return v == 0.5f; }));
}

TEST_F(Reverb, RightOutputLeavesLaterExceptInRoom)
{
    // First audible frame of each side for an impulse; the right side of every type
    // but Room passes a ring of (int)(99 * fs / 44100) samples.
    for (double fs : {44100.0, 48000.0})
    {
        // dR is computed in float as the reverb does it: 99 at 44.1 kHz, and 107 at 48 kHz since
        // 99 * 1.0884 = 107.76 truncates.
        const long dR = (long)(99.0f * (float)(fs / 44100.0));
        for (int type = 0; type <= FxReverb::kCathedral; ++type)
        {
            SCOPED_TRACE(::testing::Message() << fs << " Hz, type " << type);
            auto r = make(fs, type);
            Stereo s(8192);
            s.L[0] = s.R[0] = 1.0f;
            run(*r, s);
            const long left = firstAbove(s.L, 1e-6f);
            const long right = firstAbove(s.R, 1e-6f);
            if (type == FxReverb::kDiffuse1 || type == FxReverb::kDiffuse2)
            {
                // Diffuse types have no reflections, so the first sound comes after the first comb
                // line (Diffuse-1) or the first network line (Diffuse-2).
                EXPECT_EQ(left, type == FxReverb::kDiffuse1 ? r->combLength[0] : r->fdnLength[0]);
                EXPECT_EQ(right - left, dR);
            }
            else
            {
                // Reflections lead; the earliest tap of each side is heard first.
                const long tapL = *std::min_element(r->erTap[0], r->erTap[0] + r->erCount[0]);
                const long tapR = *std::min_element(r->erTap[1], r->erTap[1] + r->erCount[1]);
                EXPECT_EQ(left, tapL);
                EXPECT_EQ(right, type == FxReverb::kRoom ? tapR : tapR + dR);
            }
        }
    }
    EXPECT_EQ((int)(99.0f * (48000.0f / 44100.0f)), 107);
}

TEST_F(Reverb, LateInputDelayFollowsThePredelay)
{
    auto r = make(44100.0, FxReverb::kDiffuse1, 1.0f, 0.5f, 0.1f);
    Stereo s(512);
    s.L[0] = 1.0f;
    run(*r, s);
    // predelayNow runs one sample past the predelay: 441 + 1 for 10 ms.
    EXPECT_EQ(r->predelayNow, 441 + 1);
    r->ProcessParam(4, 0.2f);   // 20 ms: crossfaded over the next block
    Stereo t(512);
    t.L[0] = 1.0f;
    run(*r, t);
    EXPECT_EQ(r->predelayNow, 882 + 1);

    // The delay stops short of the predelay buffer.
    auto big = make(384000.0, FxReverb::kCathedral, 1.0f, 0.5f, 1.0f);
    EXPECT_GE(big->lateOffset + big->predelay, 65533);
    Stereo u(512);
    u.L[0] = 1.0f;
    run(*big, u);
    EXPECT_EQ(big->predelayNow, 65533);
}

TEST_F(Reverb, BlockLengthDoesNotChangeSteadyOutput)
{
    // With steady settings the output must not depend on how the host cuts the audio
    // into blocks. The cases include short reflection taps (Room at low rates) and a
    // late-input delay that wraps round to just ahead of the write position
    // (Diffuse-2 with 100 ms at 327.4 kHz).
    struct Case
    {
        double fs;
        int type;
        float predelay;
    };
    const Case cases[] = {
        {44100.0, FxReverb::kRoom, 0.0f},     {22050.0, FxReverb::kRoom, 0.0f},
        {8000.0, FxReverb::kRoom, 0.0f},      {8000.0, FxReverb::kHall, 0.0f},
        {44100.0, FxReverb::kHall, 0.3f},     {48000.0, FxReverb::kCathedral, 0.05f},
        {44100.0, FxReverb::kDiffuse1, 0.0f}, {44100.0, FxReverb::kDiffuse2, 0.2f},
        {327400.0, FxReverb::kDiffuse2, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fs << " Hz, type " << c.type);
        std::mt19937 gen(21);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        Stereo in(6000);
        for (size_t f = 0; f < in.L.size(); ++f)
        {
            in.L[f] = noise(gen);
            in.R[f] = noise(gen);
        }
        Stereo framewise = in;
        Stereo blockwise = in;
        // Both draw the same random reflections.
        vexo::rand31Restart();
        auto a = make(c.fs, c.type, 0.7f, 0.6f, c.predelay);
        vexo::rand31Restart();
        auto b = make(c.fs, c.type, 0.7f, 0.6f, c.predelay);
        // One frame per call against 997-frame chunks. The two outputs must be bit-identical.
        run(*a, framewise, 1);
        run(*b, blockwise, 997);
        ASSERT_EQ(framewise.L, blockwise.L);
        ASSERT_EQ(framewise.R, blockwise.R);
    }
}

TEST_F(Reverb, ResetKeepsTheFreeRunningPositions)
{
    auto r = make(44100.0, FxReverb::kCathedral);
    Stereo s(3000);
    std::fill(s.L.begin(), s.L.end(), 0.5f);
    run(*r, s);
    const uint32_t predelayPos = r->predelayPos;
    const uint32_t rightPos = r->rightDelayPos;
    const uint32_t lfo = r->lfoPhase;
    // After 3000 frames both positions read 3000, one step per frame.
    EXPECT_EQ(predelayPos, 3000u);
    EXPECT_EQ(rightPos, 3000u);
    r->Reset();
    // Reset leaves the free-running positions and the LFO phase alone. It zeroes the all-pass
    // position, the filter states and the all-pass buffer, and it puts the reverb to sleep.
    EXPECT_EQ(r->predelayPos, predelayPos);
    EXPECT_EQ(r->rightDelayPos, rightPos);
    EXPECT_EQ(r->lfoPhase, lfo);
    EXPECT_EQ(r->allpassPos[0], 0);
    EXPECT_EQ(r->silenceCount, FxReverb::kAsleep);
    EXPECT_EQ(r->inFilter[1], 0.0f);
    EXPECT_EQ(r->lowCutState[1], 0.0f);
    EXPECT_TRUE(std::all_of(r->allpassBuf[0], r->allpassBuf[0] + FxReverb::kAllpassAlloc, [](float v) { return v == 0.0f; }));
}

// One test per type, so that the long runs can go in parallel.
class ReverbNoise : public Reverb, public ::testing::WithParamInterface<int>
{
};

TEST_P(ReverbNoise, SixtySecondsStayFinite)
{
    const int type = GetParam();
    std::mt19937 gen(5 + (unsigned)type);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Longest decay, least damping, a full wet mix.
    auto r = make(44100.0, type, 1.0f, 1.0f, 0.3f);
    // Damping 1 makes hfDecayRatio 1, the least damping.
    r->ProcessParam(2, 1.0f);
    Stereo s(512);
    float peak = 0.0f;
    // 60 * 44100 / 512 is 5167 blocks in integer arithmetic.
    for (int block = 0; block < 60 * 44100 / 512; ++block)
    {
        for (size_t f = 0; f < 512; ++f)
        {
            s.L[f] = noise(gen);
            s.R[f] = noise(gen);
        }
        run(*r, s);
        // A NaN or an infinity anywhere makes the block's sum non-finite.
        float sum = 0.0f;
        for (size_t f = 0; f < 512; ++f)
        {
            sum += std::fabs(s.L[f]) + std::fabs(s.R[f]);
            peak = std::max({peak, std::fabs(s.L[f]), std::fabs(s.R[f])});
        }
        ASSERT_TRUE(std::isfinite(sum)) << block;
    }
    // The peak must stay bounded yet above 0.01, so the output neither blows up nor falls silent.
    EXPECT_LT(peak, 100.0f);
    EXPECT_GT(peak, 0.01f);
}

// One instance per type.
INSTANTIATE_TEST_SUITE_P(EveryType, ReverbNoise,
                         ::testing::Values(FxReverb::kDiffuse1, FxReverb::kDiffuse2, FxReverb::kRoom,
                                           FxReverb::kHall, FxReverb::kCathedral));

TEST_F(Reverb, RateChangesInAnyOrderKeepEveryTypeInsideItsBuffers)
{
    // The rates start sorted, so next_permutation walks all 24 orders before returning false. That
    // makes 96 rate changes and 480 type runs.
    std::vector<double> rates = {22050.0, 44100.0, 48000.0, 96000.0};
    std::mt19937 gen(9);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    FxReverb r;
    r.Reset();
    r.ProcessParam(1, 1.0f);
    r.ProcessParam(2, 0.8f);
    r.ProcessParam(5, 0.2f);
    r.ProcessParam(8, 0.9f);
    Stereo s(4 * 512);
    int rotation = 0;
    do
    {
        for (double fs : rates)
        {
            r.SetSamplingFrequency(fs);
            // Each rate visits every type, starting from a different one each time, so
            // that every type follows every other.
            r.ProcessParam(4, noise(gen) * 0.5f + 0.5f);
            for (int k = 0; k < 5; ++k)
            {
                // rotation grows with each rate visit, so the first type of a visit shifts by one
                // each time.
                r.ProcessParam(0, typeValue((k + rotation) % 5));
                for (size_t f = 0; f < s.L.size(); ++f)
                {
                    s.L[f] = noise(gen);
                    s.R[f] = noise(gen);
                }
                run(r, s);
                expectPositionsInside(r);
                ASSERT_TRUE(std::all_of(s.L.begin(), s.L.end(), [](float v) { return std::isfinite(v); }));
            }
            ++rotation;
        }
    } while (std::next_permutation(rates.begin(), rates.end()));
}

TEST_F(Reverb, HighRatesStayInsideTheirBuffers)
{
    std::mt19937 gen(13);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (double fs : {192000.0, 384000.0, 768000.0})
    {
        for (int type = 0; type <= FxReverb::kCathedral; ++type)
        {
            SCOPED_TRACE(::testing::Message() << fs << " Hz, type " << type);
            // The highest rates are run with the longest decay and the longest predelay, for every
            // type.
            auto r = make(fs, type, 1.0f, 1.0f, 1.0f);
            Stereo s(8192);
            for (size_t f = 0; f < s.L.size(); ++f)
                s.L[f] = s.R[f] = noise(gen);
            run(*r, s);
            expectPositionsInside(*r);
            ASSERT_TRUE(std::all_of(s.L.begin(), s.L.end(), [](float v) { return std::isfinite(v); }));
        }
    }
}
