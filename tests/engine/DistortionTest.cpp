// The distortion stage: shaping curves, tone filters and the dry/wet ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ControllerValues.h"
#include "Distortion.h"
#include "Vexo.h"

namespace
{
using namespace ctl::dist;   // the types

class DistortionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        e = std::make_unique<Vexo>();
        e->sampleRate = 44100.0;
    }

    void set(int type, float colour, float drive, float amount)
    {
        e->distType = type;
        e->distColour = colour;
        e->distDrive = drive;
        e->distAmount = amount;
    }

    void freshState()
    {
        std::memset(e->distState, 0, sizeof e->distState);
        e->distLevels[0] = -1.0f;
    }

    void run(std::vector<float>& l, std::vector<float>& r)
    {
        float* bus[2] = {l.data(), r.data()};
        processDistortion(*e, bus, (int)l.size());
    }

    // One sample through the stage from cleared memories, fully wet.
    float single(float x)
    {
        freshState();
        std::vector<float> l{x}, r{x};
        run(l, r);
        EXPECT_EQ(l[0], r[0]);
        return l[0];
    }

    std::unique_ptr<Vexo> e;
};

std::vector<float> testSignal(size_t n, double seed)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (float)(0.9 * std::sin(seed + 0.0005 * (double)i * (double)i));
    return v;
}

double peakOf(const std::vector<float>& v, size_t from)
{
    double peak = 0;
    for (size_t i = from; i < v.size(); ++i)
        peak = std::max(peak, (double)std::fabs(v[i]));
    return peak;
}

// The shaping curves as functions of the input, drive gain G and output scale Q.
double crunch(double x, double G, double Q) { return std::tanh(G * x) * Q; }
double toxic(double x, double G)
{
    const double z = x >= 0 ? 1.0 - std::pow(10.0, -G * x) * (1.0 - x)
                            : -(1.0 - std::pow(10.0, G * x) * (1.0 + x));
    return 0.25 * z;
}
double valve(double x, double G)
{
    const double a = G * x + 0.25;
    return (a / (1.0 - std::exp(-8.0 * a)) - 0.28912941068741643) / G;
}
double clip(double x, double G)
{
    const double a = G * x;
    const double k = a <= 1.0 / 3 ? a : a < 2.0 / 3 ? (3.0 - (2.0 - 3.0 * a) * (2.0 - 3.0 * a)) / 6.0 : 0.5;
    return k / G;
}
} // namespace

TEST_F(DistortionTest, CurvesThroughAWireToneFilter)
{
    // Colour 1 makes the low-pass a wire, so the even types show their curves alone;
    // the clip type's 5 Hz high-pass passes its first sample scaled by hg.
    const double K = 88200.0;
    const double w5 = 2.0 * 44100.0 * std::atan(15.707963267948966 / 44100.0);
    const double hg = K / (w5 + K);
    struct Row { int type; float drive; double (*expected)(double); };
    const Row rows[] = {
        // Drive 0: Crunch is tanh, Toxic has G 1, Valve gain 0.5 before and 2 after,
        // Only gain 0.25, Clip gain 0.25.
        {kLpCrunch, 0.0f, [](double x) { return crunch(x, 1.0, 1.0); }},
        {kLpToxic, 0.0f, [](double x) { return toxic(x, 1.0); }},
        {kLpValve, 0.0f, [](double x) { return valve(x, 0.5); }},
        {kLpOnly, 0.0f, [](double x) { return 0.25 * x; }},
        {kLpClip, 0.0f, [](double x) { return clip(x, 0.25); }},
        // Full drive: gains 64 (output scaled by 16/64), 64, 32, 4 and 16.
        {kLpCrunch, 1.0f, [](double x) { return crunch(x, 64.0, 0.25); }},
        {kLpToxic, 1.0f, [](double x) { return toxic(x, 64.0); }},
        {kLpValve, 1.0f, [](double x) { return valve(x, 32.0); }},
        {kLpOnly, 1.0f, [](double x) { return 4.0 * x; }},
        {kLpClip, 1.0f, [](double x) { return clip(x, 16.0); }},
    };
    const float inputs[] = {-2.0f, -0.7f, -0.1f, 0.03f, 0.3f, 0.5f, 0.9f, 1.5f, 3.0f};
    for (const auto& r : rows)
        for (float x : inputs)
        {
            SCOPED_TRACE(testing::Message() << "type " << r.type << " drive " << r.drive << " x " << x);
            set(r.type, 1.0f, r.drive, 1.0f);
            double want = r.expected(x);
            if (r.type == kLpClip)
                want *= hg;
            EXPECT_NEAR(single(x), want, 1e-6 * std::max(1.0, std::fabs(want)));
        }
}

