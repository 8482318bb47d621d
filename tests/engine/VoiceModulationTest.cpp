// Per-voice LFO values, fade-in and the modulation matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ControllerValues.h"
#include "ControllerCatalogue.h"
#include "Random.h"
#include "TestRegions.h"
#include "TestVoiceEngine.h"
#include "Vexo.h"
#include "VoiceSlice.h"

using testvoices::setSlot;
using voicerender::VoiceModulation;

namespace
{
// Source ids and destination codes.
using namespace ctl::src;
using namespace ctl::dest;

// Each test starts from one engine at 44100 Hz and one active voice at note 60 and velocity 100.
// Pitch is kept in 128ths of a semitone, so note 60 is 7680, the point where the note source reads
// 0.
class VoiceMatrix : public ::testing::Test
{
protected:
    // Tests that loop over cases call SetUp again by hand, so every case starts from a fresh
    // engine and voice with no slots left over from the case before.
    void SetUp() override
    {
        engine = testvoices::makeEngine(44100.0);
        v = voice{};
        v.active = 1;
        v.note = 60;
        v.velocity = 100;
        v.pitch = 60 * 128.0f;
        // A nonzero age keeps the voice out of its first slice. The later tests show that the
        // phase destinations and the mod envelope's start act only at age 0.
        v.age = 640;
    }

    // Runs the matrix for one slice of n frames whose first frame sits at streamOffset in the
    // engine's per-frame streams. The result is a fresh VoiceModulation, but the call may also
    // write to the voice (LFO targets, mod envelope stage) and to the engine (LFO rates), and
    // several tests check those afterwards.
    VoiceModulation modulate(int n = 64, int streamOffset = 0)
    {
        VoiceModulation m;
        voicerender::modulateVoice(*engine, v, n, streamOffset, m);
        return m;
    }

    // The value a source gives, read through a "Volume" slot with amount 1.
    double sourceValue(int source)
    {
        // Setting highestModSlot to -1 drops every slot, so after setSlot only slot 0 runs. Volume
        // just sums amount times source, so with amount 1 the volume equals the raw source value.
        engine->highestModSlot = -1;
        setSlot(*engine, 0, source, kVolume, 1.0);
        return modulate().volume;
    }

    std::unique_ptr<Vexo> engine;
    voice v;
};
} // namespace

// The per-voice values must come out as identities (share and level 1, offsets 0), and the
// envelope and keytrack settings must pass through from the engine unchanged.
TEST_F(VoiceMatrix, WithoutSlotsEverythingStaysAsTheControllersSetIt)
{
    engine->filterKeytrack = 0.3f;
    engine->ampEnv[1] = 0.2f;
    engine->filterEnv[3] = 0.7f;
    engine->modEnv[2] = 0.49f;
    v.lfoPhase[2] = 12345;

    // No slot at all, and slots whose source is "---" (even with a destination).
    for (int highest : {-1, 23})
    {
        SCOPED_TRACE(highest);
        // With 23 the matrix scans slots 23 down to 0. Slot 4 has a Level destination and amount 1
        // but no source, and the level must stay 1, so a sourceless slot is skipped before its
        // destination counts.
        engine->highestModSlot = highest;
        engine->modDest[4] = kLevel;
        engine->modAmount[4] = 1.0;
        const VoiceModulation m = modulate();
        EXPECT_EQ(m.pitchOffset, 0);
        EXPECT_EQ(m.volume, 0.0);
        EXPECT_EQ(m.pan, 0.0);
        EXPECT_EQ(m.share, 1.0);
        EXPECT_EQ(m.level, 1.0);
        EXPECT_EQ(m.cutoffOffset, 0.0);
        EXPECT_EQ(m.envAmountOffset, 0.0);
        EXPECT_EQ(m.holdSamples, 0);
        // The engine keeps these settings as float, so the expected value is the float widened to
        // double, not the decimal 0.3.
        EXPECT_EQ(m.keytrack, (double)0.3f);
        EXPECT_EQ(m.amp.attack, (double)0.2f);
        EXPECT_EQ(m.amp.sustain, 1.0);
        EXPECT_EQ(m.filter.release, (double)0.7f);
        EXPECT_EQ(m.mod.sustain, (double)0.49f);
        // With no phase destination, the voice's running phase is reported as the start phase
        // unchanged.
        EXPECT_EQ(m.lfoStartPhase[2], 12345u);
        EXPECT_FALSE(m.modEnvUsed);
    }
}

