// The "SEQUENCER" page: the 32 steps of the arpeggiator pattern, its settings, the
// marker of the step now playing and the pattern presets.
#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "HasAttachments.h"

class VelmoraAudioProcessorEditor;

class ArpPanel : public juce::Component,
                 public HasAttachments,
                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ArpPanel(VelmoraAudioProcessorEditor* editor);
    ~ArpPanel() override;

    void resized() override;
    void parameterChanged(const juce::String&, float) override;

    // Selects mode item m (1..6) and shows the velocity row as note names for m = 2.
    void setMode(int m);

    static constexpr int kSteps = 32;

    // Members in declaration order.
    VelmoraAudioProcessorEditor* editor;
    std::array<juce::Slider, kSteps> velSliders;
    std::array<juce::Slider, kSteps> keySliders;
    std::array<juce::Label, kSteps> stepMarkers;
    std::array<juce::Label, kSteps> stepLabels;
    juce::ComboBox patternList;
    juce::ComboBox rateList;
    juce::Slider lengthSlider;
    juce::Slider swingSlider;
    juce::Slider stepsSlider;
    juce::ComboBox modeList;
    juce::ComboBox syncList;
    int32_t markerStep = 0;

private:
    // Change handler of patternList: fills the steps, the step count and the mode.
    void applyPatternPreset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ArpPanel)
};
