// The constructed engine, its bank and Reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ControllerIds.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "Vexo.h"

namespace
{
// Compares raw bytes, so a float counts as zero only when every bit is clear (-0.0f fails). For n
// of 0 the loop never runs and the result is true.
bool allZero(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0)
            return false;
    return true;
}
} // namespace

// Every one of the kBankSize slots must equal the built-in initpatch record, except controllers
// 323 to 328, which hold each slot's effect order.
TEST(EngineConstruction, BankHolds128InitPatches)
{
    auto e = std::make_unique<Vexo>();
    for (int s = 0; s < Vexo::kBankSize; ++s)
    {
        const preset& p = e->presets[s];
        EXPECT_STREQ(p.name, "Init Patch") << s;
        EXPECT_EQ(p.comment[0], 0);
        // The effect order starts as the identity: controller 323 holds 0, 324 holds 1, and so on
        // up to 328 holding 5.
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(p.controllers[323 + slot], (float)slot);
        EXPECT_TRUE(allZero(p.reserved, sizeof(p.reserved)));
        EXPECT_EQ(p.fileName[0], 0);
        // Everything but the effect order is the built-in record.
        for (int id = 0; id < 512; ++id)
            if (id < 323 || id > 328)
            {
                // Only ids below 323 or above 328 are compared. Streaming the id makes a failure
                // name the controller that differs.
                EXPECT_EQ(p.controllers[id], initpatch.controllers[id]) << id;
            }
    }
}

// Spot-checks stored values of the built-in record. EXPECT_EQ on floats is exact equality, so
// literals such as 1.000001f or 0.6666667f must round to the very float stored.
TEST(EngineConstruction, InitPatchValues)
{
    struct Row { int id; float value; };
    const Row rows[] = {
        {0, 0}, {1, 0.5f}, {2, 0.5f}, {19, 0.505f}, {20, 1}, {23, 0.495f}, {33, 0.6666667f},
        {74, 0.365001f}, {90, 0.515f}, {105, 0.5f}, {110, 0.5f}, {111, 0}, {114, 1},
        {128, 1.000001f}, {129, 0}, {160, 1.000001f}, {161, 0.5f}, {191, 0.5f}, {192, 3.000001f},
        {193, 0}, {256, 0.007815f}, {257, 0}, {262, 0.01f}, {288, 0.5f}, {320, 0.230003f},
        {321, 0.140001f}, {322, 0}, {323, 0}, {336, 0}, {511, 0},
    };
    // The id is streamed so a mismatch reports which controller differs.
    for (const auto& r : rows)
        EXPECT_EQ(initpatch.controllers[r.id], r.value) << r.id;
    EXPECT_STREQ(initpatch.name, "Init Patch");
    EXPECT_TRUE(allZero(initpatch.reserved, sizeof(initpatch.reserved)));
    EXPECT_TRUE(allZero(initpatch.folder, sizeof(initpatch.folder)));
    EXPECT_TRUE(allZero(initpatch.fileName, sizeof(initpatch.fileName)));
}

