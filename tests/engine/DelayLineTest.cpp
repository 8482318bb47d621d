// The modulated delay lines of the flanger and chorus types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "CDelay.h"

namespace
{
// A running line with fixed settings: no smoothing left to do.
std::unique_ptr<CDelayLine> steadyLine(long length, double rate, float mix, float fb = 0.0f,
                                       float tone = 1.0f)
{
    auto line = std::make_unique<CDelayLine>(length, 0.0);
    line->rate = line->rateTarget = rate;
    line->mix = line->mixTarget = mix;
    line->feedback = line->feedbackTarget = fb;
    line->inputGain = 1.0f;
    // A tone coefficient of 1.0 leaves the delayed path unfiltered, which is why the impulse tests
    // can expect exact echo values.
    line->toneCoef = tone;
    // Zero depth and zero increment keep the read rate fixed at `rate`; tests that want modulation
    // set lfoDepth and lfoPhase after this returns.
    line->lfoDepth = 0;
    line->lfoIncrement = 0;
    return line;
}

// A single 1.0 among zeros, so each nonzero output sample can be traced back to one echo.
std::vector<float> impulse(int length, int at)
{
    std::vector<float> v((size_t)length, 0.0f);
    v[(size_t)at] = 1.0f;
    return v;
}

// Used to confirm that -1e-40 really is subnormal as a float before the flush test relies on it.
bool isSubnormalOrZero(float v)
{
    return std::fpclassify(v) == FP_SUBNORMAL || v == 0.0f;
}
} // namespace

TEST(DelayLine, ConstructionDefaults)
{
    struct Row { long length; double phase; int64_t L; double start; };
    // Lengths below 5 are raised to 5, so 4 and -7 both give 5. The start phase is held in [0, 1],
    // so -1.0 becomes 0.0 and 2.0 becomes 1.0.
    const Row rows[] = {{2205, 0.3, 2205, 0.3}, {4, 0.0, 5, 0.0}, {-7, -1.0, 5, 0.0}, {100, 2.0, 100, 1.0}};
    for (const auto& r : rows)
    {
        CDelayLine line(r.length, r.phase);
        EXPECT_EQ(line.length, r.L);
        EXPECT_EQ(line.writeTime, r.start);
        EXPECT_EQ(line.lfoStartPhase, r.start);
        EXPECT_EQ(line.lfoPhase, 0.0);
        // The running rate starts at the slowest clock, one step per L - 1 samples, for example
        // 1/2204 for L = 2205.
        EXPECT_EQ(line.rate, 1.0 / (double)(r.L - 1));
        // The target is the reciprocal of the delay in samples at fraction 0.5, so the rate glides
        // toward that echo spacing.
        EXPECT_EQ(line.rateTarget, 1.0 / line.delayFor(0.5));
        EXPECT_EQ(line.feedbackTarget, 0.8f);
        EXPECT_EQ(line.toneCoef, 0.05f);
        EXPECT_EQ(line.mix, 0.0f);
        EXPECT_EQ(line.mixTarget, 0.0f);
        EXPECT_EQ(line.inputGain, 0.0f);
        EXPECT_EQ(line.writeSegment, &line.segments[0]);
        EXPECT_EQ(line.readSegment, &line.segments[1]);
    }
}

TEST(DelayLine, DelayFractions)
{
    // 50 ms at 44.1 kHz.
    CDelayLine line(2205, 0.0);
    // These checks pin delayFor(f) to 2 + f × 0.99 × (L − 2). For L = 2205, 0.0199 gives 2 +
    // 0.0199 × 2180.97 ≈ 45.4 samples.
    EXPECT_NEAR(line.delayFor(0.0199f), 45.4, 0.05);
    EXPECT_NEAR(line.delayFor(0.0496f), 110.2, 0.05);
    EXPECT_NEAR(line.delayFor(0.0991f), 218.1, 0.05);
    EXPECT_NEAR(line.delayFor(0.0), 2.0, 1e-12);
    EXPECT_NEAR(line.delayFor(1.0), 2203 * 0.99 + 2.0, 1e-9);
}

