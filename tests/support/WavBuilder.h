// Builds WAV file bytes for tests: RIFF container, format, sampler and data chunks,
// with sizes that may be declared wrongly on purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wav
{
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

inline void put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// One chunk: id, size (the payload's unless declaredSize is given), payload and a pad
// byte after an odd payload.
inline Bytes chunk(const char* id, const Bytes& payload, int64_t declaredSize = -1)
{
    Bytes out(id, id + 4);
    put32(out, declaredSize >= 0 ? static_cast<uint32_t>(declaredSize) : static_cast<uint32_t>(payload.size()));
    append(out, payload);
    if (payload.size() % 2 != 0)
        out.push_back(0);
    return out;
}

inline Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes p;
    put16(p, tag);
    put16(p, channels);
    put32(p, rate);
    put32(p, rate * channels * (bits / 8));   // byte rate
    put16(p, static_cast<uint16_t>(channels * (bits / 8)));   // block align
    put16(p, bits);
    return chunk("fmt ", p);
}

// Sampler chunk with one loop from 'start' to 'end' (last frame, inclusive).
inline Bytes smpl(uint32_t start, uint32_t end, uint32_t loops = 1)
{
    Bytes p(28, 0);
    put32(p, loops);
    put32(p, 0);       // sampler data
    put32(p, 0);       // cue point id
    put32(p, 0);       // loop type: forward
    put32(p, start);
    put32(p, end);
    put32(p, 0);       // fraction
    put32(p, 0);       // play count
    return chunk("smpl", p);
}

inline Bytes pcm16Bytes(const std::vector<int16_t>& values)
{
    Bytes p;
    for (int16_t v : values)
        put16(p, static_cast<uint16_t>(v));
    return p;
}

// 24-bit values given as signed integers in -8388608..8388607.
inline Bytes pcm24Bytes(const std::vector<int32_t>& values)
{
    Bytes p;
    for (int32_t v : values)
    {
        const auto u = static_cast<uint32_t>(v);
        p.push_back(static_cast<uint8_t>(u));
        p.push_back(static_cast<uint8_t>(u >> 8));
        p.push_back(static_cast<uint8_t>(u >> 16));
    }
    return p;
}

inline Bytes floatBytes(const std::vector<float>& values)
{
    Bytes p;
    for (float v : values)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(p, bits);
    }
    return p;
}

inline Bytes data(const Bytes& payload, int64_t declaredSize = -1) { return chunk("data", payload, declaredSize); }

// "RIFF", size (the true one unless declaredSize is given), "WAVE", then the chunks.
inline Bytes riff(const std::vector<Bytes>& chunks, int64_t declaredSize = -1)
{
    Bytes body;
    for (const Bytes& c : chunks)
        append(body, c);
    Bytes out{'R', 'I', 'F', 'F'};
    put32(out, declaredSize >= 0 ? static_cast<uint32_t>(declaredSize) : static_cast<uint32_t>(body.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    append(out, body);
    return out;
}

// A whole 16-bit PCM file.
inline Bytes pcm16File(uint16_t channels, uint32_t rate, const std::vector<int16_t>& values)
{
    return riff({fmt(kPcm, channels, rate, 16), data(pcm16Bytes(values))});
}

// A whole 16-bit PCM file with a sampler loop.
inline Bytes pcm16LoopedFile(uint16_t channels, const std::vector<int16_t>& values, uint32_t loopStart,
                             uint32_t loopEnd)
{
    return riff({fmt(kPcm, channels, 44100, 16), smpl(loopStart, loopEnd), data(pcm16Bytes(values))});
}
} // namespace wav
