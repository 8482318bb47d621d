// An engine prepared for voice tests: tables built for the rate and a plain patch
// set member by member: no filter, instant attack, full sustain, no modulation slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Vexo.h"

namespace testvoices
{
inline void plainPatch(Vexo& e)
{
    e.polyphony = 8;
    e.monoMode = 0;
    e.ampEnv[0] = 1.0f;      // sustain level
    e.ampEnv[1] = 0.0f;      // attack
    e.ampEnv[2] = 0.5f;      // decay
    e.ampEnv[3] = 0.5f;      // release
    e.filterEnv[0] = 1.0f;
    e.filterEnv[1] = 0.0f;
    e.filterEnv[2] = 0.5f;
    e.filterEnv[3] = 0.5f;
    e.modEnv[0] = 0.0f;      // attack
    e.modEnv[1] = 0.5f;      // decay
    e.modEnv[2] = 1.0f;      // sustain level
    e.modEnv[3] = 0.5f;      // release
    e.filterType = 0;
    e.cutoffTarget = e.cutoffSmoothed = 1.0f;
    e.filterEnvAmount = 0;
    e.filterResonance = 0;
    e.resonanceDamping = 1.0f;
    e.filterKeytrack = 0;
    e.highestModSlot = -1;
    for (int j = 0; j < 24; ++j)
    {
        e.modSource[j] = 0;
        e.modDest[j] = 0;
        e.modAmount[j] = 0;
    }
    for (int k = 0; k < 3; ++k)
    {
        e.lfoRateHz[k] = 0;
        e.lfoRateRaw[k] = 0;
        e.lfoShape[k] = 0;
        e.lfoFadeIn[k] = 0;
        e.lfoSync[k] = 0;
        e.lfoReset[k] = 0;
    }
    e.glideOn = 0;
    e.glideTime = 0;
    e.glideOffset = 0;
    e.tempo = 120.0f;
    e.pitchBend = 0;
    e.modWheel = e.modWheelSmoothed = 0;
}

inline std::unique_ptr<Vexo> makeEngine(double rate = 44100.0)
{
    auto e = std::make_unique<Vexo>();
    e->Prepare(rate);
    plainPatch(*e);
    return e;
}

// One modulation slot.
inline void setSlot(Vexo& e, int slot, int source, int destination, double amount)
{
    e.modSource[slot] = (uint8_t)source;
    e.modDest[slot] = (uint8_t)destination;
    e.modAmount[slot] = amount;
    if (slot > e.highestModSlot)
        e.highestModSlot = slot;
}

// Main and send buses for a span of frames.
struct Buses
{
    explicit Buses(int frames)
        : mainL((std::size_t)frames), mainR((std::size_t)frames), sendL((std::size_t)frames),
          sendR((std::size_t)frames)
    {
    }
    std::vector<float> mainL, mainR, sendL, sendR;
};

// Renders `slices` slices of n frames each into fresh buses.
inline Buses render(Vexo& e, int n, int slices = 1)
{
    Buses b(n * slices);
    for (int s = 0; s < slices; ++s)
    {
        const std::size_t at = (std::size_t)(s * n);
        float* main[2] = {b.mainL.data() + at, b.mainR.data() + at};
        float* send[2] = {b.sendL.data() + at, b.sendR.data() + at};
        e.RenderSlice(n, main, send, s * n, 0);
    }
    return b;
}

// A started voice at full, steady level, so that its playback shows through unchanged.
inline void holdAtFullLevel(voice& v)
{
    v.ampLevel = 1.0f;
    v.ampEnvStage = 2;
}

// Region gain whose output gain (x 0.2) is exactly 1.
constexpr float kUnityRegionGain = 5.0f;
} // namespace testvoices
