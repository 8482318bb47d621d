// Broken and hostile instrument files load without a fault (this suite also runs
// under the address and undefined-behaviour sanitizers) and leave sound regions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AlertRecorder.h"
#include "TempFolder.h"
#include "Vexo.h"
#include "WavBuilder.h"
#include "WavReader.h"

namespace
{
// Builds n samples from a multiply-and-shift of the index, so every test file gets the same
// varied, non-silent data on each run without a random generator.
std::vector<int16_t> tone(int n)
{
    std::vector<int16_t> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<int16_t>((i * 2654435761u) >> 16);
    return v;
}

// Every record must be safe for the renderer: a loop only inside the sample data.
void expectSound(const region& r, const std::string& what)
{
    // A region without sample data must not loop; nothing else about it is checked.
    if (r.samples == nullptr)
    {
        EXPECT_EQ(r.loopOn, 0) << what;
        return;
    }
    EXPECT_GE(r.frames, 0) << what;
    EXPECT_TRUE(r.channels == 1 || r.channels == 2) << what;
    // A loop must start inside the frames, end no later than the last frame and span at least one
    // frame; with 100 frames, loopStart 99 and loopEnd 100 is the tightest loop that passes.
    if (r.loopOn != 0)
    {
        EXPECT_GE(r.loopStart, 0.0) << what;
        EXPECT_LT(r.loopStart, r.frames) << what;
        EXPECT_LE(r.loopEnd, r.frames) << what;
        EXPECT_GE(r.loopEnd - r.loopStart, 1.0) << what;
    }
    // The renderer may read kSamplePadding values past the last frame, so the padding must be
    // allocated and finite as well; ASSERT stops at the first bad value instead of reporting
    // thousands.
    for (int64_t i = 0; i < int64_t(r.frames) * r.channels + vexo::kSamplePadding; ++i)
        ASSERT_TRUE(std::isfinite(r.samples[i])) << what << " " << i;
}

// Pairs the name the instrument text refers to with the bytes written under that name.
struct NamedFile
{
    std::string name;
    wav::Bytes bytes;
};

std::vector<NamedFile> malformedWavs()
{
    using namespace wav;
    // A stereo 16-bit file with a loop chunk and 200 samples, which is 100 frames; every cut file
    // below is a prefix of it.
    const Bytes good = riff({fmt(kPcm, 2, 44100, 16), smpl(4, 40), data(pcm16Bytes(tone(200)))});
    std::vector<NamedFile> files;
    // The prefixes run from empty to 141 bytes, so the files end inside the RIFF header, inside
    // chunk headers and inside the sample data.
    for (std::size_t cut : {0, 4, 11, 12, 20, 31, 32, 43, 44, 45, 99, 107, 141})
        files.push_back({"cut" + std::to_string(cut) + ".wav", Bytes(good.begin(), good.begin() + cut)});
    // Each huge-* file declares a size far beyond the bytes present, either in the RIFF header or
    // in one chunk, so a reader that trusted the declared size would run past the buffer.
    files.push_back({"huge-riff.wav", riff({fmt(kPcm, 1, 44100, 16), data(pcm16Bytes(tone(10)))}, 0xFFFFFFFF)});
    files.push_back({"huge-fmt.wav", riff({chunk("fmt ", Bytes(16, 1), 0xFFFFFFFF), data(pcm16Bytes(tone(10)))})});
    files.push_back({"huge-junk.wav", riff({fmt(kPcm, 1, 44100, 16), chunk("junk", {1, 2}, 0xFFFFFFF9),
                                            data(pcm16Bytes(tone(10)))})});
    files.push_back({"huge-data.wav", riff({fmt(kPcm, 1, 44100, 24), data(pcm24Bytes({1, 2, 3}), 0xFFFFFFFF)})});
    files.push_back({"huge-smpl.wav", riff({fmt(kPcm, 1, 44100, 16), data(pcm16Bytes(tone(10))),
                                            chunk("smpl", {}, 0xFFFFFFF0)})});
    // The sound checks accept only 1 or 2 channels, so 0 and 6 channels must either be refused or
    // never produce a region with samples.
    files.push_back({"zero-channels.wav", riff({fmt(kPcm, 0, 44100, 16), data(pcm16Bytes(tone(10)))})});
    files.push_back({"six-channels.wav", riff({fmt(kPcm, 6, 44100, 16), data(pcm16Bytes(tone(60)))})});
    // A sample rate of zero, with one float sample.
    files.push_back({"rate-zero.wav", riff({fmt(kFloat, 1, 0, 32), data(floatBytes({0.5f}))})});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, infinities, a denormal (1e-45) and an out-of-range 3.0 in interleaved stereo; the spot
    // checks later expect NaN to read as 0 and the 0.5 to stay at index 4.
    files.push_back({"nan.wav", riff({fmt(kFloat, 2, 44100, 32), smpl(0, 2),
                                      data(floatBytes({nan, -nan, inf, -inf, 0.5f, nan, 1e-45f, 3.0f}))})});
    // With 100 frames, these loop chunks end past the data, start past it, or claim almost the
    // whole 32-bit range.
    files.push_back({"loop-past-end.wav", riff({fmt(kPcm, 1, 44100, 16), smpl(10, 5000), data(pcm16Bytes(tone(100)))})});
    files.push_back({"loop-start-past-end.wav", riff({fmt(kPcm, 1, 44100, 16), smpl(150, 170), data(pcm16Bytes(tone(100)))})});
    files.push_back({"loop-whole-range.wav", riff({fmt(kPcm, 1, 44100, 16), smpl(0, 0xFFFFFFFE), data(pcm16Bytes(tone(100)))})});
    // A loop chunk over a data chunk that holds no samples.
    files.push_back({"empty-data.wav", riff({fmt(kPcm, 2, 44100, 16), smpl(0, 20), data({})})});
    // Pass 1 misses the data; every even position then holds a "data" header.
    Bytes ids;
    // 50000 copies of the four-byte id, which is 200000 bytes.
    for (int i = 0; i < 50000; ++i)
        ids.insert(ids.end(), {'d', 'a', 't', 'a'});
    // The junk chunk declares 0x7FFFFFF0 bytes, which reaches far beyond the end of the file.
    files.push_back({"data-everywhere.wav", riff({fmt(kPcm, 1, 44100, 16), chunk("junk", {0, 0}, 0x7FFFFFF0),
                                                  Bytes(ids)})});
    Bytes scanned = riff({fmt(kPcm, 1, 44100, 16), chunk("junk", {0, 0}, 0x7FFFFFF0), Bytes(ids)});
    // The same layout a second time, with the four bytes that start 16 bytes before the end
    // overwritten.
    std::memcpy(&scanned[scanned.size() - 16], "srob", 4);
    files.push_back({"data-everywhere-scanned.wav", scanned});
    return files;
}
} // namespace

