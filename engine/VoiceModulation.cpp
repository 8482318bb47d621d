// Per-voice LFOs and the 24-slot modulation matrix, once per voice and slice.
#include <algorithm>
#include <cmath>

#include "ControllerCatalogue.h"
#include "ControllerValues.h"
#include "DspMath.h"
#include "Random.h"
#include "Vexo.h"
#include "VoiceSlice.h"

namespace voicerender
{
namespace
{
// The matrix's source ids and destination codes.
using namespace ctl::src;
using namespace ctl::dest;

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
    // Up to the breakpoint c the value is scaled by k1, above it by k2 along a line through (1,
    // 1): with c 0.5, k1 0.5 and k2 1.5, x 0.25 gives 0.125 and x 0.75 gives 0.625.
    const double c = curve.values[0];
    return c >= x ? x * curve.values[1] : x * curve.values[2] + 1.0 - curve.values[2];
}

// Raw value of one LFO for the slice, before fade-in.
float lfoValue(const Vexo& e, voice& v, int k, uint32_t inc, int n)
{
    const uint32_t phase = v.lfoPhase[k];
    if (e.lfoShape[k] == ctl::lfo::kRandom)
    {
        // Smoothed random: a new target on the first slice and whenever the phase
        // wraps during the slice; one smoothing step per slice.
        const bool wraps = (uint64_t)phase + (uint64_t)inc * (uint64_t)n > 0xffffffffull;
        // The 64-bit sum shows a wrap as a total above 2^32 - 1: phase 0xF0000000 plus 64 steps of
        // 2^24 passes it.
        if (v.age == 0 || wraps)
            v.lfoTarget[k] = drawBipolar();
        const float s = vexo::flushTiny(v.lfoSmoothed[k] + (v.lfoTarget[k] - v.lfoSmoothed[k]) * e.lfoSmoothing[k]);
        v.lfoSmoothed[k] = s;
        return s;
    }
    const float* t = e.lfoTables[k];
    // The top 11 bits pick the table entry and the next 10 the fraction: phase 0x80300000 gives
    // entry 1025 and fraction 512 / 1024.
    const uint32_t i = phase >> 21;
    const float f = (float)((phase >> 11) & 1023);
    return t[i] + (t[i + 1] - t[i]) * f / 1024.0f;
}

double fadeFactor(const Vexo& e, const voice& v, int k)
{
    // Zero, negative or NaN fade times mean no fade.
    const float F = e.lfoFadeIn[kFadeSlot[k]];
    if (!(F > 0))
        return 1.0;
    // The age is taken at the slice's start, so the factor holds for the whole slice: a 0.5 s fade
    // at 48 kHz gives 0.5 at age 12,000.
    return std::min(1.0, (double)(float)v.age / ((double)F * e.sampleRate));
}


// a = -0.5 and s = 1 give -0.25, because the amount's sign survives the squaring.
double signedSquare(double a, double s)
{
    return a >= 0 ? a * a * s : -a * a * s;
}
} // namespace

// Idle slots' phases run on at the engine rates; the unsigned sums wrap modulo 2^32.
void advanceIdleLfos(const Vexo& e, voice& v, int n)
{
    for (int k = 0; k < 3; ++k)
        v.lfoPhase[k] += (uint32_t)(e.lfoRateHz[k] * e.phasePerHz) * (uint32_t)n;
}

