// The plug-in's parameters and their mapping to engine controllers.
#include "PluginProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout VelmoraAudioProcessor::createParameterLayout()
{
    std::fill(std::begin(paramToCtl), std::end(paramToCtl), 0);
    return {};
}
