// The tempo-synchronised delay: lengths, types, colour filter, modulation and the
// safety of its positions across rate changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "ControllerCatalogue.h"
#include "DspMath.h"
#include "FxDelay.h"
#include "Vexo.h"

namespace
{
using vexo::kPi;

struct Stereo
{
    std::vector<float> L, R;
    explicit Stereo(size_t n) : L(n, 0.0f), R(n, 0.0f) {}
};

// Runs the whole buffer through the delay in blocks of at most 512 frames.
void run(FxDelay& d, Stereo& s, float tempo = 120.0f, globLfo* lfo = nullptr, size_t from = 0)
{
    for (size_t f = from; f < s.L.size(); f += 512)
    {
        const unsigned n = (unsigned)std::min<size_t>(512, s.L.size() - f);
        float* bufs[2] = {s.L.data() + f, s.R.data() + f};
        d.ProcessInsert(n, bufs, tempo, lfo);
    }
}

// Normalised controller value that selects a type or a rate choice.
float typeValue(int type) { return ((float)type + 0.5f) / 8.0f; }
float rateValue(int choice) { return (float)choice / 16.0f; }

// A delay at fs with the given type and rate choices, flat colour, full wet, no feedback.
std::unique_ptr<FxDelay> makeDelay(double fs, int type, int choiceL, int choiceR, float fb = 0.0f)
{
    auto d = std::make_unique<FxDelay>();
    d->SetSamplingFrequency(fs);
    d->Reset();
    d->ProcessParam(0, typeValue(type));
    d->ProcessParam(1, fb);
    d->ProcessParam(2, rateValue(choiceL));
    d->ProcessParam(3, rateValue(choiceR));
    d->ProcessParam(6, 0.5f);   // colour 64: flat
    d->ProcessParam(7, 1.0f);   // only the delayed signal
    return d;
}

long firstNonZero(const std::vector<float>& v, float threshold = 0.0f)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > threshold)
            return (long)i;
    return -1;
}

// Entry of the length table that each of the 17 rate choices selects.
constexpr int kChoiceEntry[17] = {3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 21, 23};

int32_t expectedLength(int choice, double fs, double tempo)
{
    return (int32_t)(lengths[kChoiceEntry[choice]] * fs * 0.9375 / tempo);
}
} // namespace

TEST(Delay, RateChoicesGiveTempoSyncedLengths)
{
    // Choice 6 is a quarter note: half a second at 120 BPM.
    EXPECT_EQ(expectedLength(6, 44100.0, 120.0), 22050);

    for (int choice = 0; choice < 17; ++choice)
    {
        SCOPED_TRACE(choice);
        const int other = 16 - choice;
        auto d = makeDelay(44100.0, FxDelay::kSimpler, choice, other);
        const int32_t dL = expectedLength(choice, 44100.0, 120.0);
        const int32_t dR = expectedLength(other, 44100.0, 120.0);
        Stereo s((size_t)std::max(dL, dR) + 8);
        s.L[0] = 1.0f;
        s.R[0] = 1.0f;
        run(*d, s);
        EXPECT_EQ(firstNonZero(s.L), dL);
        EXPECT_EQ(s.L[(size_t)dL], 1.0f);
        EXPECT_EQ(firstNonZero(s.R), dR);
        EXPECT_EQ(s.R[(size_t)dR], 1.0f);
    }
}

TEST(Delay, LengthsBeyondTheRingAreLimited)
{
    // Six quarter notes at 60 BPM and 96 kHz ask for 576,000 samples.
    auto d = makeDelay(96000.0, FxDelay::kSimpler, 0, 0);
    Stereo s(FxDelay::kRingSize);
    s.L[0] = 1.0f;
    s.R[0] = 1.0f;
    run(*d, s, 60.0f);
    EXPECT_EQ(firstNonZero(s.L), FxDelay::kRingSize - 2);
    EXPECT_EQ(firstNonZero(s.R), FxDelay::kRingSize - 2);
}

