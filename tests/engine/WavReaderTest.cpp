// The WAV reader over in-memory files: formats, scaling, chunk walks and loop points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Vexo.h"
#include "WavBuilder.h"
#include "WavReader.h"

namespace
{
// A region read from bytes held in a buffer of exactly their size, so that any read
// past the end shows under the address sanitizer.
struct ReadRegion
{
    region r;

    // The constructor copies the bytes into a fresh heap buffer so that the reader never sees the
    // vector's own storage, then lets readWav fill r.
    explicit ReadRegion(const wav::Bytes& bytes)
    {
        // The extra byte keeps the allocation non-empty when the input is empty. readWav is still
        // given only bytes.size(), so that byte lies outside what it may read.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        // Skipping the copy for an empty input keeps an empty vector's data pointer, which may be
        // null, out of memcpy.
        if (!bytes.empty())
            std::memcpy(exact.get(), bytes.data(), bytes.size());
        vexo::readWav(exact.get(), bytes.size(), r);
    }
    // The destructor frees the samples readWav allocated. delete[] on null does nothing, so
    // rejected files that leave samples null are fine here.
    ~ReadRegion() { delete[] r.samples; }
    // Copying is disabled because two copies would both delete[] the same samples.
    ReadRegion(const ReadRegion&) = delete;
    ReadRegion& operator=(const ReadRegion&) = delete;

    // There is no bounds check. Tests index past frames times channels on purpose to inspect the
    // zeroed padding.
    float at(int i) const { return r.samples[i]; }
};

// Comparing raw bits tells -0.0 from 0.0 and catches NaN, which float equality in EXPECT_EQ would
// miss.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Sample i is i*7-3000. For n = 2000 that runs from -3000 to 10993, inside int16 range, and every
// value differs from its neighbour.
std::vector<int16_t> ramp(int n)
{
    std::vector<int16_t> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<int16_t>(i * 7 - 3000);
    return v;
}
} // namespace

TEST(WavReader, StereoSixteenBitLayoutAndPadding)
{
    // The 2000 interleaved values make 1000 stereo frames.
    const auto values = ramp(2000);
    ReadRegion read(wav::pcm16File(2, 48000, values));
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 1000);
    EXPECT_EQ(read.r.channels, 2);
    EXPECT_EQ(read.r.sampleRate, 48000.0);
    // A loaded region reports width 32, the float samples held in memory. Rejected files leave 24,
    // as checked further down.
    EXPECT_EQ(read.r.sampleWidth, 32);
    EXPECT_EQ(read.r.loopOn, 0);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(read.at(i), static_cast<float>(values[i]) * (1.0f / 32767.0f)) << i;
    // The kSamplePadding floats after the last sample must be all-zero bits, not merely equal to
    // zero.
    for (int i = 2000; i < 2000 + vexo::kSamplePadding; ++i)
        ASSERT_EQ(bitsOf(read.at(i)), 0u) << i;
}

TEST(WavReader, SixteenBitScaling)
{
    const float k = 1.0f / 32767.0f;
    // This pins the bit pattern of the reciprocal itself, so the scaling checks below test one
    // exact constant.
    EXPECT_EQ(bitsOf(k), bitsOf(3.0518509e-05f));
    ReadRegion read(wav::pcm16File(1, 44100, {32767, -32768, 0, 1, -1}));
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.at(0), 32767.0f * k);
    EXPECT_NEAR(read.at(0), 1.0f, 1e-7f);
    EXPECT_EQ(read.at(1), -32768.0f * k);
    // -32768 times 1/32767 lands slightly below -1. The reader does not clip it.
    EXPECT_LT(read.at(1), -1.0f);
    EXPECT_EQ(bitsOf(read.at(2)), 0u);
    EXPECT_EQ(read.at(3), k);
    EXPECT_EQ(read.at(4), -k);
}

