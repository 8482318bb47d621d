#include "KeyboardPanel.h"

#include "PluginEditor.h"

void BenderSlider::mouseUp(const juce::MouseEvent& event)
{
    juce::Slider::mouseUp(event);
}

KeyboardPanel::KeyboardPanel(VelmoraAudioProcessorEditor* e)
    : editor(e), keyboard(e->processor.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
}

KeyboardPanel::~KeyboardPanel() = default;

void KeyboardPanel::paint(juce::Graphics&) {}
void KeyboardPanel::resized() {}
