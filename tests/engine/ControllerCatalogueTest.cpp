// The controller catalogue and the tables that belong to the id space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "ControllerValues.h"
#include "Vexo.h"

// Each sampled row pins one catalogue name to its id, and the loop over every id holds each name
// to between 1 and 35 characters, so none is empty or longer than that.
TEST(ControllerCatalogue, NamesByIdAndLimits)
{
    struct Row { int id; const char* name; };
    // Several names repeat under different ids (for example "ModSrc1" at 128 and 144, and "FX
    // Select" at 356, 363 and 364), so a name alone does not identify an id.
    const Row rows[] = {
        {0, "Osc 1 Shape"}, {32, "Osc Sync"}, {39, "Reserved"}, {41, "Reserved"}, {62, "Voice 1"},
        {69, "Voice 8"}, {105, "Reserved"}, {113, "mWheel"}, {127, "Mono Mode"}, {128, "ModSrc1"},
        {143, "ModSrc16"}, {144, "ModSrc1"}, {159, "ModSrc16"}, {175, "ModAmt16"}, {176, "ModAmt1"},
        {207, "ModDst16"}, {223, "ModDst16"}, {224, "ModVoc1"}, {255, "ModVoc16"}, {256, "Arp1"},
        {287, "Arp32"}, {288, "ArpFinger1"}, {319, "ArpFinger32"}, {320, "Arp Steps"}, {321, "Poly"},
        {323, "Effect order - slot 1"}, {328, "Effect order - slot 6"}, {338, "GraphEnv A Spin UpDown"},
        {347, "PresetUpDown"}, {348, "PresetUpDown"}, {356, "FX Select"}, {363, "FX Select"},
        {364, "FX Select"}, {377, "SFZ filename display"}, {385, "Advert Url"},
    };
    // Streaming the id into the failure message shows which entry differs.
    for (const auto& r : rows)
        EXPECT_STREQ(g_CtlInf[r.id].name, r.name) << r.id;
    // The loop covers every id from 0 up to kControllerCount - 1, so every catalogue entry must
    // have a name.
    for (int id = 0; id < kControllerCount; ++id)
    {
        EXPECT_LE(std::strlen(g_CtlInf[id].name), 35u) << id;
        EXPECT_GT(std::strlen(g_CtlInf[id].name), 0u) << id;
    }
}

