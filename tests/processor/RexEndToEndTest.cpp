// A REX loop loaded through a patch and played on its whole-loop key: each slice
// comes in at the frame its PPQ span gives at the tempo, whatever the length of its
// own data, and a slice longer than its span fades out under the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AlertRecorder.h"
#include "ProcessorHarness.h"
#include "RexFakeHarness.h"

using harness::nameInstrument;
using harness::noteOn;
using harness::Rig;

namespace
{
constexpr double kOutputRate = 44100.0;   // the rig's rate
constexpr float kTempo = 120.0f;          // a processor without a play head plays at 120 BPM
constexpr int kWholeLoopKey = 35;
constexpr int kFadeFrames = 64;

// Source frames a slice from ppqFrom to ppqTo lasts at the tempo: its span in seconds
// (PPQ units over tempo x 256, the product in single precision) at the output rate,
// scaled to the loop's own rate, rounded so that an exact half goes down.
int32_t tempoFrames(int32_t ppqFrom, int32_t ppqTo, double loopRate)
{
    const float ppqPerSecond = kTempo * 256.0f;
    return (int32_t)((double)(ppqTo - ppqFrom) * kOutputRate / (double)ppqPerSecond * (loopRate / kOutputRate)
                     + 0.4999999);
}

// The stand-in library's left channel of slice s at source frame k, with the zero
// frames that follow the data.
double sliceSample(const RexFakeLoop& loop, int s, int64_t k)
{
    return k < loop.slices[(size_t)s].frames ? (double)rexFakeSample(s, (int32_t)k, 0) : 0.0;
}

struct LoopCase
{
    const char* name;
    int channels;
    int rate;   // the loop's own rate
};

// Rates whose increment (rate / output rate) is a multiple of 1/4, so that the play
// position adds up without rounding; at 3/4 a step comes at a fractional position.
void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

const LoopCase kCases[] = {
    {"StereoAtTheOutputRate", 2, 44100},
    {"MonoAtHalfTheOutputRate", 1, 22050},
    {"StereoAtThreeQuartersOfTheOutputRate", 2, 33075},
};

// Slice spans in PPQ units (15,360 to a quarter note): a sixteenth, an eighth and two
// thirty-seconds, one beat in all. At 44.1 kHz the sixteenth is 5,512.5 frames long.
const int32_t kSpans[] = {3840, 7680, 1920, 1920};

// Data length of each slice against its tempo length: longer (crossfade), half as long
// (silence to the next step), exactly as long (no crossfade), longer by less than the
// fade (the fade runs into the zero frames after the data; the step is the wrap).
int32_t dataFrames(int slice, int32_t tempoLength)
{
    switch (slice)
    {
    case 0: return tempoLength + 300;
    case 1: return tempoLength / 2;
    case 2: return tempoLength;
    default: return tempoLength + 20;
    }
}

// Where each output frame of the voice should be: the slice playing, the frame since
// its step began, and the left channel's value before the voice's gains.
struct ExpectedFrame
{
    int slice;
    int64_t sinceStep;
    double value;
};

// Plays the slices one after another, each until its play position reaches its tempo
// length, restarting at slice 0 after the last, for `total` output frames.
std::vector<ExpectedFrame> expectedPlayback(const RexFakeLoop& loop, const std::vector<int32_t>& lengths,
                                            double increment, int64_t total)
{
    std::vector<ExpectedFrame> out;
    int slice = 0;
    int64_t stepBegan = 0;
    double position = 0.0;
    int fadeSlice = -1;      // slice whose continuation fades under this one, or -1
    int64_t fadeFrom = 0;    // its first faded source frame
    int fadeLeft = 0;
    for (int64_t t = 0; t < total; ++t)
    {
        int64_t k = (int64_t)std::floor(position);
        if (k >= lengths[(size_t)slice])
        {
            // The data beyond the step fades out under the next slice; the new slice
            // starts from its first frame, the fraction of the old position dropped.
            fadeSlice = k < loop.slices[(size_t)slice].frames ? slice : -1;
            fadeFrom = k;
            fadeLeft = fadeSlice >= 0 ? kFadeFrames : 0;
            slice = (slice + 1) % (int)lengths.size();
            stepBegan = t;
            position = 0.0;
            k = 0;
        }
        double value = 0.0;
        if (k < loop.slices[(size_t)slice].frames)
        {
            const double a = sliceSample(loop, slice, k);
            value = a + (sliceSample(loop, slice, k + 1) - a) * (position - (double)k);
            if (fadeLeft > 0)
            {
                const int j = kFadeFrames - fadeLeft;
                value += sliceSample(loop, fadeSlice, fadeFrom + j) * std::pow(0.95, (double)(j + 1));
                --fadeLeft;
            }
        }
        out.push_back({slice, t - stepBegan, value});
        position += increment;
    }
    return out;
}

// Searches only the scratch folder for the REX library while it lives.
struct RexSearchInScratch
{
    rexfake::ScratchFolder scratch;
    RexSearchInScratch() { SetRexSearchFolders({scratch.path}); }
    ~RexSearchInScratch() { SetRexSearchFolders({}); }
};
} // namespace

