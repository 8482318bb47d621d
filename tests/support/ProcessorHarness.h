// Drives a processor block by block from the test's thread.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "PluginProcessor.h"

namespace harness
{
inline juce::MidiMessage noteOn(int key, int velocity, int channel = 1)
{
    return juce::MidiMessage::noteOn(channel, key, (juce::uint8)velocity);
}

inline juce::MidiMessage noteOff(int key, int velocity = 0, int channel = 1)
{
    return juce::MidiMessage::noteOff(channel, key, (juce::uint8)velocity);
}

// A processor prepared at 44.1 kHz with a stereo buffer of the given block length.
struct Rig
{
    std::unique_ptr<VelmoraAudioProcessor> p = std::make_unique<VelmoraAudioProcessor>();
    Vexo& e = *p->engine;
    juce::AudioBuffer<float> buffer;

    explicit Rig(int blockLength = 512, int channels = 2) : buffer(channels, blockLength)
    {
        p->prepareToPlay(44100.0, blockLength);
    }

    // Runs one block with the messages, all at the given frame.
    void block(std::initializer_list<juce::MidiMessage> messages = {}, int frame = 0)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent(m, frame);
        block(midi);
    }

    void block(juce::MidiBuffer& midi)
    {
        p->processBlock(buffer, midi);
    }

    // Gives the engine an instrument without loading one, so note events are applied.
    // The record is released by the engine like any loaded region.
    void fakeInstrument()
    {
        e.FreeRegions();
        e.regions = new region[1]();
        e.regionCount = 1;
    }

    // Puts a sounding note into a voice slot as if it had been started earlier.
    voice& seedVoice(int slot, int key)
    {
        voice& v = e.voices[slot];
        std::memset(static_cast<void*>(&v), 0, sizeof(voice));
        v.active = 1;
        v.note = (int8_t)key;
        v.velocity = 100;
        v.pitch = (float)(key * 128);
        v.sampleRegion = e.regions;
        return v;
    }
};
} // namespace harness
