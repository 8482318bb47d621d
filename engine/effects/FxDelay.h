// Tempo-synchronised stereo delay insert effect: two independent lines, ping-pong with
// five spreads, a two-tap mono line, and two lines with all-pass diffusion. The read
// positions follow the engine's global LFO; a one-pole colour filter (low-pass, flat
// or high-pass) sits in the delayed path.
#pragma once

#include <cstdint>

#include "Module.h"

struct globLfo;

class FxDelay : public Module
{
public:
    static constexpr int32_t kRingSize = 262144;     // 2^18
    static constexpr uint32_t kRingMask = 0x3ffff;
    static constexpr int32_t kDiffuserSize = 4096;

    // Types from the type controller; 7 and 8 both run Diffuse.
    enum Type
    {
        kSimpler = 0,
        kPingPong = 1,   // 1..5: ping-pong with decreasing spread
        kPingPongLast = 5,
        kMultitap = 6,
        kDiffuse = 7,
        kTypeMax = 8
    };

    FxDelay();
    ~FxDelay() override;
    FxDelay(const FxDelay&) = delete;
    FxDelay& operator=(const FxDelay&) = delete;

    virtual void SetSamplingFrequency(double fs);
    virtual void Reset();
    virtual void ProcessParam(int index, float v);
    virtual void ProcessInsert(unsigned n, float** buffers, float tempo, globLfo* lfo);

    float fsRatio = 1.0f;           // sample rate / 44,100 (scales the diffuser lengths)
    float* ringL = nullptr;         // kRingSize samples
    float* ringR = nullptr;         // kRingSize samples
    float* diffuser[4]{};           // kDiffuserSize each: 0, 1 left path; 2, 3 right path
    int32_t diffuserPos[4]{};
    uint32_t writePos = 0;          // modulo kRingSize
    float colourIn[2]{};            // colour filter: previous input, left and right path
    float colourOut[2]{};           // colour filter: previous output, left and right path
    int32_t colour = 64;            // 0..128, 64 = flat
    float feedback = 0;             // 0..1
    int32_t type = 0;               // 0..8
    float amount = 0;               // wet amount
    float colourCoef[3]{};          // a1, b0, b1
    float rateL = 0;                // 0..1
    float rateR = 0;                // 0..1
    int32_t ringSize = kRingSize;

private:
    void UpdateColourCoefficients(int32_t k);
};
