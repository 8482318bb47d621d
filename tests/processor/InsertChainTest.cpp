// The fixed insert chain on the main bus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ControllerValues.h"
#include "Distortion.h"
#include "DspTables.h"
#include "FxVintagePhaser.h"
#include "InsertChain.h"
#include "Vexo.h"

namespace
{
using namespace ctl::fxon;   // positions of the switches in Vexo::fxOn

// An engine with audible settings for the distortion, both EQ bands and a flanger,
// set directly on the members the chain reads.
std::unique_ptr<Vexo> makeEngine()
{
    buildGlobalTables(44100.0f);
    auto e = std::make_unique<Vexo>();
    e->sampleRate = 44100.0;
    e->distType = 4;           // LP+Valve
    e->distColour = 0.7f;
    e->distDrive = 0.8f;
    e->distAmount = 1.0f;
    e->eqType[0] = 0;
    e->eqFreq[0] = 800.0f;
    e->eqQ[0] = 2.0f;
    e->eqGain[0] = 6.0f;
    e->eqType[1] = 2;
    e->eqFreq[1] = 3000.0f;
    e->eqQ[1] = 1.0f;
    e->eqGain[1] = 0.3f;
    const float flanger[6] = {3.0f / 6.0f, 0.4f, 0.8f, 0.6f, 0.9f, 0.5f};
    for (int i = 0; i < 6; ++i)
        e->phaser->ApplyController(79 + i, flanger[i]);
    return e;
}

std::vector<float> testSignal(size_t n, double seed)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (float)(0.8 * std::sin(seed + 0.0004 * (double)i * (double)i));
    return v;
}

bool same(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

TEST(InsertChain, AllSwitchesOffLeaveTheBus)
{
    auto e = makeEngine();
    auto l = testSignal(2048, 0.0), r = testSignal(2048, 1.0);
    const auto l0 = l, r0 = r;
    float* bus[2] = {l.data(), r.data()};
    runInsertChain(*e, bus, 2048);
    EXPECT_TRUE(same(l, l0));
    EXPECT_TRUE(same(r, r0));
    // Nothing ran, so nothing moved.
    EXPECT_EQ(e->distLevels[0], -1.0f);
    EXPECT_EQ(e->phaser->modDelay.left->writeSegment->count, 0);
}

TEST(InsertChain, FixedOrder)
{
    // The chain equals the stages run one after the other in the order distortion,
    // EQ 1, EQ 2, phaser; so the flanger's echo is of the distorted, equalised signal.
    // The order controllers 323..328 change nothing.
    auto chained = makeEngine();
    auto byHand = makeEngine();
    for (int sw : {kDistortion, kEq1, kEq2, kPhaser})
        chained->fxOn[sw] = 1;
    const float reversedOrder[6] = {5, 4, 3, 2, 1, 0};
    for (int i = 0; i < 6; ++i)
        chained->ProcessEvent(323 + i, reversedOrder[i]);

    auto cl = testSignal(3000, 0.0), cr = testSignal(3000, 0.7);
    auto hl = cl, hr = cr;
    for (size_t pos = 0; pos < cl.size(); pos += 500)
    {
        float* cbus[2] = {cl.data() + pos, cr.data() + pos};
        runInsertChain(*chained, cbus, 500);

        float* hbus[2] = {hl.data() + pos, hr.data() + pos};
        processDistortion(*byHand, hbus, 500);
        byHand->EQ(0, 500, hbus);
        byHand->EQ(1, 500, hbus);
        byHand->phaser->ProcessInsert(500, hbus);
    }
    EXPECT_TRUE(same(cl, hl));
    EXPECT_TRUE(same(cr, hr));

    // The stages do not commute: the flanger before the distortion sounds different.
    auto other = makeEngine();
    auto ol = testSignal(3000, 0.0), orr = testSignal(3000, 0.7);
    for (size_t pos = 0; pos < ol.size(); pos += 500)
    {
        float* obus[2] = {ol.data() + pos, orr.data() + pos};
        other->phaser->ProcessInsert(500, obus);
        processDistortion(*other, obus, 500);
        other->EQ(0, 500, obus);
        other->EQ(1, 500, obus);
    }
    EXPECT_FALSE(same(cl, ol));
}

TEST(InsertChain, EachSwitchRunsOnlyItsStage)
{
    struct Row { int sw; void (*stage)(Vexo&, float**, int); };
    const Row rows[] = {
        {kDistortion, [](Vexo& e, float** b, int n) { processDistortion(e, b, n); }},
        {kEq1, [](Vexo& e, float** b, int n) { e.EQ(0, n, b); }},
        {kEq2, [](Vexo& e, float** b, int n) { e.EQ(1, n, b); }},
        {kPhaser, [](Vexo& e, float** b, int n) { e.phaser->ProcessInsert((unsigned)n, b); }},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.sw);
        auto chained = makeEngine();
        auto byHand = makeEngine();
        chained->fxOn[r.sw] = 1;
        auto cl = testSignal(1500, 0.3), cr = testSignal(1500, 0.9);
        auto hl = cl, hr = cr;
        float* cbus[2] = {cl.data(), cr.data()};
        float* hbus[2] = {hl.data(), hr.data()};
        runInsertChain(*chained, cbus, 1500);
        r.stage(*byHand, hbus, 1500);
        EXPECT_TRUE(same(cl, hl));
        EXPECT_TRUE(same(cr, hr));
        EXPECT_FALSE(same(cl, testSignal(1500, 0.3)));
    }
}
