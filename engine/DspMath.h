// Numbers and small formulas that several parts of the engine, the processor and the
// effects share. Each is written once here so that every user computes the same bits.
#pragma once

#include <cmath>

#include "ControllerCatalogue.h"
#include "Truncate.h"

namespace vexo
{
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// One turn of a 32-bit phase accumulator.
constexpr double kPhaseCycle = 4294967296.0;        // 2^32
constexpr float kPhaseCycleF = 4294967296.0f;

// ln 1000: the span of the three-decade exponential ranges (0.1..100 Hz, 10 Hz..10 kHz).
constexpr double kLn1000 = 6.907755278982137;
constexpr float kLn1000F = 6.9077554f;
static_assert((float)kLn1000 == kLn1000F, "the single-precision ln 1000 is the rounded double");

// The LFO fade-in range. Deliberately not ln 1000 (the last digits differ): stored
// patches were made with this value, so their fade-in times depend on it.
constexpr float kFadeInExponent = 6.908755f;

// Recursive states and levels whose magnitude falls below this become exactly 0, so
// they never linger as denormals or settle into tiny limit cycles.
constexpr float kFlushThreshold = 1e-9f;

inline float flushTiny(float x)
{
    return (x > -kFlushThreshold && x < kFlushThreshold) ? 0.0f : x;
}

// Bilinear-transform prewarp of the corner fc at the sample rate fs: 2 fs tan(pi fc / fs),
// in double and rounded to single precision.
inline float prewarp(double fs, double fc)
{
    return (float)(2.0 * fs * std::atan(kPi * fc / fs));
}

// The entry of lengths that a synced LFO's rate controller at raw (0..1) selects.
inline int lfoSyncIndex(float raw)
{
    return truncateInto(26.001f * raw, 0, 26);
}

// Rate in Hz of an LFO whose rate controller stands at raw (0..1): free 0.1..100 Hz, or,
// synced, one of the note lengths at the tempo (16, a quarter note, lasts 60 / tempo s).
inline float lfoRateHz(float raw, bool synced, float tempo)
{
    if (!synced)
        return 0.1f * std::exp(kLn1000F * raw);
    return (float)(1.0 / (lengths[lfoSyncIndex(raw)] * 3.75 / (double)tempo));
}
} // namespace vexo
