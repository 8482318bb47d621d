// Choosing, stealing and starting voice slots, and binding regions to notes.
#include <gtest/gtest.h>

#include <cstring>

#include "Random.h"
#include "TestRegions.h"
#include "TestVoiceEngine.h"
#include "Vexo.h"

using testregions::emptyRegion;
using testregions::install;

namespace
{
// Each test starts from a new engine holding one region from emptyRegion(), so AllocVoice has a
// region to bind unless the test installs others or frees them.
class VoiceAllocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = testvoices::makeEngine();
        install(*engine, {emptyRegion()});
    }

    // Marks slots 0..count-1 as sounding notes 40, 41, ... with the given ages.
    void fill(int count, uint32_t firstAge = 100)
    {
        // Ages rise with the slot index (100, 101, ...), so slot 0 is the oldest unless a test
        // changes it; the released flag is left as it was.
        for (int s = 0; s < count; ++s)
        {
            voice& v = engine->voices[s];
            v.active = 1;
            v.note = (int8_t)(40 + s);
            v.age = firstAge + (uint32_t)s;
        }
    }

    std::unique_ptr<Vexo> engine;
};
} // namespace

TEST_F(VoiceAllocation, TakesFirstFreeSlotBelowPolyphony)
{
    engine->polyphony = 8;
    // Slots 0 to 2 are taken, so the first free slot under the polyphony of 8 is 3.
    fill(3);
    engine->AllocVoice(60, 100, 0, 0);
    EXPECT_EQ(engine->voices[3].active, 1);
    EXPECT_EQ(engine->voices[3].note, 60);
    EXPECT_EQ(engine->voices[2].note, 42);   // untouched
    EXPECT_EQ(engine->tailRing, 0);          // nothing stolen

    // Slots at and above the polyphony are never used, even when free.
    fill(8);
    // All eight slots under the polyphony are held, so the note steals one and moves the tail ring
    // from 0 to 1; slot 8 stays idle.
    engine->AllocVoice(61, 100, 0, 0);
    EXPECT_FALSE(engine->voices[8].active);
    EXPECT_EQ(engine->tailRing, 1);
}

TEST_F(VoiceAllocation, StartsTheSlotFromScratch)
{
    // Stale values go into slot 0 first, to show that AllocVoice overwrites each of them.
    voice& v = engine->voices[0];
    v.ampLevel = 0.7f;
    v.released = 1;
    v.position = 1234.5;
    v.lfoPhase[1] = 77;
    engine->glideOffset = -384.0f;
    engine->lfo1FreePhase = 0x12345678u;
    engine->lfoReset[1] = engine->lfoReset[2] = 1;

    engine->AllocVoice(64, 90, 0, 0);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.released, 0);
    EXPECT_EQ(v.note, 64);
    EXPECT_EQ(v.velocity, 90);
    // The pitch is the note times 128: note 64 gives 8192.
    EXPECT_EQ(v.pitch, 64.0f * 128.0f);
    EXPECT_EQ(v.ampLevel, 0.0f);
    EXPECT_EQ(v.position, 0.0);
    EXPECT_EQ(v.lastGain[0], -1.0f);
    EXPECT_EQ(v.lastGain[1], -1.0f);
    EXPECT_EQ(v.lastCutoff, -1000.0f);
    // The engine's glide offset becomes the voice's remaining glide.
    EXPECT_EQ(v.glideRemaining, -384.0f);
    EXPECT_GE(v.randomValue, -1.0f);
    EXPECT_LE(v.randomValue, 1.0f);
    // LFO 1 runs on from the free phase; LFO 2 and 3 start at 0 whatever their switches.
    EXPECT_EQ(v.lfoPhase[0], 0x12345678u);
    EXPECT_EQ(v.lfoPhase[1], 0u);
    EXPECT_EQ(v.lfoPhase[2], 0u);
    EXPECT_EQ(v.sampleRegion, &engine->regions[0]);

    // With LFO 1's reset switch on, its phase starts at 0 rather than the free phase. The note
    // lands in slot 1 because slot 0 is still active.
    engine->lfoReset[0] = 1;
    engine->AllocVoice(65, 90, 0, 0);
    EXPECT_EQ(engine->voices[1].lfoPhase[0], 0u);
}

TEST_F(VoiceAllocation, RandomValueComesFromTheSharedGenerator)
{
    // Restarting the generator before both draws makes AllocVoice's single draw equal r.
    vexo::rand31Restart();
    const int32_t r = vexo::rand31();
    vexo::rand31Restart();
    engine->AllocVoice(60, 100, 0, 0);
    // The draw is mapped as r / 2^30 - 1: r = 1073741824 gives 0.
    EXPECT_EQ(engine->voices[0].randomValue, (float)r * (1.0f / 1073741824.0f) - 1.0f);
}

