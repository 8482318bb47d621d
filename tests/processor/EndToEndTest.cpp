// The processor playing an instrument it loads from files the test writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "AlertRecorder.h"
#include "ControllerIds.h"
#include "ProcessorHarness.h"

using harness::nameInstrument;
using harness::noteOn;
using harness::Rig;

TEST(EndToEnd, PlaysANoteAtTheLevelAndPitchThePatchImplies)
{
    TempFolder dir;
    // 441 Hz: exactly 100 frames a cycle, a peak of 16384 / 32767 of full scale.
    harness::writeSineInstrument(dir, "tone", 441.0, 69, 16384);
    Rig r(441);
    AlertRecorder alerts;
    nameInstrument(r.e, 1, dir.path() + "/", "tone.sfz");
    r.e.presets[1].controllers[ctl::kVolume] = 0.5f;   // output gain 1
    r.p->setCurrentProgram(1);
    ASSERT_EQ(r.e.regionCount, 1);
    ASSERT_TRUE(alerts.alerts().empty());

    // The patch is "Init Patch": filter off, no effects, attack 0 and sustain 1, and
    // the amplitude envelope driving the volume with amount 1, so a held note plays at
    // region gain x 0.2 x (1 + 1)^2.
    ASSERT_EQ(r.e.filterType, 0);
    ASSERT_EQ(r.e.modSource[0], 22);
    ASSERT_EQ(r.e.modDest[0], 3);
    ASSERT_EQ(r.e.modAmount[0], 1.0);
    ASSERT_EQ(r.e.ampEnv[0], 1.0f);
    ASSERT_EQ(r.e.masterVolume, 1.0f);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(r.e.fxOn[i], 0) << i;

    // Key 81 is an octave above the key centre: 882 Hz.
    r.block({noteOn(81, 100)});
    for (int b = 0; b < 10; ++b)
        r.block();

    float peak = 0.0f;
    int rising = 0;
    float previous = r.buffer.getSample(0, r.buffer.getNumSamples() - 1);
    for (int b = 0; b < 100; ++b)   // one second
    {
        r.block();
        for (int i = 0; i < r.buffer.getNumSamples(); ++i)
        {
            const float x = r.buffer.getSample(0, i);
            ASSERT_EQ(r.buffer.getSample(1, i), x) << "centre pan";
            peak = std::max(peak, std::fabs(x));
            if (previous < 0.0f && x >= 0.0f)
                ++rising;
            previous = x;
        }
    }
    const float sample = 16384.0f / 32767.0f;
    EXPECT_NEAR(peak, sample * 0.2f * 4.0f, sample * 0.2f * 4.0f * 0.005f);
    EXPECT_NEAR(rising, 882, 1);
}

// A float sample file holding values near the largest float, played loud through the
// resonant filters, the delay and the reverb: the output must stay finite, and the
// effects must not keep playing infinities or NaN once the note has gone.
TEST(EndToEnd, HugeFloatSamplesStayFinite)
{
    TempFolder dir;
    std::vector<float> values(4410);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max() * (float)(i % 7 + 1) / 7.0f;
    dir.write("huge.wav", wav::riff({wav::fmt(wav::kFloat, 1, 44100, 32), wav::data(wav::floatBytes(values))}));
    dir.write("huge.sfz", "<region> sample=huge.wav pitch_keycenter=60 volume=48\n");

    for (const float filterType : {0.0f, 0.2f, 1.0f})   // off, low-pass, ladder
    {
        Rig r(441);
        AlertRecorder alerts;
        nameInstrument(r.e, 1, dir.path() + "/", "huge.sfz");
        r.e.presets[1].controllers[ctl::kFilterType] = filterType;
        r.e.presets[1].controllers[ctl::kFilterResonance] = 1.0f;
        r.e.presets[1].controllers[ctl::kDelayOn] = 1.0f;
        r.e.presets[1].controllers[ctl::kReverbOn] = 1.0f;
        r.p->setCurrentProgram(1);
        ASSERT_EQ(r.e.regionCount, 1);

        r.block({noteOn(60, 127)});
        for (int b = 0; b < 400; ++b)
        {
            r.block();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < r.buffer.getNumSamples(); ++i)
                    ASSERT_TRUE(std::isfinite(r.buffer.getSample(c, i)))
                        << "filter " << filterType << ", block " << b << ", frame " << i;
        }
    }
}
