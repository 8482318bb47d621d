// One SFZ region's text into a region record: opcode values, sample names and loops.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "AlertRecorder.h"
#include "TempFolder.h"
#include "Vexo.h"
#include "WavBuilder.h"

namespace
{
std::vector<int16_t> ramp(int n)
{
    std::vector<int16_t> v(n);
    // Values start at −1000 for sample 0 and step by 11, so sample 199 is 1189, well inside int16.
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<int16_t>(i * 11 - 1000);
    return v;
}

class SfzRegion : public ::testing::Test
{
protected:
    std::unique_ptr<Vexo> engine = std::make_unique<Vexo>();
    AlertRecorder alerts;
    TempFolder temp;
    // The folder ends in a slash, and sample names are appended to it, as the File not found texts
    // show.
    std::string folder = temp.path() + "/Inst/";

    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        // snprintf cuts the path to fit the fixed buffer and always terminates it.
        std::snprintf(engine->instrumentFolder, sizeof engine->instrumentFolder, "%s", folder.c_str());
        // As the loop test shows, loop.wav comes back with a loop of 100..151 and wraps.wav with
        // an end of 4294967295. short.wav holds 8 stereo samples, which is 4 frames.
        temp.write("Inst/loop.wav", wav::pcm16LoopedFile(1, ramp(200), 100, 150));
        temp.write("Inst/plain.wav", wav::pcm16File(1, 44100, ramp(200)));
        temp.write("Inst/wraps.wav", wav::pcm16LoopedFile(1, ramp(200), 0, 0xFFFFFFFEu));
        temp.write("Inst/short.wav", wav::pcm16File(2, 22050, ramp(8)));
    }

    // Parses one region's text from a buffer of exactly its length, so that a read past
    // the end of the text shows under the address sanitizer.
    const region& parse(const std::string& text)
    {
        // The previous records are freed and one value-initialized record is made, so each parse
        // starts fresh. The returned reference dies at the next parse and must not be held past
        // it.
        engine->FreeRegions();
        engine->regions = new region[1]();
        // The copy has no terminating zero, so ExtractRegion has only the length to stop at.
        std::unique_ptr<char[]> exact(new char[text.size()]);
        std::memcpy(exact.get(), text.data(), text.size());
        engine->ExtractRegion(exact.get(), static_cast<int>(text.size()));
        EXPECT_EQ(engine->regionCount, 1);
        return engine->regions[0];
    }
};
} // namespace

TEST_F(SfzRegion, StartsFromInitialValues)
{
    const region& r = parse("<region>");
    EXPECT_EQ(r.loKey, 0);
    EXPECT_EQ(r.hiKey, 127);
    // An empty region gets keys 0..127 centred on 60, the full velocity range, unity gain, centre
    // pan, 44100 Hz, 24-bit mono and no samples.
    EXPECT_EQ(r.keyCenter, 60);
    EXPECT_EQ(r.loVel, 0);
    EXPECT_EQ(r.hiVel, 127);
    EXPECT_EQ(r.gain, 1.0f);
    EXPECT_EQ(r.pan, 0.0f);
    EXPECT_EQ(r.pitchOffset, 0);
    EXPECT_EQ(r.samples, nullptr);
    EXPECT_EQ(r.sampleRate, 44100.0);
    EXPECT_EQ(r.sampleWidth, 24);
    EXPECT_EQ(r.channels, 1);
    EXPECT_EQ(r.loopOn, 0);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(SfzRegion, KeyAndVelocityValues)
{
    struct Case
    {
        const char* text;
        // The member pointer is to uint8_t, so values wrap modulo 256: lokey=300 gives 44 and −1
        // gives 255.
        uint8_t region::*field;
        int expected;
    };
    // Note names count C-1 as 0, so C4 = 5 × 12 = 60 and G#9 = 10 × 12 + 8 = 128. A missing octave
    // reads as 0, so C# = 12 + 1 = 13 and b = 12 + 11 = 23. A blank right after the '=' reads as
    // 0.
    const Case cases[] = {
        {"<region> lokey=c4", &region::loKey, 60},
        {"<region> lokey=C#4", &region::loKey, 61},
        {"<region> hikey=G#9", &region::hiKey, 128},
        {"<region> lokey=60", &region::loKey, 60},
        {"<region> lokey=300", &region::loKey, 44},
        {"<region> lokey= 60", &region::loKey, 0},
        {"<region> lokey=-1", &region::loKey, 255},
        {"<region> pitch_keycenter=C-1", &region::keyCenter, 0},
        {"<region> pitch_keycenter=a0", &region::keyCenter, 21},
        {"<region> hikey=h3", &region::hiKey, 48},        // unknown letter: semitone 0
        {"<region> lokey=C4x", &region::loKey, 60},
        {"<region> lokey=C#", &region::loKey, 13},        // octave cut off by the end of the text
        {"<region> lokey=b", &region::loKey, 23},
        {"<region> lovel=64", &region::loVel, 64},
        {"<region> hivel=300", &region::hiVel, 44},
        {"<region> lovel=+5", &region::loVel, 5},
        {"<region> lovel=", &region::loVel, 0},
        {"<region> lovel =64", &region::loVel, 0},        // no blank before the '='
        {"<region> hivel=1 hivel=2", &region::hiVel, 2},  // the later one wins
        {"<region> xfin_lovel=20", &region::loVel, 20},   // matched at the end of a longer word
        {"<region> sw_lokey=40", &region::loKey, 40},
        {"<region>lokey=70\nhikey=72", &region::hiKey, 72},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).*c.field, c.expected) << c.text;
}

