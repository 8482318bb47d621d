// Every insert effect falls silent after its input does: once noise has stopped, the
// output ends in exact zero (or below 1e-20) within the effect's own tail, for every
// type and delay colour, at 44.1 and 96 kHz. Filter memories that only decay toward
// zero, or that settle into a tiny limit cycle, fail here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ControllerIds.h"
#include "ControllerValues.h"
#include "Distortion.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "InitPatchEngine.h"
#include "Vexo.h"

namespace
{
constexpr float kSilent = 1e-20f;
constexpr int kBlock = 256;

// Normalised value whose integer step on a controller of `steps` steps is `choice`.
float choiceValue(int choice, int steps) { return ((float)choice + 0.5f) / (float)steps; }

struct Effect
{
    const char* name;
    int types;                                           // choices tried
    std::function<void(Vexo&, int type)> configure;
    std::function<void(Vexo&, float**, int)> process;
    double tailSeconds;                                  // silence given before the check
};

void runEffect(Vexo& e, const Effect& fx, std::vector<float>& l, std::vector<float>& r)
{
    for (size_t f = 0; f < l.size(); f += kBlock)
    {
        const int n = (int)std::min<size_t>(kBlock, l.size() - f);
        float* bus[2] = {l.data() + f, r.data() + f};
        fx.process(e, bus, n);
    }
}

// Feeds `noiseSeconds` of noise, then silence for the effect's tail, and returns the
// first frame of the last quarter second that is neither 0 nor below kSilent (-1: none).
long residueAfterTail(Vexo& e, const Effect& fx, double fs, double noiseSeconds)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> l((size_t)(noiseSeconds * fs)), r(l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = noise(rng);
        r[i] = noise(rng);
    }
    runEffect(e, fx, l, r);

    std::vector<float> sl((size_t)(fx.tailSeconds * fs), 0.0f), sr(sl.size(), 0.0f);
    runEffect(e, fx, sl, sr);
    const size_t from = sl.size() - (size_t)(0.25 * fs);
    for (size_t i = from; i < sl.size(); ++i)
        if (!(std::fabs(sl[i]) < kSilent && std::fabs(sr[i]) < kSilent))
            return (long)i;
    return -1;
}

std::unique_ptr<Vexo> preparedEngine(double fs)
{
    return testengine::initPatchEngine(fs);
}

// The global LFO stands still, so the delay reads fixed positions.
void stillLfo(Vexo& e)
{
    e.globLfo.depth = 0.0f;
    e.globLfo.increment = 0;
    e.globLfo.table = e.lfoTables[1];
}

const std::vector<Effect>& effects()
{
    using namespace ctl;
    static const std::vector<Effect> all = {
        {"distortion", dist::kLpClip + 1,
         [](Vexo& e, int type) {
             e.ProcessEvent(kDistType, (float)type / 8.0f);
             e.ProcessEvent(kDistColour, 0.5f);
             e.ProcessEvent(kDistDrive, 0.7f);
             e.ProcessEvent(kDistAmount, 1.0f);
         },
         [](Vexo& e, float** bus, int n) { processDistortion(e, bus, n); }, 1.0},
        {"EQ band 1", eq::kHighShelf + 1,
         [](Vexo& e, int type) {
             e.ProcessEvent(kEq1Type, choiceValue(type, 3));
             e.ProcessEvent(kEq1Freq, 0.3f);
             e.ProcessEvent(kEq1Q, 0.9f);
             e.ProcessEvent(kEq1Gain, 0.9f);
         },
         [](Vexo& e, float** bus, int n) { e.EQ(0, n, bus); }, 1.0},
        {"phaser", FxVintagePhaser::kTypeCount,
         [](Vexo& e, int type) {
             e.ProcessEvent(kPhaserType, (float)type / 6.0f);
             e.ProcessEvent(kPhaserRate, 0.5f);
             e.ProcessEvent(kPhaserFreq, 0.5f);
             e.ProcessEvent(kPhaserFeedback, 0.9f);
             e.ProcessEvent(kPhaserAmount, 0.5f);
             e.ProcessEvent(kPhaserDepth, 0.5f);
         },
         [](Vexo& e, float** bus, int n) { e.phaser->ProcessInsert((unsigned)n, bus); }, 3.0},
        // The shortest decay (half a second) and no pre-delay; the reverb sleeps once
        // the decay time of silence has passed.
        {"reverb", FxReverb::kCathedral + 1,
         [](Vexo& e, int type) {
             e.ProcessEvent(kReverbType, (float)type / 4.0f);
             e.ProcessEvent(kReverbDecay, 0.0f);
             e.ProcessEvent(kReverbDamping, 0.5f);
             e.ProcessEvent(kReverbPredelay, 0.0f);
             e.ProcessEvent(kReverbLowCut, 0.2f);
             e.ProcessEvent(kReverbAmount, 1.0f);
         },
         [](Vexo& e, float** bus, int n) { e.reverb->ProcessInsert((unsigned)n, bus); }, 4.0},
    };
    return all;
}
} // namespace

TEST(EffectTail, EveryEffectAndTypeEndsInSilence)
{
    for (double fs : {44100.0, 96000.0})
        for (const Effect& fx : effects())
            for (int type = 0; type < fx.types; ++type)
            {
                SCOPED_TRACE(::testing::Message() << fx.name << " type " << type << " at " << fs << " Hz");
                auto e = preparedEngine(fs);
                fx.configure(*e, type);
                EXPECT_EQ(residueAfterTail(*e, fx, fs, 1.0), -1);
            }
}

// Every type at every colour position, with feedback 0.5 and the shortest lengths at a
// fast tempo: a line of about 5 ms repeats some 340 times before the check. The
// diffused types fall slowest, by about a tenth each 60 ms.
class DelayTail : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P(DelayTail, EndsInSilenceAtEveryColour)
{
    using namespace ctl;
    const auto [fs, type] = GetParam();
    const Effect fx{"delay", 1, nullptr,
                    [](Vexo& v, float** bus, int n) { v.delay->ProcessInsert((unsigned)n, bus, 480.0f, &v.globLfo); },
                    2.0};
    auto e = preparedEngine(fs);
    stillLfo(*e);
    e->ProcessEvent(kDelayType, (float)type / 8.0f);
    e->ProcessEvent(kDelayFeedback, 0.5f);
    e->ProcessEvent(kDelayAmount, 1.0f);
    e->ProcessEvent(kDelayRateLeft, 1.0f);
    e->ProcessEvent(kDelayRateRight, 1.0f);
    ASSERT_EQ(e->delay->type, type);
    for (int colour = 0; colour <= 128; ++colour)
    {
        SCOPED_TRACE(::testing::Message() << "colour " << colour);
        e->delay->Reset();
        e->ProcessEvent(kDelayColour, (float)colour / 128.0f);
        ASSERT_EQ(e->delay->colour, colour);
        ASSERT_EQ(residueAfterTail(*e, fx, fs, 0.1), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, DelayTail,
                         ::testing::Combine(::testing::Values(44100.0, 96000.0),
                                            ::testing::Range(0, FxDelay::kTypeMax + 1)));