// Velocity maps as 2 * v / 128 - 1, so 127 gives 0.984375, 64 gives 0 and 0 gives -1. Note maps as
// (pitch - 7680) / 7680, so 72 * 128 = 9216 gives 0.2. With the arpeggiator off, both arp sources
// read 0.5 whatever the stream holds.
TEST_F(VoiceMatrix, SourcesGiveTheirValues)
{
    struct Case
    {
        const char* what;
        int source;
        std::function<void(Vexo&, voice&)> setup;
        double expected;
    };
    auto none = [](Vexo&, voice&) {};
    const Case cases[] = {
        {"velocity 127", kVelocity, [](Vexo&, voice& x) { x.velocity = 127; }, 0.984375},
        {"velocity 64", kVelocity, [](Vexo&, voice& x) { x.velocity = 64; }, 0.0},
        {"velocity 0", kVelocity, [](Vexo&, voice& x) { x.velocity = 0; }, -1.0},
        {"note 60", kNote, none, 0.0},
        {"note 0", kNote, [](Vexo&, voice& x) { x.pitch = 0; }, -1.0},
        {"note 72", kNote, [](Vexo&, voice& x) { x.pitch = 72 * 128.0f; }, 0.2},
        {"wheel", kWheel, [](Vexo& e, voice&) { e.modWheelSmoothed = 0.3; }, 0.3},
        {"pitch wheel", kBend, [](Vexo& e, voice&) { e.pitchBend = -0.5; }, -0.5},
        {"aftertouch", kAftertouch, [](Vexo& e, voice&) { e.aftertouch = 0.7; }, 0.7},
        {"random", kRandom, [](Vexo&, voice& x) { x.randomValue = -0.375f; }, -0.375},
        {"const", kConst, none, 1.0},
        {"arp note, arpeggiator off", kArpNote, [](Vexo& e, voice&) { e.arpNoteStream[0] = 0.25f; }, 0.5},
        {"arp note", kArpNote, [](Vexo& e, voice&) { e.arpOn = 1; e.arpNoteStream[0] = 0.25f; }, 0.25},
        {"arp velocity, arpeggiator off", kArpVel, none, 0.5},
        {"arp velocity", kArpVel, [](Vexo& e, voice&) { e.arpOn = 1; e.arpVelStream[0] = 0.75f; }, 0.75},
        {"foot", kFoot, [](Vexo& e, voice&) { e.footPedal = 0.4; }, 0.4},
        {"expression", kExpression, [](Vexo& e, voice&) { e.expression = 0.6; }, 0.6},
        {"amp envelope", ctl::src::kAmpEnv, [](Vexo&, voice& x) { x.ampLevel = 0.375f; }, 0.375},
        {"filter envelope", ctl::src::kFilterEnv, [](Vexo&, voice& x) { x.filterEnvLevel = 0.625f; }, 0.625},
        {"mod envelope", ctl::src::kModEnv, [](Vexo&, voice& x) { x.modEnvLevel = 0.5f; }, 0.5},
    };
    // Each case resets the fixture, applies its setup to the engine and voice, then reads the
    // source through a Volume slot.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setup(*engine, v);
        EXPECT_EQ(sourceValue(c.source), c.expected);
    }
}

// The arp streams hold one value per frame of the block. With streamOffset 37 the matrix must read
// index 37, not 0.
TEST_F(VoiceMatrix, ArpStreamsAreReadAtTheSliceStart)
{
    engine->arpOn = 1;
    engine->arpNoteStream[37] = 0.125f;
    setSlot(*engine, 0, kArpNote, kVolume, 1.0);
    EXPECT_EQ(modulate(64, 37).volume, 0.125);
}

// Volume scales the output by (1 + volume) squared: velocity 0 gives -1 and silence, 64 gives 0
// and unity, and 127 gives 0.984375 and 1.984375 squared. The region is a constant 1.0 at unity
// gain and is held at full envelope level, so each output sample equals that factor.
TEST_F(VoiceMatrix, VelocityToVolumeScalesTheOutput)
{
    region r = testregions::sfzRegion(std::vector<float>(1000, 1.0f));
    r.gain = testvoices::kUnityRegionGain;
    testregions::install(*engine, {r});
    setSlot(*engine, 0, kVelocity, kVolume, 1.0);
    struct Case
    {
        int velocity;
        float factor;
    };
    for (const Case& c : {Case{0, 0.0f}, Case{64, 1.0f}, Case{127, 1.984375f * 1.984375f}})
    {
        SCOPED_TRACE(c.velocity);
        // Reset empties the voice slots, so each case's AllocVoice lands in slot 0.
        engine->Reset();
        engine->AllocVoice(60, (char)c.velocity, 0, 0);
        testvoices::holdAtFullLevel(engine->voices[0]);
        const testvoices::Buses out = testvoices::render(*engine, 64);
        // With no pan, both channels get the same factor; it is checked at two frames of the
        // slice.
        EXPECT_EQ(out.mainL[10], c.factor);
        EXPECT_EQ(out.mainR[63], c.factor);
    }
}