TEST_F(SfzRegion, TuneAndTransposeAddUp)
{
    const struct
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"<region> tune=33", 42},
        {"<region> tune=-50", -64},
        {"<region> tune=99", 126},
        {"<region> transpose=-12", -1536},
        {"<region> transpose=1 tune=33 transpose=2 tune=-1", 384 + 42 - 1},
        {"<region> fine_tune=50", 64},
        {"<region> transpose=20000000", INT32_MAX},   // held at the largest offset
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text).pitchOffset, c.expected) << c.text;
}

TEST_F(SfzRegion, VolumeAndPan)
{
    const std::string nines(100, '9');
    const struct
    {
        std::string text;
        float gain;
        float pan;
    } cases[] = {
        {"<region> volume=-6", static_cast<float>(std::pow(10.0, -6 * 0.05)), 0},
        {"<region> volume=+3.5", static_cast<float>(std::pow(10.0, 3.5 * 0.05)), 0},
        {"<region> volume=", 1.0f, 0},
        {"<region> volume=1000", static_cast<float>(std::pow(10.0, 48 * 0.05)), 0},
        {"<region> volume=-" + nines, static_cast<float>(std::pow(10.0, -144 * 0.05)), 0},
        {"<region> pan=-100", 1.0f, -100.0f},
        {"<region> pan=1,5", 1.0f, 1.0f},
        {"<region> pan=.25", 1.0f, 0.25f},
        {"<region> pan=" + nines, 1.0f, FLT_MAX},
    };
    for (const auto& c : cases)
    {
        const region& r = parse(c.text);
        EXPECT_EQ(r.gain, c.gain) << c.text;
        EXPECT_EQ(r.pan, c.pan) << c.text;
    }
    // −6 dB is about half amplitude, 0.501.
    EXPECT_NEAR(parse("<region> volume=-6").gain, 0.501f, 0.001f);
}

