// Building instrument regions in code, laid out as the loaders leave them: SFZ
// sample data followed by 1,024 zero floats, REX slices by 256 zero frames.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Vexo.h"

namespace testregions
{
constexpr std::size_t kSfzPadFloats = 1024;
constexpr std::size_t kRexPadFrames = 256;

// Interleaved data (left, right for stereo) copied into a new array with zero padding.
inline float* paddedCopy(const std::vector<float>& interleaved, std::size_t padFloats)
{
    float* data = new float[interleaved.size() + padFloats]();
    std::copy(interleaved.begin(), interleaved.end(), data);
    return data;
}

// An SFZ region over interleaved data; every key and velocity, no loop.
inline region sfzRegion(const std::vector<float>& interleaved, int channels = 1,
                        double sampleRate = 44100.0, int keyCenter = 60)
{
    region r;
    r.samples = paddedCopy(interleaved, kSfzPadFloats);
    r.channels = channels;
    r.frames = (int32_t)(interleaved.size() / (std::size_t)channels);
    r.sampleRate = sampleRate;
    r.sampleWidth = 32;
    r.keyCenter = (uint8_t)keyCenter;
    return r;
}

// The same with a loop from loopStart to loopEnd (the frame after the loop).
inline region loopedRegion(const std::vector<float>& interleaved, int channels, double loopStart,
                           double loopEnd, double sampleRate = 44100.0, int keyCenter = 60)
{
    region r = sfzRegion(interleaved, channels, sampleRate, keyCenter);
    r.loopOn = 1;
    r.loopStart = loopStart;
    r.loopEnd = loopEnd;
    return r;
}

// A region record without sample data, answering keys lo..hi.
inline region emptyRegion(int loKey = 0, int hiKey = 127)
{
    region r;
    r.loKey = (uint8_t)loKey;
    r.hiKey = (uint8_t)hiKey;
    return r;
}

// REX slice i of a loop: key 36 + i, position in PPQ units.
inline region rexSlice(const std::vector<float>& interleaved, int channels, int index,
                       int32_t ppqPosition, double sampleRate = 44100.0)
{
    region r;
    r.samples = paddedCopy(interleaved, kRexPadFrames * (std::size_t)channels);
    r.channels = channels;
    r.frames = (int32_t)(interleaved.size() / (std::size_t)channels);
    r.sampleRate = sampleRate;
    r.sampleWidth = 32;
    r.loKey = r.hiKey = r.keyCenter = (uint8_t)(36 + index);
    r.ppqPosition = ppqPosition;
    return r;
}

// The whole-loop record that follows the slices: key 35, no data.
inline region rexWholeLoop(int32_t loopLengthPpq, int channels, double sampleRate = 44100.0)
{
    region r;
    r.loKey = r.hiKey = r.keyCenter = 35;
    r.wholeLoop = 1;
    r.ppqPosition = loopLengthPpq;
    r.channels = channels;
    r.sampleRate = sampleRate;
    r.sampleWidth = 32;
    return r;
}

// Hands the records (and their sample arrays) to the engine, replacing its regions.
inline void install(Vexo& engine, const std::vector<region>& records, int rexSlices = 0)
{
    engine.FreeRegions();
    engine.regions = new region[records.size()];
    std::copy(records.begin(), records.end(), engine.regions);
    engine.regionCount = (int32_t)records.size();
    engine.rexSliceCount = rexSlices;
}

// frames values start, start + step, ...
inline std::vector<float> ramp(int frames, float start, float step)
{
    std::vector<float> values((std::size_t)frames);
    for (int i = 0; i < frames; ++i)
        values[(std::size_t)i] = start + step * (float)i;
    return values;
}

// Two channels interleaved.
inline std::vector<float> interleave(const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        values.push_back(left[i]);
        values.push_back(right[i]);
    }
    return values;
}
} // namespace testregions
