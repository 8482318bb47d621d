// Block-rate modulation: synced LFO rates, LFO 2's rate and phase, the curve overrides
// and the global LFO the delay reads.
#include <gtest/gtest.h>

#include <cmath>

#include "BlockModulation.h"
#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "ControllerValues.h"
#include "ProcessorHarness.h"

namespace
{
using namespace ctl::src;   // source ids as the matrix stores them

// Wraps one engine prepared at 44100 Hz with the tempo at 120 BPM and LFO 2 free running at raw
// rate 0.5, so each test starts from the same state and changes only what it checks.
struct Engine
{
    Vexo e;
    Engine()
    {
        e.Prepare(44100.0);
        e.tempo = 120.0f;
        e.lfoSync[1] = 0;
        e.lfoRateRaw[1] = 0.5f;
    }
    // Writes one modulation matrix row and lifts highestModSlot to j when j lies above it, so a
    // slot set after a lower one is still inside the recorded range.
    void slot(int j, int source, int destination, double amount)
    {
        e.modSource[j] = (uint8_t)source;
        e.modDest[j] = (uint8_t)destination;
        e.modAmount[j] = amount;
        if (j > e.highestModSlot)
            e.highestModSlot = j;
    }
};
} // namespace

TEST(BlockModulation, Lfo2AtOneHertzAndItsTable)
{
    Engine m;
    // Synced at 120 BPM, the raw value 0.5 is a half note: 1 Hz.
    m.e.lfoSync[1] = 1;
    runBlockRateModulation(m.e);
    // A half note lasts 32 × 3.75 / 120 = 1 second at 120 BPM, so the synced rate is exactly 1 Hz.
    EXPECT_EQ(m.e.lfoRateHz[1], 1.0f);
    EXPECT_EQ(m.e.globLfo.increment, 97391u);
    EXPECT_EQ(m.e.globLfo.depth, 0.0f);
    EXPECT_EQ(m.e.globLfo.table, m.e.lfoTables[1]);

    // Free running: 0.1 Hz at 0, 100 Hz at 1.
    m.e.lfoSync[1] = 0;
    m.e.lfoRateRaw[1] = 0.0f;
    runBlockRateModulation(m.e);
    EXPECT_EQ(m.e.lfoRateHz[1], std::exp(0.0f) * 0.1f);
    m.e.lfoRateRaw[1] = 1.0f;
    runBlockRateModulation(m.e);
    // The free rate is 0.1 × exp(raw × 6.9077554); that exponent is ln 1000, so raw 1 gives 0.1 ×
    // 1000 = 100 Hz.
    EXPECT_EQ(m.e.lfoRateHz[1], std::exp(6.9077554f) * 0.1f);
    EXPECT_EQ(m.e.globLfo.increment, (uint32_t)(m.e.lfoRateHz[1] * m.e.phasePerHz));
}

TEST(BlockModulation, Lfo2RateIsModulatedAndKeptInRange)
{
    struct Case
    {
        bool synced;
        float raw;
        double amount;
        float expectedHz;
    };
    const float hz100 = std::exp(6.9077554f) * 0.1f;
    const float hzTenth = 0.1f;
    // A synced rate is 1 / (length × 3.75 / tempo); entries 26 and 0 are the two ends the held
    // index can reach.
    const float syncedTop = (float)(1.0 / (lengths[26] * 3.75 / 120.0));
    const float syncedBottom = (float)(1.0 / (lengths[0] * 3.75 / 120.0));
    // The amount is added to the raw value and the sum held in 0..1 before the rate is derived:
    // 0.25 + 0.25 = 0.5 gives 0.1 × exp(0.5 × 6.9077554), about 3.16 Hz.
    const Case cases[] = {
        {false, 0.25f, 0.25, std::exp(0.5f * 6.9077554f) * 0.1f},
        {false, 0.8f, 1.0, hz100},        // 1.8 is held at the top
        {false, 0.2f, -1.0, hzTenth},     // -0.8 at the bottom
        {true, 0.8f, 1.0, syncedTop},     // never beyond the last length
        {true, 0.2f, -1.0, syncedBottom},
    };
    for (const Case& c : cases)
    {
        Engine m;
        m.e.lfoSync[1] = c.synced;
        m.e.lfoRateRaw[1] = c.raw;
        m.slot(3, kConst, 35, c.amount);
        runBlockRateModulation(m.e);
        EXPECT_EQ(m.e.lfoRateHz[1], c.expectedHz) << c.synced << " " << c.raw << " " << c.amount;
        // The controller's own value is untouched.
        EXPECT_EQ(m.e.lfoRateRaw[1], c.raw);
    }
}

TEST(BlockModulation, Lfo2PhaseOnlyInBlocksWithANoteOn)
{
    Engine m;
    m.slot(0, kConst, 44, 0.5);
    m.e.globLfo.phase = 123;
    // No note-on in this block, so the phase offset is not applied and the phase keeps 123.
    runBlockRateModulation(m.e);
    EXPECT_EQ(m.e.globLfo.phase, 123u);

    m.e.noteOnInBlock = 1;
    runBlockRateModulation(m.e);
    // The offset is a share of a 2^32 cycle: 0.5 × 2^32 = 0x80000000, and the flag is cleared so
    // later blocks leave the phase alone.
    EXPECT_EQ(m.e.globLfo.phase, 0x80000000u);
    EXPECT_EQ(m.e.noteOnInBlock, 0);

    // A negative offset counts backwards from a whole cycle.
    m.slot(0, kConst, 44, -0.25);
    m.e.noteOnInBlock = 1;
    runBlockRateModulation(m.e);
    // -0.25 becomes 1 - 0.25 = 0.75 of a cycle, 0xC0000000; -1 gives a whole cycle, which wraps to
    // 0.
    EXPECT_EQ(m.e.globLfo.phase, 0xC0000000u);
    m.slot(0, kConst, 44, -1.0);
    m.e.noteOnInBlock = 1;
    runBlockRateModulation(m.e);
    EXPECT_EQ(m.e.globLfo.phase, 0u);
}