TEST(Delay, TempoOfZeroOrBelowStaysInsideTheRing)
{
    for (float tempo : {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f})
    {
        SCOPED_TRACE(tempo);
        auto d = makeDelay(48000.0, FxDelay::kSimpler, 3, 9, 0.5f);
        Stereo s(4096);
        s.L[0] = 1.0f;
        run(*d, s, tempo);
        for (float v : s.L)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(d->writePos, (uint32_t)FxDelay::kRingSize);
    }
}

TEST(Delay, TypeValuesSelectTypes)
{
    struct Case
    {
        float v;
        int32_t type;
    };
    const Case cases[] = {
        {0.0f, 0},   {1.0f / 8, 1},  {0.5f, 4},     {6.0f / 7, 6},
        {0.875f, 7}, {0.99f, 7},     {1.0f, 8},     // value 1.0 is Diffuse
        {-0.5f, 0},  {2.0f, 8},      {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    FxDelay d;
    for (const auto& c : cases)
    {
        d.ProcessParam(0, c.v);
        EXPECT_EQ(d.type, c.type) << "v = " << c.v;
    }
}

TEST(Delay, ParameterValuesAreClampedToTheirRange)
{
    FxDelay d;
    d.ProcessParam(6, -1.0f);
    EXPECT_EQ(d.colour, 0);
    d.ProcessParam(6, 3.0f);
    EXPECT_EQ(d.colour, 128);
    d.ProcessParam(7, -3.0f);
    EXPECT_EQ(d.amount, 0.0f);
    d.ProcessParam(7, 2.0f);
    EXPECT_EQ(d.amount, 1.0f);
    d.ProcessParam(1, 5.0f);
    EXPECT_EQ(d.feedback, 1.0f);
    d.ProcessParam(2, std::numeric_limits<float>::infinity());
    EXPECT_EQ(d.rateL, 1.0f);
    d.ProcessParam(3, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(d.rateR, 0.0f);
    // Indices without a parameter change nothing.
    d.ProcessParam(4, 0.3f);
    d.ProcessParam(5, 0.3f);
    d.ProcessParam(42, 0.3f);
    EXPECT_EQ(d.feedback, 1.0f);
}

TEST(Delay, SimplerFeedbackAlternatesInSign)
{
    // 1/8 and 1/4 quarter notes at 120 BPM: 2,756 and 5,512 samples, so the right
    // line feeds back with 0.5^2.
    auto d = makeDelay(44100.0, FxDelay::kSimpler, 13, 11, 0.5f);
    Stereo s(20000);
    s.L[0] = 1.0f;
    s.R[0] = 1.0f;
    run(*d, s);
    EXPECT_EQ(s.L[2756], 1.0f);
    EXPECT_EQ(s.L[5512], -0.5f);
    EXPECT_EQ(s.L[8268], 0.25f);
    EXPECT_EQ(s.L[11024], -0.125f);
    EXPECT_EQ(s.R[5512], 1.0f);
    EXPECT_EQ(s.R[11024], -0.25f);
    EXPECT_EQ(s.R[16536], 0.0625f);
    // Nothing between the echoes.
    EXPECT_EQ(s.L[2755], 0.0f);
    EXPECT_EQ(s.L[4000], 0.0f);
    EXPECT_EQ(s.R[8268], 0.0f);
}

TEST(Delay, SimplerWithEqualRatesUsesEqualFeedback)
{
    auto d = makeDelay(44100.0, FxDelay::kSimpler, 13, 13, 0.7f);
    Stereo s(9000);
    s.L[0] = 1.0f;
    s.R[0] = 1.0f;
    run(*d, s);
    for (size_t f = 0; f < s.L.size(); ++f)
        ASSERT_EQ(s.L[f], s.R[f]) << f;
    EXPECT_FLOAT_EQ(s.L[5512], -0.7f);
}

TEST(Delay, PingPongFirstEchoLeavesOnTheRight)
{
    // Left input only; the spread g sends (1 - 2g) of the first echo to the left.
    const float spread[5] = {0.5f, 0.375f, 0.25f, 0.125f, 0.05f};
    for (int type = 1; type <= 5; ++type)
    {
        SCOPED_TRACE(type);
        auto d = makeDelay(44100.0, type, 13, 11);
        Stereo s(2756 + 5512 + 100);
        s.L[0] = 1.0f;
        run(*d, s);
        EXPECT_EQ(firstNonZero(s.R), 2756);
        EXPECT_EQ(s.R[2756], 0.5f);
        const float leftShare = (1.0f - 2.0f * spread[type - 1]) * 0.5f;
        EXPECT_FLOAT_EQ(s.L[2756], leftShare);
        if (type == 1)
        {
            // Full spread with no feedback: the impulse comes out once, right only.
            EXPECT_EQ(firstNonZero(s.L), -1);
            s.R[2756] = 0.0f;
            EXPECT_EQ(firstNonZero(s.R), -1);
        }
    }
}

TEST(Delay, PingPongRepeatReturnsOnTheLeft)
{
    auto d = makeDelay(44100.0, 1, 13, 11, 0.5f);
    Stereo s(2756 + 5512 + 100);
    s.L[0] = 1.0f;
    run(*d, s);
    EXPECT_EQ(s.R[2756], 0.5f);
    // The repeat leaves after the right delay more, on the left, with the feedback's sign.
    EXPECT_EQ(firstNonZero(s.L), 2756 + 5512);
    EXPECT_EQ(s.L[2756 + 5512], -0.25f);
    EXPECT_EQ(s.R[2756 + 5512], 0.0f);
}

TEST(Delay, MultitapReadsTwoTapsOfOneLine)
{
    auto d = makeDelay(44100.0, FxDelay::kMultitap, 13, 11, 0.5f);
    Stereo s(6000);
    s.L[0] = 1.0f;
    s.R[0] = 1.0f;
    run(*d, s);
    // First tap: 95 % left, nothing right. Second tap: 5 % left, all of it right.
    EXPECT_EQ(s.L[2756], 0.95f);
    EXPECT_EQ(s.R[2756], 0.0f);
    EXPECT_EQ(firstNonZero(s.R), 5512);
    EXPECT_EQ(s.R[5512], 1.0f);
    // The first tap's feedback (0.5^2 / 2) returns at 2 x 2,756 as well.
    EXPECT_FLOAT_EQ(s.L[5512], (float)(0.05 + 0.95 * 0.125));
    // The second ring stays unused.
    EXPECT_TRUE(std::all_of(d->ringR, d->ringR + FxDelay::kRingSize, [](float v) { return v == 0.0f; }));
}

TEST(Delay, DiffuseSpreadsTheEcho)
{
    auto d = makeDelay(44100.0, FxDelay::kTypeMax, 13, 11);
    Stereo s(8000);
    s.L[0] = 1.0f;
    run(*d, s);
    // Two all-pass stages of -0.2 each at the front of the echo, then its diffusion.
    EXPECT_EQ(firstNonZero(s.L), 2756);
    EXPECT_FLOAT_EQ(s.L[2756], 0.04f);
    const long spread = std::count_if(s.L.begin(), s.L.end(), [](float v) { return std::fabs(v) > 1e-4f; });
    EXPECT_GT(spread, 4);
    EXPECT_EQ(firstNonZero(s.R), -1);
}

TEST(Delay, AmountZeroPassesTheInputForEveryType)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int type = 0; type <= FxDelay::kTypeMax; ++type)
    {
        SCOPED_TRACE(type);
        auto d = makeDelay(44100.0, type, 14, 12, 0.9f);
        d->ProcessParam(7, 0.0f);
        d->ProcessParam(6, 0.2f);
        Stereo s(4 * 4096);
        for (size_t f = 0; f < s.L.size(); ++f)
        {
            s.L[f] = noise(gen);
            s.R[f] = noise(gen);
        }
        const Stereo in = s;
        run(*d, s);
        EXPECT_EQ(s.L, in.L);
        EXPECT_EQ(s.R, in.R);
    }
}

TEST(Delay, AmountOneRemovesTheDrySignal)
{
    for (int type = 0; type <= FxDelay::kTypeMax; ++type)
    {
        SCOPED_TRACE(type);
        auto d = makeDelay(44100.0, type, 13, 11, 0.5f);
        Stereo s(2000);
        std::fill(s.L.begin(), s.L.end(), 1.0f);
        std::fill(s.R.begin(), s.R.end(), -1.0f);
        run(*d, s);
        EXPECT_EQ(firstNonZero(s.L), -1);
        EXPECT_EQ(firstNonZero(s.R), -1);
    }
}

TEST(Delay, FlatColourIsAWire)
{
    auto d = makeDelay(44100.0, FxDelay::kSimpler, 13, 13);
    Stereo s(2756 + 3000);
    for (size_t f = 0; f < 3000; ++f)
        s.L[f] = (float)std::sin(2.0 * kPi * 1000.0 * (double)f / 44100.0);
    const std::vector<float> in = s.L;
    run(*d, s);
    // y = x, with no recursion that rounding could keep ringing.
    EXPECT_EQ(d->colourCoef[0], 0.0f);
    EXPECT_EQ(d->colourCoef[1], 1.0f);
    EXPECT_EQ(d->colourCoef[2], 0.0f);
    for (size_t f = 0; f < 3000; ++f)
        ASSERT_EQ(s.L[f + 2756], in[f]) << f;
}

TEST(Delay, ColourPositionsSetTheFilterCorner)
{
    // The one-pole filters take their analog corner as 2 fs atan(pi fc / fs); after the
    // bilinear transform the gain is 1/sqrt(2) at fs / pi * atan(atan(pi fc / fs)),
    // close to fc well below the Nyquist frequency.
    struct Case
    {
        int32_t colour;
        double cornerHz;
        bool lowPass;
    };
    const Case cases[] = {
        {0, 200.0 * std::pow(100.0, 1.0 - 64 / 64.01), true},     // about 200 Hz
        {32, 200.0 * std::pow(100.0, 1.0 - 32 / 64.01), true},    // about 2 kHz
        {63, 200.0 * std::pow(100.0, 1.0 - 1 / 64.01), true},     // about 18.6 kHz
        {65, 20.0 * std::pow(750.0, 1 / 64.01), false},           // about 22 Hz
        {128, 20.0 * std::pow(750.0, 64 / 64.01), false},         // about 15 kHz
    };
    const double fs = 44100.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.colour);
        FxDelay d;
        d.SetSamplingFrequency(fs);
        d.ProcessParam(6, (float)c.colour / 128.0f);
        ASSERT_EQ(d.colour, c.colour);
        Stereo s(1);
        run(d, s);
        const double a1 = d.colourCoef[0], b0 = d.colourCoef[1], b1 = d.colourCoef[2];
        auto gain = [&](double hz) {
            const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / fs);
            return std::abs((b0 + b1 * z1) / (1.0 + a1 * z1));
        };
        const double corner = fs / kPi * std::atan(std::atan(kPi * c.cornerHz / fs));
        EXPECT_NEAR(gain(corner), std::sqrt(0.5), 1e-4);
        EXPECT_NEAR(c.lowPass ? gain(0.0) : gain(fs / 2), 1.0, 1e-5);
        EXPECT_LT(c.lowPass ? gain(fs / 2) : gain(0.0), 1e-3);
    }
    // The extremes of the range.
    EXPECT_NEAR(200.0 * std::pow(100.0, 1.0 - 64 / 64.01), 200.0, 0.5);
    EXPECT_NEAR(20.0 * std::pow(750.0, 64 / 64.01), 15000.0, 50.0);
}

