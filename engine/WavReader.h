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

// Reads the bytes of a whole WAV file into r: samples, frames, channels, sampleRate,
// sampleWidth and the loop fields. An array already held by r is released when a new
// one replaces it.
void readWav(const uint8_t* bytes, std::size_t size, region& r);

// Reads an opened file completely, passes it to readWav and closes the file.
void readWavFile(std::FILE* file, region& r);
} // namespace vexo
