// Sample-rate preparation: the engine and effects follow the device's rate.
#include "PluginProcessor.h"

void VelmoraAudioProcessor::prepareToPlay(double sampleRate, int)
{
    // No block runs during this call: changes still queued are applied first, and from
    // here on changes wait for the next block.
    takeControllerChanges();
    engine->Prepare(sampleRate);
    publishEditorValues();
    blocksMayRun.store(true, std::memory_order_seq_cst);
}