TEST(Delay, ColourCoefficientsFollowTheirArithmetic)
{
    // The corner frequency is a single-precision exponential; only the prewarping runs
    // in double. A double exponential moves the coefficients of most positions by an
    // ulp or more, which the corner tolerance above cannot see.
    for (double fs : {44100.0, 48000.0})
    {
        FxDelay d;
        d.SetSamplingFrequency(fs);
        for (int k = 0; k <= 128; ++k)
        {
            if (k == 64)
                continue;
            SCOPED_TRACE(::testing::Message() << fs << " Hz, colour " << k);
            d.ProcessParam(6, (float)k / 128.0f);
            Stereo s(1);
            run(d, s);
            const float h = (float)(k - 64) / 64.01f;
            const float fc = k < 64 ? 200.0f * std::exp(4.6051702f * (h + 1.0f)) : 20.0f * std::exp(6.6200733f * h);
            const float w = (float)(2.0 * fs * std::atan(kPi * (double)fc / fs));
            const float T = (float)(2.0 * fs);
            const float b0 = k < 64 ? w / (w + T) : T / (w + T);
            ASSERT_EQ(d.colourCoef[0], (w - T) / (w + T));
            ASSERT_EQ(d.colourCoef[1], b0);
            ASSERT_EQ(d.colourCoef[2], k < 64 ? b0 : -b0);
        }
    }
}

