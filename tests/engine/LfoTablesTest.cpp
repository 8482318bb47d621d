// The three LFOs' wave tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ControllerIds.h"
#include "ControllerValues.h"
#include "DspTables.h"
#include "Vexo.h"

namespace
{
constexpr int kPoints = Vexo::kLfoTableSize;   // 2,048 points and the guard
constexpr float kGuard = 123.0f;                 // marks points a cook must leave alone
constexpr float kCanary = -77.0f;
constexpr int kCanaries = 16;

using namespace ctl::lfo;   // the shapes

// An engine whose LFO tables sit inside a larger buffer: canaries after the guard
// point show any write beyond the table.
struct Fixture
{
    std::unique_ptr<Vexo> e = std::make_unique<Vexo>();
    std::vector<float> buffers[3];
    float* owned[3];

    Fixture()
    {
        buildGlobalTables(48000.0f);
        for (int n = 0; n < 3; ++n)
        {
            buffers[n].assign(kPoints + kCanaries, kCanary);
            for (int i = 0; i < kPoints; ++i)
                buffers[n][i] = kGuard;
            owned[n] = e->lfoTables[n];
            e->lfoTables[n] = buffers[n].data();
        }
    }
    ~Fixture()
    {
        for (int n = 0; n < 3; ++n)
            e->lfoTables[n] = owned[n];
    }
    const float* table(int n) const { return buffers[n].data(); }

    // The skew controller sets the skew values and cooks the table.
    void cook(int n, int shape, float skew)
    {
        e->lfoShape[n] = (uint8_t)shape;
        e->ProcessEvent(ctl::kLfo1Skew + ctl::kLfoStride * n, skew);
    }
    void expectCanaries(int n) const
    {
        for (int i = kPoints; i < kPoints + kCanaries; ++i)
            ASSERT_EQ(buffers[n][i], kCanary) << "LFO " << n + 1 << " wrote index " << i;
    }
};

// The sloped pulse's edges: the 64 points falling from +1 and the 64 rising from -1.
float fallingEdge(int j) { return j < 32 ? 1.0f - (float)j / 32.0f : -(float)(j - 32) / 32.0f; }
float risingEdge(int j) { return j < 32 ? -1.0f + (float)j / 32.0f : (float)(j - 32) / 32.0f; }

// Skew value whose pulse width is w.
float skewFor(int w) { return ((float)w + 0.5f) / 2032.0f; }
} // namespace

TEST(LfoTables, SquarePulseOfLfo1)
{
    struct Row { float skew; int high; };
    const Row rows[] = {{0.0f, 8}, {1.0f, 2040}, {0.5f, 1024}, {1.2f, 2040}, {-0.3f, 8}};
    for (const auto& r : rows)
    {
        Fixture f;
        f.cook(0, kPulse, r.skew);
        const float* t = f.table(0);
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ(t[i], i < r.high ? 1.0f : -1.0f) << "skew " << r.skew << " index " << i;
        EXPECT_EQ(t[2048], kGuard);
        f.expectCanaries(0);
    }
}

TEST(LfoTables, SlopedPulseOfLfo2And3)
{
    for (int n : {1, 2})
    {
        // Skew 0: 8 points high, the falling edge, -1 from 72 to 1983, the rising edge.
        Fixture f;
        f.cook(n, kPulse, 0.0f);
        const float* t = f.table(n);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(t[i], 1.0f) << i;
        for (int j = 0; j < 64; ++j)
            EXPECT_EQ(t[8 + j], fallingEdge(j)) << j;
        for (int i = 72; i <= 1983; ++i)
            ASSERT_EQ(t[i], -1.0f) << i;
        for (int j = 0; j < 64; ++j)
            EXPECT_EQ(t[1984 + j], risingEdge(j)) << j;
        EXPECT_EQ(t[8 + 32], 0.0f);
        EXPECT_EQ(t[2048], kGuard);
        f.expectCanaries(n);
    }
}

// Wide pulses: the falling edge meets the rising edge, and one near the end of the
// cycle must not run past the table.
TEST(LfoTables, WideSlopedPulses)
{
    struct Row { float skew; int w; };
    const Row rows[] = {
        {0.95f, 1930},   // no -1 plateau; the rising edge cuts the falling one at 1984
        {skewFor(1911), 1911}, {skewFor(1912), 1912},
        {skewFor(1976), 1976}, {skewFor(1977), 1977}, {skewFor(2000), 2000},
        {1.0f, 2032}, {1.000001f, 2032}, {5.0f, 2032},
    };
    for (int n : {1, 2})
        for (const auto& r : rows)
        {
            Fixture f;
            f.cook(n, kPulse, r.skew);
            const float* t = f.table(n);
            SCOPED_TRACE(testing::Message() << "LFO " << n + 1 << " w " << r.w);
            for (int i = 0; i < 1984; ++i)
            {
                float expected = -1.0f;
                if (i <= r.w + 7)
                    expected = 1.0f;
                else if (i < r.w + 72)
                    expected = fallingEdge(i - (r.w + 8));
                ASSERT_EQ(t[i], expected) << i;
            }
            for (int j = 0; j < 64; ++j)
                ASSERT_EQ(t[1984 + j], risingEdge(j)) << j;
            EXPECT_EQ(t[2048], kGuard);
            f.expectCanaries(n);
        }
}