// Checks the constructor's defaults. The sample rate starts at 5000 and the output gain at -1.
TEST(EngineConstruction, Members)
{
    auto e = std::make_unique<Vexo>();
    EXPECT_EQ(e->polyphony, 12);
    EXPECT_EQ(e->currentProgram, 0);
    EXPECT_EQ(e->tempo, 120.0f);
    EXPECT_EQ(e->sampleRate, 5000.0);
    EXPECT_EQ(e->patchVersion, 20);
    EXPECT_EQ(e->bendRangeUp, 2);
    EXPECT_EQ(e->bendRangeDown, 2);
    EXPECT_EQ(e->masterVolume, 1.0f);
    EXPECT_EQ(e->lastOutputGain, -1.0f);
    EXPECT_EQ(e->cutoffTarget, 0.5f);
    EXPECT_EQ(e->cutoffSmoothed, 0.5f);
    EXPECT_EQ(e->filterEnvAmount, 0.5f);
    EXPECT_EQ(e->arpRestartFrame, -1);
    EXPECT_EQ(e->arpStep, 0);
    // voicesSize is 48, the same count the Reset test below uses when it copies the voice array by
    // bytes.
    EXPECT_EQ(e->voicesSize, 48);
    EXPECT_EQ(e->regionCount, 0);
    EXPECT_EQ(e->regions, nullptr);
    EXPECT_EQ(e->tailRing, 0);
    // Both flags are atomics read through load(). Both start at 0: not loading a patch and not
    // rendering.
    EXPECT_EQ(e->loadingPatch.load(), 0);
    EXPECT_EQ(e->renderBusy.load(), 0);
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_EQ(e->lfoRampPower[n], 1.0f);
        EXPECT_EQ(e->lfoSkew[n], 1.0f);
        EXPECT_EQ(e->lfoSync[n], 0);
        EXPECT_EQ(e->curveOverride[n].on, 0);
        // ASSERT rather than EXPECT: a null table would make the allZero call below read through
        // null.
        ASSERT_NE(e->lfoTables[n], nullptr);
        // Each LFO table holds kLfoTableSize floats, and all of them start at zero.
        EXPECT_TRUE(allZero(e->lfoTables[n], sizeof(float) * Vexo::kLfoTableSize));
    }
    EXPECT_TRUE(allZero(e->arpNoteStream, sizeof(float) * Vexo::kStreamFrames));
    EXPECT_TRUE(allZero(e->arpVelStream, sizeof(float) * Vexo::kStreamFrames));
    // Members the first preset push sets start zeroed rather than undefined.
    EXPECT_TRUE(allZero(e->controllers, sizeof(e->controllers)));
    EXPECT_TRUE(allZero(e->instrumentFolder, sizeof(e->instrumentFolder)));
    // These objects are created with the engine, so a later dereference in other tests assumes
    // non-null.
    ASSERT_NE(e->sendBus[0], nullptr);
    ASSERT_NE(e->sendBus[1], nullptr);
    ASSERT_NE(e->phaser, nullptr);
    ASSERT_NE(e->delay, nullptr);
    ASSERT_NE(e->reverb, nullptr);
    // Constructed through Reset.
    EXPECT_EQ(e->lastNote, -1);
    EXPECT_EQ(e->arpNote, -1);
    EXPECT_EQ(e->arpSecondNote, -1);
    EXPECT_EQ(e->arpCurrentVel, 0.5f);
    EXPECT_EQ(e->noGlideNext, 1);
    // The first distortion level starts at -1, the same value Reset restores after dirty sets 0.7.
    EXPECT_EQ(e->distLevels[0], -1.0f);
}

namespace
{
// A copy of everything Reset must leave alone, to compare before and after.
struct Kept
{
    // The raw controller array is kept whole so a memcmp can catch a change to any of the 512
    // entries.
    float controllers[512];
    int polyphony;
    double modWheel;
    float cutoffTarget, masterVolume, filterResonance;
    uint8_t filterType, monoMode, arpOn;
    float lfoRateHz[3];
    // The whole preset array as raw bytes, so a change anywhere in any slot fails the comparison,
    // padding bytes included.
    std::vector<uint8_t> bank;

    // Takes the snapshot by copying: scalars through the initialiser list, arrays with memcpy.
    explicit Kept(const Vexo& e)
        : polyphony(e.polyphony), modWheel(e.modWheel), cutoffTarget(e.cutoffTarget),
          masterVolume(e.masterVolume), filterResonance(e.filterResonance), filterType(e.filterType),
          monoMode(e.monoMode), arpOn(e.arpOn),
          bank(reinterpret_cast<const uint8_t*>(e.presets),
               reinterpret_cast<const uint8_t*>(e.presets) + sizeof(preset) * Vexo::kBankSize)
    {
        std::memcpy(controllers, e.controllers, sizeof(controllers));
        std::memcpy(lfoRateHz, e.lfoRateHz, sizeof(lfoRateHz));
    }

