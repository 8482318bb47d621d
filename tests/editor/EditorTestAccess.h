// Builds a processor and its editor for a test, and reaches the editor's timer, which
// is private to it.
#pragma once

#include <memory>

#include "PluginEditor.h"
#include "PluginProcessor.h"

struct EditorTestAccess
{
    static void tick(VelmoraAudioProcessorEditor& editor) { editor.timerCallback(); }
    static int timerInterval(const VelmoraAudioProcessorEditor& editor) { return editor.getTimerInterval(); }
};

struct EditorRig
{
    std::unique_ptr<VelmoraAudioProcessor> processor = std::make_unique<VelmoraAudioProcessor>();
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;

    EditorRig() { editor.reset(static_cast<VelmoraAudioProcessorEditor*>(processor->createEditor())); }
    ~EditorRig()
    {
        editor.reset();
        processor.reset();
    }

    VelmoraAudioProcessorEditor& e() { return *editor; }
    // Sets a parameter from its normalised value as a host would, then renders one block
    // so the engine has taken the change whichever thread applies it.
    void setParameter(int id, float normalised)
    {
        processor->parameters.getParameter(juce::String(id))->setValueNotifyingHost(normalised);
        renderBlock();
    }
    void renderBlock()
    {
        if (!prepared)
            processor->prepareToPlay(44100.0, 256);
        prepared = true;
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    }
    bool prepared = false;
    Vexo& engine() { return *processor->engine; }
    void tick() { EditorTestAccess::tick(*editor); }
    juce::Button& button(int key) { return *editor->buttons[(size_t)editor->buttonIndex.at(key)]; }
    juce::Slider& knob(int id) { return *editor->knobs[(size_t)editor->knobIndex.at(id)]; }
};

// Runs the message loop long enough for posted clicks and async notifications.
inline void pumpMessages(int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}
