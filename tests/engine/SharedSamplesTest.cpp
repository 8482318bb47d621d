// Sample files shared between the regions that name them: read once per load, one
// array in memory, freed once with the regions, and played as separate copies would be.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_TEST_ASAN 1
#endif
#ifdef VELMORA_TEST_ASAN
// From the address sanitizer's run-time library.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "AlertRecorder.h"
#include "SharedSamples.h"
#include "TempFolder.h"
#include "TestVoiceEngine.h"
#include "Vexo.h"
#include "WavBuilder.h"

namespace
{
// Bytes the process holds on the heap right now.
std::size_t heapBytes()
{
#ifdef VELMORA_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::vector<int16_t> wave(std::size_t count, int period)
{
    std::vector<int16_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = (int16_t)std::lround(20000.0 * std::sin(6.283185307179586 * double(i) / period));
    return values;
}

void loadInstrument(Vexo& e, const std::string& folder, const std::string& name)
{
    std::vector<char> folderBuffer(sizeof(preset::folder), 0);
    std::vector<char> nameBuffer(sizeof(preset::fileName), 0);
    std::memcpy(folderBuffer.data(), folder.data(), folder.size());
    std::memcpy(nameBuffer.data(), name.data(), name.size());
    e.ReadVelmoraFile(folderBuffer.data(), nameBuffer.data());
}

// Every note of `notes` at velocity 100, rendered for `frames` frames.
testvoices::Buses play(Vexo& e, const std::vector<int>& notes, int frames)
{
    e.Reset();
    testvoices::plainPatch(e);
    for (int note : notes)
        e.AllocVoice((char)note, 100, 0, 0);
    return testvoices::render(e, 64, frames / 64);
}

class SharedSamples : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }

    AlertRecorder alerts;
    TempFolder temp;
};
} // namespace

TEST_F(SharedSamples, RegionsNamingOneSampleHoldOneCopy)
{
    constexpr int kRegions = 120;
    constexpr std::size_t kFrames = 200000;
    temp.write("Lib/big.wav", wav::pcm16File(1, 44100, wave(kFrames, 441)));
    std::string text;
    for (int i = 0; i < kRegions; ++i)
        text += "<region> sample=big.wav lokey=" + std::to_string(i) + " hikey=" + std::to_string(i) +
                " pitch_keycenter=60\n";
    // One region sets a loop of its own: it must not reach the others.
    text += "<region> sample=big.wav lokey=120 hikey=127 loopmode=loop_continuous loopstart=100 loopend=999\n";
    temp.write("Lib/one.sfz", text);

    auto shared = testvoices::makeEngine();
    const std::size_t before = heapBytes();
    loadInstrument(*shared, temp / "Lib/", "one.sfz");
    const std::size_t grown = heapBytes() - before;

    ASSERT_EQ(shared->regionCount, kRegions + 1);
    const float* data = shared->regions[0].samples;
    ASSERT_NE(data, nullptr);
    for (int i = 0; i <= kRegions; ++i)
    {
        EXPECT_EQ(shared->regions[i].samples, data) << i;
        EXPECT_EQ(shared->regions[i].frames, (int32_t)kFrames) << i;
        EXPECT_EQ(shared->regions[i].loopOn, i == kRegions ? 1 : 0) << i;
    }
    // One copy of the data and the region records; separate copies would take 120 times
    // the data.
    const std::size_t copyBytes = (kFrames + 1024) * sizeof(float);
    EXPECT_GE(grown, copyBytes);
    EXPECT_LT(grown, copyBytes + copyBytes / 2) << "bytes held after the load";
    EXPECT_TRUE(alerts.alerts().empty());

    // The same regions, each with a copy of its own, play the same.
    auto separate = testvoices::makeEngine();
    separate->regions = new region[(std::size_t)shared->regionCount];
    for (int i = 0; i < shared->regionCount; ++i)
    {
        region copy = shared->regions[i];
        copy.samples = new float[kFrames + 1024];
        std::memcpy(copy.samples, data, copyBytes);
        separate->regions[i] = copy;
        separate->regionCount = i + 1;
    }
    const std::vector<int> notes = {0, 45, 60, 61, 119, 124};
    const testvoices::Buses a = play(*shared, notes, 8192);
    const testvoices::Buses b = play(*separate, notes, 8192);
    EXPECT_TRUE(a.mainL == b.mainL && a.mainR == b.mainR && a.sendL == b.sendL && a.sendR == b.sendR);
    float loudest = 0;
    for (float x : a.mainL)
        loudest = std::max(loudest, std::fabs(x));
    EXPECT_GT(loudest, 0.1f);

    // Freed once, with the regions.
    separate.reset();
    shared->FreeRegions();
    EXPECT_EQ(shared->regions, nullptr);
    EXPECT_LT(heapBytes(), before + copyBytes / 2);
}