TEST_F(DistortionTest, ClipSaturatesPositiveHalfOnly)
{
    const double K = 88200.0;
    const double w5 = 2.0 * 44100.0 * std::atan(15.707963267948966 / 44100.0);
    const double hg = K / (w5 + K);
    set(kLpClip, 1.0f, 0.5f, 1.0f);   // G = 8 x 0.25 = 2
    EXPECT_NEAR(single(10.0f), hg * 0.5 / 2.0, 1e-7);
    EXPECT_NEAR(single(1000.0f), hg * 0.5 / 2.0, 1e-7);
    EXPECT_NEAR(single(-3.0f), hg * -3.0, 1e-6);
    EXPECT_NEAR(single(-1000.0f), hg * -1000.0, 1e-3);
}

TEST_F(DistortionTest, SilenceStaysSilent)
{
    for (int type = 0; type <= 8; ++type)
    {
        SCOPED_TRACE(type);
        set(type, 0.4f, 0.7f, 1.0f);
        freshState();
        std::vector<float> l(512, 0.0f), r(512, 0.0f);
        run(l, r);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_EQ(l[i], 0.0f) << i;
            ASSERT_EQ(r[i], 0.0f) << i;
        }
    }
}

TEST_F(DistortionTest, ToneFilterCoefficients)
{
    struct Row { int type; float colour; bool wire; };
    const Row rows[] = {{kLpCrunch, 1.0f, true}, {kLpOnly, 0.9995f, true}, {kLpToxic, 0.999f, false},
                        {kLpClip, 0.0f, false}, {kHpCrunch, 1.0f, false}, {kHpOnly, 0.0f, false}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " colour " << r.colour);
        set(r.type, r.colour, 0.0f, 1.0f);
        std::vector<float> l(1), rr(1);
        run(l, rr);
        const float a1 = e->distTone[0], b0 = e->distTone[1], b1 = e->distTone[2];
        if (r.wire)
        {
            EXPECT_EQ(a1, 0.0f);
            EXPECT_EQ(b0, 1.0f);
            EXPECT_EQ(b1, 0.0f);
        }
        else if (r.type & 1)
        {
            EXPECT_EQ(b1, -b0);      // high-pass: blocks DC
            EXPECT_NEAR(b0, (1.0 - a1) / 2.0, 1e-6);
        }
        else
        {
            EXPECT_EQ(b1, b0);       // low-pass: unity at DC
            EXPECT_NEAR(b0 + b1, 1.0 + a1, 1e-6);
        }
    }
    // The corners: high-pass 1 Hz .. 2 kHz, low-pass 100 Hz .. 20 kHz, all prewarped.
    auto corner = [this](int type, float colour) {
        set(type, colour, 0.0f, 1.0f);
        std::vector<float> l(1), r(1);
        run(l, r);
        const double a1 = e->distTone[0];
        const double w = 88200.0 * (1.0 + a1) / (1.0 - a1);   // a1 = (w - K)/(w + K)
        return std::tan(w / 88200.0) * 44100.0 / 3.141592653589793;
    };
    EXPECT_NEAR(corner(kHpCrunch, 0.0f), 1.0, 1e-3);
    EXPECT_NEAR(corner(kHpCrunch, 1.0f), 2000.0, 0.5);
    EXPECT_NEAR(corner(kLpCrunch, 0.0f), 100.0, 0.05);
    EXPECT_NEAR(corner(kLpCrunch, 0.998f), 100.0 * std::exp(0.998 * 5.2983174), 1.0);
}

