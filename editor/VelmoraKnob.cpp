#include "VelmoraKnob.h"

#include "KeptPicture.h"

#include <algorithm>

Animator::Animator()
{
    startTimer(71);
}

Animator::~Animator()
{
    stopTimer();
}

void Animator::timerCallback()
{
    value = value + step;
    callback(value);
}

void Animator::stop()
{
    stopTimer();
}

bool Animator::isRunning() const
{
    return isTimerRunning();
}

velmoraKnob::velmoraKnob()
{
    setCachedComponentImage(new KeptComponentPicture(*this));
}

velmoraKnob::~velmoraKnob()
{
    animator.reset();
    finishedFade.reset();
}

void velmoraKnob::mouseEnter(const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter(e);
    discardFinishedFade();
    if (animator == nullptr)
    {
        animator = std::make_unique<Animator>();
        animator->value = 0.1f;
        animator->callback = [this](float v) { glow(v); };
    }
    animator->step = 0.3f;
}

void velmoraKnob::mouseExit(const juce::MouseEvent& e)
{
    discardFinishedFade();
    if (animator != nullptr)
    {
        animator->value = 1.0f;
        animator->step = -0.1f;
    }
    // The slider's own exit handling does nothing but close its value pop-up.
    juce::Slider::mouseExit(e);
}

void velmoraKnob::glow(float v)
{
    if (animator == nullptr)
        return;
    if (v > 1.0f)
        animator->step = 0.0f;   // fully in: rest until the mouse leaves

    // The fade overshoots to 1.3 on the way in and lands just below 0 on the way out.
    const float alpha = std::clamp(v, 0.0f, 1.0f);
    setColour(juce::Slider::backgroundColourId, findColour(juce::Slider::thumbColourId).withAlpha(alpha));
    repaint();

    if (v <= 0.0f)
    {
        // This runs inside the animator's own tick: stop it and keep it until the tick is over.
        animator->stop();
        finishedFade = std::move(animator);
    }
}

void velmoraKnob::discardFinishedFade()
{
    finishedFade.reset();
}
