// Instruments written by the tests: 16-bit WAV files and SFZ files that name them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testinstruments
{
// Appends the low 16 bits little-endian and drops anything higher, so 0x1234 gives the bytes 0x34,
// 0x12.
inline void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

inline void put32(std::vector<uint8_t>& b, uint32_t v)
{
    // Low half first, so 0x12345678 is written as 78 56 34 12.
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void putId(std::vector<uint8_t>& b, const char* id)
{
    // Copies exactly four characters and no terminator.
    b.insert(b.end(), id, id + 4);
}

// A mono 16-bit sine of the given frequency and peak (in 16-bit steps).
inline std::vector<uint8_t> sineWav(double frequency, int frames, int sampleRate = 44100, int peak = 16384)
{
    std::vector<uint8_t> b;
    const uint32_t dataBytes = (uint32_t)frames * 2;
    putId(b, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data header (8) make the 36.
    put32(b, 36 + dataBytes);
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16);
    put16(b, 1);                        // integer PCM
    put16(b, 1);                        // one channel
    put32(b, (uint32_t)sampleRate);
    // Byte rate of one 16-bit channel: 44100 gives 88200.
    put32(b, (uint32_t)sampleRate * 2);
    put16(b, 2);
    put16(b, 16);
    putId(b, "data");
    put32(b, dataBytes);
    const double pi = 3.141592653589793;
    for (int i = 0; i < frames; ++i)
    {
        const auto s = (int16_t)std::lround(peak * std::sin(2.0 * pi * frequency * i / sampleRate));
        // The cast keeps the two's-complement bits, so -1 is written as 0xFFFF.
        put16(b, (uint16_t)s);
    }
    return b;
}

inline bool writeFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, and both must succeed for true.
    return std::fclose(f) == 0 && ok;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return writeFile(path, std::string(bytes.begin(), bytes.end()));
}
} // namespace testinstruments
