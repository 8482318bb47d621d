// The phaser, flanger and chorus insert effect and its controllers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "DspTables.h"
#include "FxVintagePhaser.h"
#include "Vexo.h"

namespace
{
// Controllers 79..84 in id order, as a patch push sends them.
struct Settings { float type, rate, freq, fbk, amount, depth; };

void apply(FxVintagePhaser& p, const Settings& s)
{
    const float values[6] = {s.type, s.rate, s.freq, s.fbk, s.amount, s.depth};
    for (int i = 0; i < 6; ++i)
        p.ApplyController(79 + i, values[i]);
}

constexpr float typeValue(int type) { return (float)type / 6.0f; }

// A test signal with some of everything: a sweep, an offset and a step.
std::vector<float> signal(size_t n, float phase = 0.0f)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.6f * (float)std::sin(0.0002 * (double)i * (double)i + phase) + (i > n / 2 ? 0.2f : 0.0f);
    return v;
}

class PhaserTest : public testing::Test
{
protected:
    void SetUp() override { buildGlobalTables(44100.0f); }
    void run(FxVintagePhaser& p, std::vector<float>& l, std::vector<float>& r)
    {
        float* bus[2] = {l.data(), r.data()};
        p.ProcessInsert((unsigned)l.size(), bus);
    }
};
} // namespace

TEST_F(PhaserTest, TypeSelectionAndLineSetup)
{
    struct Row { float v; int type; double fraction; uint8_t invert; };
    const Row rows[] = {
        {0.0f, 0, 0, 0},          {typeValue(1), 1, 0, 0},        {typeValue(2), 2, 0, 0},
        {typeValue(3), 3, 0.0199f, 0}, {typeValue(4), 4, 0.0199f, 1},
        {typeValue(5), 5, 0.0496f, 0}, {typeValue(6), 6, 0.0991f, 0}, {0.999f, 6, 0.0991f, 0},
        // Stored patches may hold values outside 0..1.
        {1.000001f, 6, 0.0991f, 0}, {1.7f, 6, 0.0991f, 0}, {1e9f, 6, 0.0991f, 0},
        {-0.3f, 0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "v " << r.v);
        FxVintagePhaser p;
        p.ApplyController(83, 0.5f);
        const double rateBefore = p.modDelay.left->rateTarget;
        const float mixBefore = p.modDelay.left->mixTarget;
        p.ApplyController(79, r.v);
        EXPECT_EQ(p.type, r.type);
        for (CDelayLine* line : {p.modDelay.left, p.modDelay.right})
        {
            if (r.type < 3)
            {
                // The all-pass types leave the lines alone.
                EXPECT_EQ(line->rateTarget, rateBefore);
                EXPECT_EQ(line->mixTarget, mixBefore);
            }
            else
            {
                EXPECT_EQ(line->rateTarget, 1.0 / line->delayFor(r.fraction));
                EXPECT_EQ(line->mixTarget, r.invert ? -0.25f : 0.25f);
                EXPECT_EQ(p.modDelay.invertMix, r.invert);
            }
        }
    }
}

