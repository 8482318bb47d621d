#include "ArpPanel.h"

#include "PluginEditor.h"

ArpPanel::ArpPanel(VelmoraAudioProcessorEditor* e)
    : HasAttachments(e->processor.parameters), editor(e)
{
    for (auto& marker : stepMarkers)
        addChildComponent(marker);
}

ArpPanel::~ArpPanel()
{
    DiscardAttachments();
}

void ArpPanel::resized() {}
void ArpPanel::parameterChanged(const juce::String&, float) {}
void ArpPanel::setMode(int) {}