TEST_F(VoiceAllocation, StealsTheOldestReleasedVoiceBeforeAnOlderHeldOne)
{
    // Slot 0 is the oldest of all but is held. Of the released slots 2 (age 300) and 5 (age 400),
    // the higher age wins, so slot 5 is stolen.
    engine->polyphony = 8;
    fill(8);
    engine->voices[0].age = 5000;   // oldest, but held
    engine->voices[2].released = 1;
    engine->voices[2].age = 300;
    engine->voices[5].released = 1;
    engine->voices[5].age = 400;    // oldest released
    engine->voices[5].ampLevel = 0.25f;

    engine->AllocVoice(72, 100, 0, 0);
    EXPECT_EQ(engine->voices[5].note, 72);
    EXPECT_EQ(engine->voices[5].age, 0u);
    EXPECT_EQ(engine->voices[0].note, 40);

    // The stolen voice sounds on in the first tail slot, released.
    const voice& tail = engine->voices[40];
    // Tail slot 40 holds a copy of the victim: note 40 + 5 = 45, with its level and age kept,
    // marked as released and as a tail.
    EXPECT_EQ(tail.note, 45);
    EXPECT_EQ(tail.ampLevel, 0.25f);
    EXPECT_EQ(tail.age, 400u);
    EXPECT_EQ(tail.released, 1);
    EXPECT_EQ(tail.isTail, 1);
    EXPECT_EQ(tail.active, 1);
    EXPECT_EQ(engine->tailRing, 1);
}

TEST_F(VoiceAllocation, StealsTheOldestHeldVoiceWhenNoneIsReleased)
{
    engine->polyphony = 8;
    fill(8);
    // No slot is released, so the highest age (slot 3, note 43) is stolen and its note moves to
    // tail slot 40.
    engine->voices[3].age = 9000;
    engine->AllocVoice(72, 100, 0, 0);
    EXPECT_EQ(engine->voices[3].note, 72);
    EXPECT_EQ(engine->voices[40].note, 43);
}

TEST_F(VoiceAllocation, EqualAgesStealTheHigherSlot)
{
    struct Case
    {
        const char* what;
        bool released;
    };
    // Each case resets the engine, so the flags from the earlier case are gone.
    for (const Case& c : {Case{"held", false}, Case{"released", true}})
    {
        SCOPED_TRACE(c.what);
        engine->Reset();
        engine->polyphony = 8;
        fill(8);
        for (int s : {1, 4, 6})
        {
            // Slots 1, 4 and 6 share the highest age. The tie goes to the highest index, 6.
            engine->voices[s].age = 7777;
            engine->voices[s].released = c.released;
        }
        engine->AllocVoice(72, 100, 0, 0);
        EXPECT_EQ(engine->voices[6].note, 72);
        EXPECT_EQ(engine->voices[4].note, 44);
    }
}

TEST_F(VoiceAllocation, AgesCompareUnsigned)
{
    engine->polyphony = 8;
    fill(8);
    // 0x80000000 is the greatest age only under an unsigned comparison. A signed one would read it
    // as negative and pick slot 7.
    engine->voices[2].age = 0x80000000u;   // negative as a signed number
    engine->AllocVoice(72, 100, 0, 0);
    EXPECT_EQ(engine->voices[2].note, 72);
}

TEST_F(VoiceAllocation, NineStealsWrapTheTailRing)
{
    engine->polyphony = 8;
    fill(8);
    for (int steal = 0; steal < 9; ++steal)
    {
        // Make the next victim unambiguous: slot steal % 8 is the oldest.
        const int victim = steal % 8;
        // The age set here beats every other age, so each round steals slot steal % 8, and its
        // note 100 + steal goes to the next tail slot. Steal 8 wraps back to slot 40, and the ring
        // ends at 9 % 8 = 1.
        engine->voices[victim].age = 100000u + (uint32_t)steal;
        engine->voices[victim].note = (int8_t)(100 + steal);
        engine->AllocVoice(20, 100, 0, 0);
    }
    // Tails 1..8 went to slots 40..47; the ninth overwrote slot 40.
    EXPECT_EQ(engine->voices[40].note, 108);
    for (int t = 1; t < 8; ++t)
        EXPECT_EQ(engine->voices[40 + t].note, 100 + t) << "tail slot " << 40 + t;
    EXPECT_EQ(engine->tailRing, 1);
}

