// Cooking the three LFOs' wave tables from their shape and skew.
//
// Each table holds one cycle of 2,048 points and a guard point at 2048 for the
// interpolation. LFO 1 never writes its guard point in the ramp, pulse and random
// shapes; LFO 2 and LFO 3 differ from it in their sources and in the sloped pulse.
#include <cmath>

#include "ControllerValues.h"
#include "DspTables.h"
#include "Truncate.h"
#include "Vexo.h"

namespace
{
constexpr int kCycle = 2048;   // points of one cycle; index 2048 is the guard

using namespace ctl::lfo;   // the shapes

// 2 x ((src + 1) / 2)^e - 1 over points 0..last.
void skewedRamp(float* t, const float* src, float e, int last)
{
    for (int i = 0; i <= last; ++i)
        t[i] = 2.0f * std::pow((src[i] + 1.0f) / 2.0f, e) - 1.0f;
}

// sign(s) x |s|^p of the sine, guard point included.
void shapedSine(float* t, float p)
{
    for (int i = 0; i <= kCycle; ++i)
    {
        const float s = g_fSinTab[i];
        t[i] = s < 0 ? -std::pow(-s, p) : std::pow(s, p);
    }
}

void copyPoints(float* t, const float* src, int last)
{
    for (int i = 0; i <= last; ++i)
        t[i] = src[i];
}

// Pulse width in points beyond the 8 that are always high: 0..2032.
int pulseWidth(float skew)
{
    return vexo::truncateInto(skew * 2032.0f, 0, 2032);
}

// High for w + 8 points, low for the rest of the cycle.
void squarePulse(float* t, int w)
{
    for (int i = 0; i < kCycle; ++i)
        t[i] = i <= w + 7 ? 1.0f : -1.0f;
}

// High for w + 8 points, then a 64-point falling edge, low, and a 64-point rising
// edge over the cycle's last 64 points. The rising edge overwrites a falling edge
// that reaches it; a falling edge that would run past the cycle stops at its end.
void slopedPulse(float* t, int w)
{
    for (int i = 0; i <= w + 7; ++i)
        t[i] = 1.0f;
    for (int j = 0; j < 64 && w + 8 + j < kCycle; ++j)
        t[w + 8 + j] = j < 32 ? 1.0f - (float)j / 32.0f : -(float)(j - 32) / 32.0f;
    for (int i = w + 72; i <= 1983; ++i)
        t[i] = -1.0f;
    for (int j = 0; j < 64; ++j)
        t[1984 + j] = j < 32 ? -1.0f + (float)j / 32.0f : (float)(j - 32) / 32.0f;
}
} // namespace

void Vexo::CookLfo1()
{
    float* t = lfoTables[0];
    switch (lfoShape[0])
    {
    case kSkewedRamp: skewedRamp(t, g_fSawTab, lfoRampPower[0], kCycle - 1); break;
    case kPulse: squarePulse(t, pulseWidth(lfoSkew[0])); break;
    case kShapedSine: shapedSine(t, lfoSkewPower[0]); break;
    case kRandom: copyPoints(t, g_fNoiseTab, kCycle - 1); break;
    default: break;
    }
}

void Vexo::CookLfo2()
{
    float* t = lfoTables[1];
    switch (lfoShape[1])
    {
    case kSkewedRamp: skewedRamp(t, g_fSawTab2, lfoRampPower[1], kCycle); break;
    case kPulse: slopedPulse(t, pulseWidth(lfoSkew[1])); break;
    case kShapedSine: shapedSine(t, lfoSkewPower[1]); break;
    case kRandom: copyPoints(t, g_fNoiseTab, kCycle); break;
    default: break;
    }
}

void Vexo::CookLfo3()
{
    float* t = lfoTables[2];
    switch (lfoShape[2])
    {
    case kSkewedRamp: skewedRamp(t, g_fSawTab2, lfoRampPower[2], kCycle); break;
    case kPulse: slopedPulse(t, pulseWidth(lfoSkew[2])); break;
    case kShapedSine: shapedSine(t, lfoSkewPower[2]); break;
    case kRandom: copyPoints(t, g_fTriTab, kCycle); break;
    default: break;
    }
}
