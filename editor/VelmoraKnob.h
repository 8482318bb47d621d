// The editor's generated knobs: a slider whose value glows in while the mouse is over it.
#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

// Drives a fade: every tick adds step to value and reports the new value.
class Animator : private juce::Timer
{
public:
    Animator();
    ~Animator() override;

    std::function<void(float)> callback;
    float value = 0.0f;
    float step = 0.0f;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Animator)
};

class velmoraKnob : public juce::Slider
{
public:
    velmoraKnob();
    ~velmoraKnob() override;

    std::unique_ptr<Animator> animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(velmoraKnob)
};
