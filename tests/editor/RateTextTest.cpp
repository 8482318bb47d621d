#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditorTestAccess.h"
#include "RateText.h"

TEST(RateText, NoteLengthsAndFrequenciesOfANormalisedRate)
{
    struct Case
    {
        float x;
        const char* synced;
        const char* free;
    };
    for (const Case& c : {Case{0.0f, "8/1*", "0.1 Hz"}, Case{0.25f, "2/1*", "0.6 Hz"}, Case{0.5f, "1/2", "3.2 Hz"},
                          Case{0.75f, "1/8", "17.8 Hz"}, Case{1.0f, "1/32T", "100.0 Hz"},
                          // Outside 0..1 (and NaN) the text stays at the ends of the range.
                          Case{1.7f, "1/32T", "100.0 Hz"}, Case{-0.3f, "8/1*", "0.1 Hz"},
                          Case{std::numeric_limits<float>::quiet_NaN(), "8/1*", "0.1 Hz"}})
    {
        EXPECT_EQ(lfoRateText(c.x, true), c.synced) << c.x;
        EXPECT_EQ(lfoRateText(c.x, false), c.free) << c.x;
    }
}

TEST(RateText, TableListsTheSyncedPeriodsLongestFirst)
{
    const char* expected[27] = {"8/1*", "8/1",  "8/1T",  "4/1*",  "4/1",  "4/1T",  "2/1*", "2/1",  "2/1T",
                                "1/1*", "1/1",  "1/1T",  "1/2*",  "1/2",  "1/2T",  "1/4*", "1/4",  "1/4T",
                                "1/8*", "1/8",  "1/8T",  "1/16*", "1/16", "1/16T", "1/32*", "1/32", "1/32T"};
    for (int i = 0; i < 27; ++i)
        EXPECT_STREQ(ddlengths[i], expected[i]) << i;
}

// The knobs of the three LFO rates, at slider values across their range, free and synced.
TEST(RateText, RateKnobsNameWhatTheEnginePlays)
{
    EditorRig rig;
    struct Case
    {
        int lfo;
        double r;
        const char* synced;
        const char* free;
    };
    // LFO 1 runs 0..100; LFO 2 and 3 run 0.1..100, so their 50 lies just below the middle.
    const Case cases[] = {
        {0, 0, "8/1*", "0.1 Hz"},   {0, 25, "2/1*", "0.6 Hz"},    {0, 50, "1/2", "3.2 Hz"},
        {0, 75, "1/8", "17.8 Hz"},  {0, 100, "1/32T", "100.0 Hz"}, {1, 0, "8/1*", "0.1 Hz"},
        {1, 25, "2/1*", "0.6 Hz"},  {1, 50, "1/2*", "3.2 Hz"},    {1, 75, "1/8", "17.8 Hz"},
        {1, 100, "1/32T", "100.0 Hz"}, {2, 0, "8/1*", "0.1 Hz"},  {2, 25, "2/1*", "0.6 Hz"},
        {2, 50, "1/2*", "3.2 Hz"},  {2, 75, "1/8", "17.8 Hz"},    {2, 100, "1/32T", "100.0 Hz"},
    };
    for (bool synced : {false, true})
    {
        for (int lfo = 0; lfo < 3; ++lfo)
            rig.setParameter(37 + 9 * lfo, synced ? 1.0f : 0.0f);
        for (const Case& c : cases)
        {
            auto& knob = rig.knob(34 + 9 * c.lfo);
            const juce::String text = knob.getTextFromValue(c.r);
            EXPECT_EQ(text, synced ? c.synced : c.free) << "LFO " << c.lfo + 1 << " at " << c.r;
            EXPECT_EQ(rig.processor->rateText, text);
        }
    }

    // At LFO 2's default the text names the period the engine picks from its own value.
    auto& rate2 = rig.knob(43);
    rate2.setValue(50.0, juce::sendNotificationSync);
    rig.renderBlock();
    const int index = (int)(rig.engine().controllers[43] * 26.001f);
    EXPECT_EQ(rate2.getTextFromValue(50.0), ddlengths[index]);
}