TEST_F(PhaserTest, ControllerMapping)
{
    FxVintagePhaser p;
    const double fs = 44100.0;

    struct Row { float v, expectV; };   // the value as received, the value it counts as
    const Row rows[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.5f, 1.0f}, {-1.0f, 0.0f},
                        {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "v " << r.v);
        const float v = r.expectV;
        for (int id = 80; id <= 84; ++id)
            p.ApplyController(id, r.v);

        const float rate = (float)(0.05 * std::exp(5.991464547107982 * (double)v));
        EXPECT_EQ(p.rate, rate);
        EXPECT_EQ(p.modDelay.left->lfoIncrement, (double)rate / fs);
        EXPECT_EQ(p.modDelay.right->lfoIncrement, 1.1 * ((double)rate / fs));

        EXPECT_EQ(p.centre, 200.0 * std::exp(3.2188758248682006 * (double)v));
        EXPECT_EQ(p.feedback, 0.98f * v);
        EXPECT_EQ(p.wet, v);
        EXPECT_EQ(p.dry, 1.0f - v);
        EXPECT_EQ(p.modDelay.amount, v);
        EXPECT_EQ(p.depth, v);
        for (CDelayLine* line : {p.modDelay.left, p.modDelay.right})
        {
            EXPECT_EQ(line->toneCoef, std::max(0.05f, 0.05f + 0.95f * v));
            // Line feedback is always negative; the mix is negated until a type other
            // than Flanger- is chosen (the lines start with the chorus defaults).
            EXPECT_EQ(line->feedbackTarget, -(0.95f * (v * v)));
            EXPECT_EQ(line->mixTarget, -(v * v));
            EXPECT_EQ(line->lfoDepth, (double)(v * v));
        }
    }
    // The ends of the ranges.
    p.ApplyController(80, 0.0f);
    p.ApplyController(81, 1.0f);
    EXPECT_FLOAT_EQ(p.rate, 0.05f);
    EXPECT_NEAR(p.centre, 5000.0, 1e-9);
    p.ApplyController(80, 1.0f);
    p.ApplyController(81, 0.0f);
    EXPECT_NEAR(p.rate, 20.0f, 1e-5);
    EXPECT_EQ(p.centre, 200.0);

    // Controller 83 sets the lines' mix also while an all-pass type plays.
    p.ApplyController(79, typeValue(3));
    p.ApplyController(79, 0.0f);
    p.ApplyController(83, 0.8f);
    EXPECT_EQ(p.modDelay.left->mixTarget, 0.8f * 0.8f);
    // Ids outside 79..84 change nothing.
    p.ApplyController(85, 0.3f);
    p.ApplyController(78, 0.3f);
    EXPECT_EQ(p.wet, 0.8f);
}

TEST_F(PhaserTest, WetZeroPassesTheInput)
{
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE(type);
        FxVintagePhaser p;
        apply(p, {typeValue(type), 0.7f, 0.4f, 0.9f, 0.0f, 1.0f});
        auto l = signal(2000), r = signal(2000, 1.0f);
        const auto l0 = l, r0 = r;
        run(p, l, r);
        EXPECT_EQ(0, std::memcmp(l.data(), l0.data(), l.size() * sizeof(float)));
        EXPECT_EQ(0, std::memcmp(r.data(), r0.data(), r.size() * sizeof(float)));
    }
}

TEST_F(PhaserTest, DcSteadyState)
{
    // Every stage inverts DC, an even number of stages passes it, and the feedback
    // divides it by 1 + f: the output settles at x (1 + 1/(1 + f)).
    const float fbks[] = {0.0f, 0.5f, 0.9f};
    for (int type = 0; type < 3; ++type)
        for (float fbk : fbks)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " feedback value " << fbk);
            FxVintagePhaser p;
            apply(p, {typeValue(type), 0.5f, 0.8f, fbk, 1.0f, 0.0f});
            const float x = 0.4f;
            std::vector<float> l(40000, x), r(40000, -x);
            run(p, l, r);
            const double f = p.feedback;
            EXPECT_NEAR(l.back(), x * (1.0 + 1.0 / (1.0 + f)), 1e-5);
            EXPECT_NEAR(r.back(), -x * (1.0 + 1.0 / (1.0 + f)), 1e-5);
        }
}

TEST_F(PhaserTest, AllPassSweepIsTheSameOnBothChannels)
{
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE(type);
        FxVintagePhaser p;
        apply(p, {typeValue(type), 0.8f, 0.5f, 0.7f, 0.6f, 1.0f});
        const uint32_t inc = (uint32_t)(p.phaseIncPerHz * p.rate);
        uint32_t expectedPhase = 0;
        for (size_t block : {512u, 1u, 300u, 4096u})
        {
            auto l = signal(block, (float)block), r = l;
            run(p, l, r);
            EXPECT_EQ(0, std::memcmp(l.data(), r.data(), l.size() * sizeof(float)));
            expectedPhase += inc * (uint32_t)block;
            EXPECT_EQ(p.lfoPhase, expectedPhase);
        }
        EXPECT_EQ(0, std::memcmp(p.stageState[0], p.stageState[1], sizeof p.stageState[0]));
        EXPECT_EQ(p.feedbackSample[0], p.feedbackSample[1]);
    }
}

