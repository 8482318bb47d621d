// Controller events: a controller id and its normalised value become engine state.
//
// Values come from the parameters but also from patch files, banks and saved state,
// so nothing derived from them is trusted: NaN counts as 0, values are used within
// 0..1, and every count, choice and table index is held inside its range. The recorded value stays exactly as it
// arrived, so a patch saved again is byte-identical.
#include <algorithm>
#include <cmath>

#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "ControllerValues.h"
#include "DspMath.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "Truncate.h"
#include "ValueLimits.h"
#include "Vexo.h"

using namespace ctl;
using vexo::truncateInto;

namespace
{
constexpr int kArpStepLast = kArpStepVels + kArpStepCount - 1;
constexpr int kLastMappedId = kPolyphony;

// Delay parameters driven by the delay controllers from kDelayType on (type, colour,
// feedback, amount, left rate, right rate); feedback drives two parameters. -1 = none.
constexpr int kDelayParams[6][2] = {
    {delayparam::kType, -1}, {delayparam::kColour, -1},
    {delayparam::kFeedback, delayparam::kFeedbackSpare}, {delayparam::kAmount, -1},
    {delayparam::kRateLeft, -1}, {delayparam::kRateRight, -1}};
// Reverb parameters driven by the reverb controllers from kReverbType on (type,
// damping, decay, amount, pre-delay, low cut).
constexpr int kReverbParams[6] = {reverbparam::kType, reverbparam::kDamping, reverbparam::kDecay,
                                  reverbparam::kAmount, reverbparam::kPredelay, reverbparam::kLowCut};

int lfoOf(int id) { return (id - kLfo1Shape) / kLfoStride; }

// Master EQ controllers: the second band's repeat the first's kEqStride ids higher.
int eqBand(int id) { return id < kEq2Type ? 0 : 1; }

// lfoFadeIn holds LFO 1, LFO 3, LFO 2 in that order.
constexpr int kFadeInSlot[3] = {0, 2, 1};

void cookLfo(Vexo& engine, int n)
{
    if (n == 0)
        engine.CookLfo1();
    else if (n == 1)
        engine.CookLfo2();
    else
        engine.CookLfo3();
}

// Mono Mode switched on silences the engine. The reset is only requested here and
// carried out at the start of the next block that renders (ApplyRequestedReset), after
// the other changes that block takes; a change applied inside a hand-over leaves the
// voices as the loader leaves them.
void resetForMonoMode(Vexo& engine)
{
    engine.resetRequested.store(1);
}
} // namespace

bool Vexo::ApplyRequestedReset()
{
    if (resetRequested.exchange(0) == 0)
        return false;
    Reset();
    return true;
}

int32_t Vexo::PolyphonyFor(float value)
{
    return truncateInto(32.0f * vexo::unitRange(value), 0, 32) + 8;
}

void Vexo::ProcessEvent(int id, float value)
{
    if (id < 0 || id >= kControllerSlots)
        return;
    controllers[id] = value;
    ApplyController(id, value);
}