TEST(DelayLine, ImpulseComesBackOnePeriodPlusOneLater)
{
    // A sample written at clock position t is read when the clock reaches t again; it
    // was stored after the clock advanced, so the echo lags 1/step + 1 samples.
    struct Row { const char* what; long length; double rate; double depth; double lfoPhase; int lag; };
    // Each lag is 1/step + 1 with the effective step. A rate of 0.25 is capped to 0.2, giving 6.
    // Rate 0 on L = 8 is raised to 1/8, giving 9. A depth-1 LFO at phase 0.5 doubles 0.0625 to
    // 0.125, giving 9, and so does depth 2 at phase 0.25. At phase 0 the rate stays 0.0625, giving
    // 17.
    const Row rows[] = {
        {"rate 1/8", 2205, 0.125, 0, 0, 9},
        {"rate 1/32", 2205, 0.03125, 0, 0, 33},
        {"step capped at 0.2", 2205, 0.25, 0, 0, 6},
        {"step raised to 1/L", 8, 0.0, 0, 0, 9},
        {"LFO peak doubles the rate", 2205, 0.0625, 1.0, 0.5, 9},
        {"LFO halfway up is half the depth", 2205, 0.0625, 2.0, 0.25, 9},
        {"LFO trough leaves the rate", 2205, 0.0625, 1.0, 0.0, 17},
    };
    const int at = 40;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        // Mix 0.5 adds half the delayed signal to the unchanged dry input, so the impulse stays
        // 1.0 at `at` and its echo is 0.5.
        auto line = steadyLine(r.length, r.rate, 0.5f);
        line->lfoDepth = r.depth;
        line->lfoPhase = r.lfoPhase;
        auto buf = impulse(200, at);
        line->process(buf.data(), (long)buf.size());
        for (int i = 0; i < (int)buf.size(); ++i)
        {
            const float expected = i == at ? 1.0f : i == at + r.lag ? 0.5f : 0.0f;
            EXPECT_NEAR(buf[(size_t)i], expected, 1e-6) << i;
        }
    }
}

TEST(DelayLine, FeedbackAndTone)
{
    const int at = 40;
    {
        SCOPED_TRACE("feedback repeats the echo every period");
        // With mix 1 and feedback -0.5, each clock period (9 samples at rate 1/8) multiplies the
        // circulating echo by -0.5, giving 1, then -0.5, then 0.25.
        auto line = steadyLine(2205, 0.125, 1.0f, -0.5f);
        auto buf = impulse(100, at);
        line->process(buf.data(), (long)buf.size());
        EXPECT_EQ(buf[at + 9], 1.0f);
        EXPECT_EQ(buf[at + 18], -0.5f);
        EXPECT_EQ(buf[at + 27], 0.25f);
        EXPECT_EQ(buf[at + 8], 0.0f);
        EXPECT_EQ(buf[at + 10], 0.0f);
    }
    {
        SCOPED_TRACE("the tone low-pass smears the echo");
        // A tone coefficient of 0.5 acts as a one-pole low-pass on the echo, so each later sample
        // is half the one before: 0.5, 0.25, 0.125.
        auto line = steadyLine(2205, 0.125, 1.0f, 0.0f, 0.5f);
        auto buf = impulse(100, at);
        line->process(buf.data(), (long)buf.size());
        EXPECT_EQ(buf[at + 8], 0.0f);
        EXPECT_EQ(buf[at + 9], 0.5f);
        EXPECT_EQ(buf[at + 10], 0.25f);
        EXPECT_EQ(buf[at + 11], 0.125f);
    }
}

