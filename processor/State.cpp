// Saving and restoring the plug-in state.
#include "PluginProcessor.h"

void VelmoraAudioProcessor::getStateInformation(juce::MemoryBlock&) {}

void VelmoraAudioProcessor::setStateInformation(const void*, int) {}
