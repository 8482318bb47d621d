// Adapting the engine and its effects to a sample rate.
#include <cmath>

#include "ControllerIds.h"
#include "ControllerValues.h"
#include "DspMath.h"
#include "DspTables.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "Vexo.h"

void Vexo::Prepare(double rate)
{
    // Every step uses the rate rounded to single precision.
    const float fs = (float)rate;
    const double fsd = fs;

    phaser->SetSamplingFrequency(fsd);
    delay->SetSamplingFrequency(fsd);
    reverb->SetSamplingFrequency(fsd);
    reverb->ProcessParam(ctl::reverbparam::kType, 0.5f);
    reverb->ProcessParam(ctl::reverbparam::kSpare, 1.0f);

    sampleRate = fsd;

    // Output DC blocker: prewarped first-order high-pass at about 8 Hz.
    const float T = 2.0f * fs;
    const float w = vexo::prewarp(fsd, 8.0);
    dcCoef[0] = (w - T) / (T + w);
    dcCoef[1] = T / (T + w);

    phasePerHz = vexo::kPhaseCycleF / fs;

    // Envelope times from 2 ms to 20 s.
    for (int i = 0; i < kEnvTableSize; ++i)
    {
        const double t = 2.0 * std::exp(i * (1.0 / 1024) * 9.210340371976184);
        const float tf = (float)t;
        envCoefTable[i] = std::pow(0.1f, 1000.0f / (tf * fs));
        envIncTable[i] = (float)(1.0 / (t * fsd * 0.001));
    }

    buildGlobalTables(fs);

    // Controller-derived state that depends on the rate or on the tables just built
    // follows the new rate: the LFO skews (random-shape smoothing, and the wave tables
    // cooked from the new global tables), the phaser's delay lines (rebuilt above with
    // their defaults) and the delay and reverb settings (the reverb was set to Room).
    static constexpr int kReapplied[] = {
        ctl::kLfo1Skew, ctl::kLfo2Skew, ctl::kLfo3Skew,
        ctl::kPhaserType, ctl::kPhaserRate, ctl::kPhaserFreq, ctl::kPhaserFeedback, ctl::kPhaserAmount, ctl::kPhaserDepth,
        ctl::kDelayType, ctl::kDelayColour, ctl::kDelayFeedback, ctl::kDelayAmount, ctl::kDelayRateLeft, ctl::kDelayRateRight,
        ctl::kReverbType, ctl::kReverbDamping, ctl::kReverbDecay, ctl::kReverbAmount, ctl::kReverbPredelay, ctl::kReverbLowCut};
    for (int id : kReapplied)
        ProcessEvent(id, controllers[id]);
}