// Skew 0.5 gives exponent 1: the plain source waves, bit for bit.
TEST(LfoTables, MiddleSkewGivesTheSourceWaves)
{
    Fixture f;
    const float* rampSource[3] = {g_fSawTab, g_fSawTab2, g_fSawTab2};
    for (int n = 0; n < 3; ++n)
    {
        f.cook(n, kSkewedRamp, 0.5f);
        const int last = n == 0 ? 2047 : 2048;
        for (int i = 0; i <= last; ++i)
            ASSERT_EQ(f.table(n)[i], rampSource[n][i]) << "LFO " << n + 1 << " ramp " << i;
        if (n == 0)
        {
            EXPECT_EQ(f.table(0)[2048], kGuard);
        }
        f.cook(n, kShapedSine, 0.5f);
        EXPECT_EQ(std::memcmp(f.table(n), g_fSinTab, sizeof(float) * kPoints), 0) << "LFO " << n + 1;
        f.expectCanaries(n);
    }
}

TEST(LfoTables, SkewShapesRampAndSine)
{
    for (int n = 0; n < 3; ++n)
    {
        Fixture f;
        const float* src = n == 0 ? g_fSawTab : g_fSawTab2;
        // Skew 1: ramp exponent 4, sine exponent 2.
        f.cook(n, kSkewedRamp, 1.0f);
        const float e = f.e->lfoRampPower[n];
        EXPECT_FLOAT_EQ(e, 4.0f);
        for (int i : {0, 64, 700, 1024, 2047})
            EXPECT_EQ(f.table(n)[i], 2.0f * std::pow((src[i] + 1.0f) / 2.0f, e) - 1.0f) << i;
        // A ramp value of 0 (the middle) bends to 2 x 0.5^4 - 1.
        const int zeroAt = n == 0 ? 1024 : 64;
        EXPECT_NEAR(f.table(n)[zeroAt], -0.875f, 1e-6f);

        f.cook(n, kShapedSine, 1.0f);
        const float p = f.e->lfoSkewPower[n];
        EXPECT_NEAR(f.table(n)[512], 0.999 * 0.999, 1e-6);
        EXPECT_NEAR(f.table(n)[1536], -0.999 * 0.999, 1e-6);   // the sign is kept
        for (int i = 0; i <= 2048; ++i)
        {
            const float s = g_fSinTab[i];
            const float expected = s < 0 ? -std::pow(-s, p) : std::pow(s, p);
            ASSERT_EQ(f.table(n)[i], expected) << i;
        }
        f.expectCanaries(n);
    }
}

TEST(LfoTables, RandomShapeCopies)
{
    Fixture f;
    const float* sources[3] = {g_fNoiseTab, g_fNoiseTab, g_fTriTab};
    for (int n = 0; n < 3; ++n)
    {
        f.cook(n, kRandom, 0.3f);
        const int count = n == 0 ? 2048 : 2049;
        EXPECT_EQ(std::memcmp(f.table(n), sources[n], sizeof(float) * count), 0) << n;
        if (n == 0)
        {
            EXPECT_EQ(f.table(0)[2048], kGuard);
        }
        f.expectCanaries(n);
    }
}

TEST(LfoTables, OtherShapeValuesLeaveTheTable)
{
    Fixture f;
    for (int n = 0; n < 3; ++n)
    {
        f.cook(n, 4, 0.3f);
        f.cook(n, 255, 0.7f);
        for (int i = 0; i < kPoints; ++i)
            ASSERT_EQ(f.table(n)[i], kGuard) << i;
    }
}

// Cooked before the first preparation: the global tables are still zeros.
TEST(LfoTables, CookingBeforeTheGlobalTablesExist)
{
    Fixture f;
    float* globals[] = {g_fSinTab, g_fTriTab, g_fNoiseTab, g_fSawTab, g_fSawTab2};
    std::vector<std::vector<float>> saved;
    for (float* g : globals)
    {
        saved.emplace_back(g, g + kWaveTableSize);
        std::fill(g, g + kWaveTableSize, 0.0f);
    }
    for (int n = 0; n < 3; ++n)
    {
        const int last = n == 0 ? 2047 : 2048;
        f.cook(n, kSkewedRamp, 1.0f);
        const float constant = 2.0f * std::pow(0.5f, f.e->lfoRampPower[n]) - 1.0f;
        for (int i = 0; i <= last; ++i)
            ASSERT_EQ(f.table(n)[i], constant) << i;
        for (int shape : {kShapedSine, kRandom})
        {
            f.cook(n, shape, 0.7f);
            for (int i = 0; i <= last; ++i)
                ASSERT_EQ(f.table(n)[i], 0.0f) << "shape " << shape << " " << i;
        }
        f.cook(n, kPulse, 0.0f);
        EXPECT_EQ(f.table(n)[0], 1.0f);
        EXPECT_EQ(f.table(n)[100], -1.0f);
        f.expectCanaries(n);
    }
    for (size_t k = 0; k < saved.size(); ++k)
        std::copy(saved[k].begin(), saved[k].end(), globals[k]);
}