// The names the code uses stand for the catalogued controllers: a renumbered name
// would store its value under another controller in every patch.
TEST(ControllerCatalogue, NamedIdsAreTheirCatalogueEntries)
{
    struct Row { int id; const char* name; };
    // The constant names need not match the catalogue wording: kDcBlocker must sit on "Osc Sync",
    // kPreset on "PatchCategory", and the block bases kArpStepKeys and kArpStepVels on "Arp1" and
    // "ArpFinger1".
    const Row rows[] = {
        {ctl::kAmpAttack, "Amp Attack"}, {ctl::kAmpDecay, "Amp Decay"}, {ctl::kAmpSustain, "Amp Sustain"},
        {ctl::kAmpRelease, "Amp Release"}, {ctl::kFilterAttack, "Filter Attack"},
        {ctl::kFilterDecay, "Filter Decay"}, {ctl::kFilterSustain, "Filter Sustain"},
        {ctl::kFilterRelease, "Filter Release"}, {ctl::kModAttack, "Mod Attack"}, {ctl::kModDecay, "Mod Decay"},
        {ctl::kModSustain, "Mod Sustain"}, {ctl::kModRelease, "Mod Release"},
        {ctl::kFilterKeytrack, "Filter Keytrack"}, {ctl::kFilterCutoff, "Filter Cutoff"},
        {ctl::kFilterResonance, "Filter Resonance"}, {ctl::kFilterEnvAmount, "Filter Env Amt"},
        {ctl::kFilterOffset, "Filter Offset"}, {ctl::kDcBlocker, "Osc Sync"}, {ctl::kVolume, "Volume"},
        {ctl::kGlide, "Glide"}, {ctl::kFilterType, "Filter Type"}, {ctl::kMonoMode, "Mono Mode"},
        {ctl::kLfo1Shape, "LFO 1 Shape"}, {ctl::kLfo1Rate, "LFO 1 Rate"}, {ctl::kLfo1Skew, "LFO 1 Skew"},
        {ctl::kLfo1FadeIn, "LFO 1 Fade In"}, {ctl::kLfo1Sync, "LFO 1 Sync"}, {ctl::kLfo1Reset, "LFO 1 Reset"},
        {ctl::kLfo2Shape, "LFO 2 Shape"}, {ctl::kLfo2Rate, "LFO 2 Rate"}, {ctl::kLfo2Skew, "LFO 2 Skew"},
        {ctl::kLfo2FadeIn, "LFO 2 Fade In"}, {ctl::kLfo2Sync, "LFO 2 Sync"}, {ctl::kLfo2Reset, "LFO 2 Reset"},
        {ctl::kLfo3Shape, "LFO 3 Shape"}, {ctl::kLfo3Rate, "LFO 3 Rate"}, {ctl::kLfo3Skew, "LFO 3 Skew"},
        {ctl::kLfo3FadeIn, "LFO 3 Fade In"}, {ctl::kLfo3Sync, "LFO 3 Sync"}, {ctl::kLfo3Reset, "LFO 3 Reset"},
        {ctl::kArpRange, "Arp Range"}, {ctl::kArpRate, "Arp Rate"}, {ctl::kArpLength, "Arp Length"},
        {ctl::kArpSwing, "Arp Swing"}, {ctl::kArpSync, "Arp Sync"}, {ctl::kArpOn, "Arp On"},
        {ctl::kArpMode, "Arp Mode"}, {ctl::kArpStepKeys, "Arp1"}, {ctl::kArpStepVels, "ArpFinger1"},
        {ctl::kArpSteps, "Arp Steps"}, {ctl::kPhaserType, "FX Phaser Type"},
        {ctl::kPhaserRate, "FX Phaser Rate"}, {ctl::kPhaserFreq, "FX Phaser Freq"},
        {ctl::kPhaserFeedback, "FX Phaser Fbk"}, {ctl::kPhaserAmount, "FX Phaser Amt"},
        {ctl::kPhaserDepth, "FX Phaser Depth"}, {ctl::kDelayType, "FX Delay Type"},
        {ctl::kDelayColour, "FX Delay Colour"}, {ctl::kDelayFeedback, "FX Delay Feedbk"},
        {ctl::kDelayAmount, "FX Delay Amt"}, {ctl::kDelayRateLeft, "FX Delay Rate-L"},
        {ctl::kDelayRateRight, "FX Delay Rate-R"}, {ctl::kReverbType, "FX Reverb Type"},
        {ctl::kReverbDamping, "FX Reverb Damp"}, {ctl::kReverbDecay, "FX Reverb Decay"},
        {ctl::kReverbAmount, "FX Reverb Amt"}, {ctl::kReverbPredelay, "FX Reverb Predly"},
        {ctl::kReverbLowCut, "FX Reverb Locut"}, {ctl::kDistType, "FX Dist Type"},
        {ctl::kDistColour, "FX Dist Colour"}, {ctl::kDistDrive, "FX Dist Drive"},
        {ctl::kDistAmount, "FX Dist Amt"}, {ctl::kEq1Type, "FX EQ-1 Type"}, {ctl::kEq1Freq, "FX EQ-1 Freq"},
        {ctl::kEq1Q, "FX EQ-1 Q"}, {ctl::kEq1Gain, "FX EQ-1 Gain"}, {ctl::kEq2Type, "FX EQ-2 Type"},
        {ctl::kEq2Freq, "FX EQ-2 Freq"}, {ctl::kEq2Q, "FX EQ-2 Q"}, {ctl::kEq2Gain, "FX EQ-2 Gain"},
        {ctl::kPhaserOn, "FX Phaser On"}, {ctl::kDelayOn, "FX Delay On"}, {ctl::kReverbOn, "FX Reverb On"},
        {ctl::kDistOn, "FX Dist On"}, {ctl::kEq1On, "FX EQ-1 On"}, {ctl::kEq2On, "FX EQ-2 On"},
        {ctl::kModSources, "ModSrc1"}, {ctl::kModAmounts, "ModAmt1"}, {ctl::kModDests, "ModDst1"},
        {ctl::kEffectOrder, "Effect order - slot 1"}, {ctl::kModWheel, "mWheel"}, {ctl::kPolyphony, "Poly"},
        {ctl::kPreset, "PatchCategory"},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(g_CtlInf[r.id].name, r.name) << r.id;
    // lfoShape takes a zero-based index, so 2 is the third LFO.
    EXPECT_EQ(ctl::lfoShape(2), ctl::kLfo3Shape);
    // Adding kEqStride to a control of the first EQ band must reach the same control of the second
    // band.
    EXPECT_EQ(ctl::kEq1Type + ctl::kEqStride, ctl::kEq2Type);
    // Starting from the "Arp1" base, the last step controller of the key block must be named
    // "Arp32", which fixes kArpStepCount against the catalogue.
    EXPECT_STREQ(g_CtlInf[ctl::kArpStepKeys + ctl::kArpStepCount - 1].name, "Arp32");
    // The last matrix slot's destination controller must be named "ModDst8", which ties kModSlots
    // to the catalogue.
    EXPECT_STREQ(g_CtlInf[ctl::kModDests + ctl::kModSlots - 1].name, "ModDst8");
}

// Every named source and destination is one a choice can select.
TEST(ControllerCatalogue, NamedMatrixCodesAreOffered)
{
    using namespace ctl;
    // Each named source code must appear somewhere in allsrc, because a source choice can only
    // select codes held in that table.
    for (int source : {src::kNone, src::kVelocity, src::kNote, src::kWheel, src::kBend, src::kAftertouch,
                       src::kRandom, src::kConst, src::kArpNote, src::kArpVel, src::kFoot, src::kExpression,
                       src::kLfo1, src::kLfo2, src::kLfo3, src::kLfo1Wheel, src::kLfo2Wheel, src::kLfo3Wheel,
                       src::kLfo1Touch, src::kLfo2Touch, src::kLfo3Touch, src::kAmpEnv, src::kFilterEnv,
                       src::kModEnv})
        EXPECT_NE(std::find(std::begin(allsrc), std::end(allsrc), source), std::end(allsrc)) << source;
    // mmDestFrom returns 32 for any code that is not in alldest, so a result below 32 shows that
    // the code is one of the offered destinations.
    for (int code : {dest::kNone, dest::kPitchSemi, dest::kPitchFine, dest::kVolume, dest::kPan, dest::kCutoff,
                     dest::kEnvAmount, dest::kAmpAttack, dest::kAmpDecay, dest::kAmpSustain, dest::kAmpRelease,
                     dest::kFilterAttack, dest::kFilterDecay, dest::kFilterSustain, dest::kFilterRelease,
                     dest::kResonance, dest::kAmpHold, dest::kLfo1Rate, dest::kLfo2Rate, dest::kLfo3Rate,
                     dest::kLfo1Phase, dest::kLfo2Phase, dest::kLfo3Phase, dest::kModAttack, dest::kModDecay,
                     dest::kModSustain, dest::kModRelease, dest::kDryWet, dest::kLevel, dest::kKeytrack,
                     dest::kWheelCurve, dest::kVelocityCurve})
        EXPECT_LT(Vexo::mmDestFrom(code), 32) << code;
}

// Every id defaults to 128 steps, and the listed inclusive ranges then overwrite their ids with
// smaller counts.
TEST(ControllerCatalogue, StepCounts)
{
    int expected[kControllerCount];
    for (int& s : expected)
        s = 128;
    // set fills ids a through b inclusive. The ranges passed to it never overlap, so the order of
    // the calls does not matter.
    auto set = [&](int a, int b, int v) {
        for (int i = a; i <= b; ++i)
            expected[i] = v;
    };
    set(27, 27, 1); set(32, 32, 1); set(37, 38, 1); set(46, 47, 1); set(55, 56, 1); set(64, 69, 1);
    set(85, 95, 1); set(97, 111, 1); set(114, 124, 1); set(127, 127, 1); set(256, 320, 1);
    set(323, 337, 1); set(339, 339, 1); set(361, 362, 1);
    set(10, 10, 2); set(356, 360, 2); set(371, 371, 2); set(373, 373, 2);
    set(0, 0, 3); set(5, 5, 3); set(33, 33, 3); set(42, 42, 3); set(51, 51, 3);
    set(126, 126, 4); set(125, 125, 5); set(355, 355, 6);
    // The comparison covers the whole id space, so a step count changed on any unlisted id fails
    // as well.
    for (int id = 0; id < kControllerCount; ++id)
        EXPECT_EQ(g_CtlInf[id].stepCount, expected[id]) << id;
}

TEST(ControllerCatalogue, SourceAndDestinationTables)
{
    // The expected order is not sorted (7 comes before 6, and 25, 23, 22 end the table), because
    // choice indices are positions in this table and must keep them.
    const int src[24] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 23, 22};
    // Position 31 holds code 3, and MmDestFromInvertsTheTable checks that code explicitly.
    const int dst[32] = {0, 57, 58, 59, 60, 5, 26, 6, 92, 21, 22, 23, 24, 17, 31, 18,
                         19, 20, 94, 95, 34, 35, 36, 43, 44, 45, 1, 2, 86, 4, 88, 3};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(allsrc[i], src[i]) << i;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(alldest[i], dst[i]) << i;
}

