// A new sample rate keeps the patch's delay and reverb settings and rebuilds what
// depends on the rate.
#include <gtest/gtest.h>

#include <memory>

#include "ControllerIds.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "Vexo.h"

TEST(EffectPrepare, RateChangeKeepsThePatchReverbAndDelay)
{
    auto e = std::make_unique<Vexo>();
    e->Prepare(44100.0);
    e->ProcessEvent(ctl::kReverbType, 0.75f);          // Hall
    e->ProcessEvent(ctl::kReverbPredelay, 0.1f);           // 10 ms predelay
    e->ProcessEvent(ctl::kDelayType, 6.5f / 8.0f);    // Multitap
    e->ProcessEvent(ctl::kDelayColour, 0.25f);          // colour 32
    ASSERT_EQ(e->reverb->type, FxReverb::kHall);

    e->Prepare(48000.0);
    // The rate change passes through Room; the recorded controllers bring Hall back,
    // with its reflections and predelay at the new rate.
    EXPECT_EQ(e->reverb->type, FxReverb::kHall);
    EXPECT_EQ(e->reverb->predelay, 480);
    EXPECT_EQ(e->reverb->lateOffset, 2880);
    EXPECT_EQ(e->reverb->erTap[0][16], 836 + 480);
    EXPECT_EQ(e->reverb->allpassLength[0], 281);
    EXPECT_EQ(e->delay->type, FxDelay::kMultitap);
    EXPECT_EQ(e->delay->colour, 32);
    EXPECT_EQ(e->delay->sampleRate, 48000.0);

    // A Room patch is still Room after the forced selection; its taps follow the rate
    // because the predelay is applied again.
    e->ProcessEvent(ctl::kReverbType, 0.5f);
    e->Prepare(96000.0);
    EXPECT_EQ(e->reverb->type, FxReverb::kRoom);
    EXPECT_EQ(e->reverb->predelay, 960);
    EXPECT_EQ(e->reverb->erTap[0][0], 188 + 960);   // (1693 - 1599) * 2
    EXPECT_EQ(e->reverb->lateOffset, 9600 - e->reverb->combLength[0] - 54);
}
