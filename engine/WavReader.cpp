#include "WavReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include <sys/types.h>

#include "Vexo.h"

namespace vexo
{
namespace
{
constexpr float kScale16 = 1.0f / 32767.0f;
constexpr float kScale24 = 1.0f / 2147483648.0f;   // the 24 bits sit in the top of an int32
// Float samples are normalised (full scale about 1). No recording goes 96 dB beyond
// that: larger values are held there, so that the gains applied later cannot overflow
// to infinity and leave NaN in the filters and effects.
constexpr float kLargestFloatSample = 65536.0f;

// Little-endian reads that see zero bytes beyond the end of the file, as if the file
// were followed by zero padding: chunk headers and loop fields near the end, and data
// chunks that claim more than the file holds, never read outside the buffer.
struct Bytes
{
    const uint8_t* data;
    uint64_t size;

    uint8_t at(uint64_t offset) const { return offset < size ? data[offset] : 0; }
    uint32_t u16(uint64_t offset) const { return at(offset) | (uint32_t(at(offset + 1)) << 8); }
    uint32_t u32(uint64_t offset) const
    {
        return u16(offset) | (u16(offset + 2) << 16);
    }
    bool is(uint64_t offset, const char* id) const
    {
        for (int i = 0; i < 4; ++i)
            if (at(offset + i) != static_cast<uint8_t>(id[i]))
                return false;
        return true;
    }
};

// Chunk positions count from byte 8 of the file: the chunk id lies at file offset
// position + 8, its size at + 12 and its data at + 16.
uint64_t chunkId(uint64_t position) { return position + 8; }
uint64_t chunkSize(uint64_t position) { return position + 12; }
uint64_t chunkData(uint64_t position) { return position + 16; }
uint64_t even(uint64_t n) { return (n + 1) & ~uint64_t(1); }

struct Format
{
    uint32_t tag;
    uint32_t channels;
    uint32_t sampleRate;
    uint32_t bits;
};

void applySampler(const Bytes& file, uint64_t position, WavContents& c)
{
    const uint64_t data = chunkData(position);
    if (file.u32(data + 28) == 0)
        return;
    c.loopFound = true;
    c.loopStart = file.u32(data + 44);
    c.loopEnd = static_cast<uint32_t>(file.u32(data + 48) + 1u);
    if (c.loopEnd - c.loopStart > 10.0)
        c.loopOn = 1;
}

float sampleValue(const Bytes& file, uint64_t offset, const Format& format)
{
    switch (format.bits)
    {
    case 16:
        return static_cast<float>(static_cast<int16_t>(file.u16(offset))) * kScale16;
    case 24:
    {
        const uint32_t top = (uint32_t(file.at(offset)) << 8) | (uint32_t(file.at(offset + 1)) << 16) |
                             (uint32_t(file.at(offset + 2)) << 24);
        return static_cast<float>(static_cast<int32_t>(top)) * kScale24;
    }
    default:
    {
        const uint32_t bits = file.u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return std::isfinite(value) ? std::clamp(value, -kLargestFloatSample, kLargestFloatSample) : 0.0f;
    }
    }
}

void convertData(const Bytes& file, uint64_t position, uint64_t limit, const Format& format,
                 WavContents& c)
{
    uint64_t size = even(file.u32(chunkSize(position)));
    uint64_t avail = limit - position;
    if (size > avail)
    {
        const uint64_t frameBytes = uint64_t(format.bits / 8) * format.channels;
        if (frameBytes != 0)
            avail -= avail % frameBytes;
        size = even(avail);
    }

    c.dataFound = true;
    c.channels = static_cast<int32_t>(format.channels);
    c.sampleRate = format.sampleRate;

    uint64_t bytesPerValue = 0;
    if (format.bits == 16)
        bytesPerValue = 2;
    else if (format.bits == 24)
        bytesPerValue = 3;
    else if (format.bits == 32 && format.tag == 3)
        bytesPerValue = 4;

    // Unsupported sample formats store nothing; neither do chunks with more frames
    // than a region can count.
    if (bytesPerValue == 0)
        return;
    const uint64_t n = size / bytesPerValue;
    if (n / format.channels > uint64_t(INT32_MAX))
        return;

    float* values = new float[n + kSamplePadding]();
    const uint64_t start = chunkData(position);
    for (uint64_t i = 0; i < n; ++i)
        values[i] = sampleValue(file, start + i * bytesPerValue, format);

    c.samples = values;
    c.frames = static_cast<int32_t>(n / format.channels);
}
} // namespace

WavContents decodeWav(const uint8_t* bytes, std::size_t size)
{
    WavContents c;
    const Bytes file{bytes, size};
    if (size < 32 || !file.is(0, "RIFF"))
        return c;
    const uint64_t limit = std::min<uint64_t>(file.u32(4), size);
    if (limit < 13)
        return c;
    const uint64_t end = limit - 8;
    const bool byteScan = file.is(size - 16, "srob");

    c.riff = true;

    uint64_t position = 4;
    while (position < end && !file.is(chunkId(position), "fmt "))
        position += 8 + even(file.u32(chunkSize(position)));
    if (position >= end)
        return c;
    const uint64_t fmt = chunkData(position);
    const Format format{file.u16(fmt), file.u16(fmt + 2), file.u32(fmt + 4), file.u16(fmt + 14)};
    if (format.tag != 1 && format.tag != 3)
        return c;
    if (format.channels < 1 || format.channels > 2 || format.sampleRate == 0 ||
        format.sampleRate > kMaxWavSampleRate)
        return c;

    // Every data chunk met replaces the one before, so only the last one is converted.
    bool haveData = false;
    uint64_t dataPosition = 0;
    auto visit = [&](uint64_t at) {
        if (file.is(chunkId(at), "smpl"))
        {
            applySampler(file, at, c);
            return true;
        }
        if (file.is(chunkId(at), "data"))
        {
            haveData = true;
            dataPosition = at;
            return true;
        }
        return false;
    };

    if (!byteScan)
    {
        for (position = 4; position < end; position += 8 + even(file.u32(chunkSize(position))))
            visit(position);
        // Wrong chunk sizes: try every even position as a chunk header.
        if (!haveData)
            for (position = 4; position < end; position += 2)
                visit(position);
    }
    else
    {
        position = 4;
        while (position < end)
            position += visit(position) ? 5 + even(file.u32(chunkSize(position))) : 1;
    }

    if (haveData)
        convertData(file, dataPosition, limit, format, c);
    return c;
}

void applyWav(const WavContents& c, region& r)
{
    if (!c.riff)
        return;
    r.loopOn = c.loopOn;
    r.loopStart = c.loopStart;
    if (c.loopFound)
        r.loopEnd = c.loopEnd;
    if (!c.dataFound)
        return;
    r.channels = c.channels;
    r.sampleRate = c.sampleRate;
    if (c.samples == nullptr)
        return;
    r.samples = c.samples;
    r.sampleWidth = 32;
    r.frames = c.frames;
}

void readWav(const uint8_t* bytes, std::size_t size, region& r)
{
    const WavContents contents = decodeWav(bytes, size);
    if (contents.samples != nullptr)
        delete[] r.samples;
    applyWav(contents, r);
}

WavContents decodeWavFile(std::FILE* file)
{
    if (file == nullptr)
        return {};
    // No valid file holds more than a RIFF size can describe; the rest is never read.
    constexpr uint64_t kMaxBytes = uint64_t(UINT32_MAX) + 8;
    std::vector<uint8_t> bytes;
    if (::fseeko(file, 0, SEEK_END) == 0)
    {
        const off_t length = ::ftello(file);
        if (length > 0)
            bytes.reserve(static_cast<std::size_t>(std::min<uint64_t>(uint64_t(length), kMaxBytes)));
        std::rewind(file);
    }
    uint8_t block[65536];
    std::size_t got;
    while (bytes.size() < kMaxBytes && (got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    if (bytes.size() > kMaxBytes)
        bytes.resize(kMaxBytes);
    return decodeWav(bytes.data(), bytes.size());
}

void readWavFile(std::FILE* file, region& r)
{
    const WavContents contents = decodeWavFile(file);
    if (contents.samples != nullptr)
        delete[] r.samples;
    applyWav(contents, r);
}
} // namespace vexo