TEST_F(DistortionTest, TypesFilterAsNamed)
{
    // High-pass types and the clip type (its 5 Hz high-pass) remove DC; the other
    // low-pass types keep it. A dark low-pass takes the top off.
    struct Row { int type; bool keepsDc; };
    const Row rows[] = {{kLpCrunch, true}, {kHpCrunch, false}, {kLpToxic, true}, {kHpToxic, false},
                        {kLpValve, true}, {kHpValve, false}, {kLpOnly, true}, {kHpOnly, false},
                        {kLpClip, false}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.type);
        set(r.type, 0.3f, 0.2f, 1.0f);
        freshState();
        std::vector<float> l(88200, 0.2f), rr(88200, 0.2f);
        run(l, rr);
        if (r.keepsDc)
        {
            EXPECT_GT(std::fabs(l.back()), 0.02);
        }
        else
        {
            EXPECT_LT(std::fabs(l.back()), 1e-3);
        }
    }
    for (int type : {kLpCrunch, kLpOnly, kLpToxic})
    {
        SCOPED_TRACE(type);
        auto level = [&](float colour) {
            set(type, colour, 0.0f, 1.0f);
            freshState();
            std::vector<float> l(4410), r(4410);
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = 0.1f * (float)std::sin(6.283185307179586 * 8000.0 * (double)i / 44100.0);
            run(l, r);
            return peakOf(l, 2205);
        };
        EXPECT_LT(level(0.0f), 0.05 * level(1.0f));
    }
}