// A semitone amount of 0.07 gives 7 semitones, 7 * 128 = 896. Fine amounts give amount times
// source times 128, truncated, so 0.99 gives 126.72 and then 126. The arp note source sets the
// offset from its stream whatever the sign or size of the amount.
TEST_F(VoiceMatrix, PitchDestinations)
{
    struct Slot
    {
        int source, destination;
        double amount;
    };
    struct Case
    {
        const char* what;
        std::vector<Slot> slots;
        int32_t expected;
    };
    // Amounts arrive in whole hundredths, as the controller events store them.
    const Case cases[] = {
        {"7 semitones", {{kConst, kPitchSemi, 7 * 0.01}}, 896},
        {"29 semitones", {{kConst, kPitchSemi, 29 * 0.01}}, 29 * 128},
        {"-58 semitones", {{kConst, kPitchSemi, -58 * 0.01}}, -58 * 128},
        {"an octave from a half-way source", {{kFoot, kPitchSemi, 24 * 0.01}}, 12 * 128},
        {"arp note ignores the amount", {{kArpNote, kPitchSemi, 0.5}}, 12 * 128},
        {"arp note, negative amount", {{kArpNote, kPitchSemi, -1.0}}, 12 * 128},
        {"fine, half", {{kConst, kPitchFine, 0.5}}, 64},
        {"fine, full down", {{kConst, kPitchFine, -1.0}}, -128},
        {"fine truncates", {{kConst, kPitchFine, 0.99}}, 126},
        {"slots add", {{kConst, kPitchSemi, 0.12}, {kConst, kPitchFine, 0.5}}, 1536 + 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        // The foot pedal at 0.5 is the half-way source: 0.24 means 24 semitones, halved to 12
        // semitones, which is 1536.
        engine->footPedal = 0.5;
        engine->arpOn = 1;
        // The arpeggiator must be on for the arp note source to read its stream; otherwise the
        // source gives 0.5.
        engine->arpNoteStream[0] = 13.0f / 128.0f;
        for (std::size_t j = 0; j < c.slots.size(); ++j)
            setSlot(*engine, (int)j, c.slots[j].source, c.slots[j].destination, c.slots[j].amount);
        EXPECT_EQ(modulate().pitchOffset, c.expected);
    }
}

// For pan, the unipolar foot controller is mapped as 2x - 1 (0 gives -1, 0.5 gives 0, 1 gives 1),
// while aftertouch is used as it stands.
TEST_F(VoiceMatrix, PanMapsUnipolarSourcesToBothSides)
{
    struct Case
    {
        int source;
        double value, expected;
    };
    // The foot controller is unipolar, aftertouch is not.
    const Case cases[] = {{kFoot, 0.0, -1.0}, {kFoot, 1.0, 1.0}, {kFoot, 0.5, 0.0},
                          {kAftertouch, 0.5, 0.5}, {kAftertouch, 0.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " value " << c.value);
        SetUp();
        // Both controllers get the case value, so whichever source the slot names reads it.
        engine->footPedal = engine->aftertouch = c.value;
        setSlot(*engine, 0, c.source, kPan, 1.0);
        EXPECT_EQ(modulate().pan, c.expected);
    }
}

// Each slot multiplies the level by 10 raised to min(0.9, 5 * amount * source). So 0.1 gives
// 10^0.5, about +10 dB, and -0.2 gives 10^-1, which is -20 dB. An amount of 1.0 would give 10^5
// but stops at 10^0.9, about +18 dB. The cap applies per slot, so two capped slots give 10^1.8.
TEST_F(VoiceMatrix, LevelInDecibelsMultipliesAndIsCapped)
{
    struct Case
    {
        const char* what;
        std::vector<double> amounts;
        double expected;
    };
    const double p5 = std::pow(10.0, 0.5), p9 = std::pow(10.0, 0.9);
    const Case cases[] = {
        {"+10 dB", {0.1}, p5},
        {"-20 dB", {-0.2}, std::pow(10.0, -1.0)},
        {"capped at +18 dB", {1.0}, p9},
        {"two slots multiply", {0.1, 0.1}, p5 * p5},
        {"each slot capped", {1.0, 1.0}, p9 * p9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        for (std::size_t j = 0; j < c.amounts.size(); ++j)
            setSlot(*engine, (int)j, kConst, kLevel, c.amounts[j]);
        EXPECT_EQ(modulate().level, c.expected);
    }
}

// Each expected envelope and keytrack value is the fixture's setting plus the slot's amount times
// source. Pitch bend at -1 makes the bend slots subtract their amounts. The last three slots aim
// at destinations outside the checked outputs, and volume and level staying at 0 and 1 shows they
// do not spill into them.
TEST_F(VoiceMatrix, FilterAndEnvelopeDestinations)
{
    engine->filterKeytrack = 0.5f;
    engine->pitchBend = -1.0;
    setSlot(*engine, 0, kConst, kCutoff, 0.5);
    setSlot(*engine, 1, kConst, kCutoff, -0.5);
    setSlot(*engine, 2, kBend, kCutoff, 0.5);
    setSlot(*engine, 3, kConst, kEnvAmount, -0.1);
    setSlot(*engine, 4, kConst, kKeytrack, 0.25);
    setSlot(*engine, 5, kConst, kAmpAttack, 0.25);
    setSlot(*engine, 6, kConst, kAmpSustain, -0.5);
    setSlot(*engine, 7, kBend, kFilterRelease, 0.2);
    setSlot(*engine, 8, kConst, kModDecay, 0.1);
    setSlot(*engine, 9, kConst, kResonance, 1.0);
    setSlot(*engine, 10, kConst, kWheelCurve, 1.0);
    setSlot(*engine, 11, kConst, kVelocityCurve, 1.0);
    const VoiceModulation m = modulate();
    // Cutoff and envelope amount take the amount squared, keeping its sign.
    EXPECT_DOUBLE_EQ(m.cutoffOffset, 0.25 - 0.25 - 0.25);
    // -0.1 squared with its sign kept gives -0.01.
    EXPECT_DOUBLE_EQ(m.envAmountOffset, -0.01);
    EXPECT_EQ(m.keytrack, 0.75);
    EXPECT_EQ(m.amp.attack, 0.25);
    EXPECT_EQ(m.amp.sustain, 0.5);
    EXPECT_DOUBLE_EQ(m.filter.release, 0.5 - 0.2);
    EXPECT_DOUBLE_EQ(m.mod.decay, 0.6);
    EXPECT_EQ(m.volume, 0.0);
    EXPECT_EQ(m.level, 1.0);
}

TEST_F(VoiceMatrix, AmpHoldCountsSamplesAndNeverGoesNegative)
{
    // An amount of 1 gives 0.1 s, which is 4410 samples at 44100 Hz.
    setSlot(*engine, 0, kConst, kAmpHold, 1.0);
    EXPECT_EQ(modulate().holdSamples, 4410);   // 0.1 s

    // Slots run from the highest down and the limit applies after each.
    setSlot(*engine, 0, kConst, kAmpHold, 0.5);
    // Slot 1 runs first: -0.1 s is limited to 0, then slot 0 adds 0.05 s, giving 2205 samples.
    // Limiting only at the end would give -0.05 s and then 0.
    setSlot(*engine, 1, kConst, kAmpHold, -1.0);
    EXPECT_EQ(modulate().holdSamples, 2205);
}

// A phase's top 11 bits pick the table point and the next 10 bits the fraction toward the next
// point. Table k holds i * (k + 1) / 2048, so each expected value is the interpolated point
// number, times k + 1, over 2048.
TEST_F(VoiceMatrix, LfoValuesInterpolateTheirTables)
{
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < Vexo::kLfoTableSize; ++i)
            engine->lfoTables[k][i] = (float)(i * (k + 1)) / 2048.0f;
    v.lfoPhase[0] = (100u << 21) | (512u << 11);   // half-way from point 100 to 101
    // Point 2047 with fraction 0.25 reads the entry after it, which the fill loop also writes,
    // giving 2 * 2047.25 / 2048.
    v.lfoPhase[1] = 2047u << 21 | (256u << 11);    // into the guard point
    // Index 7 with no fraction reads the third table at point 7: 3 * 7 = 21.
    v.lfoPhase[2] = 7u << 21;
    const VoiceModulation m = modulate();
    EXPECT_EQ(m.lfo[0], 100.5 / 2048.0);
    EXPECT_EQ(m.lfo[1], 2.0 * 2047.25 / 2048.0);
    EXPECT_EQ(m.lfo[2], 21.0 / 2048.0);

    // The LFO sources, alone and times the wheel or aftertouch.
    engine->modWheelSmoothed = 0.5;
    // The wheel and aftertouch LFO sources are the LFO value times the controller, here 0.5 and
    // 0.25.
    engine->aftertouch = 0.25;
    EXPECT_EQ(sourceValue(kLfo1), 100.5 / 2048.0);
    EXPECT_EQ(sourceValue(kLfo3), 21.0 / 2048.0);
    EXPECT_EQ(sourceValue(kLfo1Wheel), 0.5 * 100.5 / 2048.0);
    EXPECT_EQ(sourceValue(kLfo2Touch), 0.25 * 2.0 * 2047.25 / 2048.0);

    // The wheel curve shapes only the wheel source.
    engine->curveOverride[0] = {1, {0.75, 1.0 / 3.0, 3.0}};
    // Through the curve, the wheel at 0.5 (below its 0.75 knee) would read 0.5 / 3, but the
    // LFO-times-wheel source still uses 0.5.
    EXPECT_EQ(sourceValue(kLfo1Wheel), 0.5 * 100.5 / 2048.0);
}

TEST_F(VoiceMatrix, FadeInReachesFullDepth)
{
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < Vexo::kLfoTableSize; ++i)
            engine->lfoTables[k][i] = 0.5f;
    // Fade-in times are stored for LFO 1, LFO 3, LFO 2 in that order.
    engine->lfoFadeIn[0] = 1.0f;
    engine->lfoFadeIn[1] = 2.0f;   // LFO 3
    engine->lfoFadeIn[2] = 0.5f;   // LFO 2
    struct Case
    {
        uint32_t age;
        double lfo1, lfo2, lfo3;
    };
    const Case cases[] = {{0, 0.0, 0.0, 0.0},
                          {11025, 0.125, 0.25, 0.0625},
                          {22050, 0.25, 0.5, 0.125},
                          {44100, 0.5, 0.5, 0.25},
                          {1000000, 0.5, 0.5, 0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.age);
        v.age = c.age;
        const VoiceModulation m = modulate();
        EXPECT_EQ(m.lfo[0], c.lfo1);
        EXPECT_EQ(m.lfo[1], c.lfo2);
        EXPECT_EQ(m.lfo[2], c.lfo3);
    }
}