TEST(DelayLine, BlockSizeDoesNotMatter)
{
    std::vector<float> input(3000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float)std::sin(0.01 * (double)i * (double)i) * 0.8f;

    // Both lines start from the same state with targets still to reach, so smoothing, LFO motion
    // and feedback all have to carry across block boundaries in the split run.
    auto whole = std::make_unique<CDelayLine>(441, 0.3);
    auto split = std::make_unique<CDelayLine>(441, 0.3);
    for (CDelayLine* l : {whole.get(), split.get()})
    {
        l->mixTarget = -0.7f;
        l->feedbackTarget = -0.4f;
        l->rateTarget = 1.0 / l->delayFor(0.0991f);
        l->lfoDepth = 0.8;
        l->lfoIncrement = 3.0 / 44100;
        l->toneCoef = 0.6f;
    }
    std::vector<float> a = input, b = input;
    whole->process(a.data(), (long)a.size());
    for (size_t pos = 0; pos < b.size(); pos += 37)
        split->process(b.data() + pos, (long)std::min<size_t>(37, b.size() - pos));
    // memcmp demands bit-identical output, which holds only if every state variable advances per
    // sample and not per call.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

TEST(DelayLine, IdleLinePassesAndResets)
{
    auto line = std::make_unique<CDelayLine>(300, 0.3);
    // Run it first so that there is something to forget.
    line->mixTarget = 0.9f;
    line->rateTarget = 0.05;
    line->lfoDepth = 0.5;
    line->lfoIncrement = 0.001;
    std::vector<float> noise(1000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (float)((i * 7919) % 200) / 100.0f - 1.0f;
    line->process(noise.data(), (long)noise.size());
    // The reset checked below means something only if the first run stored samples in the
    // segments.
    ASSERT_GT(line->writeSegment->count + line->readSegment->count, 0);

    // A mix and a target both of magnitude 5e-6 are expected to count as idle, so the buffer must
    // come back unchanged and the state must be reset.
    line->mix = 5e-6f;
    line->mixTarget = -5e-6f;
    line->feedbackTarget = -0.3f;
    line->toneState = 0.7f;
    // denorm_min is included to show that an idle line returns even subnormal input untouched,
    // unlike the running line in SubnormalInputBecomesZero.
    std::vector<float> buf = {0.5f, -1.0f, std::numeric_limits<float>::denorm_min(), 3.0f};
    const std::vector<float> before = buf;
    line->process(buf.data(), (long)buf.size());

    EXPECT_EQ(0, std::memcmp(buf.data(), before.data(), buf.size() * sizeof(float)));
    EXPECT_EQ(line->mix, 0.0f);
    EXPECT_EQ(line->inputGain, 0.0f);
    EXPECT_EQ(line->writeTime, 0.0);
    // The LFO phase returns to the start phase given at construction, 0.3, while the write clock
    // returns to 0.
    EXPECT_EQ(line->lfoPhase, 0.3);
    // Feedback and rate are left at their targets, -0.3 and 0.05, instead of gliding toward them.
    EXPECT_EQ(line->feedback, -0.3f);
    EXPECT_EQ(line->rate, 0.05);
    EXPECT_EQ(line->toneState, 0.0f);
    for (const auto& s : line->segments)
    {
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.readIndex, 0);
    }

    // Back from idle: silent delayed path for the first period (100 samples), then the
    // stored signal fades in with the input gain and the mix.
    line->mixTarget = 1.0f;
    line->feedbackTarget = 0.0f;
    line->feedback = 0.0f;
    line->lfoDepth = 0;
    // Rate 0.01 makes one clock period 100 samples, so nothing stored since the reset can be read
    // back before sample 100.
    line->rate = line->rateTarget = 0.01;
    std::vector<float> ones(400, 1.0f);
    line->process(ones.data(), (long)ones.size());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ones[(size_t)i], 1.0f) << i;
    EXPECT_GT(ones[399], 1.0f);
    EXPECT_LT(ones[399], 2.0f);
    // From 102 on, each output exceeds the one before as input gain and mix ramp up from 0. At 399
    // the sum still lies between 1 and 2.
    for (int i = 102; i < 400; ++i)
        EXPECT_GT(ones[(size_t)i], ones[(size_t)i - 1]) << i;
}

TEST(DelayLine, SubnormalInputBecomesZero)
{
    auto line = steadyLine(2205, 0.125, 1.0f);
    std::vector<float> buf(30, 0.0f);
    // Both values are subnormal floats. With mix 1 and a 9-sample lag, their echoes would land at
    // 12 and 13 if they were not flushed.
    buf[3] = std::numeric_limits<float>::denorm_min();
    buf[4] = -1e-40f;
    ASSERT_TRUE(isSubnormalOrZero(buf[4]));
    line->process(buf.data(), (long)buf.size());
    for (float v : buf)
    {
        EXPECT_EQ(v, 0.0f);
        // signbit checks that -1e-40 flushes to +0.0, not -0.0.
        EXPECT_FALSE(std::signbit(v));
    }
}

