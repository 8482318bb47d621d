// Per-voice LFOs and the 24-slot modulation matrix, once per voice and slice.
#include <algorithm>
#include <cmath>

#include "ControllerCatalogue.h"
#include "Random.h"
#include "Vexo.h"
#include "VoiceSlice.h"

namespace voicerender
{
namespace
{
// Modulation source ids as the matrix stores them.
enum Source : int
{
    kNone = 0, kVelocity = 1, kNote = 2, kWheel = 3, kBend = 4, kAftertouch = 5,
    kRandom = 6, kConst = 7, kArpNote = 8, kArpVel = 9, kFoot = 11, kExpression = 12,
    kLfo1 = 13, kLfo1Wheel = 16, kLfo1Touch = 19, kAmpEnv = 22, kFilterEnv = 23,
    kModEnv = 25
};

// Destination codes.
enum Destination : int
{
    kPitchSemi = 1, kPitchFine = 2, kVolume = 3, kPan = 4, kCutoff = 5, kEnvAmount = 6,
    kAmpAttack = 17, kAmpDecay = 18, kAmpSustain = 19, kAmpRelease = 20,
    kFilterAttack = 21, kFilterDecay = 22, kFilterSustain = 23, kFilterRelease = 24,
    kAmpHold = 31, kLfo1Rate = 34, kLfo3Rate = 36, kLfo1Phase = 43, kLfo3Phase = 45,
    kModAttack = 57, kModDecay = 58, kModSustain = 59, kModRelease = 60,
    kDryWet = 86, kLevel = 88, kKeytrack = 92
};

// lfoFadeIn holds LFO 1, LFO 3, LFO 2 in that order.
constexpr int kFadeSlot[3] = {0, 2, 1};

constexpr float kRandomScale = 1.0f / 1073741824.0f;   // 2^-30

// A random number in [-1, 1] from the shared generator.
float drawBipolar()
{
    return (float)vexo::rand31() * kRandomScale - 1.0f;
}

// Block-rate response curve {c, k1, k2} applied to a value 0..1.
double applyCurve(const curveEntry& curve, double x)
{
    const double c = curve.values[0];
    return c >= x ? x * curve.values[1] : x * curve.values[2] + 1.0 - curve.values[2];
}

// Raw value of one LFO for the slice, before fade-in.
float lfoValue(const Vexo& e, voice& v, int k, uint32_t inc, int n)
{
    const uint32_t phase = v.lfoPhase[k];
    if (e.lfoShape[k] == 3)
    {
        // Smoothed random: a new target on the first slice and whenever the phase
        // wraps during the slice; one smoothing step per slice.
        const bool wraps = (uint64_t)phase + (uint64_t)inc * (uint64_t)n > 0xffffffffull;
        if (v.age == 0 || wraps)
            v.lfoTarget[k] = drawBipolar();
        float s = v.lfoSmoothed[k] + (v.lfoTarget[k] - v.lfoSmoothed[k]) * e.lfoSmoothing[k];
        if (std::fabs(s) < 1e-9f)
            s = 0;
        v.lfoSmoothed[k] = s;
        return s;
    }
    const float* t = e.lfoTables[k];
    const uint32_t i = phase >> 21;
    const float f = (float)((phase >> 11) & 1023);
    return t[i] + (t[i + 1] - t[i]) * f / 1024.0f;
}

double fadeFactor(const Vexo& e, const voice& v, int k)
{
    const float F = e.lfoFadeIn[kFadeSlot[k]];
    if (!(F > 0))
        return 1.0;
    return std::min(1.0, (double)(float)v.age / ((double)F * e.sampleRate));
}

// LFO rate in Hz for a rate value x, synced or free.
float lfoRate(const Vexo& e, int k, double x)
{
    if (e.lfoSync[k])
    {
        int index = (int)((float)x * 26.001f);
        index = std::min(26, std::max(0, index));
        return (float)(1.0 / (lengths[index] * 3.75 / (double)e.tempo));
    }
    return 0.1f * std::exp(6.9077554f * (float)x);
}

double signedSquare(double a, double s)
{
    return a >= 0 ? a * a * s : -a * a * s;
}
} // namespace

void advanceIdleLfos(const Vexo& e, voice& v, int n)
{
    for (int k = 0; k < 3; ++k)
        v.lfoPhase[k] += (uint32_t)(e.lfoRateHz[k] * e.phasePerHz) * (uint32_t)n;
}

void modulateVoice(Vexo& e, voice& v, int n, int streamOffset, VoiceModulation& m)
{
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t inc = (uint32_t)(e.lfoRateHz[k] * e.phasePerHz);
        m.lfoInc[k] = inc;
        m.lfoStartPhase[k] = v.lfoPhase[k];
        m.lfo[k] = (double)lfoValue(e, v, k, inc, n) * fadeFactor(e, v, k);
    }

    m.pitchOffset = 0;
    m.volume = 0;
    m.pan = 0;
    m.share = 1.0;
    m.cutoffOffset = 0;
    m.envAmountOffset = 0;
    m.level = 1.0;
    m.holdSamples = 0;
    m.keytrack = e.filterKeytrack;
    m.amp = {e.ampEnv[1], e.ampEnv[2], e.ampEnv[0], e.ampEnv[3]};
    m.filter = {e.filterEnv[1], e.filterEnv[2], e.filterEnv[0], e.filterEnv[3]};
    m.mod = {e.modEnv[0], e.modEnv[1], e.modEnv[2], e.modEnv[3]};
    m.modEnvUsed = false;

    double rate[3] = {e.lfoRateRaw[0], e.lfoRateRaw[1], e.lfoRateRaw[2]};
    bool rateTouched = false;
    const bool firstSlice = v.age == 0;

