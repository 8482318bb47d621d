// The plug-in as the framework sees it: owns the engine, the parameter tree and the
// on-screen keyboard's state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "BankChunk.h"
#include "BlockDriverState.h"
#include "EditorValues.h"
#include "ParameterQueue.h"
#include "PushGate.h"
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

    // Every controller change from outside the block goes through here. The value is
    // recorded in the engine's controller array at once (so a save made right after holds
    // it); the engine state it drives changes at the start of the next block, on the
    // audio thread, or at once while no block can run and the caller is the message
    // thread (before prepareToPlay, after releaseResources, inside a program change).
    void changeController(int controller, float value);

    // Saving (message thread). Savers never wait for the audio thread: the chunk header
    // holds what the message thread recorded, the polyphony of the recorded controller
    // and the bend ranges the editor set last, whether the engine took them yet or not.
    ChunkHeaderValues savedHeaderValues() const;
    // Writes the bank (FXB) or the current patch (FXP) to the path; false, with an
    // alert, when the file could not be written.
    bool saveBankOrPatch(const char* path, bool patch);

    // A program change asked for on a thread other than the message thread, or while
    // another program change or instrument load is under way, waits here until the
    // message thread takes it: a timer polls it, and this runs it at once (message
    // thread only; nothing happens when none waits).
    void takeRequestedProgram();
    // True while a program change or instrument load holds the engine (message thread).
    bool isHandingOver() const { return handOverDepth > 0; }
    // True while one holds the engine or pushes the current program's values again
    // (message thread): another one started now would cut it in two.
    bool isChangingProgram() const { return handOverDepth > 0 || pushGate.held(); }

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

    // Controller changes waiting for the next block, and the gate that keeps a whole
    // patch push out of the blocks until it is complete.
    ParameterQueue parameterQueue;
    PushGate pushGate;
    // What the editor reads of the engine, published by whoever changed it last, and
    // the performance values it sets, waiting for the next block.
    EditorValues shown;
    PerformanceInbox inbox;

    // Engine side of the seams (the thread that owns the engine: the audio thread in a
    // block, the message thread while no block can run or inside a hand-over).
    void takeControllerChanges();
    void takePerformanceValues();
    void publishEditorValues();
    // The block's own take (audio thread): leaves the queue alone while a whole patch
    // push is under way, so that the push reaches the engine in one later block.
    void takeControllerChangesForBlock();

private:
    friend class ProgramHandOver;

    bool callerOwnsEngine() const;
    void applyControllerChange(int controller, float value);
    // Releases the voices of keys that are up once the arpeggiator has taken over, if a
    // controller change asked for it. The held keys belong to the audio thread while
    // blocks may run, so only a block, or the message thread while none can run, does it.
    void releaseVoicesOfKeysUpIfAsked();
    void releaseKeysUpUnlessBlocksMayRun();
    void requestProgram(int program);
    void startProgramRequestPoller();

    // Set from prepareToPlay to releaseResources: blocks may run.
    std::atomic<bool> blocksMayRun{false};
    // Raised by the engine's owner when the arpeggiator takes over while keys may be up;
    // a change applied inside a hand-over leaves it to the first block after it (the
    // hand-over's end publishes it with the loading flag).
    bool keysUpReleaseAsked = false;
    // Nesting of program changes and instrument loads (message thread).
    int handOverDepth = 0;
    // A program waiting for the message thread, or -1.
    std::atomic<int> requestedProgram{-1};
    std::unique_ptr<juce::Timer> requestPoller;
    // The last bend and wheel values the editor read: a slider moved to what it was
    // shown is the editor echoing the engine, not the player moving it.
    mutable std::atomic<double> lastShownBend{0};
    mutable std::atomic<double> lastShownWheel{0};

    // The engine is owned here and released with everything it owns.
    std::unique_ptr<Vexo> ownedEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraAudioProcessor)
};
