// Tempo-synchronised stereo delay insert effect.
#pragma once

#include "Module.h"

struct globLfo;

class FxDelay : public Module
{
public:
    FxDelay();
    ~FxDelay() override;

    virtual void SetSamplingFrequency(double fs);
    virtual void Reset();
    virtual void ProcessParam(int index, float v);
    virtual void ProcessInsert(unsigned n, float** buffers, float tempo, globLfo* lfo);
};