TEST_F(SharedSamples, RepeatedAndReplacedSampleOpcodes)
{
    temp.write("Lib/a.wav", wav::pcm16LoopedFile(2, wave(400, 40), 10, 150));
    temp.makeFolder("Lib/sub");
    temp.write("Lib/b.wav", wav::pcm16File(1, 22050, wave(100, 20)));
    temp.write("Lib/c.wav", wav::pcm16File(1, 44100, wave(5000, 50)));
    temp.write("Lib/x.sfz", "<region> lokey=1 sample=a.wav sample=b.wav\n"
                            "<region> lokey=2 sample=a.wav sample=a.wav\n"
                            "<region> lokey=3 sample=b.wav sample=A.WAV\n"
                            "<region> lokey=4 sample=c.wav sample=b.wav\n"
                            "<region> lokey=5 sample=sub/../a.wav\n");
    auto e = std::make_unique<Vexo>();
    loadInstrument(*e, temp / "Lib", "x.sfz");
    ASSERT_EQ(e->regionCount, 5);
    const region* r = e->regions;

    // Each region ends with what its last "sample=" gave: b's mono data at its rate.
    EXPECT_EQ(r[0].channels, 1);
    EXPECT_EQ(r[0].sampleRate, 22050.0);
    EXPECT_EQ(r[0].frames, 100);
    EXPECT_EQ(r[0].samples, r[3].samples);
    // a.wav under every name is one array; its loop comes with it each time.
    for (int i : {1, 2, 4})
    {
        EXPECT_EQ(r[i].samples, r[1].samples) << i;
        EXPECT_EQ(r[i].channels, 2) << i;
        EXPECT_EQ(r[i].frames, 200) << i;
        EXPECT_EQ(r[i].loopStart, 10.0) << i;
        EXPECT_EQ(r[i].loopEnd, 151.0) << i;
        EXPECT_EQ(r[i].loopOn, 1) << i;
    }
    EXPECT_NE(r[0].samples, r[1].samples);
    EXPECT_TRUE(alerts.alerts().empty());
    // c.wav, which no region kept, was freed by the load (the leak checker sees it),
    // and the shared arrays are freed once.
    e->FreeRegions();
}

TEST_F(SharedSamples, EachFileIsReadOnce)
{
    temp.write("Lib/a.wav", wav::pcm16File(1, 44100, wave(64, 16)));
    std::filesystem::create_symlink(temp / "Lib/a.wav", temp / "Lib/alias.wav");
    vexo::SharedSamples table;
    const vexo::WavContents* first = table.find(temp / "Lib/a.wav");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->samples, nullptr);
    EXPECT_EQ(table.find(temp / "Lib/a.wav"), first);
    EXPECT_EQ(table.find(temp / "Lib/./a.wav"), first);
    EXPECT_EQ(table.find(temp / "Lib/alias.wav"), first);
    EXPECT_EQ(table.find(temp / "Lib/A.wav"), first);
    EXPECT_EQ(table.filesRead(), 1u);

    EXPECT_EQ(table.find(temp / "Lib/missing.wav"), nullptr);
    EXPECT_EQ(table.find(temp / "Lib/missing.wav"), nullptr);
    EXPECT_EQ(table.filesRead(), 1u);
    // Nothing held by a region: the table frees what it read.
}
