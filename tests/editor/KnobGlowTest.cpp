// The knob's hover glow: the fade's ticks are driven by calling the animator's tick directly.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VelmoraKnob.h"

namespace
{
juce::MouseEvent mouseAt(juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                            juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                            {5.0f, 5.0f}, now, 0, false);
}

struct GlowingKnob
{
    velmoraKnob knob;

    GlowingKnob()
    {
        knob.setColour(juce::Slider::thumbColourId, juce::Colour(0xFF2080C0u));
        knob.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        knob.setBounds(0, 0, 50, 70);
    }

    void enter() { knob.mouseEnter(mouseAt(knob)); }
    void exit() { knob.mouseExit(mouseAt(knob)); }

    int tick()
    {
        EXPECT_NE(knob.animator, nullptr);
        if (knob.animator != nullptr)
            knob.animator->timerCallback();
        return alpha();
    }

    juce::Colour glow() const { return knob.findColour(juce::Slider::backgroundColourId); }
    int alpha() const { return glow().getAlpha(); }
};

// Alpha the fade should show for value v: 0 at or below 0, 255 at or above 1, else 255 v
// rounded the framework's way.
int expectedAlpha(float v)
{
    return v <= 0.0f ? 0 : v >= 1.0f ? 255 : juce::roundToInt(v * 255.0f);
}

TEST(KnobGlow, FadesInOverThreeTicksAndRests)
{
    GlowingKnob k;
    k.enter();
    ASSERT_NE(k.knob.animator, nullptr);
    EXPECT_TRUE(k.knob.animator->isRunning());
    EXPECT_EQ(k.alpha(), 0) << "the entry itself shows nothing";

    EXPECT_EQ(k.tick(), 102);
    EXPECT_EQ(k.tick(), 179);
    EXPECT_EQ(k.tick(), 255);
    EXPECT_EQ(k.tick(), 255);
    EXPECT_NEAR(k.knob.animator->value, 1.3f, 1e-6f);
    EXPECT_EQ(k.knob.animator->step, 0.0f);

    // Resting: more ticks change nothing, and the glow keeps the thumb's colour.
    k.tick();
    EXPECT_NEAR(k.knob.animator->value, 1.3f, 1e-6f);
    EXPECT_EQ(k.glow(), juce::Colour(0xFF2080C0u));
}

TEST(KnobGlow, FadesOutInTenTicksAndDropsTheAnimator)
{
    // From a resting glow, and from an exit right after the entry: both restart at 1.0.
    for (int ticksIn : {6, 0})
    {
        GlowingKnob k;
        k.enter();
        for (int i = 0; i < ticksIn; ++i)
            k.tick();
        k.exit();

        float v = 1.0f;
        for (int i = 1; i <= 10; ++i)
        {
            v = v + -0.1f;
            EXPECT_EQ(k.tick(), expectedAlpha(v)) << "tick " << i << " after " << ticksIn << " in";
            if (i < 10)
            {
                ASSERT_NE(k.knob.animator, nullptr) << "tick " << i;
            }
        }
        EXPECT_EQ(k.alpha(), 0);
        EXPECT_EQ(k.knob.animator, nullptr);
        EXPECT_EQ(k.glow().withAlpha((juce::uint8) 255), juce::Colour(0xFF2080C0u));
    }
}

TEST(KnobGlow, ReentryReversesTheFadeOut)
{
    GlowingKnob k;
    k.enter();
    for (int i = 0; i < 4; ++i)
        k.tick();
    k.exit();
    const auto* fade = k.knob.animator.get();
    k.tick();
    k.tick();
    const int faded = k.tick();   // about 0.7
    k.enter();
    EXPECT_EQ(k.knob.animator.get(), fade) << "the running fade turns round";
    EXPECT_GT(k.tick(), faded);
    EXPECT_EQ(k.tick(), 255);
    EXPECT_EQ(k.knob.animator->step, 0.0f);
}

TEST(KnobGlow, ExitWhileIdleCreatesNothing)
{
    GlowingKnob k;
    k.exit();
    EXPECT_EQ(k.knob.animator, nullptr);
    EXPECT_EQ(k.alpha(), 0);
}

TEST(KnobGlow, EntryAfterACompletedFadeStartsAfresh)
{
    GlowingKnob k;
    k.enter();
    k.exit();
    for (int i = 0; i < 10; ++i)
        k.tick();
    ASSERT_EQ(k.knob.animator, nullptr);

    k.enter();
    ASSERT_NE(k.knob.animator, nullptr);
    EXPECT_EQ(k.tick(), 102);
}

TEST(KnobGlow, KnobsDestroyedMidFadeLeaveNothingBehind)
{
    // Knobs destroyed while fading in, while fading out, and right after a fade ended in its
    // own tick. Their timers run for real; the message loop afterwards delivers whatever
    // the timer thread still has for them (AddressSanitizer reports any use after free).
    const struct { int ticksIn; bool exit; int ticksOut; } cases[] = {
        {1, false, 0}, {5, false, 0}, {4, true, 3}, {4, true, 10}, {0, true, 10},
    };
    for (const auto& c : cases)
    {
        auto k = std::make_unique<GlowingKnob>();
        k->enter();
        for (int i = 0; i < c.ticksIn; ++i)
            k->tick();
        if (c.exit)
            k->exit();
        for (int i = 0; i < c.ticksOut; ++i)
            k->tick();
        k.reset();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(250);
}
} // namespace
