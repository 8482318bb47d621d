// The processor playing an instrument it loads from files the test writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