TEST(Delay, ResetClearsTheLinesButKeepsTheWritePosition)
{
    auto d = makeDelay(48000.0, FxDelay::kTypeMax, 13, 11, 0.8f);
    Stereo s(1000);
    std::fill(s.L.begin(), s.L.end(), 0.5f);
    std::fill(s.R.begin(), s.R.end(), -0.5f);
    run(*d, s);
    EXPECT_EQ(d->writePos, 1000u);
    d->Reset();
    EXPECT_EQ(d->writePos, 1000u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d->diffuserPos[i], 0);
    EXPECT_EQ(d->colourIn[0], 0.0f);
    EXPECT_EQ(d->colourOut[1], 0.0f);
    // No tail after the reset.
    Stereo after(4 * 2756);
    run(*d, after);
    EXPECT_EQ(firstNonZero(after.L), -1);
    EXPECT_EQ(firstNonZero(after.R), -1);
    EXPECT_EQ(d->writePos, 1000u + 4 * 2756);
}

TEST(Delay, GlobalLfoMovesTheReadPositions)
{
    // A table that is 0 up to entry 1024 and 1 after it; the phase sits half-way
    // between entries 1024 and 1025 with its top bit set, so l = 0.5.
    std::vector<float> table(2049, 0.0f);
    std::fill(table.begin() + 1025, table.end(), 1.0f);
    globLfo lfo{};
    lfo.table = table.data();
    lfo.phase = 0x80000000u | (1u << 20);
    lfo.increment = 0;
    lfo.depth = 0.5f;

    auto d = makeDelay(44100.0, FxDelay::kSimpler, 13, 11);
    Stereo s(5512 + 2000);
    s.L[0] = 1.0f;
    s.R[0] = 1.0f;
    run(*d, s, 120.0f, &lfo);
    // Swing 0.5 * (0.5 * 2756 / 2) = 344.5 samples on both lines.
    EXPECT_EQ(firstNonZero(s.L), 2756 + 344);
    EXPECT_FLOAT_EQ(s.L[2756 + 344], 0.5f);
    EXPECT_FLOAT_EQ(s.L[2756 + 345], 0.5f);
    EXPECT_EQ(firstNonZero(s.R), 5512 + 344);
    EXPECT_FLOAT_EQ(s.R[5512 + 345], 0.5f);
    // The delay reads a copy of the phase; the global LFO is not advanced.
    EXPECT_EQ(lfo.phase, 0x80000000u | (1u << 20));
}