TEST_F(PhaserTest, WetOutputHasNotches)
{
    // With wet 1 the output is x + y. Each stage turns the phase from 180 degrees at DC
    // to 0 at the top, so a sine cancels where the chain's turn reaches 180 or 540
    // degrees, while a low sine passes nearly doubled. No sweep, no feedback.
    auto level = [this](int type, double hz) {
        FxVintagePhaser p;
        apply(p, {typeValue(type), 0.0f, 0.5f, 0.0f, 1.0f, 0.0f});
        std::vector<float> l(4410), r(4410);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = r[i] = (float)std::sin(6.283185307179586 * hz * (double)i / 44100.0);
        run(p, l, r);
        double peak = 0;
        for (size_t i = l.size() / 2; i < l.size(); ++i)
            peak = std::max(peak, (double)std::fabs(l[i]));
        return peak;
    };
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE(type);
        int notches = 0;
        double previous = level(type, 40.0);
        bool falling = false;
        for (double hz = 40.0; hz < 20000.0; hz *= 1.05)
        {
            const double now = level(type, hz);
            if (falling && now > previous && previous < 0.25)
                ++notches;
            falling = now < previous;
            previous = now;
        }
        // Four stages turn 720 degrees in all, six 1,080, eight 1,440.
        EXPECT_EQ(notches, type + 2);
        EXPECT_GT(level(type, 40.0), 1.85);
    }
}

TEST_F(PhaserTest, FlangerPolaritiesAverageToTheInput)
{
    FxVintagePhaser plus, minus;
    const Settings s{typeValue(3), 0.4f, 0.7f, 0.6f, 0.8f, 0.5f};
    apply(plus, s);
    apply(minus, s);
    minus.ApplyController(79, typeValue(4));
    EXPECT_EQ(minus.modDelay.left->mixTarget, -plus.modDelay.left->mixTarget);

    auto in = signal(6000);
    auto lp = in, rp = in, lm = in, rm = in;
    run(plus, lp, rp);
    run(minus, lm, rm);
    double moved = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_NEAR((lp[i] + lm[i]) * 0.5f, in[i], 1e-6) << i;
        EXPECT_NEAR((rp[i] + rm[i]) * 0.5f, in[i], 1e-6) << i;
        moved = std::max(moved, (double)std::fabs(lp[i] - in[i]));
    }
    EXPECT_GT(moved, 0.1);   // the lines did run
}

TEST_F(PhaserTest, TypeChangeKeepsLineContents)
{
    FxVintagePhaser p;
    apply(p, {typeValue(3), 0.4f, 0.7f, 0.6f, 0.8f, 0.5f});
    auto l = signal(3000), r = signal(3000, 0.5f);
    run(p, l, r);
    CDelayLine* left = p.modDelay.left;
    const int64_t count = left->writeSegment->count;
    const double time = left->writeTime;
    p.ApplyController(79, typeValue(4));
    p.ApplyController(79, typeValue(6));
    EXPECT_EQ(p.modDelay.left, left);
    EXPECT_EQ(left->writeSegment->count, count);
    EXPECT_EQ(left->writeTime, time);
}

TEST_F(PhaserTest, ResetClearsTheSweepButNotTheLines)
{
    FxVintagePhaser p;
    apply(p, {typeValue(1), 0.6f, 0.5f, 0.8f, 0.5f, 0.7f});
    auto l = signal(1000), r = signal(1000, 2.0f);
    run(p, l, r);
    p.ApplyController(79, typeValue(5));
    run(p, l, r);
    ASSERT_NE(p.lfoPhase, 0u);
    const int64_t count = p.modDelay.left->writeSegment->count;
    p.Reset();
    EXPECT_EQ(p.lfoPhase, 0u);
    for (auto& channel : p.stageState)
        for (float s : channel)
            EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(p.feedbackSample[0], 0.0f);
    EXPECT_EQ(p.feedbackSample[1], 0.0f);
    EXPECT_EQ(p.modDelay.left->writeSegment->count, count);
}

