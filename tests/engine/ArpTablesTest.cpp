// The arpeggiator's per-tick key and velocity tables.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControllerIds.h"
#include "Vexo.h"

namespace
{
// Step parameters as the plug-in sends them: key 0..128 and velocity 0..129.
float key(int k) { return (float)k / 128.0f; }
float vel(int v) { return (float)v / 129.0f; }

// Gate parameter -100..100 and swing parameter -100..100, normalised.
float percent(int p) { return (float)(p + 100) / 200.0f; }

struct Pattern
{
    std::unique_ptr<Vexo> e = std::make_unique<Vexo>();

    Pattern(int gate, int swing)
    {
        e->ProcessEvent(ctl::kArpLength, percent(gate));
        e->ProcessEvent(ctl::kArpSwing, percent(swing));
    }
    void step(int i, int k, int v)
    {
        e->ProcessEvent(256 + i, key(k));
        e->ProcessEvent(288 + i, vel(v));
    }
    // Positions that hold a written entry.
    std::vector<int> written() const
    {
        std::vector<int> at;
        for (int t = 0; t < Vexo::kArpTableSize; ++t)
            if (e->arpKeyTable[t] != 1.0f || e->arpVelTable[t] != 1.0f)
                at.push_back(t);
        return at;
    }
};
} // namespace

TEST(ArpTables, NoteStepsStartOnTheirStepAndTheRestHolds)
{
    Pattern p(0, 0);
    for (int i = 0; i < 32; ++i)
        p.step(i, 1 + i, 10 + i);
    for (int t = 0; t < Vexo::kArpTableSize; ++t)
    {
        const bool start = t % 32 == 0;
        ASSERT_EQ(p.e->arpKeyTable[t], start ? key(1 + t / 32) : 1.0f) << t;
        ASSERT_EQ(p.e->arpVelTable[t], start ? vel(10 + t / 32) : 1.0f) << t;
    }
    // Steps beyond the step count are written too.
    p.e->ProcessEvent(ctl::kArpSteps, 0.0f);
    p.step(31, 5, 6);
    EXPECT_EQ(p.e->arpKeyTable[992], key(5));
}

TEST(ArpTables, SwingMovesEveryThirdStepOfFour)
{
    struct Row { int swing; int step2At; };
    const Row rows[] = {{-100, 40}, {0, 64}, {100, 88}, {50, 76}};
    for (const auto& r : rows)
    {
        Pattern p(0, r.swing);
        for (int i = 0; i < 32; ++i)
            p.step(i, 13, 64);
        std::vector<int> expected;
        for (int i = 0; i < 32; ++i)
            expected.push_back(32 * i + (i % 4 == 2 ? r.step2At - 64 : 0));
        EXPECT_EQ(p.written(), expected) << "swing " << r.swing;
        EXPECT_EQ(p.e->arpKeyTable[r.step2At], key(13));
    }
}

TEST(ArpTables, GateMovesOnlyRests)
{
    struct Row { int gate; int offset; };
    const Row rows[] = {{-100, -31}, {0, 0}, {100, 31}};
    for (const auto& r : rows)
    {
        Pattern p(r.gate, 0);
        if (r.gate == -100)
        {
            EXPECT_EQ(p.e->arpGate, -31);
        }
        // Odd steps rest, even steps play.
        for (int i = 0; i < 32; ++i)
            p.step(i, i % 2 ? 0 : 20, 64);
        std::vector<int> expected;
        for (int i = 0; i < 32; ++i)
            expected.push_back(32 * i + (i % 2 ? r.offset : 0));
        EXPECT_EQ(p.written(), expected) << "gate " << r.gate;
        // The last rest just reaches the end of the table.
        if (r.gate == 100)
        {
            EXPECT_EQ(p.e->arpKeyTable[1023], 0.0f);
        }
    }
}

TEST(ArpTables, PositionsAreHeldInTheTable)
{
    // A rest on step 0 with the gate at -31 lands on tick 0.
    Pattern p(-100, 0);
    for (int i = 0; i < 32; ++i)
        p.step(i, 0, 7);
    EXPECT_EQ(p.e->arpKeyTable[0], 0.0f);
    EXPECT_EQ(p.e->arpVelTable[0], vel(7));
    EXPECT_EQ(p.written().front(), 0);

    // Members set beyond their range still stay inside the table.
    for (int gate : {-5000, 5000})
    {
        p.e->arpGate = gate;
        for (float swing : {-1e30f, 1e30f, 40.0f})
        {
            p.e->arpSwing = swing;
            p.e->RebuildArpTables();
            for (int t : p.written())
            {
                EXPECT_GE(t, 0);
                EXPECT_LT(t, Vexo::kArpTableSize);
            }
        }
    }
}

TEST(ArpTables, LaterStepsWinAtTheSamePosition)
{
    // A rest on step 1 with the gate at +8 and a note on step 2 swung back by 24 both
    // land on tick 40: step 2 wins.
    Vexo e;
    e.ProcessEvent(ctl::kArpLength, 39.5f / 62.0f);
    ASSERT_EQ(e.arpGate, 8);
    e.ProcessEvent(ctl::kArpSwing, 0.0f);
    e.ProcessEvent(ctl::kArpStepKeys + 1, key(0));
    e.ProcessEvent(ctl::kArpStepVels + 1, vel(90));
    e.ProcessEvent(ctl::kArpStepKeys + 2, key(25));
    e.ProcessEvent(ctl::kArpStepVels + 2, vel(30));
    EXPECT_EQ(e.arpKeyTable[40], key(25));
    EXPECT_EQ(e.arpVelTable[40], vel(30));
}