TEST(WavReader, TwentyFourBitScaling)
{
    // Three mono frames: an odd data size, padded to even in the file.
    const wav::Bytes bytes = wav::riff(
        {wav::fmt(wav::kPcm, 1, 44100, 24), wav::data(wav::pcm24Bytes({-8388608, 8388607, 1}))});
    ReadRegion read(bytes);
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 3);
    // 24-bit samples scale by 1/8388608, so -8388608 gives exactly -1 and 1 gives 2^-23.
    EXPECT_EQ(read.at(0), -1.0f);   // bytes 00 00 80
    EXPECT_EQ(read.at(1), 8388607.0f / 8388608.0f);
    EXPECT_EQ(read.at(2), std::ldexp(1.0f, -23));
    EXPECT_EQ(bitsOf(read.at(3)), 0u);
}

// Floats are copied bit for bit up to 65536 either way; beyond that they are held at
// 65536, and NaN and infinities are silenced.
TEST(WavReader, FloatCopiedBitExactHugeHeldNonFiniteSilenced)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, float>> cases = {
        {0.25f, 0.25f},          {-0.0f, -0.0f},        {denormal, denormal},        {-0.99999994f, -0.99999994f},
        {65536.0f, 65536.0f},    {-65536.0f, -65536.0f}, {1.5e30f, 65536.0f},         {-65536.01f, -65536.0f},
        {-3.4e38f, -65536.0f},   {nan, 0.0f},           {inf, 0.0f},                 {-inf, 0.0f},
    };
    std::vector<float> values;
    for (const auto& c : cases)
        values.push_back(c.first);
    // Twelve floats over two channels make 6 frames.
    ReadRegion read(wav::riff({wav::fmt(wav::kFloat, 2, 96000, 32), wav::data(wav::floatBytes(values))}));
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 6);
    EXPECT_EQ(read.r.channels, 2);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(bitsOf(read.at((int)i)), bitsOf(cases[i].second)) << i;
}

// Each case gives a loop start, an end and a loop count, and expects loopEnd to be end plus one.
// The loop turns on only above 10 frames: 100..110 spans 11 frames and turns on, 100..109 spans 10
// and stays off, though both points are still stored. An end of 0xFFFFFFFF plus one wraps to 0 in
// 32 bits. Loop points are accepted even though the data holds only 64 frames.
TEST(WavReader, SamplerLoops)
{
    struct Case
    {
        uint32_t start, end, loops;
        double loopStart, loopEnd;
        int loopOn;
    };
    const Case cases[] = {
        {1000, 44099, 1, 1000, 44100, 1},
        {100, 110, 1, 100, 111, 1},          // 11 frames
        {100, 109, 1, 100, 110, 0},          // exactly 10 frames is not enough
        {0, 0xFFFFFFFFu, 1, 0, 0, 0},        // the end wraps to 0
        {500, 900, 0, 0, 0, 0},              // no loops listed
        {0xFFFFFFF0u, 0xFFFFFFFEu, 1, 4294967280.0, 4294967295.0, 1},
    };
    for (const Case& c : cases)
    {
        ReadRegion read(wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::smpl(c.start, c.end, c.loops),
                                   wav::data(wav::pcm16Bytes(ramp(64)))}));
        EXPECT_EQ(read.r.loopStart, c.loopStart) << c.start << ".." << c.end;
        EXPECT_EQ(read.r.loopEnd, c.loopEnd) << c.start << ".." << c.end;
        EXPECT_EQ(read.r.loopOn, c.loopOn) << c.start << ".." << c.end;
        // A loop chunk, used or not, never stops the samples from loading.
        EXPECT_NE(read.r.samples, nullptr);
    }
}

// The chunk walk continues past the data chunk, so a sampler chunk after it still sets the loop.
TEST(WavReader, SamplerChunkAfterDataStillApplied)
{
    ReadRegion read(wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::data(wav::pcm16Bytes(ramp(64))),
                               wav::smpl(10, 40)}));
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.loopStart, 10.0);
    EXPECT_EQ(read.r.loopEnd, 41.0);
    EXPECT_EQ(read.r.loopOn, 1);
}

TEST(WavReader, WrongChunkSizeRescuedBySecondPass)
{
    // The junk chunk claims far more than it holds, so stepping over it misses the data
    // chunk; trying every even position finds it.
    const wav::Bytes bytes = wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16),
                                        wav::chunk("junk", wav::Bytes(6, 0x55), 0x7FFFFFF0),
                                        wav::smpl(2, 30), wav::data(wav::pcm16Bytes(ramp(40)))});
    ReadRegion read(bytes);
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 40);
    EXPECT_EQ(read.at(39), static_cast<float>(ramp(40)[39]) * (1.0f / 32767.0f));
    // loopEnd 31 is 30 plus one, which shows the second pass also picks up the sampler chunk.
    EXPECT_EQ(read.r.loopEnd, 31.0);
    EXPECT_EQ(read.r.loopOn, 1);
}