void Vexo::ApplyController(int id, float value)
{
    if (id < 0 || id >= kControllerSlots)
        return;

    // What is derived from the value uses it within 0..1: a stray value from a file must
    // not turn a gain, time or coefficient infinite (the filter and DC memories would
    // hold NaN from then on). Every value a parameter can send is already in range.
    const float v = std::isnan(value) ? 0.0f : std::min(1.0f, std::max(0.0f, value));

    if (id >= kArpStepKeys && id <= kArpStepLast)
    {
        if (id < kArpStepVels)
            arpStepKeys[id - kArpStepKeys] = v;
        else
            arpStepVels[id - kArpStepVels] = v;
        RebuildArpTables();
        return;
    }
    if (id > kLastMappedId)
        return;

    // The integer step of the catalogue, in single precision; each user holds it in
    // its own range.
    const float stepped = (float)g_CtlInf[id].stepCount * v;

    switch (id)
    {
    // Envelopes: times stay as received, sustain levels are squared.
    case kAmpAttack: ampEnv[env::kSlotAttack] = v; break;
    case kAmpDecay: ampEnv[env::kSlotDecay] = v; break;
    case kAmpSustain: ampEnv[env::kSlotSustain] = v * v; break;
    case kAmpRelease: ampEnv[env::kSlotRelease] = v; break;
    case kFilterAttack: filterEnv[env::kSlotAttack] = v; break;
    case kFilterDecay: filterEnv[env::kSlotDecay] = v; break;
    case kFilterSustain: filterEnv[env::kSlotSustain] = v * v; break;
    case kFilterRelease: filterEnv[env::kSlotRelease] = v; break;
    case kModAttack: modEnv[env::kAttack] = v; break;
    case kModDecay: modEnv[env::kDecay] = v; break;
    case kModSustain: modEnv[env::kSustain] = v * v; break;
    case kModRelease: modEnv[env::kRelease] = v; break;

    // Filter and output.
    case kFilterKeytrack: filterKeytrack = v; break;
    case kFilterCutoff: cutoffTarget = v; break;
    case kFilterResonance:
        filterResonance = v;
        resonanceDamping = 0.5f / (std::exp(3.465736f * v) * 0.5f);
        break;
    case kFilterEnvAmount: filterEnvAmount = v; break;
    case kDcBlocker: dcBlockerOn = v > 1e-05f; break;
    case kVolume: masterVolume = 4.0f * v * v; break;
    case kGlide:
        glideTime = v;
        glideOn = v > 1e-07f;
        break;
    case kFilterType:
        filterType = (uint8_t)truncateInto(5.0f * v + 1e-07f, filter::kOff, filter::kLadder);
        // The playable voices' state-variable filters and smoothed random LFO values
        // start again from rest; release tails keep theirs.
        for (int s = 0; s < kPlayableVoices; ++s)
        {
            for (auto& channel : voices[s].svfState)
                channel[0] = channel[1] = 0;
            for (auto& smoothed : voices[s].lfoSmoothed)
                smoothed = 0;
        }
        break;
    case kMonoMode:
        monoMode = v > 0.0001f;
        if (monoMode)
        {
            resetForMonoMode(*this);
        }
        else if (arpOn == 0)
        {
            for (auto& held : arpHeld)
                held = 0;
            for (int s = 0; s < kPlayableVoices; ++s)
                if (voices[s].active)
                    voices[s].released = 1;
            notesPlaying = 0;
        }
        break;

    // LFOs.
    case kLfo1Shape: case kLfo2Shape: case kLfo3Shape:
    {
        const int n = lfoOf(id);
        lfoShape[n] = (uint8_t)truncateInto(stepped, lfo::kSkewedRamp, lfo::kRandom);
        cookLfo(*this, n);
        break;
    }
    case kLfo1Rate: case kLfo2Rate: case kLfo3Rate:
    {
        const int n = lfoOf(id);
        lfoRateRaw[n] = v;
        lfoRateHz[n] = vexo::lfoRateHz(v, lfoSync[n] != 0, tempo);
        break;
    }
    case kLfo1Skew: case kLfo2Skew: case kLfo3Skew:
    {
        const int n = lfoOf(id);
        lfoRampPower[n] = 0.25f * std::exp(2.7725887f * v);
        lfoSkewPower[n] = 0.5f * std::exp(1.3862944f * v);
        lfoSkew[n] = v;
        // One-pole corner from 100 kHz (v = 0) down to 1 Hz (v = 1) at the current rate.
        lfoSmoothing[n] = (float)(1.0 - std::exp(-vexo::kTwoPi
                                                 * std::exp((1.0 - (double)v) * 11.512925464970229)
                                                 / sampleRate));
        cookLfo(*this, n);
        break;
    }
    case kLfo1FadeIn: case kLfo2FadeIn: case kLfo3FadeIn:
    {
        const float seconds = 0.01f * std::exp(vexo::kFadeInExponent * v) - 0.01f;
        lfoFadeIn[kFadeInSlot[lfoOf(id)]] = seconds < 0.001f ? 0.0f : seconds;
        break;
    }
    case kLfo1Sync: case kLfo2Sync: case kLfo3Sync:
    {
        const int n = lfoOf(id);
        lfoSync[n] = v > 1e-05f;
        lfoRateHz[n] = vexo::lfoRateHz(lfoRateRaw[n], lfoSync[n] != 0, tempo);
        break;
    }
    case kLfo1Reset:
        lfoReset[0] = v > 0.4f;
        CookLfo1();
        break;
    case kLfo2Reset: case kLfo3Reset:
        lfoReset[lfoOf(id)] = v > 0.4f;
        break;

    // Arpeggiator.
    case kArpRange: arpRangeAmount = v; break;
    case kArpRate:
        arpRate = v;
        arpFreeRate = 0.1 * std::exp(vexo::kLn1000 * (double)v);
        break;
    case kArpLength:
        arpGate = truncateInto(2.0f * (31.0f * v), 0, 62) - 31;
        RebuildArpTables();
        break;
    case kArpSwing:
        arpSwing = v;
        RebuildArpTables();
        break;
    case kArpSync: arpSync = v > 0.001f; break;
    case kArpOn: arpOn = v > 0.001f; break;
    case kArpMode: arpMode = truncateInto(stepped, arp::kChord, arp::kDynamic); break;
    case kArpSteps: arpSteps = (uint8_t)(truncateInto(31.0f * v + 0.001f, 0, 31) + 1); break;

    // Insert effects: each effect maps and bounds its own parameters.
    case kPhaserType: case kPhaserRate: case kPhaserFreq:
    case kPhaserFeedback: case kPhaserAmount: case kPhaserDepth:
        phaser->ApplyController(id, v);
        break;
    case kDelayType: case kDelayColour: case kDelayFeedback:
    case kDelayAmount: case kDelayRateLeft: case kDelayRateRight:
        for (int index : kDelayParams[id - kDelayType])
            if (index >= 0)
                delay->ProcessParam(index, v);
        break;
    case kReverbType: case kReverbDamping: case kReverbDecay:
    case kReverbAmount: case kReverbPredelay: case kReverbLowCut:
        reverb->ProcessParam(kReverbParams[id - kReverbType], v);
        break;
    case kDistType: distType = truncateInto(8.0f * v, dist::kLpCrunch, dist::kLpClip); break;
    case kDistColour: distColour = v; break;
    case kDistDrive: distDrive = v; break;
    case kDistAmount: distAmount = v; break;

    // Master EQ bands.
    case kEq1Type: case kEq2Type: eqType[eqBand(id)] = (uint8_t)truncateInto(2.01f * v, eq::kPeaking, eq::kHighShelf); break;
    case kEq1Freq: case kEq2Freq: eqFreq[eqBand(id)] = 10.0f * std::exp(vexo::kLn1000F * v); break;
    case kEq1Q: case kEq2Q: eqQ[eqBand(id)] = 0.1f * std::exp(4.6051702f * v); break;
    case kEq1Gain: case kEq2Gain:
        // -20..+20 dB as a linear gain.
        eqGain[eqBand(id)] = (float)std::pow(10.0, (2.0 * (double)v - 1.0) * 20.0 * 0.05);
        break;
    case kPhaserOn: case kDelayOn: case kReverbOn:
    case kDistOn: case kEq1On: case kEq2On:
        fxOn[id - kPhaserOn] = v > 0.001f;
        break;

    // Performance, modulation matrix and polyphony.
    case kModWheel: modWheel = (double)v; break;
    case kPolyphony: polyphony = PolyphonyFor(v); break;

    default:
        if (id >= kModSources && id < kModSources + kModSlots)
        {
            modSource[id - kModSources] = (uint8_t)allsrc[truncateInto(23.0f * v + 0.001f, 0, 23)];
        }
        else if (id >= kModAmounts && id < kModAmounts + kModSlots)
        {
            const int k = id - kModAmounts;
            // Rounded in double: a single-precision (2v - 1) x 100 falls just short
            // of whole amounts such as 1 for 0.505.
            const double a = std::min(100.0, std::max(-100.0, std::round((2.0 * (double)v - 1.0) * 100.0)));
            if (k > highestModSlot)
                highestModSlot = k;
            modAmount[k] = a * 0.01;
        }
        else if (id >= kModDests && id < kModDests + kModSlots)
        {
            // Single precision: 31 x (i / 31) must land on i for every item.
            modDest[id - kModDests] = (uint8_t)(alldest[truncateInto(31.0f * v, 0, 31)] & 0xff);
        }
        // Every other id is only recorded.
        break;
    }
}
