// Turning a block's MIDI into engine state and queued note events.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class NoteQueue;
class VelmoraAudioProcessor;

// Reads note-on, note-off, pitch bend and the modulation wheel of every message, on any
// channel; everything else is ignored. n is the block's frame count. With a null queue
// a loader holds the engine: only the processor's own records change, and what the
// engine must learn waits for the next rendering block.
void takeMidi(VelmoraAudioProcessor& processor, const juce::MidiBuffer& midi, int n, NoteQueue* queue);

// Hands the engine what arrived while a loader held it (audio thread, rendering block).
void applyMidiHeldWhileLoading(VelmoraAudioProcessor& processor);
