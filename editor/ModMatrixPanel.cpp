#include "ModMatrixPanel.h"

#include "PluginEditor.h"

ModMatrixPanel::ModMatrixPanel(VelmoraAudioProcessorEditor* e)
    : HasAttachments(e->processor.parameters), editor(e)
{
}

ModMatrixPanel::~ModMatrixPanel()
{
    DiscardAttachments();
}

void ModMatrixPanel::paint(juce::Graphics&) {}
void ModMatrixPanel::resized() {}
