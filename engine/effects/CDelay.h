// Short modulated delay lines with feedback for the flanger and chorus types.
//
// A line does not keep a ring of samples at the audio rate: it models a delay whose
// clock runs at a variable rate. Every input sample is stored with the clock position
// (0..1 within a period) at which it was written, and it is read back when the clock
// passes that position again in the next period, so the delay is one period, 1/rate
// samples. A smoothstep-rounded triangle LFO speeds the clock up and lets it fall back.
#pragma once

#include <cstdint>

// One period of written samples. Positions 0..9 are history slots (7, 8, 9 hold the
// last three samples of the period before); entry k of this period is at position
// 10 + k. A closed period also has a closing entry at index `count` (not counted)
// whose time is 1 or more.
struct delaySegment
{
    float* values;
    double* times;
    int64_t count;       // entries written in the period
    int64_t readIndex;   // first entry not yet passed by the reader
};

class CDelayLine
{
public:
    // Capacity max(length, 5) samples; phase (clamped to 0..1) is the clock's and the
    // LFO's starting position.
    CDelayLine(long length, double phase);
    virtual ~CDelayLine();

    CDelayLine(const CDelayLine&) = delete;
    CDelayLine& operator=(const CDelayLine&) = delete;

    // Runs one block in place: the dry signal plus the mixed delayed signal. Callers
    // set the target fields directly between calls.
    void process(float* buffer, long frames);

    // Delay in samples for a fraction d of the capacity: from 2 samples at d = 0 to
    // just under the capacity at d = 1. The clock rate for it is 1 / delayFor(d).
    double delayFor(double d) const;

    // History slots before entry 0 of a segment.
    static constexpr int kHistory = 10;

    int64_t length;             // capacity L in samples: the longest delay
    delaySegment segments[2];
    delaySegment* writeSegment; // the period being written
    delaySegment* readSegment;  // the previous period, being read
    float feedbackTarget = 0.8f;
    float feedback = 0;         // follows feedbackTarget by 1 % per sample
    float mixTarget = 0;
    float mix = 0;              // follows mixTarget by 1 % per sample
    float inputGain = 0;        // rises towards 1 by 1 % per sample
    float toneCoef = 0.05f;     // one-pole low-pass on the delayed signal; 1 = none
    float toneState = 0;
    double rateTarget;          // clock rate target, 1 / delay in samples
    double rate;                // follows rateTarget by 0.1 % per sample
    double lfoIncrement = 0.6 / 44100;
    double lfoStartPhase;       // restored by the idle reset
    double lfoDepth = 0;
    double lfoPhase = 0;        // 0..1
    double writeTime;           // clock position within the current period
};

// The left and right lines, built for a sample rate.
class CDelay
{
public:
    CDelay() = default;
    virtual ~CDelay();

    CDelay(const CDelay&) = delete;
    CDelay& operator=(const CDelay&) = delete;

    // Rebuilds both lines (50 ms capacity) with the Chorus I settings when fs differs
    // from the rate they were built for; does nothing otherwise. Allocates: never call
    // it while a block is being processed.
    void setSampleRate(double fs);

    CDelayLine* left = nullptr;
    CDelayLine* right = nullptr;
    double sampleRate = -1.0;   // rate the lines were built for; -1 = none yet
    float amount = 0;           // the phaser's amount, source of the lines' mix
    uint8_t invertMix = 0;      // negate the lines' mix target (Flanger-)
    uint8_t invertFeedback = 0; // negate the lines' feedback target
    uint8_t mixOn = 0;          // when clear, the lines' mix target is 0
};

// Zero and subnormal floats become 0.
float flushSubnormal(float v);
