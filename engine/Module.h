// Base of the engine and of the insert effects: the sample rate they run at.
#pragma once

class Module
{
public:
    virtual ~Module() = default;

    double sampleRate = 0;      // Hz
    float phaseIncPerHz = 0;    // 2^32 / sampleRate: 32-bit phase step for 1 Hz
};
