/*
 * Owns the bindings between controls and plug-in parameters, one vector for each kind of control.
 * The destructor and DiscardAttachments both tear them down newest first, but the destructor
 * empties the button list first and DiscardAttachments the slider list first.
 */
#include "HasAttachments.h"

namespace
{
// Popping one at a time destroys the elements in reverse order of creation.
template <typename T>
void destroyLastToFirst(std::vector<std::unique_ptr<T>>& list)
{
    while (!list.empty())
        list.pop_back();
}
} // namespace

HasAttachments::~HasAttachments()
{
    destroyLastToFirst(buttonAttachments);
    destroyLastToFirst(comboBoxAttachments);
    destroyLastToFirst(sliderAttachments);
}

void HasAttachments::attach(int controllerId, juce::Slider& slider)
{
    const juce::String key(controllerId);
    if (valueTreeState->getParameter(key) == nullptr)
        return;
    sliderAttachments.push_back(std::make_unique<SliderAttachment>(*valueTreeState, key, slider));
}

void HasAttachments::attach(int controllerId, juce::ComboBox& box)
{
    const juce::String key(controllerId);
    auto* parameter = valueTreeState->getParameter(key);
    if (parameter == nullptr)
        return;
    box.clear(juce::dontSendNotification);
    const auto texts = parameter->getAllValueStrings();
    // A continuous parameter reports a huge step count; offer only its value texts.
    const int steps = parameter->isDiscrete() ? parameter->getNumSteps() : texts.size();
    for (int i = 0; i < steps; ++i)
    {
        // A missing value text still gets a visible item.
        juce::String text = i < texts.size() ? texts[i] : juce::String();
        // An item with empty text is named by its id, so item 3 reads "3".
        if (text.isEmpty())
            text = juce::String(i + 1);
        box.addItem(text, i + 1);
    }
    // The attachment is made after the items exist, so it can select the item for the current
    // value.
    comboBoxAttachments.push_back(std::make_unique<ComboBoxAttachment>(*valueTreeState, key, box));
}

void HasAttachments::DiscardAttachments()
{
    destroyLastToFirst(sliderAttachments);
    destroyLastToFirst(comboBoxAttachments);
    destroyLastToFirst(buttonAttachments);
}
