// Voice envelopes (amplitude, filter, modulation) and the voice filter: a
// state-variable filter (low-pass, band-pass, band-reject, high-pass) and a
// four-pole ladder low-pass with soft-limited feedback.
#include <algorithm>
#include <cmath>

#include "DspTables.h"
#include "Vexo.h"
#include "VoiceSlice.h"

namespace voicerender
{
namespace
{
enum Stage : uint8_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3 };

enum FilterType : uint8_t
{
    kOff = 0, kLowpass = 1, kBandpass = 2, kBandReject = 3, kHighpass = 4, kLadder = 5
};

// Envelope table index of a time value 0..1.
int envIndex(double x)
{
    const double t = std::trunc(x * 1024.0);
    if (!(t > 0))
        return 0;
    if (t > 1024)
        return 1024;
    return (int)t;
}

// Steps the filter envelope once per frame and turns envelope and cutoff into
// one filter coefficient per frame.
void filterCoefficients(voice& v, const EnvelopeFactors& f, float cutoff, float step,
                        float envAmount, int n, float* g)
{
    float L = v.filterEnvLevel;
    uint8_t stage = v.filterEnvStage;
    float q = 1.0f - L;
    for (int i = 0; i < n; ++i)
    {
        switch (stage)
        {
        case kAttack:
            L = 1.0f - q;
            q = q * f.filterAttack;
            if (L >= 0.9f)
                stage = kDecay;
            break;
        case kDecay:
            if (f.filterSustain >= L)
                stage = kSustain;
            else
                L = L * f.filterDecay;
            break;
        case kSustain:
            break;
        default:
            L = L * f.filterRelease;
            break;
        }
        const float x = (L * envAmount + cutoff) * 11520.0f;
        int j;
        if (!(x >= 0))
            j = 0;
        else if (x >= (float)(kCutoffSize - 1))
            j = kCutoffSize - 1;
        else
            j = (int)x;
        g[i] = g_cutoff[j];
        cutoff += step;
    }
    v.filterEnvLevel = L;
    v.filterEnvStage = stage;
}

// Topology-preserving state-variable filter on one channel. The output mode is a
// template argument so that each loop stays branch-free.
template <int Type>
void stateVariable(const float* g, float k, int n, float* x, float* state)
{
    float s1 = state[0];
    float s2 = state[1];
    for (int i = 0; i < n; ++i)
    {
        const float gi = g[i];
        const float h = 1.0f / (1.0f + gi * (gi + k));
        const float in = x[i];
        const float B = h * s1 + gi * h * (in - s2);
        const float P = s2 + gi * B;
        s1 = 2.0f * B - s1;
        s2 = 2.0f * P - s2;
        if (Type == kLowpass)
            x[i] = P;
        else if (Type == kBandpass)
            x[i] = B;
        else if (Type == kBandReject)
            x[i] = in - B;
        else
            x[i] = in - k * B - P;
    }
    state[0] = s1;
    state[1] = s2;
}

// Per-frame coefficients of the ladder: G = 1 / (1 + g), a = g G and A = a^4.
struct LadderCoefficients
{
    float G[kMaxSlice];
    float a[kMaxSlice];
    float A[kMaxSlice];
};

void ladderCoefficients(const float* g, int n, LadderCoefficients& c)
{
    for (int i = 0; i < n; ++i)
    {
        const float G = (float)(1.0 / (1.0 + (double)g[i]));
        const float a = g[i] * G;
        c.G[i] = G;
        c.a[i] = a;
        c.A[i] = a * a * a * a;
    }
}

// Four one-pole stages with global feedback on one channel; state is
// ladderState[stage][channel]. K = 4.25 x resonance.
void ladder(const float* g, const LadderCoefficients& c, float K, int n, float* x,
            float (*state)[2], int channel)
{
    float z1 = state[0][channel];
    float z2 = state[1][channel];
    float z3 = state[2][channel];
    float z4 = state[3][channel];
    for (int i = 0; i < n; ++i)
    {
        const float gi = g[i];
        const float G = c.G[i];
        const float a = c.a[i];
        const float A = c.A[i];
        const float in = x[i];
        const float S = G * (z4 + a * (z3 + a * (z2 + a * z1)));
        float F = 0;
        if (K > 0)
        {
            // K tanh(y) / y as a rational function: the feedback softens as the
            // last stage's state grows.
            const float y = K * z4;
            const float y2 = y * y;
            const float y4 = y2 * y2;
            F = K * (945.0f + 105.0f * y2 + y4) / (945.0f + 420.0f * y2 + 15.0f * y4);
        }
        const float Y = (A * in + S) / (1.0f + F * A);
        const float u = in - F * Y;
        const float Y1 = G * (gi * u + z1);
        const float Y2 = G * (gi * Y1 + z2);
        const float Y3 = G * (gi * Y2 + z3);
        const float g2 = 2.0f * gi;
        z1 += g2 * (u - Y1);
        z2 += g2 * (Y1 - Y2);
        z3 += g2 * (Y2 - Y3);
        z4 += g2 * (Y3 - Y);
        x[i] = Y;
    }
    state[0][channel] = z1;
    state[1][channel] = z2;
    state[2][channel] = z3;
    state[3][channel] = z4;
}

template <int Type>
void stateVariableStereo(voice& v, const float* g, float k, int n, float* left, float* right)
{
    stateVariable<Type>(g, k, n, left, v.svfState[0]);
    stateVariable<Type>(g, k, n, right, v.svfState[1]);
}
} // namespace

