// Named values of the coded settings: what a controller's integer step, a matrix slot
// or an effect's parameter index stands for. Like the controller ids, these numbers are
// stored in every patch (directly or as the normalised value that selects them), so they
// may never be renumbered.
#pragma once

namespace ctl
{
// Envelope stages, as a voice counts them.
namespace env
{
enum Stage : int { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3 };

// Positions in the engine's amplitude and filter envelope settings (ampEnv, filterEnv);
// the modulation envelope's settings (modEnv) are in stage order.
enum Slot : int { kSlotSustain = 0, kSlotAttack = 1, kSlotDecay = 2, kSlotRelease = 3 };
} // namespace env

// Filter types (kFilterType's step).
namespace filter
{
enum Type : int { kOff = 0, kLowpass = 1, kBandpass = 2, kBandReject = 3, kHighpass = 4, kLadder = 5 };
}

// Arpeggiator modes (kArpMode's step).
namespace arp
{
enum Mode : int { kChord = 0, kDuophonic = 1, kModulation = 2, kOneShot = 3, kSimple = 4, kDynamic = 5 };
}

// LFO shapes (the step of each LFO's shape controller).
namespace lfo
{
enum Shape : int { kSkewedRamp = 0, kPulse = 1, kShapedSine = 2, kRandom = 3 };
}

// Modulation source ids, as a matrix slot stores them (allsrc maps choices to these).
// 10 and 24 are offered by no choice.
namespace src
{
enum Source : int
{
    kNone = 0, kVelocity = 1, kNote = 2, kWheel = 3, kBend = 4, kAftertouch = 5,
    kRandom = 6, kConst = 7, kArpNote = 8, kArpVel = 9, kFoot = 11, kExpression = 12,
    kLfo1 = 13, kLfo2 = 14, kLfo3 = 15,
    kLfo1Wheel = 16, kLfo2Wheel = 17, kLfo3Wheel = 18,
    kLfo1Touch = 19, kLfo2Touch = 20, kLfo3Touch = 21,
    kAmpEnv = 22, kFilterEnv = 23, kModEnv = 25
};
}

// Modulation destination codes (alldest maps choices to these). A numbering of their
// own: they are not controller ids.
namespace dest
{
enum Destination : int
{
    kNone = 0, kPitchSemi = 1, kPitchFine = 2, kVolume = 3, kPan = 4, kCutoff = 5, kEnvAmount = 6,
    kAmpAttack = 17, kAmpDecay = 18, kAmpSustain = 19, kAmpRelease = 20,
    kFilterAttack = 21, kFilterDecay = 22, kFilterSustain = 23, kFilterRelease = 24,
    kResonance = 26, kAmpHold = 31,
    kLfo1Rate = 34, kLfo2Rate = 35, kLfo3Rate = 36,
    kLfo1Phase = 43, kLfo2Phase = 44, kLfo3Phase = 45,
    kModAttack = 57, kModDecay = 58, kModSustain = 59, kModRelease = 60,
    kDryWet = 86, kLevel = 88, kKeytrack = 92, kWheelCurve = 94, kVelocityCurve = 95
};
}

// Distortion types (kDistType's step).
namespace dist
{
enum Type : int
{
    kLpCrunch, kHpCrunch, kLpToxic, kHpToxic, kLpValve, kHpValve, kLpOnly, kHpOnly, kLpClip
};
}

// Master EQ band types (the step of kEq1Type and kEq2Type).
namespace eq
{
enum Type : int { kPeaking = 0, kLowShelf = 1, kHighShelf = 2 };
}

// Positions of the effect switches (kPhaserOn .. kEq2On) in the engine's fxOn.
namespace fxon
{
enum Slot : int { kPhaser = 0, kDelay = 1, kReverb = 2, kDistortion = 3, kEq1 = 4, kEq2 = 5 };
}

// Parameter indices of the delay's ProcessParam. 4 (which the feedback controller also
// drives) and 5 carry nothing.
namespace delayparam
{
enum Index : int
{
    kType = 0, kFeedback = 1, kRateLeft = 2, kRateRight = 3, kFeedbackSpare = 4, kUnused = 5,
    kColour = 6, kAmount = 7
};
constexpr int kFlatColour = 64;   // colour step with neither low-pass nor high-pass
}

// Parameter indices of the reverb's ProcessParam; 3 carries nothing.
namespace reverbparam
{
enum Index : int
{
    kType = 0, kDecay = 1, kDamping = 2, kSpare = 3, kPredelay = 4, kLowCut = 5, kAmount = 8
};
}
} // namespace ctl
