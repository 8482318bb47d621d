// One control for every controller 0..127 that has a plug-in parameter: a switch for an
// on/off choice, radio buttons for the three LFO shapes, the filter-type list, and a
// knob for everything else.
#include <algorithm>

#include "ControllerIds.h"
#include "EditorStyle.h"
#include "PluginEditor.h"
#include "RateText.h"
#include "VelmoraKnob.h"

namespace
{
// The range is inclusive at both ends, and an id with no parameter is skipped.
constexpr int kFirstGenerated = 0;
constexpr int kLastGenerated = 127;

bool isLfoShape(int id)
{
    return id == ctl::kLfo1Shape || id == ctl::kLfo2Shape || id == ctl::kLfo3Shape;
}

bool isLfoRate(int id)
{
    return id == ctl::kLfo1Rate || id == ctl::kLfo2Rate || id == ctl::kLfo3Rate;
}

// The name without its first word ("LFO1 Sync" -> "Sync"); a name of one word stays whole.
juce::String labelFor(const juce::String& name)
{
    const int blank = name.indexOfChar(' ');
    const juce::String rest = blank >= 0 ? name.substring(blank + 1) : juce::String();
    return rest.isEmpty() ? name : rest;
}
} // namespace

// Walks the controller ids in order and makes one control per existing parameter. A two-step
// discrete parameter becomes a switch before the LFO-shape test is reached, so an LFO shape with
// only two steps would get a switch, not radio buttons. The radio group starts at kFirstShapeGroup
// and goes up by one for each shape parameter found, so three shapes take groups 1, 2 and 3.
void VelmoraAudioProcessorEditor::createGeneratedControls()
{
    int group = editorstyle::kFirstShapeGroup;
    for (int id = kFirstGenerated; id <= kLastGenerated; ++id)
    {
        const juce::String key(id);
        auto* parameter = processor.parameters.getParameter(key);
        if (parameter == nullptr)
            continue;
        juce::String label = labelFor(parameter->getName(1024));

        if (parameter->isDiscrete() && parameter->getNumSteps() == 2)
        {
            // A switch named only "On" shows no text beside it.
            if (label == "On")
                label = {};
            // A switch is keyed by its bare id, since it has no choice index.
            buttonIndex[id] = (int)buttons.size();
            auto& button = *buttons.emplace_back(std::make_unique<juce::ToggleButton>(label));
            buttonAttachments.push_back(std::make_unique<ButtonAttachment>(processor.parameters, key, button));
            addAndMakeVisible(button);
        }
        else if (isLfoShape(id))
        {
            const int steps = parameter->getNumSteps();
            const auto texts = parameter->getAllValueStrings();
            for (int j = 0; j < steps; ++j)
            {
                // The key is the choice index times 1000 plus the id, as parameterChanged and
                // refreshPresetDisplays build it from a value, so choice 2 of id 51 is 2051.
                buttonIndex[j * 1000 + id] = (int)buttons.size();
                auto* button = buttons.emplace_back(std::make_unique<juce::ToggleButton>(texts[j])).get();
                button->setRadioGroupId(group, juce::dontSendNotification);
                button->setClickingTogglesState(true);
                // This is the normalised value of choice j: with 4 steps, j = 2 gives 2/3.
                const float value = (float)j / (float)(steps - 1);
                // Only a click that leaves this button on writes the parameter, so a click that
                // leaves it off writes nothing.
                button->onClick = [button, parameter, value] {
                    if (button->getToggleState())
                        parameter->setValueNotifyingHost(value);
                };
                addAndMakeVisible(button);
            }
            // Radio buttons have no attachment, so the editor listens to the parameter itself and
            // host or automation changes reach the buttons through parameterChanged.
            processor.parameters.addParameterListener(key, this);
            listenedParameterIds.add(key);
            ++group;
        }
        else if (id == ctl::kFilterType)
        {
            attach(id, filterTypeBox);
            addAndMakeVisible(filterTypeBox);
        }
        else
        {
            knobIndex[id] = (int)knobs.size();
            auto& knob = *knobs.emplace_back(std::make_unique<velmoraKnob>());
            knob.setColour(juce::Slider::backgroundColourId, juce::Colour(0x00000000));
            knob.setSliderStyle(juce::Slider::RotaryVerticalDrag);
            knob.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
            // The true flag stops the drag at the ends, so the knob does not wrap round from the
            // end angle to the start.
            knob.setRotaryParameters(editorstyle::kKnobStartAngle, editorstyle::kKnobEndAngle, true);
            knob.setName(label);
            addAndMakeVisible(knob);
            attach(id, knob);
            if (isLfoRate(id))
            {
                const int parameterIndex = parameter->getParameterIndex();
                // Only the three LFO rate knobs show their value as rate text.
                knob.textFromValueFunction = [this, parameterIndex](double r) {
                    return rateTextFor(parameterIndex, r);
                };
            }
        }
    }
}

// Turns a slider value into rate text. Without a ranged parameter at that index, x falls back to r
// / 100, so 50 gives 0.5.
juce::String VelmoraAudioProcessorEditor::rateTextFor(int parameterIndex, double r)
{
    // The engine reads the rate as the parameter's normalised value; LFO 2 and 3 run
    // from 0.1, so their slider value is not simply a hundredth of it.
    float x = (float)r * 0.01f;
    const auto& list = processor.getParameters();
    if (parameterIndex >= 0 && parameterIndex < list.size())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(list[parameterIndex]))
            x = ranged->convertTo0to1((float)r);

    // Parameter index 1 reads LFO 0 and index 6 reads LFO 1; any other index reads LFO 2.
    const int lfo = parameterIndex == 1 ? 0 : parameterIndex == 6 ? 1 : 2;
    // The text is kept on the processor as well as returned.
    processor.rateText = juce::String(lfoRateText(x, processor.isLfoSynced(lfo)));
    return processor.rateText;
}