TEST(BlockModulation, CurveOverrides)
{
    struct Case
    {
        double amount;
        double c;
    };
    // Each amount maps to c = amount × 0.5 + 0.5 held in 0.01..0.99: 1 → 0.99, 0 → 0.5, -1 → 0.01,
    // 0.5 → 0.75.
    for (Case k : {Case{1.0, 0.99}, Case{0.0, 0.5}, Case{-1.0, 0.01}, Case{0.5, 0.75}})
    {
        for (int destination : {94, 95})
        {
            Engine m;
            m.slot(0, kConst, destination, k.amount);
            runBlockRateModulation(m.e);
            // Destination 94 fills curveOverride[0] and 95 fills curveOverride[1]; neither
            // switches on the third entry.
            const curveEntry& entry = m.e.curveOverride[destination == 94 ? 0 : 1];
            const curveEntry& other = m.e.curveOverride[destination == 94 ? 1 : 0];
            EXPECT_EQ(entry.on, 1);
            EXPECT_EQ(other.on, 0);
            EXPECT_EQ(m.e.curveOverride[2].on, 0);
            EXPECT_DOUBLE_EQ(entry.values[0], k.c);
            // The two ratios are reciprocal: for c = 0.75 they are 1/3 and 3.
            EXPECT_DOUBLE_EQ(entry.values[1], (1.0 - k.c) / k.c);
            EXPECT_DOUBLE_EQ(entry.values[2], k.c / (1.0 - k.c));
        }
    }
    // The flag stays raised when the slot is routed elsewhere.
    Engine m;
    m.slot(0, kConst, 94, 1.0);
    runBlockRateModulation(m.e);
    m.slot(0, kConst, 5, 1.0);
    runBlockRateModulation(m.e);
    EXPECT_EQ(m.e.curveOverride[0].on, 1);
}

TEST(BlockModulation, BlockLevelSourceValues)
{
    Engine m;
    m.e.voices[0].ampLevel = 0.5f;
    // 700 << 21 puts 700 in the top eleven bits of voice 0's LFO 2 phase, and that source reads
    // lfoTables[1][700], here 0.25.
    m.e.voices[0].lfoPhase[1] = 700u << 21;
    m.e.lfoTables[1][700] = 0.25f;
    m.e.modWheelSmoothed = 0.4;
    struct Case
    {
        int source;
        double value;
    };
    for (Case c : {Case{kConst, 1.0}, Case{kWheel, 0.4}, Case{kAmpEnv, 0.5}, Case{kLfo2, 0.25},
                   Case{kVelocity, 0.0}, Case{kNote, 0.0}})
    {
        m.slot(0, c.source, 94, 1.0);
        runBlockRateModulation(m.e);
        // Amount 1 times the source value, mapped like the amounts above: the wheel's 0.4 gives
        // 0.7, velocity and note give 0 and so 0.5.
        const double expected = std::min(0.99, std::max(0.01, c.value * 0.5 + 0.5));
        EXPECT_DOUBLE_EQ(m.e.curveOverride[0].values[0], expected) << c.source;
    }
    // A slot without a source is skipped.
    m.e.curveOverride[1].on = 0;
    m.slot(0, 0, 95, 1.0);
    runBlockRateModulation(m.e);
    EXPECT_EQ(m.e.curveOverride[1].on, 0);
}

TEST(BlockModulation, SyncedRatesFollowTheTempo)
{
    Engine m;
    m.e.lfoSync[0] = 1;
    m.e.lfoRateRaw[0] = 0.5f;   // a half note
    m.e.lfoSync[2] = 0;
    m.e.lfoRateHz[2] = 3.0f;
    m.e.tempo = 90.0f;
    refreshSyncedLfoRates(m.e);
    // 32 × 3.75 / 90 ≈ 1.333 s, so the half note runs at 0.75 Hz; LFO 3 is not synced, so its rate
    // stays as set.
    EXPECT_EQ(m.e.lfoRateHz[0], (float)(1.0 / (32.0 * 3.75 / 90.0)));
    EXPECT_EQ(m.e.lfoRateHz[2], 3.0f);
    m.e.lfoRateRaw[0] = 7.0f;   // beyond the table: the last length
    refreshSyncedLfoRates(m.e);
    EXPECT_EQ(m.e.lfoRateHz[0], (float)(1.0 / (lengths[26] * 3.75 / 90.0)));
}

TEST(BlockModulation, GlobalLfoRunsOnFromBlockToBlock)
{
    // Blocks of 300 frames; the phase gains one increment per frame and wraps modulo 2^32, so each
    // block adds 300 increments.
    harness::Rig r(300);
    r.e.lfoSync[1] = 0;
    r.e.ProcessEvent(ctl::kLfo2Rate, 0.5f);
    r.e.globLfo.phase = 5;
    r.block();
    const uint32_t increment = r.e.globLfo.increment;
    EXPECT_EQ(increment, (uint32_t)(r.e.lfoRateHz[1] * r.e.phasePerHz));
    EXPECT_EQ(r.e.globLfo.phase, 5u + increment * 300u);
    r.block();
    EXPECT_EQ(r.e.globLfo.phase, 5u + increment * 600u);

    // Nothing moves while a loader holds the engine.
    r.e.loadingPatch = 1;
    r.block();
    EXPECT_EQ(r.e.globLfo.phase, 5u + increment * 600u);
    r.e.loadingPatch = 0;
}
