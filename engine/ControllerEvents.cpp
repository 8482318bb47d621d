// Controller events: a controller id and its normalised value become engine state.
//
// Values come from the parameters but also from patch files, banks and saved state,
// so nothing derived from them is trusted: NaN counts as 0, values are used within
// 0..1, and every count, choice and table index is held inside its range. The recorded value stays exactly as it
// arrived, so a patch saved again is byte-identical.
#include <algorithm>
#include <cmath>

#include "ControllerCatalogue.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "Truncate.h"
#include "Vexo.h"

using vexo::truncateInto;

namespace
{
constexpr int kArpStepKeyFirst = 256;
constexpr int kArpStepVelFirst = 288;
constexpr int kArpStepLast = 319;
constexpr int kLastMappedId = 321;

// Delay parameters driven by controllers 85..90 (type, colour, feedback, amount,
// left rate, right rate); feedback drives two parameters. -1 = none.
constexpr int kDelayParams[6][2] = {{0, -1}, {6, -1}, {1, 4}, {7, -1}, {2, -1}, {3, -1}};
// Reverb parameters driven by controllers 91..96 (type, damping, decay, amount,
// pre-delay, low cut).
constexpr int kReverbParams[6] = {0, 2, 1, 8, 4, 5};

// The three LFOs' controllers repeat every 9 ids from 33 (shape, rate, skew, fade-in,
// sync, reset).
constexpr int kLfoFirstId = 33;
constexpr int kLfoIdStride = 9;
int lfoOf(int id) { return (id - kLfoFirstId) / kLfoIdStride; }

// Master EQ controllers: 101..104 drive the first band, 106..109 the second.
int eqBand(int id) { return id < 105 ? 0 : 1; }

// lfoFadeIn holds LFO 1, LFO 3, LFO 2 in that order.
constexpr int kFadeInSlot[3] = {0, 2, 1};

// Rate in Hz of an LFO rate value: free 0.1..100 Hz, or synced to one of the note
// lengths at the given tempo (16 = a quarter note).
float lfoRate(float raw, bool synced, float tempo)
{
    if (!synced)
        return 0.1f * std::exp(6.9077554f * raw);
    const int k = truncateInto(26.001f * raw, 0, 26);
    return (float)(1.0 / (lengths[k] * 3.75 / (double)tempo));
}

void cookLfo(Vexo& engine, int n)
{
    if (n == 0)
        engine.CookLfo1();
    else if (n == 1)
        engine.CookLfo2();
    else
        engine.CookLfo3();
}

// Mono Mode switched on silences the engine. The reset rewrites voices that a block in
// progress may be rendering, so it is only requested here; the audio thread carries it
// out between blocks (ApplyRequestedReset).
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

