/*
 * Scales both channels by a gain that moves linearly from the last block's end gain to
 * masterVolume. It then optionally passes each channel through a one-pole DC filter. The filter's
 * history is kept in dcState: inputs at 0..1, outputs at 2..3. lastOutputGain carries the ramp's
 * end into the next block.
 */
#include "OutputStage.h"

#include <cmath>

#include "DspMath.h"
#include "Vexo.h"

void applyOutputStage(Vexo& e, float* left, float* right, int n)
{
    if (n <= 0)
        return;
    const float target = e.masterVolume;
    float start = e.lastOutputGain;
    // A negative stored gain starts this block at the target, so no ramp is applied.
    if (start < 0.0f)
        start = e.lastOutputGain = target;
    float step = (target - start) / (float)n;
    step = vexo::flushTiny(step);

    const bool blockDc = e.dcBlockerOn != 0;
    const float a = e.dcCoef[0];
    const float c = e.dcCoef[1];
    float* channels[2] = {left, right};
    for (int ch = 0; ch < 2; ++ch)
    {
        float* out = channels[ch];
        float gain = start;
        float prevIn = e.dcState[ch];
        float prevOut = e.dcState[2 + ch];
        for (int i = 0; i < n; ++i)
        {
            float x = out[i] * gain;
            gain += step;
            if (blockDc)
            {
                // The state is saved only while the blocker is on, so switching it on resumes from
                // the last history.
                const float y = (x - prevIn) * c - prevOut * a;
                prevIn = x;
                prevOut = y;
                x = y;
            }
            out[i] = x;
        }
        if (blockDc)
        {
            e.dcState[ch] = prevIn;
            e.dcState[2 + ch] = prevOut;
        }
    }
    if (blockDc)
        for (float& s : e.dcState)
            s = vexo::flushTiny(s);
    e.lastOutputGain = target;
}
