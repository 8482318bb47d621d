// Sample-rate preparation: the engine's rate-dependent members and the global tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DspMath.h"
#include "DspTables.h"
#include "Vexo.h"

namespace
{
using vexo::kPi;
}

// Entry 0 of the envelope tables is 88.2 samples, which is 2 ms at 44.1 kHz. The increment reaches
// 1 in that many samples, and the coefficient falls to a tenth over the same span.
TEST(Prepare, EngineMembersAt44100)
{
    auto e = std::make_unique<Vexo>();
    e->Prepare(44100.0);
    EXPECT_EQ(e->sampleRate, 44100.0);
    // 2^32 / 44100 rounded to float, so exact equality holds only for that rounding.
    EXPECT_EQ(e->phasePerHz, 97391.546875f);
    EXPECT_FLOAT_EQ(e->envIncTable[0], (float)(1.0 / 88.2));
    EXPECT_FLOAT_EQ(e->envCoefTable[0], std::pow(0.1f, 1.0f / 88.2f));
    // The last entries are 20 s.
    EXPECT_FLOAT_EQ(e->envIncTable[1024], (float)(1.0 / (20000.0 * 44.1)));
    EXPECT_NEAR(e->envCoefTable[1024], std::pow(0.1, 1.0 / (20000.0 * 44.1)), 1e-7);

    // DC blocker: first-order high-pass prewarped at 8 Hz.
    const float T = 88200.0f;
    // The bilinear prewarp 2·fs·atan(π·8/fs) with T = 2·fs. The coefficients are then a1 = (w −
    // T)/(T + w) and b0 = T/(T + w), which comes to about 0.99943 at 44.1 kHz.
    const float w = (float)(2.0 * std::atan(8.0 * kPi / 44100.0) * 44100.0);
    EXPECT_EQ(e->dcCoef[0], (w - T) / (T + w));
    EXPECT_EQ(e->dcCoef[1], T / (T + w));
    EXPECT_NEAR(e->dcCoef[1], 0.99943, 1e-5);
}

TEST(Prepare, RateIsRoundedToSinglePrecision)
{
    auto e = std::make_unique<Vexo>();
    // 44100.3 as a float is 44100.30078125. Comparing the double member to that value shows the
    // rate is narrowed to single precision before use.
    e->Prepare(44100.3);
    EXPECT_EQ(e->sampleRate, 44100.30078125);
    EXPECT_EQ(e->phasePerHz, 4294967296.0f / 44100.30078125f);
}

TEST(Prepare, WaveTables)
{
    auto e = std::make_unique<Vexo>();
    e->Prepare(48000.0);
    // The tables hold 2049 meaningful points, and point 2048 repeats point 0 so a read at the end
    // wraps cleanly. Values are 16-bit integers divided by 32768.
    EXPECT_EQ(g_fSawTab[0], 32767.0f / 32768.0f);
    EXPECT_EQ(g_fSawTab[1024], 0.0f);
    EXPECT_EQ(g_fSawTab[2047], (float)(32767 * -1023 / 1024) / 32768.0f);
    EXPECT_EQ(g_fSawTab[2048], g_fSawTab[0]);
    EXPECT_EQ(g_fSawTab2[0], -32767.0f / 32768.0f);
    EXPECT_EQ(g_fSawTab2[64], 0.0f);
    EXPECT_EQ(g_fSawTab2[127], 32255.0f / 32768.0f);
    EXPECT_EQ(g_fSawTab2[128], 32767.0f / 32768.0f);
    EXPECT_EQ(g_fSawTab2[2047], -32732.0f / 32768.0f);
    EXPECT_EQ(g_fSawTab2[2048], g_fSawTab2[0]);
    // The triangle's first half is the saw sampled at every second point: g_fTriTab[1023] equals
    // g_fSawTab[2046].
    EXPECT_EQ(g_fTriTab[0], g_fSawTab[0]);
    EXPECT_EQ(g_fTriTab[512], 0.0f);
    EXPECT_EQ(g_fTriTab[1023], g_fSawTab[2046]);
    EXPECT_EQ(g_fTriTab[1024], -g_fSawTab[0]);
    EXPECT_EQ(g_fTriTab[2048], g_fTriTab[0]);
    // The sine peaks at 0.999, not 1.
    EXPECT_EQ(g_fSinTab[512], (float)0.999);
    EXPECT_EQ(g_fSinTab[0], 0.0f);
    EXPECT_NEAR(g_fSinTab[2048], 0.0, 1e-15);
    // Everything past the wrap point up to kWaveTableSize stays zero.
    for (const float* t : {g_fSinTab, g_fTriTab, g_fNoiseTab, g_fSawTab, g_fSawTab2})
        for (int i = 2049; i < kWaveTableSize; ++i)
            EXPECT_EQ(t[i], 0.0f);
}