TEST_F(PhaserTest, TinyStatesAreFlushedAfterTheBlock)
{
    FxVintagePhaser p;
    apply(p, {typeValue(2), 0.5f, 0.5f, 0.0f, 1.0f, 0.0f});
    std::vector<float> l(64, 1e-10f), r(64, 1e-10f);
    run(p, l, r);
    for (auto& channel : p.stageState)
        for (float s : channel)
            EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(p.feedbackSample[0], 0.0f);
}

TEST_F(PhaserTest, SampleRateChangeAndReappliedControllers)
{
    const Settings flanger{typeValue(4), 0.3f, 0.6f, 0.7f, 0.9f, 0.4f};

    // A phaser built at 48 kHz with the patch applied: what the lines should hold.
    FxVintagePhaser fresh;
    fresh.SetSamplingFrequency(48000.0);
    apply(fresh, flanger);

    FxVintagePhaser p;
    apply(p, flanger);

    // The same rate leaves the lines as the patch set them.
    p.SetSamplingFrequency(44100.0);
    EXPECT_EQ(p.modDelay.left->mixTarget, -(0.9f * 0.9f));

    // A new rate rebuilds them with the chorus defaults ...
    p.SetSamplingFrequency(48000.0);
    EXPECT_EQ(p.sampleRate, 48000.0);
    EXPECT_EQ(p.phaseIncPerHz, 4294967296.0f / 48000.0f);
    EXPECT_EQ(p.modDelay.left->length, 2400);
    EXPECT_EQ(p.modDelay.left->mixTarget, -1.0f);
    EXPECT_EQ(p.modDelay.left->rateTarget, 1.0 / p.modDelay.left->delayFor((double)0.0496f));
    EXPECT_EQ(p.type, 4);   // the phaser's own fields keep the patch

    // ... and applying the patch's controllers again restores the flanger.
    apply(p, flanger);
    EXPECT_EQ(p.modDelay.left->rateTarget, 1.0 / p.modDelay.left->delayFor((double)0.0199f));
    for (auto pair : {std::make_pair(p.modDelay.left, fresh.modDelay.left),
                      std::make_pair(p.modDelay.right, fresh.modDelay.right)})
    {
        EXPECT_EQ(pair.first->rateTarget, pair.second->rateTarget);
        EXPECT_EQ(pair.first->mixTarget, pair.second->mixTarget);
        EXPECT_EQ(pair.first->feedbackTarget, pair.second->feedbackTarget);
        EXPECT_EQ(pair.first->toneCoef, pair.second->toneCoef);
        EXPECT_EQ(pair.first->lfoDepth, pair.second->lfoDepth);
        EXPECT_EQ(pair.first->lfoIncrement, pair.second->lfoIncrement);
    }
    EXPECT_EQ(p.modDelay.invertMix, 1);
}

TEST_F(PhaserTest, FlangerPatchSurvivesPrepareAtANewRate)
{
    // The engine re-applies its recorded effect controllers after a rate change.
    auto e = std::make_unique<Vexo>();
    const float values[6] = {typeValue(3), 0.3f, 0.6f, 0.7f, 0.9f, 0.4f};
    for (int i = 0; i < 6; ++i)
        e->ProcessEvent(79 + i, values[i]);
    ASSERT_EQ(e->phaser->type, 3);
    e->Prepare(48000.0);

    FxVintagePhaser fresh;
    fresh.SetSamplingFrequency(48000.0);
    for (int i = 0; i < 6; ++i)
        fresh.ApplyController(79 + i, values[i]);

    CDelayLine* l = e->phaser->modDelay.left;
    ASSERT_EQ(l->length, 2400);
    EXPECT_EQ(l->rateTarget, fresh.modDelay.left->rateTarget);   // flanger, not chorus
    EXPECT_EQ(l->mixTarget, 0.9f * 0.9f);                        // Flanger+, not inverted
    EXPECT_EQ(l->feedbackTarget, fresh.modDelay.left->feedbackTarget);
    EXPECT_EQ(l->toneCoef, fresh.modDelay.left->toneCoef);
    EXPECT_EQ(l->lfoDepth, fresh.modDelay.left->lfoDepth);
    EXPECT_EQ(e->phaser->modDelay.right->lfoIncrement, fresh.modDelay.right->lfoIncrement);
}