    // Arrays are compared with memcmp, which checks bit patterns rather than float equality.
    void expectSame(const Vexo& e) const
    {
        EXPECT_EQ(std::memcmp(controllers, e.controllers, sizeof(controllers)), 0);
        EXPECT_EQ(polyphony, e.polyphony);
        EXPECT_EQ(modWheel, e.modWheel);
        EXPECT_EQ(cutoffTarget, e.cutoffTarget);
        EXPECT_EQ(masterVolume, e.masterVolume);
        EXPECT_EQ(filterResonance, e.filterResonance);
        EXPECT_EQ(filterType, e.filterType);
        EXPECT_EQ(monoMode, e.monoMode);
        EXPECT_EQ(arpOn, e.arpOn);
        EXPECT_EQ(std::memcmp(lfoRateHz, e.lfoRateHz, sizeof(lfoRateHz)), 0);
        EXPECT_EQ(std::memcmp(bank.data(), e.presets, bank.size()), 0);
    }
};

// Puts nonzero values in every kind of playing state. It also changes settings (cutoff target, mod
// wheel, polyphony, filter type, a preset name) so a test can tell what Reset clears from what it
// keeps.
void dirty(Vexo& e)
{
    for (int v = 0; v < Vexo::kVoiceSlots; ++v)
    {
        // All kVoiceSlots voices are marked active with distinct ages, so a Reset that skipped any
        // slot would leave nonzero bytes.
        e.voices[v].active = 1;
        e.voices[v].age = 1000u + (uint32_t)v;
        e.voices[v].position = 12.5;
    }
    e.monoHeld[60] = 1;
    e.arpHeld[64] = 100;
    e.lastNote = 60;
    e.arpNote = 61;
    e.arpSecondNote = 62;
    e.arpCurrentVel = 0.9f;
    e.arpCurrentKey = 3;
    e.pitchBend = 0.5;
    e.footPedal = 0.25;
    e.expression = 0.75;
    e.aftertouch = 0.125;
    e.glideOffset = 256;
    e.noGlideNext = 0;
    e.arpClock = 17.5;
    e.dcState[2] = 0.3f;
    e.distLevels[0] = 0.7f;
    e.distState[1][3] = 0.2f;
    e.eqState[9] = 0.1f;
    // Target and smoothed cutoff are made to differ (0.8 and 0.2), so the test can see Reset copy
    // the target into the smoothed value.
    e.cutoffTarget = 0.8f;
    e.cutoffSmoothed = 0.2f;
    e.controllers[ctl::kFilterCutoff] = 0.8f;
    e.modWheel = 0.6;
    e.polyphony = 20;
    e.filterType = 3;
    // Turns slot 7's name into "Znit Patch", a bank change that Reset must keep.
    e.presets[7].name[0] = 'Z';
}
} // namespace

TEST(EngineReset, ClearsPlayingStateAndKeepsSettings)
{
    auto e = std::make_unique<Vexo>();
    dirty(*e);
    // The snapshot is taken after dirty, so the kept values are the dirtied ones, such as
    // polyphony 20 and filter type 3.
    const Kept kept(*e);
    e->Reset();

    for (int v = 0; v < Vexo::kVoiceSlots; ++v)
        EXPECT_TRUE(allZero(&e->voices[v], sizeof(voice))) << v;
    EXPECT_TRUE(allZero(e->monoHeld, sizeof(e->monoHeld)));
    EXPECT_TRUE(allZero(e->arpHeld, sizeof(e->arpHeld)));
    EXPECT_TRUE(allZero(e->dcState, sizeof(e->dcState)));
    EXPECT_TRUE(allZero(e->distState, sizeof(e->distState)));
    EXPECT_TRUE(allZero(e->eqState, sizeof(e->eqState)));
    EXPECT_EQ(e->lastNote, -1);
    EXPECT_EQ(e->arpNote, -1);
    EXPECT_EQ(e->arpSecondNote, -1);
    EXPECT_EQ(e->arpCurrentVel, 0.5f);
    EXPECT_EQ(e->arpCurrentKey, 0.0f);
    EXPECT_EQ(e->pitchBend, 0.0);
    EXPECT_EQ(e->footPedal, 0.0);
    EXPECT_EQ(e->expression, 0.0);
    EXPECT_EQ(e->aftertouch, 0.0);
    EXPECT_EQ(e->glideOffset, 0.0f);
    EXPECT_EQ(e->noGlideNext, 1);
    EXPECT_EQ(e->arpClock, 0.0);
    EXPECT_EQ(e->distLevels[0], -1.0f);
    // After Reset the smoothed cutoff jumps to the target, here 0.8, instead of gliding to it.
    EXPECT_EQ(e->cutoffSmoothed, e->cutoffTarget);
    kept.expectSame(*e);
}

