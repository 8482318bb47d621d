// The "MOD MATRIX" page: source, amount and destination of the first twelve
// modulation slots.
#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "HasAttachments.h"

class VelmoraAudioProcessorEditor;

class ModMatrixPanel : public juce::Component, public HasAttachments
{
public:
    explicit ModMatrixPanel(VelmoraAudioProcessorEditor* editor);
    ~ModMatrixPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    static constexpr int kRows = 12;

    // Members in declaration order.
    VelmoraAudioProcessorEditor* editor;
    std::array<juce::ComboBox, kRows> sourceBoxes;
    std::array<juce::ComboBox, kRows> destinationBoxes;
    std::array<juce::Slider, kRows> amountSliders;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModMatrixPanel)
};
