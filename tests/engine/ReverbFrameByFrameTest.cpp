// The reverb runs each block in short stages over several frames at a time. These tests
// hold it against a plain frame-by-frame version of the same effect, written here
// step by step over a second reverb's state: every output sample and the state left
// behind must match to the bit, also while the late-input delay crossfades, the wet
// level ramps and the gate puts the reverb to sleep and wakes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Returns zero for any value strictly between -1e-9 and 1e-9 and leaves every other value
// unchanged; it is applied at the filter outputs, the all-pass reads and the end-of-block state.
float flushTiny(float x)
{
    return (x > -1e-9f && x < 1e-9f) ? 0.0f : x;
}

// One block, one frame after the other, over the reverb's own fields and buffers.
void processFrameByFrame(FxReverb& r, unsigned n, float* L, float* R)
{
    const int t = r.type;
    const double fs = r.sampleRate;

    // Silence gate.
    bool stopped = false;
    // Walks back from the last frame, zeroing each frame whose left and right samples are both
    // within 1e-9, and stops at the first louder sample; a loud left sample stops the walk before
    // its right sample is touched. Only the silent tail becomes exact zeros, so a fully silent
    // block comes out as all zeros.
    for (unsigned f = n; f-- > 0;)
    {
        if (std::fabs(L[f]) > 1e-9f)
        {
            stopped = true;
            break;
        }
        L[f] = 0.0f;
        if (std::fabs(R[f]) > 1e-9f)
        {
            stopped = true;
            break;
        }
        R[f] = 0.0f;
    }
    // Any sound restarts the count. In a silent block the count is tested before it grows, so with
    // a limit of 1000 frames and 512-frame blocks the count reads 0, 512, 1024 and the third
    // silent block sleeps. Sleeping sets wetNow to -1 and returns the zeroed block as output, with
    // no other state moved.
    if (stopped)
    {
        r.silenceCount = 0;
    }
    else
    {
        if (r.silenceCount > (int)(r.decayTime * fs))
        {
            r.wetNow = -1.0f;
            return;
        }
        r.silenceCount += (int)n;
    }

    // Per-block values.
    const double cutoff[5] = {15000.0, 7000.0, 5000.0, 10000.0, 8000.0};
    // A one-pole low-pass, y = c0(x + previous x) - c1·(previous y), whose cutoff the table picks
    // by type, so t must lie in 0..4. At DC the gain is 2c0/(1 + c1) = 1 for any cutoff.
    const float w = (float)(2.0 * fs * std::atan(kPi * cutoff[t] / fs));
    const float T = (float)(2.0 * fs);
    const float c0 = w / (w + T);
    const float c1 = (w - T) / (w + T);
    // Each comb's loop gain follows a 60 dB decay: with dampCoef 1, the gains of all trips round
    // the line within decayTime·fs samples multiply to 0.001. For example, length 1000 and
    // decayTime·fs 30000 give 0.001^(1/30) ≈ 0.794. Combs 31 and 63 get a further 0.8.
    for (int i = 0; i < 64; ++i)
        r.combGain[i] = (float)(r.dampCoef * std::pow(0.001, r.combLength[i] / (r.decayTime * fs)));
    r.combGain[31] = (float)(r.combGain[31] * 0.8);
    r.combGain[63] = (float)(r.combGain[63] * 0.8);
    // Each of the 16 lines gets g = 10^(-3·length/(fs·decayTime)) by the same 60 dB rule, and a
    // pole a derived from hfDecayRatio, capped at 0.92 and zero when hfDecayRatio is 1. The (1 -
    // a) factor keeps each filter's DC gain at 0.25·g. A gain sum of 4 gives fdnNorm = min(2,
    // 16/4)/16 = 0.125.
    if (t == FxReverb::kDiffuse2)
    {
        const float invFs = (float)(1.0 / fs);
        float sum = 0.0f;
        for (int j = 0; j < 16; ++j)
        {
            const double e = r.fdnLength[j] * -3 * (double)invFs / r.decayTime;
            const float g = (float)std::pow(10.0, e);
            float a = (float)(e * 0.5756462812423706 * (1.0 - 1.0 / ((double)r.hfDecayRatio * r.hfDecayRatio)));
            a = std::min(a, 0.92f);
            r.fdnGain[j] = (1.0f - a) * g * 0.25f;
            r.fdnPole[j] = a;
            sum += r.fdnGain[j];
        }
        r.fdnNorm = std::min(2.0f, 16.0f / sum) / 16.0f;
    }
    // D is one more than lateOffset + predelay, capped at 65533. The first block after a reset
    // adopts it outright (predelayNow < 0); any later change fades from the old tap to the new one
    // across this block, and predelayNow takes D at the end.
    const int D = r.lateOffset + r.predelay >= 65533 ? 65533 : r.lateOffset + r.predelay + 1;
    bool crossfade = false;
    if (r.predelayNow < 0)
        r.predelayNow = D;
    else if (r.predelayNow != D)
        crossfade = true;
    float xf = 0.0f;
    // The right wet channel's delay in frames, read from a 256-slot ring; fsRatio 1 gives 99.
    const uint32_t dR = (uint32_t)(int)(99.0f * r.fsRatio);
    float wet;
    float wetStep = 0.0f;
    // After sleep or a reset, the wet level jumps straight to amount. Otherwise it ramps linearly
    // from the last block's level and covers (n - 1)/n of the change by the last frame.
    if (r.wetNow < 0.0f)
    {
        wet = r.amount;
    }
    else
    {
        wet = r.wetNow;
        wetStep = (r.amount - r.wetNow) / (float)n;
    }
    // The phase step for a 0.5 Hz cycle of a 32-bit phase; at 44.1 kHz it is 48695, and the top 11
    // bits of the phase index the sine table.
    const uint32_t lfoStep = (uint32_t)(int64_t)(4294967296.0 / fs * 0.5);
    // Diffuse-2 works in a 32,768-sample window of the pre-delay buffer; the other types use
    // 65,536 samples.
    const uint32_t M = t == FxReverb::kDiffuse2 ? 0x7fffu : 0xffffu;
    float* buf = r.predelayBuf;

    for (unsigned f = 0; f < n; ++f)
    {
        // Front end.
        const uint32_t p = r.predelayPos;
        const float x = t == FxReverb::kDiffuse2 ? L[f] + R[f] : (L[f] + R[f]) * 0.5f;
        const float y = flushTiny(c0 * (x + r.inFilter[0]) - c1 * r.inFilter[1]);
        r.inFilter[0] = x;
        r.inFilter[1] = y;
        // A first-order stage on the differences of y; with a steady DC input its output settles
        // at zero unless lowCutCoef[1] is -1.
        const float z = flushTiny(r.lowCutCoef[0] * (y - r.lowCutState[0]) - r.lowCutCoef[1] * r.lowCutState[1]);
        r.lowCutState[0] = y;
        r.lowCutState[1] = z;
        float eL = 0.0f;
        float eR = 0.0f;
        // Reflection taps are read before this frame's sample is written, so a tap of k reads the
        // input from k frames ago. Room adds its random taps with opposite signs on the two
        // channels.
        for (int k = 0; k < r.erCount[0]; ++k)
            eL += buf[(p - (uint32_t)r.erTap[0][k]) & 0xffffu] * r.erGain[0][k];
        for (int k = 0; k < r.erCount[1]; ++k)
            eR += buf[(p - (uint32_t)r.erTap[1][k]) & 0xffffu] * r.erGain[1][k];
        if (t == FxReverb::kRoom)
            for (int j = 0; j < r.randomCount; ++j)
            {
                const float v = buf[(p - (uint32_t)r.randomTap[j]) & 0xffffu] * r.randomGain[j];
                eL += v;
                eR -= v;
            }
        if (t == FxReverb::kDiffuse2)
            buf[p & 0x7fffu] = z;
        else
            buf[p & 0xffffu] = z + 1e-15f;
        // The position advances before the late read, so index p + 1 - D reaches the sample
        // written D - 1 frames back; the late input therefore lags by lateOffset + predelay
        // frames. Room reads only the new tap and never crossfades.
        r.predelayPos = p + 1;
        float u;
        if (t == FxReverb::kRoom)
            u = buf[(p + 1 - (uint32_t)D) & 0xffffu];
        else
            u = (1.0f - xf) * buf[(p + 1 - (uint32_t)r.predelayNow) & M] + xf * buf[(p + 1 - (uint32_t)D) & M];

        // Late network.
        float aL = 0.0f;
        float aR = 0.0f;
        if (t == FxReverb::kDiffuse2)
        {
            // Each line's oldest sample passes through its one-pole filter. The results are then
            // mixed by an unscaled 16×16 Hadamard matrix, whose entry is negative where i & j has
            // an odd number of set bits.
            float yj[16];
            for (int j = 0; j < 16; ++j)
            {
                yj[j] = r.fdnGain[j] * r.fdnLine[j][r.combPos[j]] + r.fdnPole[j] * r.combState[j];
                r.combState[j] = yj[j];
            }
            float h[16];
            for (int i = 0; i < 16; ++i)
            {
                h[i] = 0.0f;
                for (int j = 0; j < 16; ++j)
                    h[i] += (__builtin_popcount((unsigned)(i & j)) & 1) ? -yj[j] : yj[j];
            }
            for (int j = 15; j >= 0; --j)
            {
                aL += fCombGainzL[j] * h[j];
                aR += fCombGainzR[j] * h[j];
                r.fdnLine[j][r.combPos[j]] = u + h[j];
                if (++r.combPos[j] == r.fdnLength[j])
                    r.combPos[j] = 0;
            }
            aL *= r.fdnNorm;
            aR *= r.fdnNorm;
        }
        else
        {
            const bool room = t == FxReverb::kRoom;
            // One damped comb: s mixes the line's oldest sample, scaled by its decay gain, with
            // the previous s weighted by 1 - dampCoef. Room writes u - s where bit 1 of the index
            // is set, while the other types do so where bit 0 is clear. Room indexes its half-size
            // gain tables by i / 2.
            auto line = [&](int i) {
                const float s = r.combLine[i][r.combPos[i]] * r.combGain[i] + r.combState[i] * (1.0f - r.dampCoef);
                r.combState[i] = s;
                const bool uMinusS = room ? (i & 2) != 0 : (i & 1) == 0;
                r.combLine[i][r.combPos[i]] = uMinusS ? u - s : s - u;
                if (++r.combPos[i] == r.combLength[i])
                    r.combPos[i] = 0;
                aL += (room ? fChamCombGainL[i / 2] : fCombGainL[i]) * s;
                aR += (room ? fChamCombGainR[i / 2] : fCombGainR[i]) * s;
            };
            // The odd combs run from 63 down, then the even ones from 62 down; Room runs only the
            // 32 odd combs. This order fixes the float sums.
            for (int i = 63; i >= 1; i -= 2)
                line(i);
            if (!room)
                for (int i = 62; i >= 0; i -= 2)
                    line(i);
        }

        // Output all-passes.
        const int B = t == FxReverb::kRoom ? r.allpassLength[1] : r.allpassLength[0];
        const float q = 2.0f * g_fSinTab[r.lfoPhase >> 21] + (float)B;
        const int qi = (int)std::floor(q);
        const float qf = q - (float)qi;
        r.lfoPhase += lfoStep;
        const int dLeft = t == FxReverb::kRoom ? qi : r.allpassLength[0] + qi;
        const int dRight = (t == FxReverb::kRoom ? r.allpassLength[3] : r.allpassLength[2]) + qi - B;
        // A 4096-slot all-pass with a fractional delay. It reads the negated blend of the slots d
        // and d + 1 back, stores in + g·rd and returns rd - g·v. For d = 100 and frac 0.25, the
        // read is -(0.75·b[P-100] + 0.25·b[P-101]).
        auto allpass = [](float* b, int32_t& P, int d, float frac, float g, float in) {
            int k = P - d;
            if (k < 0)
                k += 4096;
            int k1 = k - 1;
            if (k1 < 0)
                k1 += 4096;
            const float rd = flushTiny(-(b[k1] * frac + b[k] * (1.0f - frac)));
            const float v = in + g * rd;
            b[P] = v;
            if (++P > 4095)
                P = 0;
            return rd - g * v;
        };
        const float oL = allpass(r.allpassBuf[0], r.allpassPos[0], dLeft, qf, 0.69f, aL);
        const float oR = allpass(r.allpassBuf[1], r.allpassPos[1], dRight, qf, 0.7f, aR);

        // Output.
        float wetL;
        float wetR;
        // Room adds the early reflections on both sides with no extra delay. The other types pass
        // the right wet signal through the dR-frame ring, and Diffuse-2 leaves early reflections
        // out of its wet signal.
        if (t == FxReverb::kRoom)
        {
            wetL = eL + 0.0625f * oL;
            wetR = eR + 0.0625f * oR;
        }
        else
        {
            wetL = t == FxReverb::kDiffuse2 ? oL : eL + 0.0625f * oL;
            r.rightDelay[r.rightDelayPos & 0xffu] = t == FxReverb::kDiffuse2 ? oR : eR + 0.0625f * oR;
            wetR = r.rightDelay[(r.rightDelayPos - dR) & 0xffu];
            r.rightDelayPos += 1;
        }
        L[f] = wet * wetL + (1.0f - wet) * L[f];
        R[f] = wet * wetR + (1.0f - wet) * R[f];
        wet += wetStep;
        // xf climbs by 1/n per frame, so the last frame still takes 1/n of the old tap.
        if (crossfade)
            xf += 1.0f / (float)n;
    }

    // End of block.
    if (t == FxReverb::kDiffuse2)
        for (int j = 0; j < 16; ++j)
            if (std::fabs(r.combState[j]) > 100.0f)
                r.combState[j] = 0.0f;
    r.predelayNow = D;
    for (float& s : r.combState)
        s = flushTiny(s);
    r.wetNow = r.amount;
}

