// Saving and restoring the plug-in state: the whole bank as one bank chunk.
#include "PluginProcessor.h"

#include "BankChunk.h"

void VelmoraAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // The header's polyphony and bend ranges are engine state the next block may still
    // have to take from a change made just before.
    settleControllerChanges();
    const size_t size = writeBankChunk(*engine, false);
    destData.replaceAll(g_pconfig, size);
}

void VelmoraAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    // A blob that cannot hold a whole bank is refused before the bank is touched.
    const int program = restoreBankState(*engine, data, (size_t)sizeInBytes);
    if (program < 0)
        return;
    // The bank was installed, so this reloads the instrument even for the same program.
    setCurrentProgram(program);
    stateLoaded = 1;
}
