// Binds controls to the plug-in parameters by controller id. The editor and its pages
// use it as a further base; each owner calls DiscardAttachments first thing in its
// destructor so no binding outlives its control.
#pragma once

#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

class HasAttachments
{
public:
    explicit HasAttachments(juce::AudioProcessorValueTreeState& state) : valueTreeState(&state) {}
    ~HasAttachments();

    HasAttachments(const HasAttachments&) = delete;
    HasAttachments& operator=(const HasAttachments&) = delete;

    // Binds the slider to the parameter of that id; an id without a parameter binds
    // nothing and leaves the slider as it is.
    void attach(int controllerId, juce::Slider& slider);
    // Fills the box with the parameter's value texts (item ids from 1) and binds it.
    // The box is cleared first, so it never holds duplicate ids.
    void attach(int controllerId, juce::ComboBox& box);

    void DiscardAttachments();

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Members in declaration order.
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ComboBoxAttachment>> comboBoxAttachments;
    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    juce::AudioProcessorValueTreeState* valueTreeState;
};