// Both reverbs take the same settings; the generator restarts before each so that
// Room's random reflections come out the same.
struct Pair
{
    // Only chunked goes through ProcessInsert; reference just supplies the fields and buffers that
    // processFrameByFrame steps through.
    std::unique_ptr<FxReverb> chunked = std::make_unique<FxReverb>();
    std::unique_ptr<FxReverb> reference = std::make_unique<FxReverb>();

    void setRate(double fs)
    {
        chunked->SetSamplingFrequency(fs);
        reference->SetSamplingFrequency(fs);
    }
    void reset()
    {
        chunked->Reset();
        reference->Reset();
    }
    void param(int index, float v)
    {
        vexo::rand31Restart();
        chunked->ProcessParam(index, v);
        vexo::rand31Restart();
        reference->ProcessParam(index, v);
    }
};

// memcmp compares raw bits, so +0 and -0 differ here, where EXPECT_EQ on floats would accept them.
void expectSameState(const FxReverb& a, const FxReverb& b)
{
    EXPECT_EQ(a.predelayPos, b.predelayPos);
    EXPECT_EQ(a.rightDelayPos, b.rightDelayPos);
    EXPECT_EQ(a.lfoPhase, b.lfoPhase);
    EXPECT_EQ(a.predelayNow, b.predelayNow);
    EXPECT_EQ(a.wetNow, b.wetNow);
    EXPECT_EQ(a.silenceCount, b.silenceCount);
    EXPECT_EQ(0, std::memcmp(a.combPos, b.combPos, sizeof(a.combPos)));
    EXPECT_EQ(0, std::memcmp(a.combState, b.combState, sizeof(a.combState)));
    EXPECT_EQ(0, std::memcmp(a.allpassPos, b.allpassPos, sizeof(a.allpassPos)));
    EXPECT_EQ(0, std::memcmp(a.rightDelay, b.rightDelay, sizeof(a.rightDelay)));
    EXPECT_EQ(0, std::memcmp(a.predelayBuf, b.predelayBuf, sizeof(float) * FxReverb::kPredelaySize));
    EXPECT_EQ(0, std::memcmp(a.combMemory, b.combMemory, sizeof(float) * FxReverb::kCombMemorySize));
}

