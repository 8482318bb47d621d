// The two-band master EQ.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

#include "ControllerValues.h"
#include "Vexo.h"

namespace
{
using namespace ctl::eq;   // band types

struct Band { uint8_t type; float freq, q, gain; };

class MasterEqTest : public testing::Test
{
protected:
    void SetUp() override
    {
        e = std::make_unique<Vexo>();
        e->sampleRate = 44100.0;
    }

    void setBand(int b, const Band& s)
    {
        e->eqType[b] = s.type;
        e->eqFreq[b] = s.freq;
        e->eqQ[b] = s.q;
        e->eqGain[b] = s.gain;
    }

    void run(int band, std::vector<float>& l, std::vector<float>& r)
    {
        float* bus[2] = {l.data(), r.data()};
        e->EQ(band, (int)l.size(), bus);
    }

    // Impulse response of a band from cleared memories, left channel.
    std::vector<float> impulseResponse(int band, size_t length = 16384)
    {
        std::memset(e->eqState, 0, sizeof e->eqState);
        std::vector<float> l(length, 0.0f), r(length, 0.0f);
        l[0] = 1.0f;
        run(band, l, r);
        return l;
    }

    std::unique_ptr<Vexo> e;
};

// |H| at hz from an impulse response.
double magnitude(const std::vector<float>& h, double hz, double fs = 44100.0)
{
    std::complex<double> sum = 0;
    const double w = 6.283185307179586 * hz / fs;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double)h[n] * std::polar(1.0, -w * (double)n);
    return std::abs(sum);
}

std::vector<float> testSignal(size_t n, double seed)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (float)(0.5 * std::sin(seed + 0.003 * (double)i * (double)i) + 0.3 * std::cos(0.7 * (double)i));
    return v;
}
} // namespace

TEST_F(MasterEqTest, UnityGainPassesTheSignal)
{
    // The numerator equals the denominator; only single-precision rounding in the sums
    // moves a sample (by far less than -100 dB here; more for a narrow peak at a few
    // tens of hertz, where the poles sit close to the unit circle).
    const Band bands[] = {{kPeaking, 1000.0f, 1.0f, 1.0f}, {kPeaking, 5000.0f, 4.0f, 1.0f},
                          {kLowShelf, 250.0f, 1.0f, 1.0f}, {kHighShelf, 6000.0f, 1.0f, 1.0f}};
    for (const auto& band : bands)
    {
        SCOPED_TRACE(testing::Message() << "type " << (int)band.type << " at " << band.freq);
        setBand(0, band);
        std::memset(e->eqState, 0, sizeof e->eqState);
        auto l = testSignal(4096, 0.0), r = testSignal(4096, 1.0);
        const auto l0 = l, r0 = r;
        run(0, l, r);
        for (size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_NEAR(l[i], l0[i], 1e-5) << i;
            ASSERT_NEAR(r[i], r0[i], 1e-5) << i;
        }
    }
}

TEST_F(MasterEqTest, PeakingResponse)
{
    // +20 dB at 1 kHz, Q 1: not prewarped, so the peak sits a little below 1 kHz.
    setBand(0, {kPeaking, 1000.0f, 1.0f, 10.0f});
    const auto h = impulseResponse(0);
    double peakHz = 0, peak = 0;
    for (double hz = 950.0; hz <= 1050.0; hz += 0.5)
    {
        const double m = magnitude(h, hz);
        if (m > peak)
        {
            peak = m;
            peakHz = hz;
        }
    }
    EXPECT_NEAR(peak, 10.0, 1e-3);
    EXPECT_NEAR(peakHz, 998.0, 1.5);
    EXPECT_LT(peakHz, 1000.0);
    EXPECT_NEAR(magnitude(h, 0.0), 1.0, 1e-4);
    EXPECT_NEAR(magnitude(h, 22050.0), 1.0, 1e-4);

    // A cut is the mirror image.
    setBand(0, {kPeaking, 1000.0f, 1.0f, 0.1f});
    const auto cut = impulseResponse(0);
    EXPECT_NEAR(magnitude(cut, peakHz), 0.1, 1e-4);
    EXPECT_NEAR(magnitude(cut, 0.0), 1.0, 1e-4);
}

