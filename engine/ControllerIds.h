// Names of the engine's controller ids. A controller id is both the index into a
// patch's controller array and the parameter ID text ("33" is LFO 1's shape), so these
// numbers are part of every stored patch and may never be renumbered.
#pragma once

namespace ctl
{
// Envelopes.
constexpr int kAmpAttack = 18;
constexpr int kAmpDecay = 19;
constexpr int kAmpSustain = 20;
constexpr int kAmpRelease = 21;
constexpr int kFilterAttack = 22;
constexpr int kFilterDecay = 23;
constexpr int kFilterSustain = 24;
constexpr int kFilterRelease = 25;
constexpr int kModAttack = 57;
constexpr int kModDecay = 58;
constexpr int kModSustain = 59;
constexpr int kModRelease = 60;

// Filter and output.
constexpr int kFilterKeytrack = 26;
constexpr int kFilterCutoff = 28;
constexpr int kFilterResonance = 29;
constexpr int kFilterEnvAmount = 30;
constexpr int kFilterOffset = 31;     // shown as "Filter Ktrack"
constexpr int kDcBlocker = 32;
constexpr int kVolume = 74;
constexpr int kGlide = 78;
constexpr int kFilterType = 126;
constexpr int kMonoMode = 127;

// The three LFOs: the same six controllers every kLfoStride ids from kLfo1Shape.
constexpr int kLfo1Shape = 33;
constexpr int kLfo1Rate = 34;
constexpr int kLfo1Skew = 35;
constexpr int kLfo1FadeIn = 36;
constexpr int kLfo1Sync = 37;
constexpr int kLfo1Reset = 38;
constexpr int kLfo2Shape = 42;
constexpr int kLfo2Rate = 43;
constexpr int kLfo2Skew = 44;
constexpr int kLfo2FadeIn = 45;
constexpr int kLfo2Sync = 46;
constexpr int kLfo2Reset = 47;
constexpr int kLfo3Shape = 51;
constexpr int kLfo3Rate = 52;
constexpr int kLfo3Skew = 53;
constexpr int kLfo3FadeIn = 54;
constexpr int kLfo3Sync = 55;
constexpr int kLfo3Reset = 56;
constexpr int kLfoStride = kLfo2Shape - kLfo1Shape;
// Offsets within one LFO's block.
constexpr int kLfoShapeOffset = 0;
constexpr int kLfoRateOffset = 1;
constexpr int kLfoSkewOffset = 2;
constexpr int kLfoFadeInOffset = 3;
constexpr int kLfoSyncOffset = 4;
constexpr int kLfoResetOffset = 5;
constexpr int lfoShape(int lfo) { return kLfo1Shape + lfo * kLfoStride; }

// Arpeggiator.
constexpr int kArpRange = 70;
constexpr int kArpRate = 71;
constexpr int kArpLength = 72;
constexpr int kArpSwing = 73;
constexpr int kArpSync = 114;
constexpr int kArpOn = 115;
constexpr int kArpMode = 125;
constexpr int kArpStepKeys = 256;     // 256..287: key of step 0..31
constexpr int kArpStepVels = 288;     // 288..319: velocity of step 0..31
constexpr int kArpSteps = 320;
constexpr int kArpStepCount = 32;

// Phaser, flanger and chorus.
constexpr int kPhaserType = 79;
constexpr int kPhaserRate = 80;
constexpr int kPhaserFreq = 81;
constexpr int kPhaserFeedback = 82;
constexpr int kPhaserAmount = 83;
constexpr int kPhaserDepth = 84;

// Delay.
constexpr int kDelayType = 85;
constexpr int kDelayColour = 86;
constexpr int kDelayFeedback = 87;
constexpr int kDelayAmount = 88;
constexpr int kDelayRateLeft = 89;
constexpr int kDelayRateRight = 90;

// Reverb.
constexpr int kReverbType = 91;
constexpr int kReverbDamping = 92;
constexpr int kReverbDecay = 93;
constexpr int kReverbAmount = 94;
constexpr int kReverbPredelay = 95;
constexpr int kReverbLowCut = 96;

// Distortion.
constexpr int kDistType = 97;
constexpr int kDistColour = 98;
constexpr int kDistDrive = 99;
constexpr int kDistAmount = 100;

// Master EQ: band 2 repeats band 1 kEqStride ids higher.
constexpr int kEq1Type = 101;
constexpr int kEq1Freq = 102;
constexpr int kEq1Q = 103;
constexpr int kEq1Gain = 104;
constexpr int kEq2Type = 106;
constexpr int kEq2Freq = 107;
constexpr int kEq2Q = 108;
constexpr int kEq2Gain = 109;
constexpr int kEqStride = kEq2Type - kEq1Type;

// Effect switches.
constexpr int kPhaserOn = 116;
constexpr int kDelayOn = 117;
constexpr int kReverbOn = 118;
constexpr int kDistOn = 119;
constexpr int kEq1On = 120;
constexpr int kEq2On = 121;

// Modulation matrix: 24 slots of source, amount and destination; the plug-in exposes
// the first kExposedModSlots.
constexpr int kModSources = 128;      // 128..151
constexpr int kModAmounts = 160;      // 160..183
constexpr int kModDests = 192;        // 192..215
constexpr int kModSlots = 24;
constexpr int kExposedModSlots = 12;

// Stored insert order, slots 1..6: recorded in every patch, read by nothing.
constexpr int kEffectOrder = 323;
constexpr int kEffectOrderSlots = 6;

// Bank-wide settings.
constexpr int kModWheel = 113;
constexpr int kPolyphony = 321;
constexpr int kPreset = 322;
} // namespace ctl