TEST(Delay, ZeroLfoDepthGivesFixedDelays)
{
    std::vector<float> table(2049);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float)std::sin(2.0 * kPi * (double)i / 2048.0);
    globLfo lfo{};
    lfo.table = table.data();
    lfo.increment = 97391 * 5;
    lfo.phase = 0xdeadbeefu;
    lfo.depth = 0.0f;
    auto d = makeDelay(44100.0, FxDelay::kSimpler, 13, 11);
    Stereo s(6000);
    s.L[0] = 1.0f;
    s.R[0] = 1.0f;
    run(*d, s, 120.0f, &lfo);
    EXPECT_EQ(firstNonZero(s.L), 2756);
    EXPECT_EQ(s.L[2756], 1.0f);
    EXPECT_EQ(firstNonZero(s.R), 5512);
    EXPECT_EQ(s.R[5512], 1.0f);
}

TEST(Delay, DiffuserPositionsFollowARateDrop)
{
    auto d = makeDelay(96000.0, FxDelay::kTypeMax, 13, 11, 0.5f);
    Stereo s(600);
    std::fill(s.L.begin(), s.L.end(), 0.25f);
    run(*d, s);
    // At 96 kHz the positions have moved past the 22.05 kHz lengths (50, 146, 40, 145).
    EXPECT_GT(d->diffuserPos[1], 146);
    d->SetSamplingFrequency(22050.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d->diffuserPos[i], 0);
    Stereo more(5000);
    std::fill(more.L.begin(), more.L.end(), 0.25f);
    run(*d, more);
    const int32_t len[4] = {50, 146, 40, 145};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(d->diffuserPos[i], 0);
        EXPECT_LT(d->diffuserPos[i], len[i]);
    }
}