TEST(Prepare, NoiseIsSmoothedStepsSettlingToZero)
{
    auto e = std::make_unique<Vexo>();
    e->Prepare(44100.0);
    std::vector<float> first(g_fNoiseTab, g_fNoiseTab + 2049);
    for (float v : first)
        EXPECT_LT(std::fabs(v), 1.0f);
    // The last 129 points settle toward 0.
    EXPECT_LT(std::fabs(first[2048]), std::fabs(first[1920]) + 1e-6f);
    EXPECT_LT(std::fabs(first[2048]), 1e-6f);
    // Inside a step the input is constant: y[i] = 2x * 0.26264 + y[i-1] * 0.47471997.
    for (int step = 0; step < 15; ++step)
    {
        // The second sample of each 128-point step; for example, step 3 gives i0 = 386. Inverting
        // the recurrence from it recovers the step's constant input, which must lie in [−0.5,
        // 0.5).
        const int i0 = step * 128 + 2;
        const float x = (first[i0] - first[i0 - 1] * 0.47471997f) / (2 * 0.26264f);
        EXPECT_GE(x, -0.5f - 1e-4f);
        EXPECT_LT(x, 0.5f + 1e-4f);
        for (int i = i0 + 1; i < step * 128 + 128; ++i)
            EXPECT_NEAR(first[i], 2 * x * 0.26264f + first[i - 1] * 0.47471997f, 1e-5f) << i;
    }
    // A second preparation takes the next random numbers; the other tables repeat.
    std::vector<float> cutoff(g_cutoff, g_cutoff + kCutoffSize);
    // Preparing again at the same rate draws fresh noise but rebuilds the cutoff table
    // identically.
    e->Prepare(44100.0);
    EXPECT_NE(std::vector<float>(g_fNoiseTab, g_fNoiseTab + 2049), first);
    EXPECT_EQ(std::vector<float>(g_cutoff, g_cutoff + kCutoffSize), cutoff);
}

TEST(Prepare, PitchAndCutoffTables)
{
    auto e = std::make_unique<Vexo>();
    for (double rate : {44100.0, 48000.0})
    {
        e->Prepare(rate);
        EXPECT_EQ(g_fStepUp[0], 1.0f);
        EXPECT_EQ(g_fStepUp[1536], 2.0f);
        EXPECT_EQ(g_fStepUp[3072], 4.0f);
        // 1536 entries per octave make 128 per semitone.
        EXPECT_FLOAT_EQ(g_fStepUp[128], (float)std::pow(2.0, 1.0 / 12.0));
        EXPECT_FLOAT_EQ(g_fStepUp[10751], (float)std::pow(2.0, 10751.0 / 1536.0));

        // 6144 is four octaves (4 × 1536) above entry 0.
        const float f6144 = (float)(1.021974609375 * 256.0);   // 261.6 Hz
        EXPECT_FLOAT_EQ(g_cutoff[6144], (float)std::tan(kPi * f6144 / rate));
        // g_cutoff stores the bilinear prewarp tan(π·f/rate) from 10 Hz up to 20 kHz.
        EXPECT_FLOAT_EQ(g_cutoff[0], (float)std::tan(kPi * 10.0 / rate));   // held at 10 Hz
        EXPECT_FLOAT_EQ(g_cutoff[kCutoffSize - 1], (float)std::tan(kPi * 20000.0 / rate));
    }
}

TEST(Prepare, CutoffStaysBelowNyquistAtLowRates)
{
    auto e = std::make_unique<Vexo>();
    // At 8000 Hz, 20 kHz is far above Nyquist, where tan would turn negative or infinite. The loop
    // demands positive, finite, non-decreasing entries anyway.
    for (double rate : {22050.0, 32000.0, 8000.0})
    {
        e->Prepare(rate);
        float previous = 0;
        for (int n = 0; n < kCutoffSize; ++n)
        {
            ASSERT_GT(g_cutoff[n], 0.0f) << rate << " " << n;
            ASSERT_TRUE(std::isfinite(g_cutoff[n]));
            ASSERT_GE(g_cutoff[n], previous);
            previous = g_cutoff[n];
        }
    }
}

TEST(Prepare, RateDependentControllerStateFollowsTheRate)
{
    auto e = std::make_unique<Vexo>();
    // The first patch arrives before any rate is known (the placeholder is 5,000 Hz).
    const int ids[3] = {35, 44, 53};
    const float skews[3] = {0.5f, 0.25f, 1.0f};
    for (int n = 0; n < 3; ++n)
    {
        // The controller two below each skew id picks the shape; 0.6666667 selects shape 2.
        e->ProcessEvent(ids[n] - 2, 0.6666667f);   // shape 2: shaped sine
        e->ProcessEvent(ids[n], skews[n]);
    }

    e->Prepare(48000.0);
    for (int n = 0; n < 3; ++n)
    {
        // A one-pole coefficient 1 − exp(−2π·fc/48000), with fc rising exponentially as the skew
        // falls. Skew 1 gives fc = 1 Hz.
        const float expected =
            (float)(1 - std::exp(-6.283185307179586 * std::exp((1 - skews[n]) * 11.512925464970229) / 48000.0));
        EXPECT_EQ(e->lfoSmoothing[n], expected) << n;
    }
    // The wave tables are cooked again from the new global tables.
    EXPECT_EQ(e->lfoTables[0][512], g_fSinTab[512]);
    EXPECT_GT(e->lfoTables[1][512], 0.9f);
    // Table 2 is the sine raised to that LFO's skew power.
    EXPECT_FLOAT_EQ(e->lfoTables[2][512], std::pow(g_fSinTab[512], e->lfoSkewPower[2]));

}
