#include "PluginEditor.h"

VelmoraAudioProcessorEditor::VelmoraAudioProcessorEditor(VelmoraAudioProcessor& p)
    : juce::AudioProcessorEditor(p),
      HasAttachments(p.parameters),
      processor(p),
      mainPanel(this),
      arpPanel(this),
      modMatrixPanel(this),
      keyboardPanel(this),
      sectionHeadings{}
{
    setSize(840, 610);
}

VelmoraAudioProcessorEditor::~VelmoraAudioProcessorEditor()
{
    DiscardAttachments();
}

void VelmoraAudioProcessorEditor::paint(juce::Graphics&) {}
void VelmoraAudioProcessorEditor::resized() {}
void VelmoraAudioProcessorEditor::parameterChanged(const juce::String&, float) {}
void VelmoraAudioProcessorEditor::timerCallback() {}
