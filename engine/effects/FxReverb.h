// Reverb insert effect with five types: Diffuse-1, Diffuse-2, Room, Hall, Cathedral.
// A shared front end (mono input, type-dependent low-pass, low cut, predelay buffer
// with early reflections) feeds either 64 (or Room's 32) damped comb lines or
// Diffuse-2's 16-line feedback delay network; a shared back end runs two modulated
// all-passes, a short offset on the right output and the wet/dry mix. Silent input
// puts the reverb to sleep once the decay time has passed.
#pragma once

#include <cstdint>

#include "Module.h"

class FxReverb : public Module
{
public:
    enum Type
    {
        kDiffuse1 = 0,
        kDiffuse2 = 1,
        kRoom = 2,
        kHall = 3,
        kCathedral = 4
    };

    static constexpr int32_t kCombMemorySize = 262144;
    static constexpr int32_t kPredelaySize = 65536;    // positions masked with 0xffff
    static constexpr int32_t kAllpassAlloc = 12288;
    static constexpr int32_t kAllpassSize = 4096;      // positions used of each all-pass
    static constexpr int32_t kCombLines = 64;
    static constexpr int32_t kFdnLines = 16;
    static constexpr int32_t kRandomTaps = 128;
    static constexpr int32_t kMaxTaps = 128;
    static constexpr int32_t kAsleep = 10000000;
    static constexpr unsigned kChunk = 64;             // frames per processing stage

    FxReverb();
    ~FxReverb() override;
    FxReverb(const FxReverb&) = delete;
    FxReverb& operator=(const FxReverb&) = delete;

    virtual void SetSamplingFrequency(double fs);
    virtual void Reset();
    virtual void ProcessParam(int index, float v);
    virtual void ProcessInsert(unsigned n, float** buffers);

    // Derives every delay-line length from the sample rate; clears the predelay
    // buffer and the comb positions.
    void InitDelays();
    // Builds the early-reflection taps of Room, Hall and Cathedral for the current
    // type, predelay and line lengths.
    void BuildPredelayTable();

    int32_t type = -1;              // -1 until the first selection
    int32_t predelay = 0;           // samples
    int32_t erCount[2]{};           // reflection taps in use, left and right
    int32_t randomCount = 0;        // Room's random reflections in use
    int32_t lateOffset = 0;         // late-network input delay behind the predelay
    int32_t fdnLines = kFdnLines;
    int32_t predelayNow = -1;       // late-input delay reached; -1 = none
    float fdnNorm = 0;
    float dampCoef = 0;             // 0.5..1
    float hfDecayRatio = 1.0f;      // 0.15..1
    float wetNow = -1.0f;           // wet amount reached; -1 = jump to the target
    float decayTime = 1.0f;         // seconds
    float amount = 0;               // wet amount target
    float* combMemory = nullptr;    // the comb lines, and from its start the Diffuse-2 lines
    float fdnPole[kFdnLines]{};
    float fdnGain[kFdnLines]{};
    int32_t fdnLength[kFdnLines]{};
    float* fdnLine[kFdnLines]{};
    int32_t silenceCount = 0;
    int32_t randomTap[kRandomTaps]{};
    float randomGain[kRandomTaps]{};
    float rightDelay[256]{};        // ring for the right-output offset
    uint32_t lfoPhase = 0;          // all-pass modulation
    uint32_t rightDelayPos = 0;
    int32_t erTap[2][kMaxTaps]{};
    float erGain[2][kMaxTaps]{};
    uint32_t predelayPos = 0;
    float* combLine[kCombLines]{};
    int32_t combLength[kCombLines]{};
    int32_t combPos[kCombLines]{};  // entries 0..15 also serve the Diffuse-2 lines
    float* allpassBuf[2]{};
    int32_t allpassPos[2]{};
    int32_t allpassLength[4]{};
    float combGain[kCombLines]{};
    float combState[kCombLines]{};  // entries 0..15 also hold the Diffuse-2 filter states
    float lowCutCoef[2]{};          // b, a1
    float* predelayBuf = nullptr;   // kPredelaySize samples of filtered input
    float fsRatio = 1.0f;           // fs / 44,100
    float inFilter[2]{};            // input low-pass: previous input, previous output
    float lowCutState[2]{};         // low cut: previous input, previous output

private:
    void UpdateCombGains();
    void UpdateFdnFilters();
    // Late networks over a chunk of m frames: late input u in, sums aL and aR out.
    template <bool Room>
    void RunCombs(const float* u, float* aL, float* aR, unsigned m, float damp);
    void RunNetwork(const float* u, float* aL, float* aR, unsigned m);
};
