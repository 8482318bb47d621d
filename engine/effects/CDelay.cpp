#include "CDelay.h"

#include <algorithm>
#include <cstring>

float flushSubnormal(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7f800000u) == 0 ? 0.0f : v;
}

namespace
{
// Writes value/time at entry k (position kHistory + k) of a segment.
inline void putEntry(delaySegment& s, int64_t k, float value, double time)
{
    s.values[CDelayLine::kHistory + k] = value;
    s.times[CDelayLine::kHistory + k] = time;
}
} // namespace

CDelayLine::CDelayLine(long lengthArg, double phase)
{
    length = std::max<long>(lengthArg, 5);
    const double start = std::min(1.0, std::max(0.0, phase));

    // History slots, up to `length` entries and the closing entry.
    const int64_t size = length + kHistory + 1;
    for (auto& s : segments)
    {
        s.values = new float[size]();
        s.times = new double[size]();
        s.count = 0;
        s.readIndex = 0;
    }
    writeSegment = &segments[0];
    readSegment = &segments[1];

    rateTarget = 1.0 / delayFor((double)0.5f);
    rate = 1.0 / (double)(length - 1);
    lfoStartPhase = start;
    writeTime = start;
}

CDelayLine::~CDelayLine()
{
    for (auto& s : segments)
    {
        delete[] s.values;
        delete[] s.times;
    }
}

double CDelayLine::delayFor(double d) const
{
    const double L = (double)length;
    return ((1.0 - 2.0 / L) * d * 0.99 + 2.0 / L) * L;
}

void CDelayLine::process(float* buffer, long frames)
{
    if (-1e-5f < mix && mix < 1e-5f && -1e-5f < mixTarget && mixTarget < 1e-5f)
    {
        // Idle: forget the stored signal (the arrays keep their bytes but nothing is
        // read back before it is written again) and pass the buffer unchanged.
        mix = 0;
        inputGain = 0;
        writeTime = 0;
        for (auto& s : segments)
        {
            s.count = 0;
            s.readIndex = 0;
        }
        lfoPhase = lfoStartPhase;
        feedback = feedbackTarget;
        rate = rateTarget;
        toneState = 0;
        return;
    }

    const double minStep = 1.0 / (double)length;

    for (long n = 0; n < frames; ++n)
    {
        // Smoothstep-rounded triangle.
        const double p = lfoPhase;
        const double tri = p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
        const double lfo = (3.0 - 2.0 * tri) * tri * tri * lfoDepth;
        lfoPhase += lfoIncrement;
        if (lfoPhase > 1.0)
            lfoPhase -= 1.0;

        // Read the previous period at the current clock position.
        const double T = writeTime;
        delaySegment& R = *readSegment;
        float value = 0;
        if (R.count != 0)
        {
            while (R.readIndex <= R.count)
            {
                const int64_t i = R.readIndex;
                if (T > R.times[kHistory + i])
                {
                    ++R.readIndex;
                    continue;
                }
                const float t1 = (float)R.times[kHistory + i];
                const float t0 = (float)R.times[kHistory + i - 1];
                const float a = R.values[kHistory + i - 1];
                const float b = R.values[kHistory + i];
                const double frac = t1 > t0 ? (T - (double)t0) / ((double)t1 - (double)t0) : 0.0;
                value = (float)((double)a + ((double)b - (double)a) * frac);
                break;
            }
        }

        value = flushSubnormal(value);
        toneState = flushSubnormal(toneState);
        const float y = toneState + (value - toneState) * toneCoef;
        toneState = y;

        float x = flushSubnormal(buffer[n]);
        buffer[n] = x;

        const float w = y * feedback + x * inputGain;

        double step = std::min(0.2, std::max(1.0, 1.0 + lfo) * rate);
        step = std::max(step, minStep);
        writeTime += step;

        if (writeTime >= 1.0)
        {
            // Close the period: carry the read period's last three samples over as
            // history, store the closing entry, then swap the roles.
            delaySegment& W = *writeSegment;
            for (int h = -3; h < 0; ++h)
            {
                const int64_t src = R.count + h;
                putEntry(W, h, R.values[kHistory + src], R.times[kHistory + src] - 1.0);
            }
            putEntry(W, W.count, w, writeTime);
            W.readIndex = 0;
            writeTime -= 1.0;
            writeSegment = &R;
            readSegment = &W;
            R.count = 0;
        }
        // Rounding in the clock sum can leave room for one sample more than the
        // capacity at the slowest rate; that sample is not stored, so the closing entry
        // always fits.
        delaySegment& W = *writeSegment;
        if (W.count < length)
        {
            putEntry(W, W.count, w, writeTime);
            ++W.count;
        }

        const double diff = rateTarget - rate;
        if (!(-1e-8 < diff && diff < 1e-8))
            rate += 0.001 * diff;

        const float mixNow = mix;
        mix = flushSubnormal(mix);
        mix = (float)((double)mix + ((double)mixTarget - (double)mix) * 0.01);
        inputGain = flushSubnormal(inputGain);
        inputGain = (float)((double)inputGain + (1.0 - (double)inputGain) * 0.01);
        feedback = flushSubnormal(feedback);
        feedback = (float)((double)feedback + ((double)feedbackTarget - (double)feedback) * 0.01);

        buffer[n] = x + y * mixNow;
    }
}

CDelay::~CDelay()
{
    delete left;
    delete right;
}

void CDelay::setSampleRate(double fs)
{
    if (fs == sampleRate)
        return;
    sampleRate = fs;

    const long L = (long)(fs * 0.05);   // 50 ms
    delete left;
    left = new CDelayLine(L, 0.0);
    delete right;
    right = new CDelayLine(L, 0.3);

    mixOn = 1;
    for (CDelayLine* line : {left, right})
        line->rateTarget = 1.0 / line->delayFor((double)0.0496f);

    const double inc = (double)0.15f / fs;
    left->lfoIncrement = std::max(0.0, inc);
    right->lfoIncrement = std::max(0.0, 1.1 * inc);

    amount = 1.0f;
    invertMix = 1;
    invertFeedback = 1;
    for (CDelayLine* line : {left, right})
    {
        line->lfoDepth = 1.0;
        line->mixTarget = -1.0f;
        line->feedbackTarget = -0.2375f;
        line->toneCoef = 1.0f;
    }
}