TEST_F(DistortionTest, AmountZeroPassesTheInput)
{
    for (int type = 0; type <= 8; ++type)
    {
        SCOPED_TRACE(type);
        // The first block after a reset starts at its target levels.
        set(type, 0.5f, 0.8f, 0.0f);
        freshState();
        auto l = testSignal(300, 0.0), r = testSignal(300, 1.0);
        const auto l0 = l, r0 = r;
        run(l, r);
        EXPECT_EQ(0, std::memcmp(l.data(), l0.data(), l.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(r.data(), r0.data(), r.size() * sizeof(float)));

        // From fully wet back to dry: one block of ramp, then the input again.
        e->distAmount = 1.0f;
        run(l, r);
        e->distAmount = 0.0f;
        l = l0;
        r = r0;
        run(l, r);
        EXPECT_NE(0, std::memcmp(l.data(), l0.data(), l.size() * sizeof(float)));
        l = l0;
        r = r0;
        run(l, r);
        EXPECT_EQ(0, std::memcmp(l.data(), l0.data(), l.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(r.data(), r0.data(), r.size() * sizeof(float)));
    }
}

TEST_F(DistortionTest, LevelsRampAcrossTheBlock)
{
    // "LP Only" at drive 0 with a wire filter is a gain of 0.25: the output shows the
    // levels directly.
    set(kLpOnly, 1.0f, 0.0f, 1.0f);
    freshState();
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    run(l, r);
    for (float v : l)
        EXPECT_EQ(v, 0.25f);   // fully wet from the first sample

    e->distAmount = 0.0f;
    const int n = 200;
    std::vector<float> lr(n, 1.0f), rr(n, 1.0f);
    run(lr, rr);
    EXPECT_EQ(lr[0], 0.25f);   // starts at the previous block's levels
    for (int i = 0; i < n; ++i)
    {
        const double dry = (double)i / n;
        EXPECT_NEAR(lr[(size_t)i], dry + 0.25 * (1.0 - dry), 1e-5) << i;
    }
    EXPECT_EQ(0, std::memcmp(lr.data(), rr.data(), lr.size() * sizeof(float)));   // same ramp
    EXPECT_EQ(e->distLevels[0], 1.0f);
    EXPECT_EQ(e->distLevels[1], 0.0f);

    // A half-way amount holds its levels from block to block.
    e->distAmount = 0.5f;
    run(lr, rr);
    std::fill(lr.begin(), lr.end(), 1.0f);
    run(lr, rr);
    for (float v : lr)
        EXPECT_EQ(v, 0.5f + 0.5f * 0.25f);
}

TEST_F(DistortionTest, ChannelsKeepTheirOwnMemories)
{
    set(kHpToxic, 0.4f, 0.6f, 0.7f);
    freshState();
    auto l = testSignal(1000, 0.0);
    std::vector<float> silent(1000, 0.0f);
    run(l, silent);
    for (float v : silent)
        ASSERT_EQ(v, 0.0f);

    // Memories carry across blocks: two halves give what one block gives.
    set(kLpValve, 0.2f, 0.9f, 0.6f);
    freshState();
    auto whole = testSignal(1000, 2.0), wholeR = whole;
    run(whole, wholeR);
    freshState();
    auto a = testSignal(1000, 2.0);
    std::vector<float> first(a.begin(), a.begin() + 500), second(a.begin() + 500, a.end());
    auto firstR = first, secondR = second;
    run(first, firstR);
    // The levels are constant here, so splitting the block changes nothing.
    run(second, secondR);
    EXPECT_EQ(0, std::memcmp(whole.data(), first.data(), 500 * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(whole.data() + 500, second.data(), 500 * sizeof(float)));
}

TEST_F(DistortionTest, TinyMemoriesAreFlushed)
{
    for (int type = 0; type <= 8; ++type)
    {
        SCOPED_TRACE(type);
        set(type, 0.5f, 0.0f, 1.0f);
        freshState();
        std::vector<float> l(16, 2e-10f), r(16, -2e-10f);
        run(l, r);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(e->distState[c][j], 0.0f) << c << " " << j;
    }
}

TEST_F(DistortionTest, SettingsOutsideTheirRangesAreClamped)
{
    // Stored patches can carry any value; the stage holds each setting to its range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row { int type; float colour, drive, amount; int asType; float asColour, asDrive, asAmount; };
    const Row rows[] = {
        {9, 0.3f, 0.5f, 0.8f, 8, 0.3f, 0.5f, 0.8f},
        {1000, 0.3f, 0.5f, 0.8f, 8, 0.3f, 0.5f, 0.8f},
        {-1, 0.3f, 0.5f, 0.8f, 0, 0.3f, 0.5f, 0.8f},
        {-70000, 0.3f, 0.5f, 0.8f, 0, 0.3f, 0.5f, 0.8f},
        {0, 0.3f, 100.0f, 0.8f, 0, 0.3f, 1.0f, 0.8f},
        {3, 0.3f, nan, 0.8f, 3, 0.3f, 0.0f, 0.8f},
        {1, 7.0f, 0.5f, 0.8f, 1, 1.0f, 0.5f, 0.8f},
        {4, -2.0f, 0.5f, 0.8f, 4, 0.0f, 0.5f, 0.8f},
        {6, 0.3f, 0.5f, 3.0f, 6, 0.3f, 0.5f, 1.0f},
        {8, 0.3f, 0.5f, -0.5f, 8, 0.3f, 0.5f, 0.0f},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.type << " " << r.colour << " " << r.drive << " " << r.amount);
        auto want = testSignal(256, 0.5), wantR = want;
        set(r.asType, r.asColour, r.asDrive, r.asAmount);
        freshState();
        run(want, wantR);

        auto got = testSignal(256, 0.5), gotR = got;
        set(r.type, r.colour, r.drive, r.amount);
        freshState();
        run(got, gotR);
        EXPECT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(float)));
        for (float v : got)
            ASSERT_TRUE(std::isfinite(v));
    }
}
