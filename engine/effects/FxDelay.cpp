#include "FxDelay.h"

FxDelay::FxDelay() = default;
FxDelay::~FxDelay() = default;

void FxDelay::SetSamplingFrequency(double fs)
{
    sampleRate = fs;
    phaseIncPerHz = 4294967296.0f / (float)fs;
}

void FxDelay::Reset() {}

void FxDelay::ProcessParam(int, float) {}

void FxDelay::ProcessInsert(unsigned, float**, float, globLfo*) {}