void modulateVoice(Vexo& e, voice& v, int n, int streamOffset, VoiceModulation& m)
{
    for (int k = 0; k < 3; ++k)
    {
        // The start phase is kept so that a phase destination can replace it on the first slice.
        const uint32_t inc = (uint32_t)(e.lfoRateHz[k] * e.phasePerHz);
        m.lfoInc[k] = inc;
        m.lfoStartPhase[k] = v.lfoPhase[k];
        m.lfo[k] = (double)lfoValue(e, v, k, inc, n) * fadeFactor(e, v, k);
    }

    // Offsets restart from neutral each slice, so matrix contributions never build up across
    // slices.
    m.pitchOffset = 0;
    m.volume = 0;
    m.pan = 0;
    m.share = 1.0;
    m.cutoffOffset = 0;
    m.envAmountOffset = 0;
    m.level = 1.0;
    m.holdSamples = 0;
    m.keytrack = e.filterKeytrack;
    namespace env = ctl::env;
    m.amp = {e.ampEnv[env::kSlotAttack], e.ampEnv[env::kSlotDecay], e.ampEnv[env::kSlotSustain],
             e.ampEnv[env::kSlotRelease]};
    m.filter = {e.filterEnv[env::kSlotAttack], e.filterEnv[env::kSlotDecay], e.filterEnv[env::kSlotSustain],
                e.filterEnv[env::kSlotRelease]};
    m.mod = {e.modEnv[env::kAttack], e.modEnv[env::kDecay], e.modEnv[env::kSustain], e.modEnv[env::kRelease]};
    m.modEnvUsed = false;

    double rate[3] = {e.lfoRateRaw[0], e.lfoRateRaw[1], e.lfoRateRaw[2]};
    bool rateTouched = false;
    const bool firstSlice = v.age == 0;

    // Slots run from the highest down to 0; order matters where a slot sees an earlier one's
    // result, as with the hold, which is clamped at 0 after each addition.
    const int top = std::min(e.highestModSlot, 23);
    for (int j = top; j >= 0; --j)
    {
        const int source = e.modSource[j];
        double s;
        bool unipolar = false;
        switch (source)
        {
        case ctl::src::kNone:
            continue;
        case kVelocity:
        {
            const double x = (double)v.velocity / 128.0;
            const curveEntry& curve = e.curveOverride[1];
            s = 2.0 * (curve.on ? applyCurve(curve, x) : x) - 1.0;
            break;
        }
        case kNote:
            // Note 60 (pitch 7680) gives 0, note 120 gives 1 and note 0 gives -1.
            s = (double)(v.pitch - 7680.0f) / 7680.0;
            break;
        case kWheel:
        {
            s = e.modWheelSmoothed;
            const curveEntry& curve = e.curveOverride[0];
            if (curve.on)
                s = std::min(1.0, std::max(0.0, applyCurve(curve, s)));
            // Only the pan destination reads unipolar, to map 0..1 onto -1..1.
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
        case kLfo2:
        case kLfo3:
            s = m.lfo[source - kLfo1];
            break;
        case kLfo1Wheel:
        case kLfo2Wheel:
        case kLfo3Wheel:
            s = e.modWheelSmoothed * m.lfo[source - kLfo1Wheel];
            break;
        case kLfo1Touch:
        case kLfo2Touch:
        case kLfo3Touch:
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
            // m.mod.attack above already includes any higher-numbered slots; modEnvUsed makes
            // envelopeFactors and startVoice run this envelope.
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
            // An arpeggiator note ignores the amount: s = 0.5 gives (64 - 1) x 128 = 8064. Any
            // other source has its amount rounded to hundredths, so a = 0.12 with s = 1 gives
            // 1536, which is 12 semitones.
            if (source == kArpNote)
                m.pitchOffset += ((int32_t)(128.0 * s) - 1) * 128;
            else
                m.pitchOffset += (int32_t)((double)((int32_t)std::lround(a * 100.0) * 128) * s);
            break;
        case kPitchFine:
            // a = 0.5 and s = 1 give 64, half a semitone.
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
            // Hold is a s tenths of a second: a = 1 and s = 1 at 48 kHz add 4,800 samples.
            m.holdSamples = std::max(0, m.holdSamples + (int32_t)(a * s * e.sampleRate * 0.1));
            break;
        case kLfo1Rate:
        case kLfo2Rate:
        case kLfo3Rate:
        {
            double& x = rate[dest - kLfo1Rate];
            x = std::min(1.0, std::max(0.0, x + a * s));
            rateTouched = true;
            break;
        }
        case kLfo1Phase:
        case kLfo2Phase:
        case kLfo3Phase:
            // The int64 step lets a negative product wrap to a phase near the top of the range.
            if (firstSlice)
                m.lfoStartPhase[dest - kLfo1Phase] = (uint32_t)(int64_t)(a * s * vexo::kPhaseCycle);
            break;
        case kDryWet:
            m.share += a * s;
            break;
        case kLevel:
            // The exponent is capped at 0.9, a gain of about 7.94 per slot, with no floor; a s =
            // 0.1 gives 10^0.5, about 3.16.
            m.level *= std::pow(10.0, std::min(0.9, 5.0 * a * s));
            break;
        case kKeytrack:
            m.keytrack += a * s;
            break;
        default:
            break;   // "---", "Filter Reso" and the block-rate curves
        }
    }

    // Only synced LFOs take the new increment in this slice; the others keep theirs until the next
    // slice.
    if (rateTouched)
    {
        // The new rates hold engine-wide: for the voices after this one and later slices.
        for (int k = 0; k < 3; ++k)
        {
            e.lfoRateHz[k] = vexo::lfoRateHz((float)rate[k], e.lfoSync[k] != 0, e.tempo);
            if (e.lfoSync[k])
                m.lfoInc[k] = (uint32_t)(e.lfoRateHz[k] * e.phasePerHz);
        }
    }
}
} // namespace voicerender