void envelopeFactors(const Vexo& e, voice& v, const VoiceModulation& m, EnvelopeFactors& f)
{
    const float* coef = e.envCoefTable;

    const int ampAttack = envIndex(m.amp.attack);
    f.ampAttack = ampAttack <= 0 ? 0.0f : coef[ampAttack];
    f.ampDecay = coef[envIndex(m.amp.decay)];
    int ampRelease = envIndex(m.amp.release);
    if (v.isTail)
        ampRelease = std::min(ampRelease, 100);   // a stolen voice dies within about 5 ms
    f.ampRelease = coef[ampRelease];
    f.ampSustain = (float)std::max(0.0, m.amp.sustain);

    f.filterAttack = coef[envIndex(m.filter.attack)];
    f.filterDecay = coef[envIndex(m.filter.decay)];
    f.filterRelease = coef[envIndex(m.filter.release)];
    f.filterSustain = (float)std::max(0.0, m.filter.sustain);

    f.holdSamples = (uint32_t)m.holdSamples;

    if (!m.modEnvUsed)
        return;
    float S = (float)std::max(0.0, m.mod.sustain);
    if (S > 0.9999f)
        S = 1.00001f;   // lets a full sustain hold at exactly 1
    f.modSustain = S;
    const int modAttack = envIndex(m.mod.attack);
    f.modAttackInc = e.envIncTable[modAttack];
    f.modDecay = coef[envIndex(m.mod.decay)];
    const int modRelease = envIndex(m.mod.release);
    f.modRelease = modRelease <= 1023 ? coef[modRelease] : 1.0f;
    if (modAttack == 0 && v.age == 0)
    {
        v.modEnvStage = kDecay;
        v.modEnvLevel = 1.0f;
    }
}

float sliceCutoff(const Vexo& e, const voice& v, const VoiceModulation& m)
{
    // A key-tracking amount of 1 moves the cutoff by 1/180 per semitone.
    return (float)((double)e.cutoffSmoothed + m.cutoffOffset + (double)v.pitch * m.keytrack / 23040.0);
}

void filterVoice(const Vexo& e, voice& v, const EnvelopeFactors& f, float cutoff,
                 float envAmount, int n, float* left, float* right)
{
    const uint8_t type = e.filterType;
    if (type == kOff || type > kLadder)
        return;

    float start = cutoff;
    float step = 0;
    if (v.lastCutoff >= -99.0f)
    {
        start = v.lastCutoff;
        step = (cutoff - v.lastCutoff) / (float)n;
    }

    float g[kMaxSlice];
    filterCoefficients(v, f, start, step, envAmount, n, g);

    if (type == kLadder)
    {
        LadderCoefficients c;
        ladderCoefficients(g, n, c);
        const float K = 4.25f * e.filterResonance;
        ladder(g, c, K, n, left, v.ladderState, 0);
        ladder(g, c, K, n, right, v.ladderState, 1);
        return;
    }

    const float k = 2.0f * e.resonanceDamping;
    switch (type)
    {
    case kLowpass:
        stateVariableStereo<kLowpass>(v, g, k, n, left, right);
        break;
    case kBandpass:
        stateVariableStereo<kBandpass>(v, g, k, n, left, right);
        break;
    case kBandReject:
        stateVariableStereo<kBandReject>(v, g, k, n, left, right);
        break;
    default:
        stateVariableStereo<kHighpass>(v, g, k, n, left, right);
        break;
    }
}

void ampEnvelope(voice& v, const EnvelopeFactors& f, int n, float* levels)
{
    float L = v.ampLevel;
    uint8_t stage = v.ampEnvStage;
    // Decay, sustain and release are one multiplication each; the factor is chosen
    // at the start of the slice.
    float m = stage <= kDecay ? f.ampDecay : stage == kSustain ? 1.0f : f.ampRelease;
    float q = 1.0f - L;
    const uint32_t age = v.age;
    for (int i = 0; i < n; ++i)
    {
        levels[i] = L;
        if (stage == kAttack)
        {
            // The attack ignores the hold.
            q = q * f.ampAttack;
            L = 1.0f - q;
            if (L >= 0.9f)
                stage = kDecay;
        }
        else if (age + (uint32_t)i >= f.holdSamples)
        {
            L = L * m;
            if (stage != kRelease && f.ampSustain > L)
            {
                stage = kSustain;
                m = 1.0f;
            }
        }
    }
    v.ampLevel = L;
    v.ampEnvStage = stage;
}

void modEnvelope(voice& v, const EnvelopeFactors& f, int n)
{
    float L = v.modEnvLevel;
    uint8_t stage = v.modEnvStage;
    if (stage >= kRelease)
    {
        for (int i = 0; i < n; ++i)
            L = L * f.modRelease;
    }
    else
    {
        int i = 0;
        if (stage == kAttack)
        {
            // A straight line to 1; the frame that reaches it already runs as decay.
            for (; i < n; ++i)
            {
                L += f.modAttackInc;
                if (L >= 1.0f)
                {
                    L = 1.0f;
                    stage = kDecay;
                    break;
                }
            }
        }
        if (stage == kDecay)
        {
            for (; i < n; ++i)
            {
                if (f.modSustain > L)
                {
                    stage = kSustain;
                    break;
                }
                L = L * f.modDecay;
            }
        }
    }
    if (stage != kAttack && L < 1e-8f)
        L = 0;
    v.modEnvLevel = L;
    v.modEnvStage = stage;
}
} // namespace voicerender