TEST(WavReader, ByteScanWhenFileEndsWithMarker)
{
    // A chunk with an odd size and no pad byte puts the data chunk on an odd position,
    // which only the byte-by-byte scan finds. The scan is chosen by "srob" 16 bytes
    // before the end of the file.
    wav::Bytes body = wav::fmt(wav::kPcm, 1, 44100, 16);
    // This is a 3-byte chunk with no pad byte, so everything after it starts on an odd position.
    wav::append(body, {'o', 'd', 'd', ' ', 3, 0, 0, 0, 1, 2, 3});
    wav::append(body, wav::data(wav::pcm16Bytes({100, 200, 300, 400})));
    wav::append(body, wav::chunk("tail", {'s', 'r', 'o', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    wav::Bytes bytes{'R', 'I', 'F', 'F'};
    // The RIFF size counts the 4-byte "WAVE" tag plus the body.
    wav::put32(bytes, static_cast<uint32_t>(body.size() + 4));
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E'});
    wav::append(bytes, body);
    // This confirms the marker sits exactly 16 bytes before the end, where the reader looks for
    // it.
    ASSERT_EQ(std::memcmp(&bytes[bytes.size() - 16], "srob", 4), 0);

    ReadRegion read(bytes);
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 4);
    EXPECT_EQ(read.at(3), 400.0f * (1.0f / 32767.0f));
}

TEST(WavReader, RejectedFilesLeaveNoSample)
{
    const wav::Bytes ok = wav::pcm16File(1, 44100, ramp(32));
    wav::Bytes notRiff = ok;
    notRiff[3] = 'X';
    const struct
    {
        const char* what;
        wav::Bytes bytes;
    } cases[] = {
        {"8-bit", wav::riff({wav::fmt(wav::kPcm, 1, 44100, 8), wav::data(wav::Bytes(64, 0x80))})},
        {"32-bit integer", wav::riff({wav::fmt(wav::kPcm, 1, 44100, 32), wav::data(wav::Bytes(64, 1))})},
        {"extensible", wav::riff({wav::fmt(wav::kExtensible, 1, 44100, 16), wav::data(wav::Bytes(64, 1))})},
        {"short", wav::Bytes(ok.begin(), ok.begin() + 31)},
        {"empty", {}},
        {"not RIFF", notRiff},
        {"no format chunk", wav::riff({wav::data(wav::pcm16Bytes(ramp(32)))})},
        {"no data chunk", wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::smpl(0, 20)})},
        {"0 channels", wav::riff({wav::fmt(wav::kPcm, 0, 44100, 16), wav::data(wav::pcm16Bytes(ramp(32)))})},
        {"6 channels", wav::riff({wav::fmt(wav::kPcm, 6, 44100, 16), wav::data(wav::pcm16Bytes(ramp(36)))})},
        {"rate 0", wav::riff({wav::fmt(wav::kPcm, 1, 0, 16), wav::data(wav::pcm16Bytes(ramp(32)))})},
        {"rate 800 kHz", wav::riff({wav::fmt(wav::kPcm, 1, 800000, 16), wav::data(wav::pcm16Bytes(ramp(32)))})},
        {"RIFF size below 13", wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::data(wav::pcm16Bytes(ramp(32)))}, 12)},
    };
    for (const auto& c : cases)
    {
        ReadRegion read(c.bytes);
        EXPECT_EQ(read.r.samples, nullptr) << c.what;
        EXPECT_EQ(read.r.frames, 0) << c.what;
        // Every rejected file leaves samples null, frames 0 and width 24.
        EXPECT_EQ(read.r.sampleWidth, 24) << c.what;
    }
    // 768000 Hz is accepted while 800 kHz is refused, so the upper bound on the rate falls between
    // them.
    ReadRegion highest(wav::riff({wav::fmt(wav::kPcm, 1, 768000, 16), wav::data(wav::pcm16Bytes(ramp(32)))}));
    EXPECT_NE(highest.r.samples, nullptr);
    EXPECT_EQ(highest.r.sampleRate, 768000.0);
}