class RexEndToEnd : public ::testing::TestWithParam<LoopCase>
{
};

TEST_P(RexEndToEnd, WholeLoopKeyPlaysEverySliceForItsTempoLength)
{
    const LoopCase c = GetParam();
    const double increment = c.rate / kOutputRate;
    ASSERT_EQ(increment * 4.0, std::floor(increment * 4.0));
    // A sixteenth at 44.1 kHz spans 5,512.5 frames; the half goes down.
    ASSERT_EQ(tempoFrames(0, 3840, 44100.0), 5512);

    RexFakeLoop loop;
    loop.channels = c.channels;
    loop.sampleRate = c.rate;
    std::vector<int32_t> lengths;
    int32_t ppq = 0;
    for (size_t i = 0; i < std::size(kSpans); ++i)
    {
        const int32_t length = tempoFrames(ppq, ppq + kSpans[i], c.rate);
        lengths.push_back(length);
        loop.slices.push_back({ppq, dataFrames((int)i, length)});
        ppq += kSpans[i];
    }
    loop.sliceCount = (int32_t)loop.slices.size();
    loop.ppqLength = ppq;

    RexSearchInScratch search;
    rexfake::FakeCopy library(REXFAKE_PATH_COMPLETE, search.scratch.path + "/Rex/" + rexfake::kPlainName);
    TempFolder dir;
    const std::vector<char> fixture = rexFakeFixture(loop);
    dir.write("loop.rx2", std::vector<uint8_t>(fixture.begin(), fixture.end()));

    Rig r(512);
    AlertRecorder alerts;
    nameInstrument(r.e, 1, dir.path() + "/", "loop.rx2");
    r.p->setCurrentProgram(1);
    ASSERT_TRUE(alerts.alerts().empty());
    ASSERT_EQ(r.e.rexSliceCount, 4);
    ASSERT_EQ(r.e.regionCount, 5);
    ASSERT_EQ(r.e.regions[4].wholeLoop, 1);
    ASSERT_EQ(RexLoadCount(), 0);
    ASSERT_EQ(r.e.fxOn[0] | r.e.fxOn[1] | r.e.fxOn[2] | r.e.fxOn[3] | r.e.fxOn[4] | r.e.fxOn[5], 0);
    ASSERT_EQ(r.e.filterType, 0);

    // Two passes through the loop (a beat, 22,050 frames) and into a third.
    const int blockLength = r.buffer.getNumSamples();
    const int blocks = 2 * 22050 / blockLength + 4;
    const int64_t total = (int64_t)blocks * blockLength;
    std::vector<float> left, right;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == 0)
            r.block({noteOn(kWholeLoopKey, 100)});
        else
            r.block();
        for (int i = 0; i < blockLength; ++i)
        {
            left.push_back(r.buffer.getSample(0, i));
            right.push_back(r.buffer.getSample(1, i));
        }
    }

    const std::vector<ExpectedFrame> expected = expectedPlayback(loop, lengths, increment, total);
    // Each step lasts the output frames that its tempo length takes at the increment
    // (quarters / 4 source frames per output frame): the model steps there.
    const int64_t quarters = (int64_t)(increment * 4.0);
    int64_t stepStart = 0;
    for (int step = 0; stepStart < total; ++step)
    {
        const int slice = step % (int)lengths.size();
        const int64_t stepFrames = (4 * (int64_t)lengths[(size_t)slice] + quarters - 1) / quarters;
        for (int64_t u = 0; u < stepFrames && stepStart + u < total; ++u)
        {
            ASSERT_EQ(expected[(size_t)(stepStart + u)].slice, slice) << "step " << step << ", frame " << u;
            ASSERT_EQ(expected[(size_t)(stepStart + u)].sinceStep, u) << "step " << step;
        }
        stepStart += stepFrames;
    }

    // The voice's gain, constant once its envelope and the first gain ramps have
    // settled, taken from the middle of slice 0.
    constexpr int64_t kSettled = 256;
    constexpr int64_t kReference = 2000;
    ASSERT_EQ(expected[kReference].slice, 0);
    const double gain = left[kReference] / expected[kReference].value;
    ASSERT_GT(gain, 0.1);
    // A quarter of the pattern's step from one source frame to the next.
    const double tolerance = gain * std::ldexp(1.0, -26);
    const double rightSign = c.channels == 2 ? -1.0 : 1.0;
    for (int64_t t = kSettled; t < total; ++t)
    {
        const ExpectedFrame& x = expected[(size_t)t];
        ASSERT_NEAR(left[(size_t)t], gain * x.value, tolerance)
            << "frame " << t << ": slice " << x.slice << ", frame " << x.sinceStep << " of its step";
        ASSERT_NEAR(right[(size_t)t], rightSign * gain * x.value, tolerance)
            << "frame " << t << ": slice " << x.slice << ", frame " << x.sinceStep << " of its step";
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, RexEndToEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });
