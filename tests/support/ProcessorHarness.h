// Drives a processor block by block from the test's thread.
#pragma once

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PluginProcessor.h"
#include "TempFolder.h"
#include "WavBuilder.h"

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

// Writes "<name>.wav", one second of a mono 16-bit sine at 44.1 kHz with the given
// peak (in 16-bit steps), and "<name>.sfz", one region over it at the key centre. With
// a whole number of cycles in the second, the loop over all of it is seamless.
inline void writeSineInstrument(const TempFolder& folder, const std::string& name, double frequency,
                                int keyCenter, int peak = 16384)
{
    std::vector<int16_t> values(44100);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (int16_t)std::lround(peak * std::sin(2.0 * 3.141592653589793 * frequency * (double)i / 44100.0));
    folder.write(name + ".wav", wav::pcm16File(1, 44100, values));
    folder.write(name + ".sfz", "<region> sample=" + name + ".wav pitch_keycenter=" + std::to_string(keyCenter)
                                    + " loopmode=loop_continuous loopstart=0 loopend=44099\n");
}

// Names an instrument in a bank record.
inline void nameInstrument(Vexo& e, int program, const std::string& folder, const std::string& file)
{
    preset& p = e.presets[program];
    std::memset(p.folder, 0, sizeof(p.folder));
    std::memset(p.fileName, 0, sizeof(p.fileName));
    std::strncpy(p.folder, folder.c_str(), sizeof(p.folder) - 1);
    std::strncpy(p.fileName, file.c_str(), sizeof(p.fileName) - 1);
}

// A thread rendering 256-frame stereo blocks through a processor, as an audio device
// would, until stopped or destroyed: midiFor(midi, n) fills block n's MIDI, and
// afterBlock (when given) looks at each block's output.
class RenderThread
{
public:
    using MidiFor = std::function<void(juce::MidiBuffer&, int block)>;
    using AfterBlock = std::function<void(const juce::AudioBuffer<float>&)>;

    RenderThread(juce::AudioProcessor& processor, MidiFor midiFor, AfterBlock afterBlock = {})
        : thread([this, &processor, midiFor = std::move(midiFor), afterBlock = std::move(afterBlock)] {
              juce::AudioBuffer<float> buffer(2, 256);
              for (int n = 0; !stopping.load(); ++n)
              {
                  juce::MidiBuffer midi;
                  midiFor(midi, n);
                  processor.processBlock(buffer, midi);
                  if (afterBlock)
                      afterBlock(buffer);
                  rendered.fetch_add(1);
              }
          })
    {
    }
    ~RenderThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    int blocks() const { return rendered.load(); }
    // Returns once n more blocks have rendered.
    void waitForBlocks(int n) const
    {
        const int target = blocks() + n;
        while (blocks() < target)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> stopping{false};
    std::atomic<int> rendered{0};
    std::thread thread;   // declared last: it starts once the counters exist
};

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

    // Moves a parameter, found by its controller id, to a normalised value.
    void set(int controller, float normalised)
    {
        p->parameters.getParameter(juce::String(controller))->setValueNotifyingHost(normalised);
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