class ReverbFrameByFrame : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildGlobalTables(44100.0f); }
};
} // namespace

TEST_F(ReverbFrameByFrame, EveryTypeMatchesThroughCrossfadesRampsAndSleep)
{
    struct Case
    {
        double fs;
        int type;
        unsigned block;
    };
    // Block lengths around the 64-frame stage, one frame, and a long block; 8 kHz gives
    // Room reflection taps shorter than a stage.
    const Case cases[] = {
        {44100.0, FxReverb::kDiffuse1, 512}, {44100.0, FxReverb::kDiffuse2, 512}, {44100.0, FxReverb::kRoom, 512},
        {44100.0, FxReverb::kHall, 512},     {44100.0, FxReverb::kCathedral, 512}, {48000.0, FxReverb::kHall, 65},
        {48000.0, FxReverb::kDiffuse2, 63},  {8000.0, FxReverb::kRoom, 100},      {22050.0, FxReverb::kCathedral, 1},
        {96000.0, FxReverb::kDiffuse1, 1500},
        // 100 ms at this rate puts Diffuse-2's late-input tap just ahead of the write
        // position in its 32,768-sample window.
        {327400.0, FxReverb::kDiffuse2, 512},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fs << " Hz, type " << c.type << ", blocks of " << c.block);
        Pair r;
        r.setRate(c.fs);
        r.reset();
        // Types 0..4 map to 0, 0.25, ..., 1 on parameter 0.
        r.param(0, (float)c.type * 0.25f);
        r.param(1, 0.1f);   // 0.67 s
        r.param(2, 0.4f);
        r.param(4, 0.1f);
        r.param(5, 0.2f);
        r.param(8, 0.8f);

        std::mt19937 gen(17 + (unsigned)c.type);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        const int blocks = (int)(3 * c.fs / c.block);   // three seconds
        std::vector<float> L(c.block), R(c.block);
        bool asleep = false;
        for (int b = 0; b < blocks; ++b)
        {
            // Sound, then silence long enough to fall asleep, then sound again.
            const bool silent = b * c.block > c.fs && b * c.block < 2.2 * c.fs;
            for (unsigned f = 0; f < c.block; ++f)
            {
                L[f] = silent ? 0.0f : noise(gen);
                R[f] = silent ? 0.0f : noise(gen);
            }
            // Settings move between blocks: the predelay (a crossfade of the late input,
            // taps rebuilt), the wet amount (a ramp) and the decay.
            if (b % 7 == 3)
                r.param(4, (float)(b % 6) * 0.2f);
            if (b % 5 == 1)
                r.param(8, (float)(b % 3) * 0.4f);
            if (b % 11 == 6)
                r.param(1, (float)(b % 4) * 0.05f);   // 0.5 .. 0.78 s
            std::vector<float> L2 = L, R2 = R;
            float* chunkedBufs[2] = {L.data(), R.data()};
            r.chunked->ProcessInsert(c.block, chunkedBufs);
            processFrameByFrame(*r.reference, c.block, L2.data(), R2.data());
            // Vector equality compares the floats exactly, and a failing ASSERT ends the whole
            // test, not just this case.
            ASSERT_EQ(L, L2) << "block " << b;
            ASSERT_EQ(R, R2) << "block " << b;
            // wetNow reads -1 only after a block the reverb slept through.
            asleep = asleep || r.chunked->wetNow < 0.0f;
        }
        expectSameState(*r.chunked, *r.reference);
        // The run did fall asleep and wake again.
        EXPECT_TRUE(asleep);
        // A count of 0 means the last block had sound, so the reverb woke.
        EXPECT_EQ(r.chunked->silenceCount, 0);
    }
}

