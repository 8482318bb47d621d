// The renderer against a plain model of it: one voice after the other, one channel
// and one frame at a time, every formula written out in scalar code. The renderer
// filters voices in batches across vector lanes and hoists work out of its loops;
// its output and voice states must match the model bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ControllerValues.h"
#include "DspTables.h"
#include "TestRegions.h"
#include "TestVoiceEngine.h"
#include "Vexo.h"

namespace
{
// Sources and destinations the model knows.
using namespace ctl::src;
using namespace ctl::dest;

// Turns a 0..1 envelope setting into a coefficient table index from 0 to 1024. It scales by 1024,
// truncates toward zero and clamps, so 0.05 gives 51 and negative settings give 0.
int envIndex(double x)
{
    const double t = std::trunc(x * 1024.0);
    return t < 0 ? 0 : t > 1024 ? 1024 : (int)t;
}

// The whole slice for every slot, straight through. Reads the engine's settings and
// works on its own copy of the voices.
void modelSlice(const Vexo& e, std::vector<voice>& voices, double& wheelSmoothed, float& cutoffSmoothed,
                uint32_t& lfo1FreePhase, int n, float* mainL, float* mainR, float* sendL, float* sendR)
{
    // The wheel (double) and the cutoff (float) follow their targets by 1/1024 of the gap per
    // frame, in the renderer's own types. They are flushed to 0 below 1e-9 only once per slice,
    // after all frames.
    for (int i = 0; i < n; ++i)
    {
        wheelSmoothed += (e.modWheel - wheelSmoothed) * (1.0 / 1024);
        cutoffSmoothed += (e.cutoffTarget - cutoffSmoothed) * (1.0f / 1024);
    }
    if (std::fabs(wheelSmoothed) < 1e-9)
        wheelSmoothed = 0;
    if (std::fabs(cutoffSmoothed) < 1e-9f)
        cutoffSmoothed = 0;
    // Bend in -1..1 becomes -8192..8192; times the range in semitones over 64, it gives 128ths of
    // a semitone. For example, 0.3 gives 2457 after truncation, and 2457 * 7 / 64 truncates to
    // 268, about 2.1 semitones.
    const int32_t b = (int32_t)(e.pitchBend * 8192);
    const int32_t bendOffset = b * (b < 0 ? e.bendRangeDown : e.bendRangeUp) / 64;

    // Only the first polyphony slots are checked. If none is active, the slice ends before any
    // voice's LFO phase advances, inactive voices included.
    bool any = false;
    for (int s = 0; s < e.polyphony; ++s)
        any = any || voices[(std::size_t)s].active;
    if (!any)
        return;

    const double fs = e.sampleRate;
    // All slots from 47 down are handled, beyond polyphony too, so the tail copied into slot 44 is
    // rendered. The order decides whose phase ends up in lfo1FreePhase.
    for (int s = 47; s >= 0; --s)
    {
        voice& v = voices[(std::size_t)s];
        uint32_t inc[3];
        for (int k = 0; k < 3; ++k)
            inc[k] = (uint32_t)(e.lfoRateHz[k] * e.phasePerHz);
        if (!v.active)
        {
            // Inactive voices still advance their LFO phases by n increments.
            for (int k = 0; k < 3; ++k)
                v.lfoPhase[k] += inc[k] * (uint32_t)n;
            continue;
        }
        // An active voice without a region is skipped entirely: its phase, age and output do not
        // change.
        if (v.sampleRegion == nullptr)
            continue;
        const region& rg = *v.sampleRegion;

        // LFOs (table shapes), fade-in.
        double lfo[3];
        // Fade-in times are kept for LFO 1, LFO 3 and LFO 2 in that order, so LFO k reads slot
        // fadeSlot[k].
        const int fadeSlot[3] = {0, 2, 1};
        for (int k = 0; k < 3; ++k)
        {
            const float* t = e.lfoTables[k];
            const uint32_t i = v.lfoPhase[k] >> 21;
            const float f = (float)((v.lfoPhase[k] >> 11) & 1023);
            const float value = t[i] + (t[i + 1] - t[i]) * f / 1024.0f;
            const float F = e.lfoFadeIn[fadeSlot[k]];
            // Age goes through float first, as the renderer computes it. With F = 0.01 s at 48000
            // Hz, age 240 gives a factor of 0.5.
            const double factor = F > 0 ? std::min(1.0, (double)(float)v.age / ((double)F * fs)) : 1.0;
            lfo[k] = (double)value * factor;
        }

        // Matrix.
        int32_t pitchOffset = 0;
        double volume = 0, pan = 0, share = 1.0, cutoffOffset = 0, envOffset = 0, level = 1.0;
        double keytrack = e.filterKeytrack;
        // Slots run from the highest down. A source the model does not know skips the whole slot,
        // and each LFO source gives its faded table value.
        for (int j = e.highestModSlot; j >= 0; --j)
        {
            double src;
            switch (e.modSource[j])
            {
            case kVelocity: src = 2.0 * (v.velocity / 128.0) - 1.0; break;
            case kNote: src = (v.pitch - 7680.0) / 7680.0; break;
            case kConst: src = 1.0; break;
            case kLfo1: case kLfo2: case kLfo3: src = lfo[e.modSource[j] - kLfo1]; break;
            default: continue;
            }
            const double a = e.modAmount[j];
            switch (e.modDest[j])
            {
            // Fine pitch is amount times source times 128, truncated toward zero in each slot
            // before it is added.
            case kPitchFine: pitchOffset += (int32_t)(a * src * 128.0); break;
            case kVolume: volume += a * src; break;
            case kPan: pan += a * src; break;
            // Cutoff and envelope amount take the amount squared with its sign kept, so -0.42
            // gives -0.1764 times the source.
            case kCutoff: cutoffOffset += (a >= 0 ? a * a * src : -a * a * src); break;
            case kEnvAmount: envOffset += (a >= 0 ? a * a * src : -a * a * src); break;
            case kDryWet: share += a * src; break;
            // Each slot multiplies the level by a power of ten capped at 10^0.9; the test's 0.04
            // with the const source gives 10^0.2.
            case kLevel: level *= std::pow(10.0, std::min(0.9, 5.0 * a * src)); break;
            case kKeytrack: keytrack += a * src; break;
            default: break;
            }
        }

        // Envelope factors and the cutoff target.
        const float* coef = e.envCoefTable;
        // An attack index of 0 makes the factor 0, so the first attack frame sets q to 0 and the
        // level to 1.
        const int ampAttackIndex = envIndex(e.ampEnv[1]);
        const float ampAttack = ampAttackIndex <= 0 ? 0.0f : coef[ampAttackIndex];
        const float ampDecay = coef[envIndex(e.ampEnv[2])];
        // A voice marked as a tail has its release index limited to 100.
        const float ampRelease = coef[v.isTail ? std::min(envIndex(e.ampEnv[3]), 100) : envIndex(e.ampEnv[3])];
        // Negative sustain settings count as 0.
        const float ampSustain = std::max(0.0f, e.ampEnv[0]);
        const float fAttack = coef[envIndex(e.filterEnv[1])];
        const float fDecay = coef[envIndex(e.filterEnv[2])];
        const float fRelease = coef[envIndex(e.filterEnv[3])];
        const float fSustain = std::max(0.0f, e.filterEnv[0]);
        // The cutoff target is the smoothed cutoff plus the matrix offset plus key tracking, where
        // pitch over 23040 is semitones over 180. Note 60 with keytrack 0.4 adds 7680 * 0.4 /
        // 23040, about 0.133.
        const float C = (float)((double)cutoffSmoothed + cutoffOffset + (double)v.pitch * keytrack / 23040.0);
        const float E = (float)((double)e.filterEnvAmount + envOffset);

        // Pitch and increment (no glide).
        const int32_t p = (int32_t)(v.pitch / 128.0f) * 128 + pitchOffset + bendOffset - rg.keyCenter * 128;
        // Within ±10750 the ratio comes from g_fStepUp, using its reciprocal for downward steps;
        // outside that range the model uses 0.5.
        const float r = p >= 0 && p <= 10750 ? g_fStepUp[p] : p < 0 && p >= -10750 ? 1.0f / g_fStepUp[-p] : 0.5f;
        // The region's rate over the output rate, 44100 / 48000 in the test, turns the ratio into
        // source frames per output frame.
        const double increment = (double)r * (rg.sampleRate / fs);

        // Ordinary playback.
        float workL[64], workR[64];
        const int end = rg.loopOn >= 1 ? (int)rg.loopEnd : rg.frames;
        for (int i = 0; i < n; ++i)
        {
            int k = (int)std::floor(v.position);
            const double f = v.position - k;
            // Reaching loopEnd moves the position back by one loop length; with a loop of
            // 1200..2900, position 2900.3 becomes 1200.3.
            if (rg.loopOn >= 1 && k >= end)
            {
                v.position -= rg.loopEnd - rg.loopStart;
                k = (int)std::floor(v.position);
            }
            float l = 0, rr = 0;
            // A one-shot past its end yields silence while its position keeps advancing.
            // Interpolation reads frame k + 1, interleaved by channel count, and mono copies left
            // to right.
            if (rg.loopOn >= 1 || k < end)
            {
                const int c = rg.channels;
                l = (float)(rg.samples[k * c] * (1 - f) + rg.samples[(k + 1) * c] * f);
                rr = c == 2 ? (float)(rg.samples[k * c + 1] * (1 - f) + rg.samples[(k + 1) * c + 1] * f) : l;
            }
            workL[i] = l;
            workR[i] = rr;
            v.position += increment;
        }

        // A released voice puts all three envelopes into stage 3 before any envelope step of this
        // slice.
        if (v.released)
            v.ampEnvStage = v.filterEnvStage = v.modEnvStage = 3;

        // Filter with its envelope.
        if (e.filterType >= 1 && e.filterType <= 5)
        {
            // When lastCutoff is below -99, the slice starts at C with no ramp. Otherwise the
            // cutoff moves linearly from the last slice's target to C over n frames.
            float cutoff = C, step = 0;
            if (v.lastCutoff >= -99)
            {
                cutoff = v.lastCutoff;
                step = (C - v.lastCutoff) / n;
            }
            // The filter envelope advances once per frame, before that frame is filtered. Attack
            // multiplies the gap to 1, q, by fAttack and switches to decay at 0.9. Decay
            // multiplies the level until it is at or below sustain, then holds. Stage 3 and above
            // multiply by fRelease.
            float L = v.filterEnvLevel;
            float q = 1 - L;
            for (int i = 0; i < n; ++i)
            {
                switch (v.filterEnvStage)
                {
                case 0:
                    L = 1 - q;
                    q = q * fAttack;
                    if (L >= 0.9f)
                        v.filterEnvStage = 1;
                    break;
                case 1:
                    if (fSustain >= L)
                        v.filterEnvStage = 2;
                    else
                        L = L * fDecay;
                    break;
                case 2:
                    break;
                default:
                    L = L * fRelease;
                    break;
                }
                // The envelope times the amount, plus the cutoff, scaled by 11520 and clamped to
                // 0..11519, indexes g_cutoff. The cutoff steps after the lookup, so frame 0 uses
                // the start value.
                const float x = (L * E + cutoff) * 11520.0f;
                const int jj = x < 0 ? 0 : x > 11519 ? 11519 : (int)x;
                const float g = g_cutoff[jj];
                cutoff += step;

                float* io[2] = {&workL[i], &workR[i]};
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float in = *io[ch];
                    // Types 1 to 4 share one state-variable filter per channel, and out is indexed
                    // by type. That gives P for lowpass, B for bandpass, in - B for band reject
                    // and in - k*B - P for highpass, matching the test's case names.
                    if (e.filterType <= 4)
                    {
                        const float k = 2 * e.resonanceDamping;
                        const float h = 1 / (1 + g * (g + k));
                        float& s1 = v.svfState[ch][0];
                        float& s2 = v.svfState[ch][1];
                        // B, P and the new states all come from the states before this frame; each
                        // state becomes 2 * output - old state.
                        const float B = h * s1 + g * h * (in - s2);
                        const float P = s2 + g * B;
                        s1 = 2 * B - s1;
                        s2 = 2 * P - s2;
                        const float out[5] = {0, P, B, in - B, in - k * B - P};
                        *io[ch] = out[e.filterType];
                    }
                    else
                    {
                        // Type 5 is a four-stage ladder. G and a are per-stage gain terms derived
                        // from g, A is the gain through all four stages, and S is the part of the
                        // output that comes from the stored states.
                        const float G = (float)(1.0 / (1.0 + (double)g));
                        const float a = g * G;
                        const float A = a * a * a * a;
                        float& z1 = v.ladderState[0][ch];
                        float& z2 = v.ladderState[1][ch];
                        float& z3 = v.ladderState[2][ch];
                        float& z4 = v.ladderState[3][ch];
                        const float S = G * (z4 + a * (z3 + a * (z2 + a * z1)));
                        // The feedback gain rises with resonance up to 4.25. When it is positive,
                        // it is scaled by a rational function of K * z4, so the feedback depends
                        // on the last stage's state.
                        const float K = 4.25f * e.filterResonance;
                        float F = 0;
                        if (K > 0)
                        {
                            const float y = K * z4;
                            F = K * (945 + 105 * (y * y) + (y * y) * (y * y)) / (945 + 420 * (y * y) + 15 * ((y * y) * (y * y)));
                        }
                        // The output is solved directly from the feedback loop: Y = A * (in - F *
                        // Y) + S gives Y = (A * in + S) / (1 + F * A).
                        const float Y = (A * in + S) / (1 + F * A);
                        const float u = in - F * Y;
                        const float Y1 = G * (g * u + z1);
                        const float Y2 = G * (g * Y1 + z2);
                        const float Y3 = G * (g * Y2 + z3);
                        // Each stage's state moves by twice g times the difference between that
                        // stage's input and output.
                        z1 += 2 * g * (u - Y1);
                        z2 += 2 * g * (Y1 - Y2);
                        z3 += 2 * g * (Y2 - Y3);
                        z4 += 2 * g * (Y3 - Y);
                        *io[ch] = Y;
                    }
                }
            }
            // The envelope level is stored only when a filter runs, so with the filter off the
            // filter envelope does not move.
            v.filterEnvLevel = L;
        }

        // Gains, amplitude envelope and mix.
        const float gain = rg.gain * 0.2f * (float)level;
        const float vf = (float)((1 + std::max(-1.0, volume)) * (1 + std::max(-1.0, volume)));
        const float pn = (float)std::min(1.0, std::max(-1.0, pan));
        const float gL = (pn > 0 ? 1 - pn : 1.0f) * gain * vf;
        const float gR = (pn < 0 ? 1 + pn : 1.0f) * gain * vf;
        // The share, limited to 0..1, goes to the main outputs and the rest goes to the send.
        const float sh = (float)std::min(1.0, std::max(0.0, share));
        float curL = gL, curR = gR, curS = sh, dL = 0, dR = 0, dS = 0;
        // A negative lastGain marks a voice with no previous slice, which starts at the new gains.
        // Later slices ramp linearly from the old gains and reach the new ones one frame after the
        // slice.
        if (v.lastGain[0] >= 0)
        {
            curL = v.lastGain[0];
            curR = v.lastGain[1];
            curS = v.lastSend;
            dL = (gL - curL) / n;
            dR = (gR - curR) / n;
            dS = (sh - curS) / n;
        }
        // m is the per-frame multiplier outside attack: decay until sustain, 1 in sustain, release
        // in stage 3. Each frame multiplies the sample by the level from before that frame's step.
        float m = v.ampEnvStage <= 1 ? ampDecay : v.ampEnvStage == 2 ? 1.0f : ampRelease;
        float q = 1 - v.ampLevel;
        for (int i = 0; i < n; ++i)
        {
            const float xL = workL[i] * v.ampLevel;
            const float xR = workR[i] * v.ampLevel;
            if (v.ampEnvStage == 0)
            {
                q = q * ampAttack;
                v.ampLevel = 1 - q;
                if (v.ampLevel >= 0.9f)
                    v.ampEnvStage = 1;
            }
            else
            {
                v.ampLevel = v.ampLevel * m;
                // Outside release, dropping below sustain moves the envelope to stage 2 and
                // freezes the level there, at most one decay step below sustain.
                if (v.ampEnvStage != 3 && ampSustain > v.ampLevel)
                {
                    v.ampEnvStage = 2;
                    m = 1;
                }
            }
            const float yL = xL * curL;
            const float yR = xR * curR;
            mainL[i] += yL * curS;
            mainR[i] += yR * curS;
            sendL[i] += yL * (1 - curS);
            sendR[i] += yR * (1 - curS);
            curL += dL;
            curR += dR;
            curS += dS;
        }

        // End of the slice.
        v.lastGain[0] = gL;
        v.lastGain[1] = gR;
        v.lastSend = sh;
        v.lastCutoff = C;
        v.age += (uint32_t)n;
        for (int k = 0; k < 3; ++k)
            v.lfoPhase[k] += inc[k] * (uint32_t)n;
        // This is written for every rendered voice, so it ends as the phase of the lowest slot the
        // loop reaches.
        lfo1FreePhase = v.lfoPhase[0];
        // A voice whose amp level falls below 1e-9 stops, and its envelope levels and filter
        // states are cleared. A live voice only has tiny state-variable states and filter envelope
        // levels flushed to 0.
        if (v.ampLevel < 1e-9f)
        {
            v.active = 0;
            v.ampLevel = 0;
            v.filterEnvLevel = 0;
            std::memset(v.svfState, 0, sizeof v.svfState);
            std::memset(v.ladderState, 0, sizeof v.ladderState);
        }
        else
        {
            for (auto& channel : v.svfState)
                for (float& x : channel)
                    if (std::fabs(x) < 1e-9f)
                        x = 0;
            if (v.filterEnvLevel < 1e-8f)
                v.filterEnvLevel = 0;
        }
    }
}