TEST(MalformedInstrument, FolderOfBrokenSamplesLoads)
{
    AlertRecorder alerts;
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const auto files = malformedWavs();
    // The first two regions name a sample that does not exist and a folder. Each malformed file
    // then gets three regions: one plain, one looping on its own loop data, and one with a loop
    // set by opcodes.
    std::string sfz = "<region> sample=missing.wav loopmode=loop_continuous loopstart=0 loopend=9\n"
                      "<region> sample=folder.wav loopmode=loop_continuous\n";
    // A folder named like a sample, so the reader meets a path that exists but is not a readable
    // file.
    temp.makeFolder("Bad/folder.wav");
    for (const NamedFile& f : files)
    {
        temp.write("Bad/" + f.name, f.bytes);
        sfz += "<region> sample=" + f.name + "\n";
        sfz += "<region> sample=" + f.name + " loopmode=loop_continuous\n";
        sfz += "<region> sample=" + f.name + " loopmode=loop_continuous loopstart=3 loopend=60\n";
    }
    temp.write("Bad/broken.sfz", sfz);

    auto engine = std::make_unique<Vexo>();
    char folder[1000] = {};
    std::snprintf(folder, sizeof folder, "%s/Bad/", temp.path().c_str());
    char name[220] = "broken.sfz";
    engine->ReadVelmoraFile(folder, name);

    // 28 files × 3 + 2 = 86 regions: each region line is kept, whether or not its sample loaded.
    ASSERT_EQ(engine->regionCount, 2 + 3 * static_cast<int>(files.size()));
    // The missing sample and the folder, in one alert.
    const std::string bad = std::string(folder);
    const std::vector<AlertRecorder::Alert> expected = {
        {"Files not found (" + bad + "missing.wav, " + bad + "folder.wav)", "Error"}};
    EXPECT_EQ(alerts.alerts(), expected);
    for (int i = 0; i < engine->regionCount; ++i)
        expectSound(engine->regions[i], "region " + std::to_string(i));

    // Spot checks: bad values silenced, a loop past the end switched off.
    const region& nan = engine->regions[2 + 3 * 21];
    ASSERT_NE(nan.samples, nullptr);
    EXPECT_EQ(nan.samples[0], 0.0f);
    EXPECT_EQ(nan.samples[4], 0.5f);
    // Index 2 + 3 × 22 is the plain region of loop-past-end.wav, whose loop chunk ends at 5000 of
    // its 100 frames.
    const region& pastEnd = engine->regions[2 + 3 * 22];
    ASSERT_NE(pastEnd.samples, nullptr);
    EXPECT_EQ(pastEnd.loopOn, 0);
}

