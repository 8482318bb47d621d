// The distortion stage: nine types of a shaping curve and a tone filter, with the
// coefficients computed once per block and the dry and wet levels ramped across it.
#include "Distortion.h"

#include <algorithm>
#include <cmath>

#include "ControllerValues.h"
#include "DspMath.h"
#include "ValueLimits.h"
#include "Vexo.h"

namespace
{
using namespace ctl::dist;   // the distortion types
using vexo::prewarp;

// One-pole section y = b0 x + b1 x1 - a1 y1.
struct Tone
{
    float a1, b0, b1;
    float run(float x, float& x1, float& y1) const
    {
        const float y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};


Tone toneFilter(int type, float colour, double fs, float K)
{
    if (type & 1)
    {
        // High-pass, 1 Hz .. 2 kHz.
        const float w = prewarp(fs, std::exp(colour * 7.6009026f));
        const float b0 = K / (w + K);
        return {(w - K) / (w + K), b0, -b0};
    }
    if (colour > 0.999f)
        return {0.0f, 1.0f, 0.0f};
    // Low-pass, 100 Hz .. 20 kHz.
    const float w = prewarp(fs, std::exp(colour * 5.2983174f) * 100.0f);
    const float b0 = w / (w + K);
    return {(w - K) / (w + K), b0, b0};
}

using vexo::unitRange;
using vexo::flushTiny;

// Symmetric exponential clipper.
inline double toxic(double G, double x)
{
    return x >= 0.0 ? 1.0 - std::pow(10.0, -G * x) * (1.0 - x)
                    : -(1.0 - std::pow(10.0, G * x) * (1.0 + x));
}

// Asymmetric exponential curve, biased by 0.25 and re-centred so that silence stays
// silence.
inline double valve(float a)
{
    if (a <= -0.0001f || a >= 0.0001f)
        return (double)a / (1.0 - std::exp(-8.0 * (double)a)) - 0.28912941068741643;
    return -0.16412940621376038;   // the limit at a = 0
}

// Soft clip of the positive half-wave at 0.5; negative values pass unchanged.
inline float clipPositive(float a)
{
    if (a <= 1.0f / 3.0f)
        return a;
    if (a < 2.0f / 3.0f)
    {
        const float r = 2.0f - 3.0f * a;
        return (3.0f - r * r) / 6.0f;
    }
    return 0.5f;
}
} // namespace

void processDistortion(Vexo& e, float** bus, int n)
{
    if (n <= 0)
        return;

    // Settings from a stored patch may lie outside their ranges (a drive of 100 would
    // turn the crunch scale into inf/inf).
    const int type = std::min((int)kLpClip, std::max((int)kLpCrunch, (int)e.distType));
    const float colour = unitRange(e.distColour);
    const float d = unitRange(e.distDrive);
    const float amount = unitRange(e.distAmount);
    const double fs = e.sampleRate;
    const float K = (float)(2.0 * fs);

    const Tone tone = toneFilter(type, colour, fs, K);
    e.distTone[0] = tone.a1;
    e.distTone[1] = tone.b0;
    e.distTone[2] = tone.b1;

    float G = 1.0f;
    float Q = 1.0f;
    float hpA = 0.0f, hpG = 0.0f;   // 5 Hz high-pass after the clip
    switch (type)
    {
    case kLpCrunch: case kHpCrunch: case kLpToxic: case kHpToxic:
        G = std::exp(d * 4.158883f);
        Q = std::exp(d * 2.7725887f) / G;
        break;
    case kLpValve: case kHpValve:
        G = std::exp(d * 4.158883f) * 0.5f;
        break;
    case kLpOnly: case kHpOnly:
        G = std::exp(d * 2.7725887f) * 0.25f;
        break;
    default:
    {
        G = std::exp(d * 4.158883f) * 0.25f;
        const float w5 = prewarp(fs, 5.0);
        hpA = (w5 - K) / (w5 + K);
        hpG = K / (w5 + K);
        break;
    }
    }

    // Levels: the first block after a reset starts at its targets; later blocks ramp
    // linearly from the previous block's targets.
    const float dryTarget = 1.0f - amount;
    const float wetTarget = amount;
    float dryStart, wetStart, dryStep, wetStep;
    if (e.distLevels[0] < 0.0f)
    {
        dryStart = dryTarget;
        wetStart = wetTarget;
        dryStep = wetStep = 0.0f;
    }
    else
    {
        dryStart = e.distLevels[0];
        wetStart = e.distLevels[1];
        dryStep = (dryTarget - dryStart) / (float)n;
        wetStep = (wetTarget - wetStart) / (float)n;
    }
    e.distLevels[0] = dryTarget;
    e.distLevels[1] = wetTarget;

    const float b0 = tone.b0, b1 = tone.b1, a1 = tone.a1;

    for (int c = 0; c < 2; ++c)
    {
        float* io = bus[c];
        float* s = e.distState[c];
        float dry = dryStart;
        float wet = wetStart;

        for (int i = 0; i < n; ++i)
        {
            const float x = io[i];
            float y;
            switch (type)
            {
            case kLpCrunch: case kHpCrunch:
            {
                const float u = std::tanh(G * x) * Q;
                const float t = tone.run(u, s[0], s[1]);
                y = dry * x + wet * t;
                break;
            }
            case kLpToxic: case kHpToxic:
            {
                const double u = 0.25 * toxic((double)G, (double)x);
                const float t = (float)((double)b0 * u + (double)b1 * (double)s[0] - (double)a1 * (double)s[1]);
                s[0] = (float)u;
                s[1] = t;
                const float v = tone.run(t, s[2], s[3]);
                y = dry * x + wet * v;
                break;
            }
            case kLpValve: case kHpValve: case kLpOnly: case kHpOnly:
            {
                float u;
                if (type >= kLpOnly)
                    u = G * x;
                else
                    u = (float)(valve(G * x + 0.25f) / (double)G);
                const float t = flushTiny(b0 * u + b1 * s[0] - a1 * s[1]);
                s[0] = u;
                s[1] = t;
                const float v = tone.run(t, s[2], s[3]);
                y = dry * x + wet * v;
                break;
            }
            default:
            {
                const float t = tone.run(x, s[0], s[1]);
                const float u = clipPositive(G * t) / G;
                const float h = hpG * (u - s[2]) - hpA * s[3];
                s[2] = u;
                s[3] = h;
                y = dry * x + wet * h;
                break;
            }
            }
            io[i] = y;
            dry += dryStep;
            wet += wetStep;
        }

        for (int j = 0; j < 4; ++j)
            s[j] = flushTiny(s[j]);
    }
}