// memcmp compares bit patterns, so 0 and -0 differ and identical NaNs match; == on floats would
// give the opposite in both cases.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every voice field the renderer writes, compared bit for bit.
void expectSameVoice(const voice& a, const voice& b, int slot, int slice)
{
    // Voices inactive on both sides only have their flag and LFO phases compared, since the model
    // changes nothing else for them.
    SCOPED_TRACE(testing::Message() << "slot " << slot << ", slice " << slice);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(std::memcmp(a.lfoPhase, b.lfoPhase, sizeof a.lfoPhase), 0);
    if (!a.active && !b.active)
        return;
    EXPECT_TRUE(sameBits(a.ampLevel, b.ampLevel)) << a.ampLevel << " " << b.ampLevel;
    EXPECT_TRUE(sameBits(a.filterEnvLevel, b.filterEnvLevel)) << a.filterEnvLevel << " " << b.filterEnvLevel;
    EXPECT_EQ(a.ampEnvStage, b.ampEnvStage);
    EXPECT_EQ(a.filterEnvStage, b.filterEnvStage);
    EXPECT_EQ(std::memcmp(a.svfState, b.svfState, sizeof a.svfState), 0);
    EXPECT_EQ(std::memcmp(a.ladderState, b.ladderState, sizeof a.ladderState), 0);
    EXPECT_EQ(std::memcmp(a.lastGain, b.lastGain, sizeof a.lastGain), 0);
    EXPECT_TRUE(sameBits(a.lastSend, b.lastSend));
    EXPECT_TRUE(sameBits(a.lastCutoff, b.lastCutoff));
    EXPECT_EQ(a.age, b.age);
    EXPECT_EQ(a.position, b.position);
}
} // namespace

