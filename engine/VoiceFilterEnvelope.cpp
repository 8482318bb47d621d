// Voice envelopes (amplitude, filter, modulation) and the voice filter: a
// state-variable filter (low-pass, band-pass, band-reject, high-pass) and a
// four-pole ladder low-pass with soft-limited feedback.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ControllerValues.h"
#include "DspTables.h"
#include "Vexo.h"
#include "VoiceSlice.h"

namespace voicerender
{
namespace
{
using namespace ctl::env;      // envelope stages
using namespace ctl::filter;   // filter types

// Envelope table index of a time value 0..1.
int envIndex(double x)
{
    // A time of 0.5 gives index 512; NaN, 0 and negative times give 0 and the result never exceeds
    // 1024, so tables read with it need 1,025 entries.
    const double t = std::trunc(x * 1024.0);
    if (!(t > 0))
        return 0;
    if (t > 1024)
        return 1024;
    return (int)t;
}

// Table coefficient for an envelope offset (level x amount) and a cutoff.
inline float coefficientAt(float envelope, float cutoff)
{
    // A sum of 0.5 lands on entry 5760; NaN and negative sums use entry 0, and sums past the table
    // use its last entry.
    const float x = (envelope + cutoff) * 11520.0f;
    int j;
    if (!(x >= 0))
        j = 0;
    else if (x >= (float)(kCutoffSize - 1))
        j = kCutoffSize - 1;
    else
        j = (int)x;
    return g_cutoff[j];
}

// Steps the filter envelope once per frame and turns envelope and cutoff into
// one filter coefficient per frame.
void filterCoefficients(voice& v, const EnvelopeFactors& f, float cutoff, float step,
                        float envAmount, int n, float* g)
{
    // q is the level's distance from 1, which the attack shrinks by a constant factor each frame.
    float L = v.filterEnvLevel;
    uint8_t stage = v.filterEnvStage;
    float q = 1.0f - L;
    int i = 0;
    for (; i < n && stage != kSustain; ++i)
    {
        switch (stage)
        {
        case kAttack:
            // L is taken before q shrinks, so from 0 with factor 0.5 the frames give 0, 0.5, 0.75,
            // 0.875 and 0.9375, and the decay starts near 0.9 rather than at 1.
            L = 1.0f - q;
            q = q * f.filterAttack;
            if (L >= 0.9f)
                stage = kDecay;
            break;
        case kDecay:
            // The frame that reaches sustain keeps its level and the first loop ends after it;
            // release never reaches sustain and runs the whole slice here.
            if (f.filterSustain >= L)
                stage = kSustain;
            else
                L = L * f.filterDecay;
            break;
        default:
            L = L * f.filterRelease;
            break;
        }
        g[i] = coefficientAt(L * envAmount, cutoff);
        cutoff += step;
    }
    // Sustain: the level stands still, only the cutoff moves.
    const float envelope = L * envAmount;
    for (; i < n; ++i)
    {
        g[i] = coefficientAt(envelope, cutoff);
        cutoff += step;
    }
    v.filterEnvLevel = L;
    v.filterEnvStage = stage;
}

// Four filter lanes: voices and channels side by side. Element-wise float
// arithmetic, exactly as for one channel at a time.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes load(const float* p)
{
    Lanes x;
    // memcpy lets p be any float address, without the 16-byte alignment a direct vector access
    // needs.
    std::memcpy(&x, p, sizeof x);
    return x;
}

inline void store(float* p, Lanes x)
{
    std::memcpy(p, &x, sizeof x);
}

// Topology-preserving state-variable filter on V x 4 lanes; the output mode is a
// template argument so that the loop stays branch-free.
template <int Type, int V>
void stateVariableLanes(VoiceBatch& b, int n, float k, float* state1, float* state2)
{
    Lanes s1[V], s2[V];
    for (int q = 0; q < V; ++q)
    {
        s1[q] = load(state1 + 4 * q);
        s2[q] = load(state2 + 4 * q);
    }
    // Frames run outside and vectors inside, so each lane's state carries from frame to frame
    // while the lanes never mix.
    for (int i = 0; i < n; ++i)
    {
        for (int q = 0; q < V; ++q)
        {
            const Lanes x = load(&b.work[i][4 * q]);
            const Lanes g = load(&b.g[i][4 * q]);
            const Lanes h = load(&b.c1[i][4 * q]);
            const Lanes gh = load(&b.c2[i][4 * q]);
            // c1 is h = 1 / (1 + g (g + k)) and c2 is g h, as prepareFilter sets them; B is this
            // frame's band-pass output and P its low-pass output.
            const Lanes B = h * s1[q] + gh * (x - s2[q]);
            const Lanes P = s2[q] + g * B;
            s1[q] = 2.0f * B - s1[q];
            s2[q] = 2.0f * P - s2[q];
            Lanes y;
            if (Type == kLowpass)
                y = P;
            else if (Type == kBandpass)
                y = B;
            else if (Type == kBandReject)
                y = x - B;
            else
                y = x - k * B - P;
            store(&b.work[i][4 * q], y);
        }
    }
    for (int q = 0; q < V; ++q)
    {
        store(state1 + 4 * q, s1[q]);
        store(state2 + 4 * q, s2[q]);
    }
}

// Four one-pole stages with global feedback on V x 4 lanes. The feedback is
// K tanh(y) / y as a rational function of y = K z4, so that it softens as the last
// stage's state grows; without resonance there is none (F = 0 makes Y = A x + S
// and u = x).
template <bool Feedback, int V>
void ladderLanes(VoiceBatch& b, int n, float K, float (*z)[kBatchLanes])
{
    Lanes z1[V], z2[V], z3[V], z4[V];
    for (int q = 0; q < V; ++q)
    {
        z1[q] = load(z[0] + 4 * q);
        z2[q] = load(z[1] + 4 * q);
        z3[q] = load(z[2] + 4 * q);
        z4[q] = load(z[3] + 4 * q);
    }
    for (int i = 0; i < n; ++i)
    {
        for (int q = 0; q < V; ++q)
        {
            const Lanes x = load(&b.work[i][4 * q]);
            const Lanes g = load(&b.g[i][4 * q]);
            const Lanes G = load(&b.c1[i][4 * q]);
            const Lanes a = load(&b.c2[i][4 * q]);
            const Lanes A = load(&b.c3[i][4 * q]);
            // S is the output the states alone would give, each passing through a = g G per later
            // stage; c3 holds A = a^4, the input's gain straight to the output.
            const Lanes S = G * (z4[q] + a * (z3[q] + a * (z2[q] + a * z1[q])));
            Lanes Y, u;
            if (Feedback)
            {
                // The rational function approximates tanh(y) / y: F is K at y = 0 and K x 1051 /
                // 1380, about 0.7616 K, at y = 1.
                const Lanes y = K * z4[q];
                const Lanes y2 = y * y;
                const Lanes y4 = y2 * y2;
                const Lanes F = K * (945.0f + 105.0f * y2 + y4) / (945.0f + 420.0f * y2 + 15.0f * y4);
                // Solving Y = A u + S with u = x - F Y for Y gives this division, so the feedback
                // needs no one-frame delay.
                Y = (A * x + S) / (1.0f + F * A);
                u = x - F * Y;
            }
            else
            {
                Y = A * x + S;
                u = x;
            }
            // Three one-pole stages with input gain G; the fourth stage's output is the Y solved
            // above, and each state then moves by 2 g times its stage's input minus its output.
            const Lanes Y1 = G * (g * u + z1[q]);
            const Lanes Y2 = G * (g * Y1 + z2[q]);
            const Lanes Y3 = G * (g * Y2 + z3[q]);
            const Lanes g2 = 2.0f * g;
            z1[q] += g2 * (u - Y1);
            z2[q] += g2 * (Y1 - Y2);
            z3[q] += g2 * (Y2 - Y3);
            z4[q] += g2 * (Y3 - Y);
            store(&b.work[i][4 * q], Y);
        }
    }
    for (int q = 0; q < V; ++q)
    {
        store(z[0] + 4 * q, z1[q]);
        store(z[1] + 4 * q, z2[q]);
        store(z[2] + 4 * q, z3[q]);
        store(z[3] + 4 * q, z4[q]);
    }
}

// Choosing the instance once per slice keeps the type test out of the frame loops; every type
// other than the four state-variable ones runs the ladder, and a feedback of zero or below takes
// its linear form.
template <int V>
void runLanes(VoiceBatch& b, int n, float* state1, float* state2, float (*z)[kBatchLanes])
{
    const FilterSettings& s = b.filter;
    switch (s.type)
    {
    case kLowpass:
        stateVariableLanes<kLowpass, V>(b, n, s.damping, state1, state2);
        break;
    case kBandpass:
        stateVariableLanes<kBandpass, V>(b, n, s.damping, state1, state2);
        break;
    case kBandReject:
        stateVariableLanes<kBandReject, V>(b, n, s.damping, state1, state2);
        break;
    case kHighpass:
        stateVariableLanes<kHighpass, V>(b, n, s.damping, state1, state2);
        break;
    default:
        if (s.feedback > 0)
            ladderLanes<true, V>(b, n, s.feedback, z);
        else
            ladderLanes<false, V>(b, n, s.feedback, z);
        break;
    }
}
} // namespace

// Envelope times become per-frame factors by table lookup; the mod envelope's fields are filled
// only when the matrix uses that envelope.
void envelopeFactors(const Vexo& e, voice& v, const VoiceModulation& m, EnvelopeFactors& f)
{
    const float* coef = e.envCoefTable;

    const int ampAttack = envIndex(m.amp.attack);
    // Attack index 0 gives factor 0, which in ampEnvelope reaches full level in one frame.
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
    // Only index 1024 gets factor 1, a release that holds the level.
    f.modRelease = modRelease <= 1023 ? coef[modRelease] : 1.0f;
    // An attack index of 0 on the first slice starts the envelope at full level in its decay.
    if (modAttack == 0 && v.age == 0)
    {
        v.modEnvStage = kDecay;
        v.modEnvLevel = 1.0f;
    }
}

// Pitch is in 1/128 semitones, so note 60 (pitch 7680) with key tracking 1 adds 7680 / 23040 =
// 1/3.
float sliceCutoff(const Vexo& e, const voice& v, const VoiceModulation& m)
{
    // A key-tracking amount of 1 moves the cutoff by 1/180 per semitone.
    return (float)((double)e.cutoffSmoothed + m.cutoffOffset + (double)v.pitch * m.keytrack / 23040.0);
}

FilterSettings filterSettings(const Vexo& e)
{
    return {e.filterType, 2.0f * e.resonanceDamping, 4.25f * e.filterResonance};
}

void prepareFilter(voice& v, const EnvelopeFactors& f, float cutoff, float envAmount, int n,
                   VoiceBatch& b, int j)
{
    // AllocVoice sets lastCutoff to -1000, so a voice's first slice starts at the target with no
    // ramp; later slices ramp from the last cutoff, for example 0.4 to 0.5 over 64 frames in steps
    // of 0.0015625.
    float start = cutoff;
    float step = 0;
    if (v.lastCutoff >= -99.0f)
    {
        start = v.lastCutoff;
        step = (cutoff - v.lastCutoff) / (float)n;
    }

    // Whole-slice arrays keep these loops simple enough to vectorise.
    float g[kMaxSlice] = {};
    filterCoefficients(v, f, start, step, envAmount, n, g);
    float c1[kMaxSlice], c2[kMaxSlice], c3[kMaxSlice];
    // These loops run over all kMaxSlice frames of the zero-initialised g, so frames past n hold
    // defined values; only n frames are copied out.
    if (b.filter.type == kLadder)
    {
        for (int i = 0; i < kMaxSlice; ++i)
        {
            // G = 1 / (1 + g) is one stage's gain and a = g G; the state-variable branch does not
            // use c3 at all.
            const float G = (float)(1.0 / (1.0 + (double)g[i]));
            const float a = g[i] * G;
            c1[i] = G;
            c2[i] = a;
            c3[i] = a * a * a * a;
        }
    }
    else
    {
        const float k = b.filter.damping;
        for (int i = 0; i < kMaxSlice; ++i)
        {
            const float h = 1.0f / (1.0f + g[i] * (g[i] + k));
            c1[i] = h;
            c2[i] = g[i] * h;
            c3[i] = 0;
        }
    }

    // Voice j owns lanes 2j and 2j + 1, its left and right channels, which share one set of
    // coefficients.
    const int lane = 2 * j;
    for (int i = 0; i < n; ++i)
    {
        b.g[i][lane] = b.g[i][lane + 1] = g[i];
        b.c1[i][lane] = b.c1[i][lane + 1] = c1[i];
        b.c2[i][lane] = b.c2[i][lane + 1] = c2[i];
        b.c3[i][lane] = b.c3[i][lane + 1] = c3[i];
    }
}

// prepareFilter must already have filled every batched voice's coefficients for n frames.
void filterBatch(VoiceBatch& b, int n)
{
    const uint8_t type = b.filter.type;
    if (type == kOff || type > kLadder || b.count <= 0)
        return;
    const int lanes = 2 * b.count;
    // Three voices give 6 lanes in 2 vectors, with lanes 6 and 7 as padding.
    const int vectors = (lanes + 3) / 4;

    // Lanes of the last vector without a voice run on silence.
    for (int lane = lanes; lane < 4 * vectors; ++lane)
        for (int i = 0; i < n; ++i)
        {
            // Zero input with g = 0 and c1 = 1 keeps both filters' padded states and outputs at 0.
            b.work[i][lane] = b.g[i][lane] = b.c2[i][lane] = b.c3[i][lane] = 0;
            b.c1[i][lane] = 1.0f;
        }

    alignas(16) float state1[kBatchLanes] = {};
    alignas(16) float state2[kBatchLanes] = {};
    alignas(16) float z[4][kBatchLanes] = {};
    // Both filters' states are gathered, but only the running type's states are written back; the
    // other type's states in the voice stay as they were.
    for (int j = 0; j < b.count; ++j)
    {
        const voice& v = *b.voices[j];
        for (int ch = 0; ch < 2; ++ch)
        {
            state1[2 * j + ch] = v.svfState[ch][0];
            state2[2 * j + ch] = v.svfState[ch][1];
            for (int stage = 0; stage < 4; ++stage)
                z[stage][2 * j + ch] = v.ladderState[stage][ch];
        }
    }

    // Any count above 3 runs four vectors, sixteen lanes.
    switch (vectors)
    {
    case 1:
        runLanes<1>(b, n, state1, state2, z);
        break;
    case 2:
        runLanes<2>(b, n, state1, state2, z);
        break;
    case 3:
        runLanes<3>(b, n, state1, state2, z);
        break;
    default:
        runLanes<4>(b, n, state1, state2, z);
        break;
    }

    for (int j = 0; j < b.count; ++j)
    {
        voice& v = *b.voices[j];
        for (int ch = 0; ch < 2; ++ch)
        {
            if (type == kLadder)
            {
                for (int stage = 0; stage < 4; ++stage)
                    v.ladderState[stage][ch] = z[stage][2 * j + ch];
            }
            else
            {
                v.svfState[ch][0] = state1[2 * j + ch];
                v.svfState[ch][1] = state2[2 * j + ch];
            }
        }
    }
}

// With the filter off or of an unknown type, the buffers stay unfiltered and the filter envelope
// does not move, since prepareFilter is never reached.
void filterVoice(const Vexo& e, voice& v, const EnvelopeFactors& f, float cutoff,
                 float envAmount, int n, float* left, float* right)
{
    VoiceBatch b;
    b.filter = filterSettings(e);
    if (b.filter.type == kOff || b.filter.type > kLadder)
        return;
    b.count = 1;
    b.voices[0] = &v;
    for (int i = 0; i < n; ++i)
    {
        b.work[i][0] = left[i];
        b.work[i][1] = right[i];
    }
    prepareFilter(v, f, cutoff, envAmount, n, b, 0);
    filterBatch(b, n);
    for (int i = 0; i < n; ++i)
    {
        left[i] = b.work[i][0];
        right[i] = b.work[i][1];
    }
}

// Each frame's level is stored before the step, so frame 0 plays the level the last slice ended
// on.
void ampEnvelope(voice& v, const EnvelopeFactors& f, int n, float* levels)
{
    float L = v.ampLevel;
    uint8_t stage = v.ampEnvStage;
    // Sustain returns at once, without checking the hold.
    if (stage == kSustain)
    {
        // Multiplying by 1 leaves the level where it is.
        std::fill(levels, levels + n, L);
        return;
    }
    // Decay, sustain and release are one multiplication each; the factor is chosen
    // at the start of the slice.
    float m = stage <= kDecay ? f.ampDecay : stage == kSustain ? 1.0f : f.ampRelease;
    // Unlike the filter envelope, q shrinks before L is taken: with factor 0 the level is 1 after
    // frame 0.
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
            // Decay and release wait until the voice's age plus the frame index reaches
            // holdSamples.
            L = L * m;
            // Outside release, falling below sustain switches to it at that lower level: sustain
            // 0.5, level 0.51 and factor 0.98 hold at 0.4998.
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

// Only the level at the end of the slice is kept; the matrix reads it on the next slice.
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
        // Decay tests sustain before multiplying, so a sustain factor above 1 stops a level of
        // exactly 1.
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
    // Attack is exempt so that a level starting at 0 can still rise.
    if (stage != kAttack && L < 1e-8f)
        L = 0;
    v.modEnvLevel = L;
    v.modEnvStage = stage;
}
} // namespace voicerender