// mmDestFrom turns a destination code back into its choice index, so it must return c for
// alldest[c] across all 32 positions.
TEST(ControllerCatalogue, MmDestFromInvertsTheTable)
{
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(Vexo::mmDestFrom(alldest[c]), c) << c;
    // Code 3 is the last table entry, so the lookup must reach position 31 and not stop early.
    EXPECT_EQ(Vexo::mmDestFrom(3), 31);
    EXPECT_EQ(Vexo::mmDestFrom(0), 0);
    // Every other code, negative or large, is 32.
    for (int code = -300; code <= 300; ++code)
    {
        // A linear scan decides whether a code is one of the 32 table entries.
        bool inTable = false;
        for (int c = 0; c < 32; ++c)
            inTable = inTable || alldest[c] == code;
        if (!inTable)
        {
            // Codes that are absent map to 32, one past the last choice index, across -300..300.
            EXPECT_EQ(Vexo::mmDestFrom(code), 32) << code;
        }
    }
}

// The 27 lengths form nine groups of three, and each group halves the base of the group before it.
TEST(ControllerCatalogue, Lengths)
{
    // Group g has base 512 / 2^g: dotted, straight, triplet.
    for (int k = 0; k < 27; ++k)
    {
        // Example: k = 16 is in group 5, so its base is 512 / 32 = 16, and k % 3 == 1 makes it
        // straight, giving 16.
        const double base = 512.0 / (double)(1 << (k / 3));
        // Example: k = 2 is a triplet in group 0, so 512 × 2 / 3 = 1024 / 3.
        const double expected = k % 3 == 0 ? 1.5 * base : k % 3 == 1 ? base : base * 2.0 / 3.0;
        EXPECT_DOUBLE_EQ(lengths[k], expected) << k;
    }
    // The exact checks hold because 1.5 × 512 = 768 and 16 are exactly representable. Entry 0 is
    // the dotted form of the largest group.
    EXPECT_EQ(lengths[0], 768.0);
    EXPECT_EQ(lengths[16], 16.0);       // a quarter note
    // Entry 26 is the triplet of group 8, whose base is 512 / 256 = 2, giving 4 / 3.
    EXPECT_EQ(lengths[26], 4.0 / 3.0);
    EXPECT_EQ(lengths[2], 1024.0 / 3.0);
}
