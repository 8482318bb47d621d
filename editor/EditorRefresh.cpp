// What the attachments do not follow: the LFO-shape radio buttons, and the state the
// processor changes outside any parameter (wheels moved by MIDI, the patch just pushed,
// a loaded bank, the sequencer's step), polled every 50 ms.
#include <algorithm>

#include "ControllerIds.h"
#include "PluginEditor.h"

namespace
{
constexpr int kShapeIds[3] = {ctl::kLfo1Shape, ctl::kLfo2Shape, ctl::kLfo3Shape};
constexpr int kPrograms = 128;
constexpr int kLastStep = 31;

bool isProgram(int index)
{
    return index >= 0 && index < kPrograms;
}

// The comment of a patch record: Latin-1 bytes up to the first zero, and never past the
// end of its field.
juce::String commentOf(const preset& record)
{
    constexpr size_t size = sizeof(record.comment);
    juce::juce_wchar text[size + 1];
    size_t n = 0;
    while (n < size && record.comment[n] != 0)
    {
        text[n] = (juce::juce_wchar)(unsigned char)record.comment[n];
        ++n;
    }
    text[n] = 0;
    return juce::String(juce::CharPointer_UTF32(text));
}
} // namespace

void VelmoraAudioProcessorEditor::parameterChanged(const juce::String& parameterId, float newValue)
{
    // A choice arrives as its index; anything else cannot name a button.
    if (!(newValue >= 0.0f && newValue < 1000.0f))
        return;
    const int key = (int)newValue * 1000 + parameterId.getIntValue();
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        showShapeChoice(key);
        return;
    }
    // Components are only touched on the message thread; the editor may be gone by then.
    juce::MessageManager::callAsync([safe = self, key] {
        if (auto* editor = safe.getComponent())
            editor->showShapeChoice(key);
    });
}

void VelmoraAudioProcessorEditor::showShapeChoice(int key)
{
    // A key of no generated button (a value outside the choices) changes nothing.
    const auto found = buttonIndex.find(key);
    if (found != buttonIndex.end())
        buttons[(size_t)found->second]->setToggleState(true, juce::dontSendNotification);
}

void VelmoraAudioProcessorEditor::moveStepMarker(int step)
{
    auto& markers = arpPanel.stepMarkers;
    const int last = (int)markers.size() - 1;
    markers[(size_t)std::clamp((int)arpPanel.markerStep, 0, last)].setVisible(false);
    arpPanel.markerStep = std::clamp(step, 0, std::min(last, kLastStep));
    markers[(size_t)arpPanel.markerStep].setVisible(true);
}

void VelmoraAudioProcessorEditor::refreshPresetDisplays()
{
    const int program = processor.engine->currentProgram;
    if (isProgram(program))
        mainPanel.commentsEditor.setText(commentOf(processor.engine->presets[program]), true);

    for (const int id : kShapeIds)
        if (const auto* value = processor.parameters.getRawParameterValue(juce::String(id)))
            showShapeChoice((int)value->load() * 1000 + id);

    moveStepMarker(0);
}

void VelmoraAudioProcessorEditor::timerCallback()
{
    if (processor.isNotePlaying())
    {
        const int step = processor.getArpStep();
        if (step >= 0)
            moveStepMarker(std::min(step, kLastStep));
    }

    // Moved without a change message: the sliders' own callbacks write the engine, and
    // writing these values back later would undo newer MIDI.
    if (processor.controllersMoved.exchange(0) != 0)
    {
        keyboardPanel.bender.setValue(processor.getPitchBend(), juce::dontSendNotification);
        keyboardPanel.wheel.setValue(processor.getModWheel(), juce::dontSendNotification);
    }

    if (processor.presetChanged.exchange(0) != 0)
        refreshPresetDisplays();

    if (processor.stateLoaded.exchange(0) != 0)
    {
        mainPanel.setAllPatchNames(processor.engine->presets);
        const int program = processor.engine->currentProgram;
        if (isProgram(program))
            mainPanel.patchList.setSelectedId(program + 1, juce::sendNotificationAsync);
    }
}