    const int top = std::min(e.highestModSlot, 23);
    for (int j = top; j >= 0; --j)
    {
        const int source = e.modSource[j];
        double s;
        bool unipolar = false;
        switch (source)
        {
        case kNone:
            continue;
        case kVelocity:
        {
            const double x = (double)v.velocity / 128.0;
            const curveEntry& curve = e.curveOverride[1];
            s = 2.0 * (curve.on ? applyCurve(curve, x) : x) - 1.0;
            break;
        }
        case kNote:
            s = (double)(v.pitch - 7680.0f) / 7680.0;
            break;
        case kWheel:
        {
            s = e.modWheelSmoothed;
            const curveEntry& curve = e.curveOverride[0];
            if (curve.on)
                s = std::min(1.0, std::max(0.0, applyCurve(curve, s)));
            unipolar = true;
            break;
        }
        case kBend:
            s = e.pitchBend;
            break;
        case kAftertouch:
            s = e.aftertouch;
            break;
        case kRandom:
            s = v.randomValue;
            break;
        case kConst:
            s = 1.0;
            break;
        case kArpNote:
            s = e.arpOn ? e.arpNoteStream[streamOffset] : 0.5;
            break;
        case kArpVel:
            s = e.arpOn ? e.arpVelStream[streamOffset] : 0.5;
            unipolar = true;
            break;
        case kFoot:
            s = e.footPedal;
            unipolar = true;
            break;
        case kExpression:
            s = e.expression;
            unipolar = true;
            break;
        case kLfo1:
        case kLfo1 + 1:
        case kLfo1 + 2:
            s = m.lfo[source - kLfo1];
            break;
        case kLfo1Wheel:
        case kLfo1Wheel + 1:
        case kLfo1Wheel + 2:
            s = e.modWheelSmoothed * m.lfo[source - kLfo1Wheel];
            break;
        case kLfo1Touch:
        case kLfo1Touch + 1:
        case kLfo1Touch + 2:
            s = e.aftertouch * m.lfo[source - kLfo1Touch];
            break;
        case kAmpEnv:
            s = v.ampLevel;
            unipolar = true;
            break;
        case kFilterEnv:
            s = v.filterEnvLevel;
            unipolar = true;
            break;
        case kModEnv:
            // With no attack the envelope starts at full level in its decay.
            if (firstSlice && m.mod.attack < 1e-5)
            {
                v.modEnvStage = 1;
                v.modEnvLevel = 1.0f;
            }
            s = v.modEnvLevel;
            unipolar = true;
            m.modEnvUsed = true;
            break;
        default:
            continue;   // no source has this id
        }

        const double a = e.modAmount[j];
        const int dest = e.modDest[j];
        switch (dest)
        {
        case kPitchSemi:
            if (source == kArpNote)
                m.pitchOffset += ((int32_t)(128.0 * s) - 1) * 128;
            else
                m.pitchOffset += (int32_t)((double)((int32_t)std::lround(a * 100.0) * 128) * s);
            break;
        case kPitchFine:
            m.pitchOffset += (int32_t)(a * s * 128.0);
            break;
        case kVolume:
            m.volume += a * s;
            break;
        case kPan:
            m.pan += unipolar ? a * (2.0 * s - 1.0) : a * s;
            break;
        case kCutoff:
            m.cutoffOffset += signedSquare(a, s);
            break;
        case kEnvAmount:
            m.envAmountOffset += signedSquare(a, s);
            break;
        case kAmpAttack: m.amp.attack += a * s; break;
        case kAmpDecay: m.amp.decay += a * s; break;
        case kAmpSustain: m.amp.sustain += a * s; break;
        case kAmpRelease: m.amp.release += a * s; break;
        case kFilterAttack: m.filter.attack += a * s; break;
        case kFilterDecay: m.filter.decay += a * s; break;
        case kFilterSustain: m.filter.sustain += a * s; break;
        case kFilterRelease: m.filter.release += a * s; break;
        case kModAttack: m.mod.attack += a * s; break;
        case kModDecay: m.mod.decay += a * s; break;
        case kModSustain: m.mod.sustain += a * s; break;
        case kModRelease: m.mod.release += a * s; break;
        case kAmpHold:
            m.holdSamples = std::max(0, m.holdSamples + (int32_t)(a * s * e.sampleRate * 0.1));
            break;
        case kLfo1Rate:
        case kLfo1Rate + 1:
        case kLfo3Rate:
        {
            double& x = rate[dest - kLfo1Rate];
            x = std::min(1.0, std::max(0.0, x + a * s));
            rateTouched = true;
            break;
        }
        case kLfo1Phase:
        case kLfo1Phase + 1:
        case kLfo3Phase:
            if (firstSlice)
                m.lfoStartPhase[dest - kLfo1Phase] = (uint32_t)(int64_t)(a * s * 4294967296.0);
            break;
        case kDryWet:
            m.share += a * s;
            break;
        case kLevel:
            m.level *= std::pow(10.0, std::min(0.9, 5.0 * a * s));
            break;
        case kKeytrack:
            m.keytrack += a * s;
            break;
        default:
            break;   // "---", "Filter Reso" and the block-rate curves
        }
    }

    if (rateTouched)
    {
        // The new rates hold engine-wide: for the voices after this one and later slices.
        for (int k = 0; k < 3; ++k)
        {
            e.lfoRateHz[k] = lfoRate(e, k, rate[k]);
            if (e.lfoSync[k])
                m.lfoInc[k] = (uint32_t)(e.lfoRateHz[k] * e.phasePerHz);
        }
    }
}
} // namespace voicerender
