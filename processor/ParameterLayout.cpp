// The plug-in's parameters and their mapping to engine controllers.
#include "ParameterLayout.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ControllerIds.h"
#include "PluginProcessor.h"

// small is fixed per row. Example: a row over 0..20 (width 20) shows one decimal, and a row over
// -60..0 (width 60) shows whole numbers.
paramValueToText::paramValueToText(const paramDef& row)
    : small(row.max - row.min < 50.0f), unit(row.unit)
{
}

juce::String paramValueToText::operator()(float value, int) const
{
    if (small)
        return juce::String(value, 1) + unit;
    // The nearest integer, halves upward; in double so that values just below a half
    // are not rounded up by the addition.
    const auto whole = (juce::int64)std::floor((double)value + 0.5);
    // Example: 2.5 becomes floor(3.0) = 3, and -2.5 becomes floor(-2.0) = -2.
    return juce::String(whole) + unit;
}

juce::StringArray choiceItemsFor(int controller)
{
    // The first list given for a controller is the one that counts.
    for (const auto& list : choiceLists)
        if (list.controller == controller)
            return juce::StringArray::fromTokens(list.items, "|", "");
    // A controller with no list gives an empty array.
    return {};
}

namespace
{
juce::ParameterID idFor(int controller)
{
    // The ID text is the controller number in decimal, so controller 42 gets the ID "42" and IDs
    // and controllers map one to one.
    return juce::ParameterID(juce::String(controller), 0);
}

std::unique_ptr<juce::RangedAudioParameter> makeFromRow(const paramDef& row)
{
    const auto id = idFor(row.controller);
    // Exactly 1 is tested before "below 10", so a row with max 1 becomes a switch and not a
    // choice. Any non-zero default turns the switch on.
    if (row.max == 1.0f)
        return std::make_unique<juce::AudioParameterBool>(id, row.name, row.defaultValue != 0.0f);
    // The items come from choiceLists, not from max. The default is the row's default truncated to
    // an item index.
    if (row.max < 10.0f)
        return std::make_unique<juce::AudioParameterChoice>(id, row.name, choiceItemsFor(row.controller),
                                                            (int)row.defaultValue);
    return std::make_unique<juce::AudioParameterFloat>(
        id, row.name, juce::NormalisableRange<float>(row.min, row.max, 0.0f, 1.0f, false), row.defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction(paramValueToText(row)));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VelmoraAudioProcessor::createParameterLayout()
{
    // Any entry that the loop below does not reach keeps controller 0.
    std::fill(std::begin(paramToCtl), std::end(paramToCtl), 0);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    params.reserve(kParameterCount);
    auto add = [&](std::unique_ptr<juce::RangedAudioParameter> p, int controller) {
        // params.size() before push_back is the new parameter's index, so paramToCtl[i] is the
        // controller of parameter i. parameterValueChanged looks up the controller by that index.
        paramToCtl[params.size()] = controller;
        params.push_back(std::move(p));
    };

    // The 80 table rows take indices 0..79. The 36 modulation-slot parameters take 80..115, the
    // step keys 116..147, and the step velocities 148..179.
    for (const auto& row : paramDefs)
        add(makeFromRow(row), row.controller);

    juce::StringArray sources;
    for (const char* name : modSourceNames)
        sources.add(name);
    juce::StringArray destinations;
    for (const auto& dest : alldestnames)
        destinations.add(dest.name);

    // Each slot adds three parameters in a fixed order: source, destination, amount.
    for (int k = 1; k <= kModSlotParams; ++k)
    {
        // Slot k (counted from 1) is matrix slot k - 1.
        const int source = ctl::kModSources + k - 1;
        const int dest = ctl::kModDests + k - 1;
        const int amount = ctl::kModAmounts + k - 1;
        add(std::make_unique<juce::AudioParameterChoice>(idFor(source), "Src " + juce::String(k), sources, 0), source);
        add(std::make_unique<juce::AudioParameterChoice>(idFor(dest), "Dst " + juce::String(k), destinations, 0), dest);
        add(std::make_unique<juce::AudioParameterInt>(idFor(amount), "Amt " + juce::String(k), -100, 100, 0), amount);
    }
    for (int k = 1; k <= kArpStepParams; ++k)
    {
        const int key = ctl::kArpStepKeys + k - 1;
        add(std::make_unique<juce::AudioParameterInt>(idFor(key), "Key " + juce::String(k), 0, 128, 0), key);
    }
    for (int k = 1; k <= kArpStepParams; ++k)
    {
        const int velocity = ctl::kArpStepVels + k - 1;
        add(std::make_unique<juce::AudioParameterInt>(idFor(velocity), "Vel " + juce::String(k), 0, 129, 0), velocity);
    }

    // Every parameter reports its changes to this processor, which routes them through paramToCtl.
    for (auto& p : params)
        p->addListener(this);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(params.begin(), params.end());
    return layout;
}