TEST_F(ReverbFrameByFrame, TypeChangesMatchWhileSoundRuns)
{
    // Every type after every other, with the late input crossfading from the previous
    // type's delay; leaving Diffuse-2 starts the comb lines from what it left behind.
    Pair r;
    r.setRate(44100.0);
    r.reset();
    r.param(1, 0.6f);
    r.param(2, 0.7f);
    r.param(4, 0.05f);
    r.param(5, 0.0f);
    r.param(8, 0.9f);
    std::mt19937 gen(29);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> L(300), R(300);
    for (int from = 0; from < 5; ++from)
        for (int to = 0; to < 5; ++to)
        {
            SCOPED_TRACE(::testing::Message() << "type " << from << " then " << to);
            // Each pair runs its first type for six 300-frame blocks, then its second; the type is
            // set again even when both are the same. State carries over from pair to pair, so
            // every change meets the sound the previous type left.
            for (int type : {from, to})
            {
                r.param(0, (float)type * 0.25f);
                for (int b = 0; b < 6; ++b)
                {
                    for (unsigned f = 0; f < L.size(); ++f)
                    {
                        L[f] = noise(gen);
                        R[f] = noise(gen);
                    }
                    std::vector<float> L2 = L, R2 = R;
                    float* chunkedBufs[2] = {L.data(), R.data()};
                    r.chunked->ProcessInsert((unsigned)L.size(), chunkedBufs);
                    processFrameByFrame(*r.reference, (unsigned)L.size(), L2.data(), R2.data());
                    ASSERT_EQ(L, L2) << "block " << b;
                    ASSERT_EQ(R, R2) << "block " << b;
                }
            }
        }
    // Only the final state is compared here; the outputs were checked block by block.
    expectSameState(*r.chunked, *r.reference);
}
