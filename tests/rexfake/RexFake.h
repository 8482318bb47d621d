// A stand-in for the REX run-time library, for tests. It reads loops in a tiny
// fixture format of its own, renders a known pattern, records every call it gets,
// and can be told to fail any call or to report any version.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Fixture file: the magic, then little-endian 32-bit numbers: channels, sample
// rate, slice count, loop length in PPQ, then per slice its PPQ position and its
// length in frames at the file's rate. The slice count may claim more slices than
// follow (the missing ones do not exist).
constexpr char kRexFakeMagic[8] = {'R', 'X', 'F', 'A', 'K', 'E', '0', '1'};

struct RexFakeSlice
{
    int32_t ppqPosition;
    int32_t frames;
};

struct RexFakeLoop
{
    int32_t channels = 2;
    int32_t sampleRate = 44100;
    int32_t sliceCount = 0;   // as reported; need not match slices.size()
    int32_t ppqLength = 0;
    std::vector<RexFakeSlice> slices;
};

inline std::vector<char> rexFakeFixture(const RexFakeLoop& loop)
{
    std::vector<char> bytes(kRexFakeMagic, kRexFakeMagic + 8);
    auto put = [&bytes](int32_t v) {
        for (int b = 0; b < 4; ++b)
            bytes.push_back((char)(((uint32_t)v >> (8 * b)) & 0xff));
    };
    put(loop.channels);
    put(loop.sampleRate);
    put(loop.sliceCount);
    put(loop.ppqLength);
    for (const RexFakeSlice& s : loop.slices)
    {
        put(s.ppqPosition);
        put(s.frames);
    }
    return bytes;
}

// The rendered pattern: distinct for every slice, frame and channel, and exact
// in single precision.
inline float rexFakeSample(int32_t slice, int32_t frame, int channel)
{
    const float v = (float)((slice + 1) * 65536 + frame) / 16777216.0f;
    return channel == 0 ? v : -v;
}

// How the library misbehaves. A rule fails the given occurrence (1 = first call,
// 0 = every call) of the named entry point with `code`; a failing "Open" returns
// false whatever the code.
struct RexFakeFailure
{
    char call[32];
    int32_t occurrence;
    int32_t code;
};

struct RexFakeControl
{
    uint32_t version;
    RexFakeFailure failures[4];
};

// Exported by the fake next to the library's own entry points.
using RexFakeSetControlFn = void (*)(const RexFakeControl* control);
using RexFakeCallLogFn = const char* (*)();   // one line per call, '\n' after each