// Shape 3 acts as a random shape here. Each LFO draws a new target at the voice's first slice and
// when its phase wraps, and the output moves toward the target by the smoothing fraction each
// slice.
TEST_F(VoiceMatrix, RandomShapeDrawsOncePerCycle)
{
    const float smoothing = 0.5f;
    for (int k = 0; k < 3; ++k)
    {
        engine->lfoShape[k] = 3;
        engine->lfoSmoothing[k] = smoothing;
        engine->lfoRateHz[k] = 1.0f;
    }
    // This is the phase increment per frame at 1 Hz. It is used to place the phase just before or
    // just past a wrap within 64 frames.
    const uint32_t inc = (uint32_t)(1.0f * engine->phasePerHz);
    // Mirrors the engine's draw: a rand31 value scaled by 1 / 2^30 and shifted down by 1.
    auto draw = [] { return (float)vexo::rand31() * (1.0f / 1073741824.0f) - 1.0f; };

    // First slice: one draw per LFO, in LFO order.
    vexo::rand31Restart();
    // Restarting the generator both before precomputing and before the engine runs makes the
    // engine draw the same sequence t1, t2, t3, t4.
    const float t1 = draw(), t2 = draw(), t3 = draw(), t4 = draw();
    vexo::rand31Restart();
    v.age = 0;
    VoiceModulation m = modulate();
    EXPECT_EQ(v.lfoTarget[0], t1);
    EXPECT_EQ(v.lfoTarget[1], t2);
    EXPECT_EQ(v.lfoTarget[2], t3);
    // The smoothed output starts from 0 and moves half-way to the target per slice.
    float smoothed = 0 + (t1 - 0) * smoothing;
    EXPECT_EQ(m.lfo[0], (double)smoothed);

    // No wrap during the slice: the same target, one more smoothing step.
    v.age = 64;
    // 64 increments bring this phase exactly to 0xffffffff without passing it, so no new target is
    // drawn.
    v.lfoPhase[0] = 0xffffffffu - inc * 64;
    m = modulate();
    EXPECT_EQ(v.lfoTarget[0], t1);
    smoothed = smoothed + (t1 - smoothed) * smoothing;
    EXPECT_EQ(m.lfo[0], (double)smoothed);

    // The phase wraps during this slice: a new target (LFO 2 and 3 at phase 0 do not wrap).
    v.lfoPhase[0] = 0xffffffffu - inc * 63;
    // With one increment less of headroom, the 64th frame passes 0xffffffff. LFO 1 then draws the
    // next value in the sequence, t4, because LFOs 2 and 3 drew nothing.
    m = modulate();
    EXPECT_EQ(v.lfoTarget[0], t4);
    EXPECT_EQ(v.lfoTarget[1], t2);
    EXPECT_EQ(m.lfo[0], (double)(smoothed + (t4 - smoothed) * smoothing));
}