TEST(MalformedInstrument, EveryTruncationOfAWavFile)
{
    using namespace wav;
    // A stereo 24-bit file with a loop chunk, an odd-length 13-byte LIST chunk and 64 samples;
    // readWav is given every prefix, from 0 bytes up to the whole file.
    const Bytes whole = riff({fmt(kPcm, 2, 44100, 24), smpl(1, 30), chunk("LIST", Bytes(13, 'x')),
                              data(pcm24Bytes(std::vector<int32_t>(64, -77)))});
    for (std::size_t n = 0; n <= whole.size(); ++n)
    {
        // A heap buffer that holds only the first n bytes, so reads well past the stated length
        // fall outside the allocation and the address sanitizer reports them.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[n + 1]);
        std::memcpy(exact.get(), whole.data(), n);
        region r;
        vexo::readWav(exact.get(), n, r);
        if (r.samples != nullptr)
        {
            // 64 samples over two channels make 32 frames, the most that any prefix can hold.
            EXPECT_LE(r.frames, 32) << n;
        }
        // The test frees whatever readWav left in samples, including after a partial read;
        // delete[] on null does nothing.
        delete[] r.samples;
    }
}

TEST(MalformedInstrument, TwoMegabytesOfRegionHeaders)
{
    AlertRecorder alerts;
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    std::string text;
    // 2 MiB of eight-byte headers: 262144 regions with no opcodes and no sample.
    for (int i = 0; i < 2 * 1024 * 1024 / 8; ++i)
        text += "<region>";
    temp.write("Big/many.sfz", text);

    auto engine = std::make_unique<Vexo>();
    char folder[1000] = {};
    std::snprintf(folder, sizeof folder, "%s/Big", temp.path().c_str());
    char name[220] = "many.sfz";
    engine->ReadVelmoraFile(folder, name);
    // Only 125000 regions are expected, which is the number of headers that fit in 1000000 bytes.
    // The last one has hiKey 127, and no alert is raised.
    EXPECT_EQ(engine->regionCount, 1000000 / 8);
    EXPECT_EQ(engine->regions[engine->regionCount - 1].hiKey, 127);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST(MalformedInstrument, BinaryNoiseAsSfz)
{
    AlertRecorder alerts;
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    // Noise with region headers and opcodes strewn through it, values cut off by the
    // next header or by the end of the file.
    std::string text;
    // A fixed seed with a linear congruential step, so the noise is the same on every run.
    uint32_t seed = 12345;
    const char* pieces[] = {"<region>", "lokey=", "sample=", "tune=", "volume=", "pitch_keycenter=", "loopend=",
                            "loopmode=", "pan=", "sample=../../", "lokey=G#"};
    for (int i = 0; i < 20000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits are below 3 in 3 of 16 cases, so about a fifth of the 20000 steps add
        // an opcode piece and the rest add one byte taken from bits 20 to 27.
        if ((seed >> 28) < 3)
            text += pieces[(seed >> 8) % (sizeof pieces / sizeof pieces[0])];
        else
            text += static_cast<char>(seed >> 20);
    }
    // The file ends inside an opcode value.
    text += "lokey=C#";
    temp.write("Noise/noise.sfz", text);

    auto engine = std::make_unique<Vexo>();
    char folder[1000] = {};
    std::snprintf(folder, sizeof folder, "%s/Noise/", temp.path().c_str());
    char name[220] = "noise.sfz";
    engine->ReadVelmoraFile(folder, name);
    // At least one region survives the noise, and each region passes the render checks.
    EXPECT_GT(engine->regionCount, 0);
    for (int i = 0; i < engine->regionCount; ++i)
        expectSound(engine->regions[i], "region " + std::to_string(i));
}
