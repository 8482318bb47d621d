// The per-block audio callback.
#include <algorithm>

#include "Arpeggiator.h"
#include "BlockModulation.h"
#include "HandOver.h"
#include "InsertChain.h"
#include "MidiIntake.h"
#include "NotePlaying.h"
#include "NoteQueue.h"
#include "OutputStage.h"
#include "PluginProcessor.h"

namespace
{
constexpr float kDefaultTempo = 120.0f;

// The host's tempo; without one, or with one no synth could play at, 120 BPM.
float hostTempo(juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return kDefaultTempo;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return kDefaultTempo;
    const auto bpm = position->getBpm();
    if (!bpm.hasValue())
        return kDefaultTempo;
    const float tempo = (float)*bpm;
    return (tempo > 0.0f && tempo <= 1000.0f) ? tempo : kDefaultTempo;
}

// One part of a block: at most the engine's stream length, with everything queued so far.
void renderPart(Vexo& e, NoteQueue& queue, const uint8_t* keysDown, float* left, float* right, int n)
{
    runArpeggiator(e, queue, keysDown, n);
    refreshSyncedLfoRates(e);
    renderVoices(e, left, right, n);
    runBlockRateModulation(e);

    float* bus[2] = {left, right};
    runInsertChain(e, bus, n);

    // The send signal bypasses every insert.
    for (int i = 0; i < n; ++i)
    {
        left[i] += e.sendBus[0][i];
        right[i] += e.sendBus[1][i];
    }
    advanceGlobalLfo(e, n);

    applyOutputStage(e, left, right, n);
    queue.clear();
}
} // namespace

void VelmoraAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const float tempo = hostTempo(getPlayHead());
    keyboardState.processNextMidiBuffer(midi, 0, n, true);
    buffer.clear();

    Vexo& e = *engine;
    const bool rendering = beginRenderingBlock(e);
    NoteQueue queue(e);
    if (!rendering)
    {
        // A loader holds the engine: silence, and the MIDI only updates our own records.
        takeMidi(*this, midi, n, nullptr);
        midi.clear();
        endRenderingBlock(e);
        return;
    }

    // Parameter and performance changes made since the last block, in the order they
    // were made, before this block's MIDI: a MIDI value in this block is the later one.
    // Parameter changes wait for a later block while a whole patch push is under way.
    takeControllerChangesForBlock();
    e.ApplyRequestedReset();
    applyMidiHeldWhileLoading(*this);
    takeMidi(*this, midi, n, &queue);
    midi.clear();
    e.tempo = tempo;

    // The left and right outputs follow the input channels (there are none); an output
    // the buffer has no channel for is rendered into scratch memory and dropped.
    const int leftChannel = getTotalNumInputChannels();
    const int rightChannel = leftChannel + 1;
    float* left = leftChannel < buffer.getNumChannels() ? buffer.getWritePointer(leftChannel) : nullptr;
    float* right = rightChannel < buffer.getNumChannels() ? buffer.getWritePointer(rightChannel) : nullptr;

    // Blocks longer than the engine's streams are rendered in parts.
    for (int done = 0; done < n;)
    {
        const int part = std::min(n - done, Vexo::kStreamFrames);
        renderPart(e, queue, keysDown, left != nullptr ? left + done : blockState.scratch[0],
                   right != nullptr ? right + done : blockState.scratch[1], part);
        done += part;
    }

    queue.clear();
    publishEditorValues();
    // Raised only now: an editor that sees the flag reads this block's bend and wheel.
    if (blockState.wheelsMoved)
    {
        blockState.wheelsMoved = false;
        controllersMoved.store(1, std::memory_order_release);
    }
    endRenderingBlock(e);
}