TEST_F(SfzRegion, SampleNamesResolveAgainstInstrumentFolder)
{
    temp.write("Samples/Soft Piano C4.wav", wav::pcm16File(2, 48000, ramp(20)));
    temp.write("Inst/Sub/Case.wav", wav::pcm16File(1, 44100, ramp(30)));
    const struct
    {
        const char* text;
        int frames;
    } cases[] = {
        {"<region> sample=../Samples/Soft Piano C4.wav lokey=1", 10},
        {"<region> sample=..\\Samples\\Soft Piano C4.wav", 10},
        {"<region> sample=./plain.wav", 200},
        {"<region> sample=plain.wavlokey=3", 200},
        {"<region> sample=sub/CASE.Wav", 30},         // case differs from the files
        {"<region> sample=plain.wav sample=short.wav", 4},
    };
    for (const auto& c : cases)
    {
        const region& r = parse(c.text);
        ASSERT_NE(r.samples, nullptr) << c.text;
        EXPECT_EQ(r.frames, c.frames) << c.text;
        // A loaded sample is stored at width 32 in place of the initial 24.
        EXPECT_EQ(r.sampleWidth, 32) << c.text;
    }
    EXPECT_EQ(parse("<region> sample=plain.wavlokey=3").loKey, 3);
    EXPECT_EQ(parse("<region> sample=../Samples/Soft Piano C4.wav").channels, 2);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(SfzRegion, SamplesThatAreNotLoadedSilently)
{
    temp.write("Inst/piano.flac", wav::pcm16File(1, 44100, ramp(20)));
    const std::string longName = "<region> sample=" + std::string(130, 'x') + ".wav";
    // Names without a complete .wav extension, an empty name and a 130-character name load nothing
    // and raise no alert. A later name of this kind also drops a sample already loaded.
    const char* cases[] = {
        "<region> sample=piano.flac",
        "<region> sample=plain",
        "<region> sample=plain.wa",    // the text ends inside the extension
        "<region> sample=plain.",
        "<region> sample=",
        "<region> sample=plain.wav sample=piano.flac",   // the later name replaces the sample
    };
    for (const char* text : cases)
    {
        const region& r = parse(text);
        EXPECT_EQ(r.samples, nullptr) << text;
        EXPECT_EQ(r.frames, 0) << text;
    }
    EXPECT_EQ(parse(longName).samples, nullptr);
    EXPECT_TRUE(alerts.alerts().empty());
}

TEST_F(SfzRegion, MissingSampleAlertsAndKeepsParsing)
{
    // A missing .wav file raises an alert titled "Error" that shows the folder-joined path.
    // Parsing goes on, so lokey is still read, but looping stays off without a sample.
    const region& r = parse("<region> sample=Gone Away.wav lokey=5 loopmode=loop_continuous");
    EXPECT_EQ(r.samples, nullptr);
    EXPECT_EQ(r.loKey, 5);
    EXPECT_EQ(r.loopOn, 0);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0], (AlertRecorder::Alert{"File not found (" + folder + "Gone Away.wav)", "Error"}));

    alerts.clear();
    parse("<region> sample=..\\Elsewhere\\x.wav");
    ASSERT_EQ(alerts.alerts().size(), 1u);
    // Backslashes appear as slashes in the reported path.
    EXPECT_EQ(alerts.alerts()[0].message, "File not found (" + folder + "../Elsewhere/x.wav)");
}

TEST_F(SfzRegion, LoopOpcodesAndLoopChecks)
{
    const struct
    {
        const char* text;
        double loopStart, loopEnd;
        int loopOn;
    } cases[] = {
        {"<region> sample=loop.wav", 100, 151, 1},
        {"<region> loopstart=10 loopend=49 sample=loop.wav", 10, 50, 1},   // override wherever they stand
        {"<region> sample=loop.wav loopmode=no_loop", 100, 151, 1},
        {"<region> sample=loop.wav loopmode=loop_continuousX", 100, 151, 1},
        {"<region> sample=plain.wav loopmode=loop_continuous", 0, 0, 0},   // no loop points at all
        {"<region> sample=plain.wav loopmode=loop_continuous loopstart=20 loopend=179", 20, 180, 1},
        {"<region> sample=plain.wav loopmode=loop_continuous loopstart=0 loopend=199", 0, 200, 1},
        {"<region> sample=plain.wav loopmode=loop_continuous loopstart=0 loopend=200", 0, 201, 0},
        {"<region> sample=plain.wav loopmode=loop_continuous loopstart=200 loopend=199", 200, 200, 0},
        {"<region> sample=plain.wav loopmode=loop_continuous loopstart=50 loopend=48", 50, 49, 0},
        {"<region> sample=plain.wav loopmode=loop_continuous loopstart=7 loopend=7", 7, 8, 1},
        {"<region> sample=wraps.wav", 0, 4294967295.0, 0},
        {"<region> loopmode=loop_continuous loopstart=0 loopend=10", 0, 11, 0},   // no sample
        {"<region> sample=piano.ogg loopmode=loop_continuous loopstart=0 loopend=10", 0, 11, 0},
    };
    for (const auto& c : cases)
    {
        const region& r = parse(c.text);
        EXPECT_EQ(r.loopStart, c.loopStart) << c.text;
        EXPECT_EQ(r.loopEnd, c.loopEnd) << c.text;
        EXPECT_EQ(r.loopOn, c.loopOn) << c.text;
    }
}
