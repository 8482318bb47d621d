#include "FxVintagePhaser.h"

FxVintagePhaser::FxVintagePhaser() = default;
FxVintagePhaser::~FxVintagePhaser() = default;

void FxVintagePhaser::SetSamplingFrequency(double fs)
{
    sampleRate = (double)(float)fs;
    phaseIncPerHz = 4294967296.0f / (float)fs;
}

void FxVintagePhaser::Reset() {}

void FxVintagePhaser::ApplyController(int, float) {}

void FxVintagePhaser::ProcessInsert(unsigned, float**) {}