TEST_F(VoiceAllocation, MonoModeReusesSlotZeroWithoutTail)
{
    // In mono mode the second note restarts slot 0: its level returns to 0 and no tail slot is
    // used.
    engine->monoMode = 1;
    engine->AllocVoice(60, 100, 0, 0);
    engine->voices[0].ampLevel = 0.5f;
    engine->voices[0].age = 640;
    engine->AllocVoice(62, 100, 0, 0);
    EXPECT_EQ(engine->voices[0].note, 62);
    EXPECT_EQ(engine->voices[0].ampLevel, 0.0f);
    EXPECT_FALSE(engine->voices[1].active);
    for (int t = 40; t < 48; ++t)
        EXPECT_FALSE(engine->voices[t].active);
    EXPECT_EQ(engine->tailRing, 0);
}

TEST_F(VoiceAllocation, NoteOutsideEveryRegionStaysActiveAndSilent)
{
    // The only region covers notes 40 to 50, so note 60 matches none and the voice is bound to no
    // region.
    install(*engine, {emptyRegion(40, 50)});
    engine->AllocVoice(60, 100, 0, 0);
    voice& v = engine->voices[0];
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.sampleRegion, nullptr);

    // An LFO rate is set so that a moving phase would show. Age and phase still at 0 after three
    // 64-frame slices mean that rendering skipped the voice.
    engine->lfoRateHz[0] = 5.0f;
    const testvoices::Buses out = testvoices::render(*engine, 64, 3);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.age, 0u);   // skipped entirely
    EXPECT_EQ(v.lfoPhase[0], 0u);
    for (float x : out.mainL)
        ASSERT_EQ(x, 0.0f);
}

TEST_F(VoiceAllocation, WithoutRegionsNoRegionIsBound)
{
    // With the regions freed, the slot is still activated but has nothing to play.
    engine->FreeRegions();
    engine->AllocVoice(60, 100, 0, 0);
    EXPECT_EQ(engine->voices[0].active, 1);
    EXPECT_EQ(engine->voices[0].sampleRegion, nullptr);
}

TEST_F(VoiceAllocation, KeyAndVelocityRangesChooseTheRegion)
{
    region low = emptyRegion(0, 59);
    region soft = emptyRegion(60, 127);
    soft.hiVel = 63;
    region loud = emptyRegion(60, 127);
    loud.loVel = 64;
    region overlap = emptyRegion(62, 62);   // later in the file: wins on its key
    install(*engine, {low, soft, loud, overlap});

    struct Case
    {
        int note, velocity, expected;
    };
    // Note 59 falls only in low. Note 60 splits at velocity 63/64 between soft and loud. Note 62
    // matches soft or loud and also overlap, and the later region, overlap, wins at any velocity.
    const Case cases[] = {{59, 127, 0}, {60, 63, 1}, {60, 64, 2}, {127, 127, 2}, {62, 10, 3}, {62, 120, 3}};
    for (const Case& c : cases)
    {
        engine->Reset();
        engine->AllocVoice((char)c.note, (char)c.velocity, 0, 0);
        EXPECT_EQ(engine->voices[0].sampleRegion, &engine->regions[c.expected])
            << "note " << c.note << " velocity " << c.velocity;
    }
}

TEST_F(VoiceAllocation, WholeLoopStartsWithTheFirstSliceLength)
{
    using testregions::rexSlice;
    using testregions::rexWholeLoop;
    const std::vector<float> data(8, 0.5f);

    struct Case
    {
        const char* what;
        std::vector<int32_t> slicePositions;
        int32_t loopLength;
        float tempo;
        int32_t expected;
    };
    // 3,840 PPQ at 120 BPM are 0.125 s: 5,512.5 frames at 44.1 kHz, rounded down by
    // the 0.4999999; a single slice spans to the loop length.
    const Case cases[] = {
        {"two slices", {0, 3840}, 7680, 120.0f, 5512},
        {"offset start", {960, 4800}, 7680, 120.0f, 5512},
        {"single slice", {0}, 7680, 120.0f, 11025},
        {"faster tempo", {0, 3840}, 7680, 240.0f, 2756},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<region> records;
        for (std::size_t i = 0; i < c.slicePositions.size(); ++i)
            records.push_back(rexSlice(data, 1, (int)i, c.slicePositions[i]));
        records.push_back(rexWholeLoop(c.loopLength, 1));
        install(*engine, records, (int)c.slicePositions.size());
        engine->Reset();
        engine->tempo = c.tempo;
        engine->AllocVoice(35, 100, 0, 0);
        const voice& v = engine->voices[0];
        // The whole-loop record is pushed after the slices, so its index equals the slice count;
        // note 35 binds to it and starts at slice 0 with no fade.
        ASSERT_EQ(v.sampleRegion, &engine->regions[c.slicePositions.size()]);
        EXPECT_EQ(v.sliceIndex, 0);
        EXPECT_EQ(v.fadeCount, 0);
        EXPECT_EQ(v.sliceLength, c.expected);
    }
}