TEST(WavReader, LaterDataChunkReplacesEarlier)
{
    ReadRegion read(wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::data(wav::pcm16Bytes(ramp(50))),
                               wav::data(wav::pcm16Bytes({-5, 5, 9}))}));
    ASSERT_NE(read.r.samples, nullptr);
    // Only the last data chunk's 3 frames remain. at(3) then checks that padding follows them.
    EXPECT_EQ(read.r.frames, 3);
    EXPECT_EQ(read.at(2), 9.0f * (1.0f / 32767.0f));
    EXPECT_EQ(bitsOf(read.at(3)), 0u);
}

TEST(WavReader, RiffSizeBeyondFileUsesFileSize)
{
    // A declared RIFF size past the real file falls back to the file size, so all 20 values, 10
    // stereo frames, are read.
    ReadRegion read(wav::riff({wav::fmt(wav::kPcm, 2, 44100, 16), wav::data(wav::pcm16Bytes(ramp(20)))},
                              0xFFFFFFFF));
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 10);
}

TEST(WavReader, RiffSizeBelowFileHidesLaterChunks)
{
    // Only the format chunk lies inside the declared RIFF size.
    ReadRegion read(wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::data(wav::pcm16Bytes(ramp(20)))}, 28));
    // 28 bytes cover the "WAVE" tag (4) and the format chunk (24), so the data chunk lies outside
    // and nothing loads.
    EXPECT_EQ(read.r.samples, nullptr);
}

TEST(WavReader, DataChunkLongerThanFileIsCutToWholeFrames)
{
    // 10 stereo frames present, 1,000 bytes claimed. The data header sits at position
    // 28 and the RIFF size (76) bounds what is available: 48 bytes, 12 frames, of which
    // the two past the end of the file read as silence.
    const auto values = ramp(20);
    wav::Bytes bytes = wav::riff({wav::fmt(wav::kPcm, 2, 44100, 16), wav::data(wav::pcm16Bytes(values), 1000)});
    // 84 bytes come from 12 of RIFF header, 24 of format chunk, 8 of data header and 40 of
    // samples. The RIFF size is then 84 - 8 = 76, and 76 - 28 = 48 bytes, which at 4 bytes per
    // stereo frame gives 12 frames.
    ASSERT_EQ(bytes.size(), 84u);
    ReadRegion read(bytes);
    ASSERT_NE(read.r.samples, nullptr);
    EXPECT_EQ(read.r.frames, 12);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(read.at(i), static_cast<float>(values[i]) * (1.0f / 32767.0f)) << i;
    for (int i = 20; i < 24; ++i)
        EXPECT_EQ(bitsOf(read.at(i)), 0u) << i;
}

// Each case puts a size near 2^32 on a chunk that follows or precedes the format and data chunks.
TEST(WavReader, HugeChunkSizesEndTheWalk)
{
    // Sizes near 2^32 must not wrap the walk back into the file.
    const wav::Bytes cases[] = {
        wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::chunk("junk", {1, 2}, 0xFFFFFFFF),
                   wav::data(wav::pcm16Bytes(ramp(8)))}),
        wav::riff({wav::chunk("junk", {1, 2}, 0xFFFFFFF7), wav::fmt(wav::kPcm, 1, 44100, 16),
                   wav::data(wav::pcm16Bytes(ramp(8)))}),
        wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::data(wav::pcm16Bytes(ramp(8)), 0xFFFFFFFF)}),
        wav::riff({wav::fmt(wav::kPcm, 1, 44100, 16), wav::chunk("smpl", {0}, 0xFFFFFFFE),
                   wav::data(wav::pcm16Bytes(ramp(8)))}),
    };
    for (const auto& bytes : cases)
    {
        ReadRegion read(bytes);
        // Either outcome passes, refusal or a load of at most 16 frames. Any read outside the
        // exact-size buffer is left for the address sanitizer to catch.
        if (read.r.samples != nullptr)
        {
            EXPECT_LE(read.r.frames, 16);
        }
    }
}
