// The plug-in as the framework sees it: owns the engine, the parameter tree and the
// on-screen keyboard's state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "BlockDriverState.h"
#include "Vexo.h"

class VelmoraAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorParameter::Listener
{
public:
    VelmoraAudioProcessor();
    ~VelmoraAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void setInitialPreset(int program);

    // What the editor polls (message thread): the engine values that the audio thread
    // writes, read without a race.
    double getPitchBend() const;
    double getModWheel() const;
    int getArpStep() const;
    bool isNotePlaying() const;
    bool isLfoSynced(int lfo) const;   // lfo 0..2
    int getBendRangeUp() const;
    int getBendRangeDown() const;
    // Performance values the editor sets (message thread); the audio thread reads them.
    void setPitchBend(double value);
    void setModWheel(double value);
    void setBendRangeUp(int semitones);
    void setBendRangeDown(int semitones);

    // Loads the instrument file at the path (UTF-8) into the current patch, under the
    // hand-over with the audio thread. A path whose folder or file name does not fit the
    // patch record is refused with an alert and changes nothing; returns whether the
    // loader ran (it reports its own errors).
    bool loadInstrument(const std::string& path);

    // Members in declaration order.
    Vexo* engine = nullptr;
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;
    uint8_t keysDown[128] = {};
    juce::String patchComments;
    // Refresh flags: raised by the audio or message thread, polled and cleared (exchange(0))
    // by the editor's timer.
    std::atomic<int32_t> presetChanged{0};
    std::atomic<int32_t> stateLoaded{0};
    std::atomic<int32_t> controllersMoved{0};
    // No initialiser: the parameter tree, built before this member in the constructor,
    // fills it through createParameterLayout, and an initialiser would wipe that.
    int32_t paramToCtl[1024];
    juce::String rateText;

    // The block driver's own state (audio thread).
    BlockDriverState blockState;

private:
    // The engine is owned here and released with everything it owns.
    std::unique_ptr<Vexo> ownedEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraAudioProcessor)
};
