// The two-band master EQ of the insert chain: a peaking filter, a low shelf or a high
// shelf per band, with coefficients computed anew from the band's settings at every call.
#include <cmath>

#include "ControllerValues.h"
#include "DspMath.h"
#include "Vexo.h"

namespace
{
// Per-channel memories within a band's eight state values.
enum { kX1, kY1, kX2, kY2, kChannelStates };

void runPeaking(float* io, int n, float* st, float b0, float b1, float b2, float a2)
{
    float x1 = st[kX1], y1 = st[kY1], x2 = st[kX2], y2 = st[kY2];
    for (int i = 0; i < n; ++i)
    {
        const float x = io[i];
        // a1 equals b1 for this design, so one multiply covers both taps.
        const float y = b0 * x + b1 * (x1 - y1) + b2 * x2 - a2 * y2;
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
        io[i] = y;
    }
    st[kX1] = x1; st[kY1] = y1; st[kX2] = x2; st[kY2] = y2;
}

void runFirstOrder(float* io, int n, float* st, float b0, float b1, float a1)
{
    float x1 = st[kX1], y1 = st[kY1];
    for (int i = 0; i < n; ++i)
    {
        const float x = io[i];
        const float y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        io[i] = y;
    }
    st[kX1] = x1; st[kY1] = y1;
}
} // namespace

void Vexo::EQ(int band, int n, float** buffers)
{
    if (band < 0 || band > 1)
        return;
    float* state = &eqState[band * 2 * kChannelStates];
    const double fs = sampleRate;
    const float f = eqFreq[band];
    const float g = eqGain[band];

    switch (eqType[band])
    {
    case ctl::eq::kPeaking:
    {
        // Bilinear transform of (s² + s g w/Q + w²) / (s² + s w/Q + w²), not prewarped.
        const double K = 2.0 * fs;
        const double w = vexo::kTwoPi * (double)f;
        const double Q = eqQ[band];
        const double gd = g;
        const double a0 = K * K + K * w / Q + w * w;
        const float b0 = (float)((K * K + K * gd * w / Q + w * w) / a0);
        const float b1 = (float)(2.0 * (w * w - K * K) / a0);
        const float b2 = (float)((K * K - K * gd * w / Q + w * w) / a0);
        const float a2 = (float)((K * K - K * w / Q + w * w) / a0);
        for (int c = 0; c < 2; ++c)
            runPeaking(buffers[c], n, state + c * kChannelStates, b0, b1, b2, a2);
        break;
    }
    case ctl::eq::kLowShelf:
    {
        // Bilinear transform of (s + C) / (s + D): gain g at DC, unity at the top.
        const float K = (float)(2.0 * fs);
        const float w = (float)(vexo::kTwoPi * (double)f);
        float C, D;
        if (g <= 1.0f)
        {
            C = w;
            D = w / g;
        }
        else
        {
            C = g * w;
            D = w;
        }
        const float b0 = (C + K) / (D + K);
        const float b1 = (C - K) / (D + K);
        const float a1 = (D - K) / (D + K);
        for (int c = 0; c < 2; ++c)
            runFirstOrder(buffers[c], n, state + c * kChannelStates, b0, b1, a1);
        break;
    }
    case ctl::eq::kHighShelf:
    {
        // Bilinear transform of ((B/K) s + w) / ((A/K) s + w) with a prewarped corner:
        // unity at DC, gain g at the top.
        const float K = (float)(2.0 * fs);
        const float w = vexo::prewarp(fs, (double)f);
        float A, B;
        if (g <= 1.0f)
        {
            A = K / g;
            B = K;
        }
        else
        {
            A = K;
            B = g * K;
        }
        const float b0 = (w + B) / (w + A);
        const float b1 = (w - B) / (w + A);
        const float a1 = (w - A) / (w + A);
        for (int c = 0; c < 2; ++c)
            runFirstOrder(buffers[c], n, state + c * kChannelStates, b0, b1, a1);
        break;
    }
    default:
        return;
    }

    for (int i = 0; i < 2 * kChannelStates; ++i)
        state[i] = vexo::flushTiny(state[i]);
}
