// Reverb insert effect.
#pragma once

#include "Module.h"

class FxReverb : public Module
{
public:
    FxReverb();
    ~FxReverb() override;

    virtual void SetSamplingFrequency(double fs);
    virtual void Reset();
    virtual void ProcessParam(int index, float v);
    virtual void ProcessInsert(unsigned n, float** buffers);
};
