// Phaser, flanger and chorus insert effect.
#pragma once

#include "Module.h"

class FxVintagePhaser : public Module
{
public:
    FxVintagePhaser();
    ~FxVintagePhaser() override;

    virtual void SetSamplingFrequency(double fs);
    virtual void Reset();

    // Writes the fields that controllers 79..84 drive.
    void ApplyController(int id, float v);

    void ProcessInsert(unsigned frames, float** buffers);
};