// At age 0, an amount a sets the start phase to a of a full cycle, modulo 2^32. So 0.5 gives
// 0x80000000, -0.25 gives 0xc0000000 (three quarters), and LFO 2 with no slot starts at 0. At any
// later age the running phase passes through.
TEST_F(VoiceMatrix, PhaseDestinationActsOnTheFirstSliceOnly)
{
    setSlot(*engine, 0, kConst, kLfo1Phase, 0.5);
    setSlot(*engine, 1, kConst, kLfo3Phase, -0.25);
    v.lfoPhase[0] = 777;
    v.lfoPhase[2] = 888;
    v.age = 0;
    VoiceModulation m = modulate();
    EXPECT_EQ(m.lfoStartPhase[0], 0x80000000u);
    EXPECT_EQ(m.lfoStartPhase[1], 0u);
    EXPECT_EQ(m.lfoStartPhase[2], 0xc0000000u);

    v.age = 64;
    m = modulate();
    EXPECT_EQ(m.lfoStartPhase[0], 777u);
    EXPECT_EQ(m.lfoStartPhase[2], 888u);
}

// The voice begins its first slice at half a cycle and advances 64 increments per slice. Changing
// the amount afterwards leaves the phase on the same track, since the destination acts only at age
// 0.
TEST_F(VoiceMatrix, PhaseDestinationThroughTheRenderer)
{
    testregions::install(*engine, {testregions::sfzRegion(std::vector<float>(10000, 0.5f))});
    engine->lfoRateHz[0] = 2.0f;
    const uint32_t inc = (uint32_t)(2.0f * engine->phasePerHz);
    setSlot(*engine, 0, kConst, kLfo1Phase, 0.5);
    engine->AllocVoice(60, 100, 0, 0);
    testvoices::render(*engine, 64);
    EXPECT_EQ(engine->voices[0].lfoPhase[0], 0x80000000u + inc * 64);
    // A later change of the amount does not move the running voice.
    engine->modAmount[0] = 0.25;
    testvoices::render(*engine, 64);
    EXPECT_EQ(engine->voices[0].lfoPhase[0], 0x80000000u + inc * 128);
}