    if (id >= kArpStepKeyFirst && id <= kArpStepLast)
    {
        if (id < kArpStepVelFirst)
            arpStepKeys[id - kArpStepKeyFirst] = v;
        else
            arpStepVels[id - kArpStepVelFirst] = v;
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
    case 18: ampEnv[1] = v; break;
    case 19: ampEnv[2] = v; break;
    case 20: ampEnv[0] = v * v; break;
    case 21: ampEnv[3] = v; break;
    case 22: filterEnv[1] = v; break;
    case 23: filterEnv[2] = v; break;
    case 24: filterEnv[0] = v * v; break;
    case 25: filterEnv[3] = v; break;
    case 57: modEnv[0] = v; break;
    case 58: modEnv[1] = v; break;
    case 59: modEnv[2] = v * v; break;
    case 60: modEnv[3] = v; break;

    // Filter and output.
    case 26: filterKeytrack = v; break;
    case 28: cutoffTarget = v; break;
    case 29:
        filterResonance = v;
        resonanceDamping = 0.5f / (std::exp(3.465736f * v) * 0.5f);
        break;
    case 30: filterEnvAmount = v; break;
    case 32: dcBlockerOn = v > 1e-05f; break;
    case 74: masterVolume = 4.0f * v * v; break;
    case 78:
        glideTime = v;
        glideOn = v > 1e-07f;
        break;
    case 126:
        filterType = (uint8_t)truncateInto(5.0f * v + 1e-07f, 0, 5);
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
    case 127:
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
    case 33: case 42: case 51:
    {
        const int n = lfoOf(id);
        lfoShape[n] = (uint8_t)truncateInto(stepped, 0, 3);
        cookLfo(*this, n);
        break;
    }
    case 34: case 43: case 52:
    {
        const int n = lfoOf(id);
        lfoRateRaw[n] = v;
        lfoRateHz[n] = lfoRate(v, lfoSync[n] != 0, tempo);
        break;
    }
    case 35: case 44: case 53:
    {
        const int n = lfoOf(id);
        lfoRampPower[n] = 0.25f * std::exp(2.7725887f * v);
        lfoSkewPower[n] = 0.5f * std::exp(1.3862944f * v);
        lfoSkew[n] = v;
        // One-pole corner from 100 kHz (v = 0) down to 1 Hz (v = 1) at the current rate.
        lfoSmoothing[n] = (float)(1.0 - std::exp(-6.283185307179586
                                                 * std::exp((1.0 - (double)v) * 11.512925464970229)
                                                 / sampleRate));
        cookLfo(*this, n);
        break;
    }
    case 36: case 45: case 54:
    {
        const float seconds = 0.01f * std::exp(6.908755f * v) - 0.01f;
        lfoFadeIn[kFadeInSlot[lfoOf(id)]] = seconds < 0.001f ? 0.0f : seconds;
        break;
    }
    case 37: case 46: case 55:
    {
        const int n = lfoOf(id);
        lfoSync[n] = v > 1e-05f;
        lfoRateHz[n] = lfoRate(lfoRateRaw[n], lfoSync[n] != 0, tempo);
        break;
    }
    case 38:
        lfoReset[0] = v > 0.4f;
        CookLfo1();
        break;
    case 47: case 56:
        lfoReset[lfoOf(id)] = v > 0.4f;
        break;

    // Arpeggiator.
    case 70: arpRangeAmount = v; break;
    case 71:
        arpRate = v;
        arpFreeRate = 0.1 * std::exp(6.907755278982137 * (double)v);
        break;
    case 72:
        arpGate = truncateInto(2.0f * (31.0f * v), 0, 62) - 31;
        RebuildArpTables();
        break;
    case 73:
        arpSwing = v;
        RebuildArpTables();
        break;
    case 114: arpSync = v > 0.001f; break;
    case 115: arpOn = v > 0.001f; break;
    case 125: arpMode = truncateInto(stepped, 0, 5); break;
    case 320: arpSteps = (uint8_t)(truncateInto(31.0f * v + 0.001f, 0, 31) + 1); break;

    // Insert effects: each effect maps and bounds its own parameters.
    case 79: case 80: case 81: case 82: case 83: case 84:
        phaser->ApplyController(id, v);
        break;
    case 85: case 86: case 87: case 88: case 89: case 90:
        for (int index : kDelayParams[id - 85])
            if (index >= 0)
                delay->ProcessParam(index, v);
        break;
    case 91: case 92: case 93: case 94: case 95: case 96:
        reverb->ProcessParam(kReverbParams[id - 91], v);
        break;
    case 97: distType = truncateInto(8.0f * v, 0, 8); break;
    case 98: distColour = v; break;
    case 99: distDrive = v; break;
    case 100: distAmount = v; break;

    // Master EQ bands.
    case 101: case 106: eqType[eqBand(id)] = (uint8_t)truncateInto(2.01f * v, 0, 2); break;
    case 102: case 107: eqFreq[eqBand(id)] = 10.0f * std::exp(6.9077554f * v); break;
    case 103: case 108: eqQ[eqBand(id)] = 0.1f * std::exp(4.6051702f * v); break;
    case 104: case 109:
        // -20..+20 dB as a linear gain.
        eqGain[eqBand(id)] = (float)std::pow(10.0, (2.0 * (double)v - 1.0) * 20.0 * 0.05);
        break;
    case 116: case 117: case 118: case 119: case 120: case 121:
        fxOn[id - 116] = v > 0.001f;
        break;

    // Performance, modulation matrix and polyphony.
    case 113: modWheel = (double)v; break;
    case 321: polyphony = truncateInto(32.0f * v, 0, 32) + 8; break;

    default:
        if (id >= 128 && id <= 151)
        {
            modSource[id - 128] = (uint8_t)allsrc[truncateInto(23.0f * v + 0.001f, 0, 23)];
        }
        else if (id >= 160 && id <= 183)
        {
            const int k = id - 160;
            // Rounded in double: a single-precision (2v - 1) x 100 falls just short
            // of whole amounts such as 1 for 0.505.
            const double a = std::min(100.0, std::max(-100.0, std::round((2.0 * (double)v - 1.0) * 100.0)));
            if (k > highestModSlot)
                highestModSlot = k;
            modAmount[k] = a * 0.01;
        }
        else if (id >= 192 && id <= 215)
        {
            // Single precision: 31 x (i / 31) must land on i for every item.
            modDest[id - 192] = (uint8_t)(alldest[truncateInto(31.0f * v, 0, 31)] & 0xff);
        }
        // Every other id is only recorded.
        break;
    }
}
