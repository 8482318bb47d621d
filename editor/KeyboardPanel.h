// The strip along the bottom: the on-screen keyboard, the pitch bender and the
// modulation wheel.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class VelmoraAudioProcessorEditor;

// A bend slider that springs back to the centre when released.
class BenderSlider : public juce::Slider
{
public:
    BenderSlider() = default;
    ~BenderSlider() override = default;
    void mouseUp(const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BenderSlider)
};

class KeyboardPanel : public juce::Component
{
public:
    explicit KeyboardPanel(VelmoraAudioProcessorEditor* editor);
    ~KeyboardPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Members in declaration order.
    VelmoraAudioProcessorEditor* editor;
    juce::MidiKeyboardComponent keyboard;
    BenderSlider bender;
    juce::Slider wheel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KeyboardPanel)
};