// A raw rate x in 0..1 maps to 0.1 * exp(6.9077554 * x) Hz, which is 0.1 Hz to 100 Hz since the
// constant is ln 1000. A rate slot makes the matrix recompute all three engine rates from the raw
// values plus their slot terms: LFO 1 from 0.5 + 0.25 = 0.75, and LFO 3 from 0.2 with no slot.
TEST_F(VoiceMatrix, RateSlotsRecomputeTheEngineRates)
{
    engine->lfoRateRaw[0] = 0.5f;
    engine->lfoRateRaw[1] = 0.5f;
    engine->lfoRateRaw[2] = 0.2f;
    engine->lfoSync[1] = 1;
    engine->lfoRateHz[0] = 3.0f;
    engine->lfoRateHz[1] = 7.0f;
    engine->lfoRateHz[2] = 5.0f;
    const float phasePerHz = engine->phasePerHz;

    // Without a rate slot the engine's rates stay.
    modulate();
    // Without a rate slot, the stored Hz values are left alone even though they do not match the
    // raw values.
    EXPECT_EQ(engine->lfoRateHz[0], 3.0f);

    setSlot(*engine, 0, kConst, kLfo1Rate, 0.25);
    const VoiceModulation m = modulate();
    EXPECT_EQ(engine->lfoRateHz[0], 0.1f * std::exp(6.9077554f * 0.75f));
    // Synced: raw 0.5 selects a half note, 1 Hz at 120 BPM.
    EXPECT_EQ(engine->lfoRateHz[1], 1.0f);
    EXPECT_EQ(engine->lfoRateHz[2], 0.1f * std::exp(6.9077554f * 0.2f));
    // This slice keeps the increment it began with, except for the synced LFO.
    EXPECT_EQ(m.lfoInc[0], (uint32_t)(3.0f * phasePerHz));
    EXPECT_EQ(m.lfoInc[1], (uint32_t)(1.0f * phasePerHz));
    EXPECT_EQ(m.lfoInc[2], (uint32_t)(5.0f * phasePerHz));

    // The rate value is limited to 0..1 after each slot: 0.5 - 1 gives 0, then 0.25.
    setSlot(*engine, 1, kConst, kLfo1Rate, -1.0);
    setSlot(*engine, 2, kConst, kLfo2Rate, 1.0);
    modulate();
    EXPECT_EQ(engine->lfoRateHz[0], 0.1f * std::exp(6.9077554f * 0.25f));
    EXPECT_EQ(engine->lfoRateHz[1], (float)(1.0 / (lengths[26] * 3.75 / 120.0)));
}