TEST_F(MasterEqTest, ShelfResponses)
{
    struct Row { const char* what; Band band; double dc, nyquist; };
    const Row rows[] = {
        {"low shelf cut", {kLowShelf, 1000.0f, 1.0f, 0.1f}, 0.1, 1.0},
        {"low shelf boost", {kLowShelf, 1000.0f, 1.0f, 10.0f}, 10.0, 1.0},
        {"high shelf cut", {kHighShelf, 1000.0f, 1.0f, 0.1f}, 1.0, 0.1},
        {"high shelf boost", {kHighShelf, 1000.0f, 1.0f, 10.0f}, 1.0, 10.0},
        // Q plays no part in the shelves.
        {"low shelf, other Q", {kLowShelf, 1000.0f, 7.0f, 0.1f}, 0.1, 1.0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        setBand(1, r.band);
        const auto h = impulseResponse(1);
        EXPECT_NEAR(magnitude(h, 0.0), r.dc, 1e-4 * r.dc);
        EXPECT_NEAR(magnitude(h, 22050.0), r.nyquist, 1e-4 * r.nyquist);
    }
    // The high shelf's corner is prewarped: half-way (in dB) at the corner frequency.
    setBand(1, {kHighShelf, 5000.0f, 1.0f, 0.01f});
    EXPECT_NEAR(magnitude(impulseResponse(1), 5000.0), std::sqrt(2.0) * 0.01, 2e-3);
}

TEST_F(MasterEqTest, MemoriesCarryAcrossBlocks)
{
    setBand(0, {kPeaking, 300.0f, 2.0f, 4.0f});
    setBand(1, {kHighShelf, 3000.0f, 1.0f, 0.3f});
    auto l = testSignal(1000, 0.0), r = testSignal(1000, 2.0);

    auto lw = l, rw = r;
    run(0, lw, rw);
    const float band1[8] = {e->eqState[8], e->eqState[9], e->eqState[10], e->eqState[11],
                            e->eqState[12], e->eqState[13], e->eqState[14], e->eqState[15]};
    for (float s : band1)
        EXPECT_EQ(s, 0.0f);   // band 0 keeps to its own memories

    std::memset(e->eqState, 0, sizeof e->eqState);
    auto ls = l, rs = r;
    for (size_t pos = 0; pos < ls.size(); pos += 333)
    {
        const int n = (int)std::min<size_t>(333, ls.size() - pos);
        float* bus[2] = {ls.data() + pos, rs.data() + pos};
        e->EQ(0, n, bus);
    }
    EXPECT_EQ(0, std::memcmp(lw.data(), ls.data(), lw.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(rw.data(), rs.data(), rw.size() * sizeof(float)));

    // Each channel has its own memories: a silent right channel stays silent.
    std::memset(e->eqState, 0, sizeof e->eqState);
    auto lq = l;
    std::vector<float> silent(l.size(), 0.0f);
    run(1, lq, silent);
    for (float v : silent)
        ASSERT_EQ(v, 0.0f);
}

TEST_F(MasterEqTest, SettingsChangeKeepsMemories)
{
    setBand(0, {kPeaking, 500.0f, 1.0f, 5.0f});
    auto l = testSignal(256, 0.0), r = l;
    run(0, l, r);
    float before[8];
    std::memcpy(before, e->eqState, sizeof before);
    // Another type takes over the same memories at the next block.
    setBand(0, {kLowShelf, 500.0f, 1.0f, 1.0f});
    std::vector<float> zl(1, 0.0f), zr(1, 0.0f);
    run(0, zl, zr);
    // Unity low shelf: b0 = 1, b1 = -a1, so y = b1 (x1 - y1) for x = 0.
    EXPECT_NE(before[0], before[1]);
    EXPECT_NE(zl[0], 0.0f);
    // x2 and y2 are the peaking filter's and stand still under a shelf.
    EXPECT_EQ(e->eqState[2], before[2]);
    EXPECT_EQ(e->eqState[3], before[3]);
}

TEST_F(MasterEqTest, TinyMemoriesAreFlushed)
{
    setBand(0, {kPeaking, 2000.0f, 3.0f, 8.0f});
    setBand(1, {kLowShelf, 100.0f, 1.0f, 0.5f});
    for (int band = 0; band < 2; ++band)
    {
        std::vector<float> l(8, 0.0f), r(8, 0.0f);
        l[7] = 3e-10f;
        r[7] = -3e-10f;
        run(band, l, r);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(e->eqState[band * 8 + i], 0.0f) << band << " " << i;
    }
    // Values at or above 1e-9 are kept.
    std::vector<float> l(1, 1e-3f), r(1, 0.0f);
    run(0, l, r);
    EXPECT_EQ(e->eqState[0], 1e-3f);
}

TEST_F(MasterEqTest, UnknownTypeOrBandDoesNothing)
{
    auto l = testSignal(128, 0.0), r = testSignal(128, 1.0);
    const auto l0 = l, r0 = r;
    e->eqType[0] = 3;
    e->eqState[0] = 0.5f;
    run(0, l, r);
    float* bus[2] = {l.data(), r.data()};
    e->EQ(2, 128, bus);
    e->EQ(-1, 128, bus);
    EXPECT_EQ(0, std::memcmp(l.data(), l0.data(), l.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(r.data(), r0.data(), r.size() * sizeof(float)));
    EXPECT_EQ(e->eqState[0], 0.5f);
}