TEST(DelayLine, WritesStayWithinTheLine)
{
    // The slowest clock writes one sample per 1/L of a period; rounding in the clock sum
    // can leave room for one more than the capacity (L = 10 or 314 starting at 1.0).
    struct Row { long length; double phase; double rate; double depth; double lfoInc; };
    // Rows mix the smallest lengths, start phases at the edges, and rates of zero, near zero,
    // maximum and LFO-modulated. Each row runs for 60 blocks of 127 samples.
    const Row rows[] = {
        {10, 1.0, 0.0, 0.0, 0.0},       {314, 1.0, 0.0, 0.0, 0.0},
        {6, 0.0, 0.0, 0.0, 0.0},        {7, 0.3, 0.0, 0.0, 0.0},
        {10, 0.0, 1e-9, 0.0, 0.0},      {2205, 0.0, 0.0, 0.0, 0.0},
        {5, 1.0, 0.0, 0.0, 0.0},        {5, 0.0, 1.0, 1.0, 0.01},
        {441, 0.3, 0.05, 1.0, 0.003},   {2205, 0.0, 1.0 / 45.4, 1.0, 2.0 / 44100},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "L " << r.length << " rate " << r.rate);
        CDelayLine line(r.length, r.phase);
        line.mix = line.mixTarget = 0.5f;
        line.rate = line.rateTarget = r.rate;
        line.lfoDepth = r.depth;
        line.lfoIncrement = r.lfoInc;
        std::vector<float> buf(127);
        for (int block = 0; block < 60; ++block)
        {
            for (size_t i = 0; i < buf.size(); ++i)
                buf[i] = (float)(((size_t)block * 131 + i * 17) % 64) / 32.0f - 1.0f;
            // One sample at a time, so that every count is seen before a close resets it.
            for (float& v : buf)
            {
                line.process(&v, 1);
                ASSERT_LE(line.writeSegment->count, line.length);
                ASSERT_LE(line.readSegment->count, line.length);
                // The read index may reach count + 1 but no further.
                ASSERT_LE(line.readSegment->readIndex, line.readSegment->count + 1);
                ASSERT_TRUE(std::isfinite(v));
            }
        }
    }
}

TEST(DelayLine, SampleRateRebuildsOnlyOnChange)
{
    // Before setSampleRate the delay owns no lines and sampleRate is -1, so the first call always
    // sees a change and builds them.
    CDelay d;
    EXPECT_EQ(d.left, nullptr);
    EXPECT_EQ(d.right, nullptr);
    EXPECT_EQ(d.sampleRate, -1.0);

    auto expectChorusDefaults = [&d](double fs, int64_t L) {
        ASSERT_NE(d.left, nullptr);
        ASSERT_NE(d.right, nullptr);
        EXPECT_EQ(d.sampleRate, fs);
        EXPECT_EQ(d.amount, 1.0f);
        EXPECT_EQ(d.invertMix, 1);
        EXPECT_EQ(d.invertFeedback, 1);
        EXPECT_EQ(d.mixOn, 1);
        // The left LFO runs at 0.15 Hz, an increment of 0.15/fs cycles per sample. The right one
        // runs 10 % faster and starts its write clock at 0.3, so the two channels differ.
        EXPECT_EQ(d.left->lfoIncrement, (double)0.15f / fs);
        EXPECT_EQ(d.right->lfoIncrement, 1.1 * ((double)0.15f / fs));
        EXPECT_EQ(d.left->writeTime, 0.0);
        EXPECT_EQ(d.right->writeTime, 0.3);
        for (CDelayLine* l : {d.left, d.right})
        {
            EXPECT_EQ(l->length, L);
            EXPECT_EQ(l->rateTarget, 1.0 / l->delayFor((double)0.0496f));
            EXPECT_EQ(l->lfoDepth, 1.0);
            EXPECT_EQ(l->mixTarget, -1.0f);
            EXPECT_EQ(l->feedbackTarget, -0.2375f);
            EXPECT_EQ(l->toneCoef, 1.0f);
        }
    };

    d.setSampleRate(44100.0);
    // The line length is 50 ms of samples: 0.05 × 44100 = 2205, 2400 at 48 kHz and 4800 at 96 kHz.
    expectChorusDefaults(44100.0, 2205);

    // The same rate keeps whatever the controllers set.
    d.left->mixTarget = 0.25f;
    d.right->rateTarget = 0.02;
    // Setting an unchanged rate must not rebuild the lines, so controller edits such as the 0.25
    // mix target survive.
    d.setSampleRate(44100.0);
    EXPECT_EQ(d.left->mixTarget, 0.25f);
    EXPECT_EQ(d.right->rateTarget, 0.02);

    // A new rate replaces both lines, which brings back every default the lambda checks.
    d.setSampleRate(48000.0);
    expectChorusDefaults(48000.0, 2400);
    d.setSampleRate(96000.0);
    expectChorusDefaults(96000.0, 4800);
}
