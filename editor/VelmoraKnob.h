// The editor's generated knobs: a slider whose value glows in while the mouse is over it.
#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

// Drives a fade: every 71 ms tick adds step to value and reports the new value.
class Animator : private juce::Timer
{
public:
    Animator();
    ~Animator() override;

    // One tick. Public so that a fade can be stepped without waiting for the timer.
    void timerCallback() override;

    // Ends the ticking; the fade's owner discards the animator once the tick has returned.
    void stop();
    bool isRunning() const;

    std::function<void(float)> callback;
    float value = 0.0f;
    float step = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Animator)
};

class velmoraKnob : public juce::Slider
{
public:
    velmoraKnob();
    ~velmoraKnob() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

    // The running fade, or empty.
    std::unique_ptr<Animator> animator;

private:
    void glow(float v);
    void discardFinishedFade();

    // A fade that ended inside its own tick: stopped, and destroyed at the knob's next mouse
    // event or with the knob, never while its tick is still running.
    std::unique_ptr<Animator> finishedFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(velmoraKnob)
};
