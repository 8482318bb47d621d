// Parameter changes on their way to the engine. The engine's controller-driven state
// is read by every block without synchronisation, so it changes only on the thread that
// owns the engine: the audio thread at the start of a block, or the message thread
// while no block can run or inside a hand-over.
#include <cmath>

#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "NotePlaying.h"
#include "PluginProcessor.h"

namespace
{
bool onMessageThread()
{
    // Without a message manager there is no other thread that could call us here.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}
} // namespace

bool VelmoraAudioProcessor::callerOwnsEngine() const
{
    return onMessageThread() && (handOverDepth > 0 || !blocksMayRun.load(std::memory_order_seq_cst));
}

void VelmoraAudioProcessor::parameterValueChanged(int parameterIndex, float newValue)
{
    // The tree is built before the engine exists; nothing can change before that.
    if (engine == nullptr || parameterIndex < 0 || parameterIndex >= (int)std::size(paramToCtl))
        return;
    const int controller = paramToCtl[parameterIndex];
    if (controller == ctl::kPreset)
    {
        // Item i of the "Preset" choice arrives as i / 127.
        setCurrentProgram((int)std::floor(newValue * 127.0f + 0.0001f));
        return;
    }
    changeController(controller, newValue);
}

void VelmoraAudioProcessor::changeController(int controller, float value)
{
    if (controller < 0 || controller >= kControllerSlots)
        return;
    // Savers read the array on the message thread; the block never does.
    engine->controllers[controller] = value;
    // The editor shows the rate of an LFO by its sync switch as soon as it moves (the
    // same test the engine applies; NaN is off).
    for (int n = 0; n < 3; ++n)
        if (controller == ctl::kLfo1Sync + n * ctl::kLfoStride)
            shown.lfoSync[n].store(value > 1e-05f ? 1 : 0, std::memory_order_relaxed);
    if (callerOwnsEngine())
    {
        // Changes queued before this one (from another thread) come first.
        takeControllerChanges();
        applyControllerChange(controller, value);
        releaseKeysUpUnlessBlocksMayRun();
        publishEditorValues();
        return;
    }
    parameterQueue.push(controller, value);
}

void VelmoraAudioProcessor::takeControllerChanges()
{
    takePerformanceValues();
    parameterQueue.drain([this](int controller, float value) { applyControllerChange(controller, value); });
    releaseKeysUpUnlessBlocksMayRun();
}

void VelmoraAudioProcessor::releaseKeysUpUnlessBlocksMayRun()
{
    // The held keys are the audio thread's while blocks may run (silent blocks inside a
    // hand-over still record MIDI): a release asked for then is left to the next block.
    if (!blocksMayRun.load(std::memory_order_seq_cst))
        releaseVoicesOfKeysUpIfAsked();
}

void VelmoraAudioProcessor::takeControllerChangesForBlock()
{
    takePerformanceValues();
    if (pushGate.beginDrain())
        parameterQueue.drain([this](int controller, float value) { applyControllerChange(controller, value); });
    pushGate.endDrain();
    releaseVoicesOfKeysUpIfAsked();
}

void VelmoraAudioProcessor::applyControllerChange(int controller, float value)
{
    Vexo& e = *engine;
    const bool arpWasOn = e.arpOn != 0;
    const bool monoWasOn = e.monoMode != 0;
    e.ApplyController(controller, value);

    // Mono playing may have left a voice on a key that is up (a legato glide keeps the
    // first key's note on the voice). Once the arpeggiator plays, nothing would release
    // it: the arpeggiator releases only its own notes and note-offs find voices by key.
    const bool arpTakesOver = e.arpOn && ((!arpWasOn) || (monoWasOn && !e.monoMode));
    if (arpTakesOver)
        keysUpReleaseAsked = true;
}

void VelmoraAudioProcessor::releaseVoicesOfKeysUpIfAsked()
{
    if (!keysUpReleaseAsked)
        return;
    keysUpReleaseAsked = false;
    releaseVoicesOfKeysUp(*engine, keysDown);
}
