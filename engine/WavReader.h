// RIFF/WAVE sample data into a region: 16-bit and 24-bit integer PCM and 32-bit float,
// loop points from the sampler chunk. A file that cannot be used leaves the region
// without a sample; nothing is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct region;

namespace vexo
{
// Zero floats stored after the sample values, so that reading a little past the end
// of the data yields silence.
constexpr int kSamplePadding = 1024;

// Highest sample rate accepted from a file, in Hz.
constexpr uint32_t kMaxWavSampleRate = 768000;

// What one WAV file gives a region: read once, it can be applied to any number of
// regions that share its sample array.
struct WavContents
{
    bool riff = false;          // a RIFF file: applying it resets the loop
    bool loopFound = false;     // a sampler chunk with a loop was met (the last one counts)
    double loopStart = 0;
    double loopEnd = 0;
    int32_t loopOn = 0;
    bool dataFound = false;     // a data chunk was met: channels and rate are set
    int32_t channels = 1;
    double sampleRate = 44100;
    float* samples = nullptr;   // new[]; null when the data could not be converted
    int32_t frames = 0;
};

// Reads the bytes of a whole WAV file. The caller owns the returned sample array.
WavContents decodeWav(const uint8_t* bytes, std::size_t size);

// Reads an opened file completely, decodes it and closes the file.
WavContents decodeWavFile(std::FILE* file);

// Sets r's fields from a decoded file. A sample array in the contents is stored in r
// as it is; whatever r held before is not released.
void applyWav(const WavContents& contents, region& r);

// Reads the bytes of a whole WAV file into r: samples, frames, channels, sampleRate,
// sampleWidth and the loop fields. An array already held by r is released when a new
// one replaces it.
void readWav(const uint8_t* bytes, std::size_t size, region& r);

// Reads an opened file completely, passes it to readWav and closes the file.
void readWavFile(std::FILE* file, region& r);
} // namespace vexo