TEST(Delay, RateChangesInAnyOrderKeepEveryTypeInsideItsBuffers)
{
    std::vector<double> rates = {22050.0, 44100.0, 48000.0, 96000.0};
    std::sort(rates.begin(), rates.end());
    std::vector<float> table(2049);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float)std::sin(2.0 * kPi * (double)i / 2048.0);
    globLfo lfo{};
    lfo.table = table.data();
    lfo.increment = 0x9f3a51u;
    lfo.phase = 0xfff00000u;
    lfo.depth = 1.0f;   // the widest swing the delay can be asked for

    std::mt19937 gen(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    FxDelay d;
    d.Reset();
    d.ProcessParam(1, 0.95f);
    d.ProcessParam(7, 0.7f);
    d.ProcessParam(6, 0.3f);
    Stereo s(3 * 512);
    do
    {
        for (double fs : rates)
        {
            d.SetSamplingFrequency(fs);
            for (int type = 0; type <= FxDelay::kTypeMax; ++type)
            {
                d.ProcessParam(0, typeValue(type));
                d.ProcessParam(2, noise(gen) * 0.5f + 0.5f);
                d.ProcessParam(3, noise(gen) * 0.5f + 0.5f);
                for (size_t f = 0; f < s.L.size(); ++f)
                {
                    s.L[f] = noise(gen);
                    s.R[f] = noise(gen);
                }
                run(d, s, 40.0f + 200.0f * (noise(gen) * 0.5f + 0.5f), &lfo);
                lfo.phase += lfo.increment * (uint32_t)s.L.size();
                for (int i = 0; i < 4; ++i)
                {
                    ASSERT_GE(d.diffuserPos[i], 0);
                    ASSERT_LT(d.diffuserPos[i], FxDelay::kDiffuserSize);
                }
                ASSERT_LT(d.writePos, (uint32_t)FxDelay::kRingSize);
                ASSERT_TRUE(std::all_of(s.L.begin(), s.L.end(), [](float v) { return std::isfinite(v); }));
            }
        }
    } while (std::next_permutation(rates.begin(), rates.end()));
}