// Reset must be idempotent: a second call on already-reset state changes no voice byte, no kept
// setting and no cutoff.
TEST(EngineReset, TwiceInARowGivesTheSameState)
{
    auto a = std::make_unique<Vexo>();
    dirty(*a);
    a->Reset();
    // Copies the 48 voices as raw bytes right after the first Reset.
    std::vector<uint8_t> voicesOnce(reinterpret_cast<uint8_t*>(a->voices),
                                    reinterpret_cast<uint8_t*>(a->voices) + sizeof(voice) * 48);
    const Kept once(*a);
    const float cutoffOnce = a->cutoffSmoothed;
    a->Reset();
    EXPECT_EQ(std::memcmp(voicesOnce.data(), a->voices, voicesOnce.size()), 0);
    once.expectSame(*a);
    EXPECT_EQ(a->cutoffSmoothed, cutoffOnce);
    EXPECT_EQ(a->lastNote, -1);
}

// comparefn is a qsort-style comparator on preset names.
TEST(EngineSort, ComparefnOrdersDashNamesLast)
{
    preset a{}, b{};
    auto cmp = [&](const char* x, const char* y) {
        std::strcpy(a.name, x);
        std::strcpy(b.name, y);
        return comparefn(&a, &b);
    };
    // When exactly one name starts with '-', the result is exactly 100 or -100, putting the dash
    // name after the other.
    EXPECT_EQ(cmp("-x", "abc"), 100);
    EXPECT_EQ(cmp("abc", "-x"), -100);
    EXPECT_LT(cmp("Bass", "Lead"), 0);
    EXPECT_GT(cmp("Lead", "Bass"), 0);
    EXPECT_EQ(cmp("Same", "Same"), 0);
    // 'B' is byte 0x42 and 'a' is 0x61, so the comparison is case-sensitive.
    EXPECT_LT(cmp("B", "a"), 0);   // byte-wise: upper case first
    // Two dash names are ordered consistently in both directions.
    EXPECT_LT(cmp("-a", "-b"), 0);
    EXPECT_GT(cmp("-b", "-a"), 0);
    EXPECT_EQ(cmp("-a", "-a"), 0);
}

TEST(EngineSort, BankSortPutsDashNamesAfterAllOthers)
{
    // Eight presets, three of which have dash names.
    std::vector<preset> bank(8);
    const char* names[] = {"-z", "Pad", "-a", "Bass", "Lead", "-m", "Arp", "Keys"};
    for (int i = 0; i < 8; ++i)
    {
        // Zeroes each record so every byte past the copied name is defined.
        std::memset(&bank[i], 0, sizeof(preset));
        std::strcpy(bank[i].name, names[i]);
    }
    // std::qsort with comparefn must give the five plain names in byte order, followed by the
    // three dash names.
    std::qsort(bank.data(), bank.size(), sizeof(preset), comparefn);
    const char* expected[] = {"Arp", "Bass", "Keys", "Lead", "Pad"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(bank[i].name, expected[i]);
    // Only the dash is checked for the last three slots; their order among themselves is not
    // asserted here.
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(bank[i].name[0], '-');
}