// For each of nine filter setups, 13 voices run through 40 slices of mixed lengths, and the
// renderer is compared with modelSlice after every slice.
TEST(VoiceRenderModel, BatchedRenderingMatchesTheModelBitForBit)
{
    struct Case
    {
        const char* what;
        uint8_t filterType;
        float resonance;
        bool looped;
        int channels;
    };
    const Case cases[] = {
        {"Off, looped stereo", 0, 0.0f, true, 2},
        {"Lowpass", 1, 0.6f, true, 2},
        {"Bandpass", 2, 0.3f, true, 2},
        {"Band Reject", 3, 0.9f, true, 2},
        {"Highpass", 4, 0.0f, true, 2},
        {"LP 24dB without resonance", 5, 0.0f, true, 2},
        {"LP 24dB at full resonance", 5, 1.0f, true, 2},
        {"Lowpass, mono one-shot", 1, 0.5f, false, 1},
        {"LP 24dB, stereo one-shot", 5, 0.7f, false, 2},
    };
    // Slice lengths as the block driver cuts them at events.
    const int lengths[] = {64, 1, 17, 64, 64, 33, 5, 64, 64, 64, 2, 63, 64, 64, 40, 64, 64, 64, 64, 64,
                           64, 64, 11, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
    const int kVoices = 13;   // one full batch of eight and a partial one

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto engine = testvoices::makeEngine(48000.0);
        Vexo& e = *engine;
        // A polyphony of 16 holds the 13 notes and leaves slot 44 outside the polyphony range.
        e.polyphony = 16;
        e.filterType = c.filterType;
        e.filterResonance = c.resonance;
        // resonanceDamping works out to exp(-3.465736 * r), and 3.465736 is 5 ln 2, so resonance
        // 0.6 gives 1/8 and full resonance gives 1/32.
        e.resonanceDamping = 0.5f / (std::exp(3.465736f * c.resonance) * 0.5f);
        e.ampEnv[1] = 0.05f;   // a short exponential attack
        e.ampEnv[0] = 0.3f;
        e.ampEnv[2] = 0.2f;
        e.ampEnv[3] = 0.15f;
        e.filterEnv[1] = 0.1f;
        e.filterEnv[2] = 0.25f;
        e.filterEnv[0] = 0.2f;
        e.filterEnv[3] = 0.3f;
        e.filterEnvAmount = 0.35f;
        e.filterKeytrack = 0.4f;
        e.cutoffTarget = 0.45f;
        e.cutoffSmoothed = 0.3f;
        e.modWheel = 0.5;
        e.pitchBend = 0.3;
        e.bendRangeUp = 7;
        // Table k holds k + 1 sine cycles over 2048 points and runs at 1.3, 5.4 and 9.5 Hz.
        for (int k = 0; k < 3; ++k)
        {
            for (int i = 0; i < Vexo::kLfoTableSize; ++i)
                e.lfoTables[k][i] = (float)std::sin(6.283185307179586 * (k + 1) * i / 2048.0);
            e.lfoRateHz[k] = 1.3f + 4.1f * (float)k;
        }
        e.lfoFadeIn[2] = 0.01f;   // LFO 2 fades in over 480 frames
        // These slots use every source and destination the model handles, with negative amounts
        // for the squared cutoff and the dry/wet share.
        const struct
        {
            uint8_t source, destination;
            double amount;
        } slots[] = {{kLfo1, kPitchFine, 0.37}, {kLfo2, kCutoff, -0.42}, {kLfo3, kPan, 0.61},
                     {kVelocity, kVolume, 0.5},  {kNote, kEnvAmount, 0.3}, {kConst, kLevel, 0.04},
                     {kLfo1, kDryWet, -0.25},    {kNote, kKeytrack, 0.2},  {kConst, kPan, -0.2}};
        for (int j = 0; j < 9; ++j)
            testvoices::setSlot(e, j, slots[j].source, slots[j].destination, slots[j].amount);

        const int frames = 3000;
        // 3000 frames of two summed sines, interleaved when stereo.
        std::vector<float> data((std::size_t)(frames * c.channels));
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = 0.6f * (float)std::sin(0.021 * (double)i) + 0.3f * (float)std::sin(0.19 * (double)i);
        region r = c.looped ? testregions::loopedRegion(data, c.channels, 1200.0, 2900.0, 44100.0, 60)
                            : testregions::sfzRegion(data, c.channels, 44100.0, 60);
        r.gain = 1.7f;
        testregions::install(e, {r});

        // Notes 36 to 84 in steps of 4, with velocities 20 to 116 in steps of 8.
        for (int s = 0; s < kVoices; ++s)
            e.AllocVoice((char)(36 + 4 * s), (char)(20 + 8 * s), 0, 0);

        // The model starts from a copy of every voice slot and of the engine's smoothed values;
        // from here the two sides evolve separately and must agree.
        std::vector<voice> model(e.voices, e.voices + Vexo::kVoiceSlots);
        double wheel = e.modWheelSmoothed;
        float cutoff = e.cutoffSmoothed;
        uint32_t freePhase = e.lfo1FreePhase;
        int slice = 0;
        for (int n : lengths)
        {
            // The release flags go to both sides. The tail is copied into slot 44 of the engine
            // and then into the model, so both start it identically.
            if (slice == 12)
            {
                // Some notes let go, one voice stolen into a release tail.
                for (int s = 0; s < kVoices; s += 3)
                    e.voices[s].released = model[(std::size_t)s].released = 1;
                e.voices[44] = e.voices[5];
                e.voices[44].released = e.voices[44].isTail = 1;
                model[44] = e.voices[44];
            }
            // A jump in the cutoff target exercises the smoothing and the per-slice cutoff ramp.
            if (slice == 20)
                e.cutoffTarget = 0.8f;

            // Buffers hold 64 frames, the longest slice, and only the first n frames are compared.
            std::vector<float> main[2], send[2], mMain[2], mSend[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                main[ch].assign(64, 0.0f);
                send[ch].assign(64, 0.0f);
                mMain[ch].assign(64, 0.0f);
                mSend[ch].assign(64, 0.0f);
            }
            float* mp[2] = {main[0].data(), main[1].data()};
            float* sp[2] = {send[0].data(), send[1].data()};
            e.RenderSlice(n, mp, sp, 0, 0);
            modelSlice(e, model, wheel, cutoff, freePhase, n, mMain[0].data(), mMain[1].data(),
                       mSend[0].data(), mSend[1].data());

            // The smoothed values and the free LFO 1 phase must match exactly before the audio is
            // checked.
            ASSERT_EQ(e.cutoffSmoothed, cutoff);
            ASSERT_EQ(e.modWheelSmoothed, wheel);
            ASSERT_EQ(e.lfo1FreePhase, freePhase);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(sameBits(main[ch][(std::size_t)i], mMain[ch][(std::size_t)i]))
                        << "slice " << slice << " channel " << ch << " frame " << i << ": "
                        << main[ch][(std::size_t)i] << " vs " << mMain[ch][(std::size_t)i];
                    ASSERT_TRUE(sameBits(send[ch][(std::size_t)i], mSend[ch][(std::size_t)i]))
                        << "slice " << slice << " channel " << ch << " frame " << i;
                }
            for (int s = 0; s < Vexo::kVoiceSlots; ++s)
                expectSameVoice(e.voices[s], model[(std::size_t)s], s, slice);
            // After any failure the test function returns, skipping the remaining slices and
            // cases, so only the first diverging slice is reported.
            if (HasFailure())
                return;
            ++slice;
        }
    }
}
