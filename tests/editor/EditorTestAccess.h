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
