#include "MainPanel.h"

#include "PluginEditor.h"

MainPanel::MainPanel(VelmoraAudioProcessorEditor* e)
    : HasAttachments(e->processor.parameters), editor(e)
{
}

MainPanel::~MainPanel()
{
    DiscardAttachments();
}

void MainPanel::paint(juce::Graphics&) {}
void MainPanel::resized() {}
void MainPanel::textEditorReturnKeyPressed(juce::TextEditor&) {}
void MainPanel::textEditorEscapeKeyPressed(juce::TextEditor&) {}
void MainPanel::textEditorFocusLost(juce::TextEditor&) {}
void MainPanel::setAllPatchNames(const preset*) {}