// The override holds a knee c and the slopes below and above it. Below the knee y = x * slope;
// above it y = x * slope + 1 - slope. The two lines meet at (c, 1 - c) and end at (1, 1). Velocity
// x is v / 128, so 16 and 32 fall below 0.25 and 64 above.
TEST_F(VoiceMatrix, CurveOverridesShapeVelocityAndWheel)
{
    // c = 0.25: {c, (1 - c) / c, c / (1 - c)}.
    engine->curveOverride[1] = {1, {0.25, 3.0, 1.0 / 3.0}};
    struct Case
    {
        int velocity;
        double y;
    };
    for (const Case& c : {Case{16, 0.125 * 3.0}, Case{32, 0.25 * 3.0}, Case{64, 0.5 * (1.0 / 3.0) + 1.0 - 1.0 / 3.0}})
    {
        SCOPED_TRACE(c.velocity);
        v.velocity = (int8_t)c.velocity;
        // The velocity source turns the curve's output back into -1..1 as 2y - 1.
        EXPECT_EQ(sourceValue(kVelocity), 2.0 * c.y - 1.0);
    }

    // The wheel gets the mirrored curve with its knee at 0.75: 0.3 falls below it and 0.9 above.
    engine->curveOverride[0] = {1, {0.75, 1.0 / 3.0, 3.0}};
    for (double w : {0.3, 0.9})
    {
        SCOPED_TRACE(w);
        engine->modWheelSmoothed = w;
        const double expected = w <= 0.75 ? w * (1.0 / 3.0) : w * 3.0 + 1.0 - 3.0;
        EXPECT_EQ(sourceValue(kWheel), expected);
    }
}

// With no mod-envelope attack, the first slice puts the envelope straight into stage 1 at level 1,
// so the source reads 1. Naming it as a slot source also sets modEnvUsed.
TEST_F(VoiceMatrix, ModEnvelopeSourceStartsAtFullLevelWithoutAttack)
{
    engine->modEnv[0] = 0.0f;
    v.age = 0;
    setSlot(*engine, 0, ctl::src::kModEnv, kVolume, 1.0);
    const VoiceModulation m = modulate();
    EXPECT_TRUE(m.modEnvUsed);
    EXPECT_EQ(m.volume, 1.0);
    EXPECT_EQ(v.modEnvStage, 1);
    EXPECT_EQ(v.modEnvLevel, 1.0f);

    // With an attack it starts from its level.
    SetUp();
    // With an attack, the envelope stays in stage 0 and starts from the level the voice already
    // has, so the source reads 0 here.
    engine->modEnv[0] = 0.5f;
    v.age = 0;
    setSlot(*engine, 0, ctl::src::kModEnv, kVolume, 1.0);
    EXPECT_EQ(modulate().volume, 0.0);
    EXPECT_EQ(v.modEnvStage, 0);
}
