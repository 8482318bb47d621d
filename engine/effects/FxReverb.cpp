#include "FxReverb.h"

FxReverb::FxReverb() = default;
FxReverb::~FxReverb() = default;

void FxReverb::SetSamplingFrequency(double fs)
{
    sampleRate = fs;
    phaseIncPerHz = 4294967296.0f / (float)fs;
}

void FxReverb::Reset() {}

void FxReverb::ProcessParam(int, float) {}

void FxReverb::ProcessInsert(unsigned, float**) {}
