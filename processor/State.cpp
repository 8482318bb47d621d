// Saving and restoring: the plug-in state (the whole bank as one bank chunk) and the
// bank and patch files the editor writes.
#include "PluginProcessor.h"

#include "BankChunk.h"
#include "ControllerIds.h"
#include "PatchFiles.h"

ChunkHeaderValues VelmoraAudioProcessor::savedHeaderValues() const
{
    // The controller array holds every value the moment it is moved; the engine's
    // polyphony and bend ranges follow only with the next block.
    return {Vexo::PolyphonyFor(engine->controllers[ctl::kPolyphony]),
            shown.bendRangeUp.load(std::memory_order_relaxed),
            shown.bendRangeDown.load(std::memory_order_relaxed)};
}

bool VelmoraAudioProcessor::saveBankOrPatch(const char* path, bool patch)
{
    return path != nullptr && saveBankFile(*engine, path, patch, savedHeaderValues());
}

void VelmoraAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const size_t size = writeBankChunk(*engine, false, savedHeaderValues());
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
