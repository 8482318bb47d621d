// Sample-rate preparation: the engine and effects follow the device's rate.
#include "PluginProcessor.h"

void VelmoraAudioProcessor::prepareToPlay(double sampleRate, int)
{
    engine->Prepare(sampleRate);
}
