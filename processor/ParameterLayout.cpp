// The plug-in's parameters and their mapping to engine controllers.
#include "ParameterLayout.h"

#include <cmath>
#include <memory>
#include <vector>

#include "PluginProcessor.h"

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
    return juce::String(whole) + unit;
}

juce::StringArray choiceItemsFor(int controller)
{
    // The first list given for a controller is the one that counts.
    for (const auto& list : choiceLists)
        if (list.controller == controller)
            return juce::StringArray::fromTokens(list.items, "|", "");
    return {};
}

namespace
{
juce::ParameterID idFor(int controller)
{
    return juce::ParameterID(juce::String(controller), 0);
}

std::unique_ptr<juce::RangedAudioParameter> makeFromRow(const paramDef& row)
{
    const auto id = idFor(row.controller);
    if (row.max == 1.0f)
        return std::make_unique<juce::AudioParameterBool>(id, row.name, row.defaultValue != 0.0f);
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
    std::fill(std::begin(paramToCtl), std::end(paramToCtl), 0);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    params.reserve(kParameterCount);
    auto add = [&](std::unique_ptr<juce::RangedAudioParameter> p, int controller) {
        paramToCtl[params.size()] = controller;
        params.push_back(std::move(p));
    };

    for (const auto& row : paramDefs)
        add(makeFromRow(row), row.controller);

    juce::StringArray sources;
    for (const char* name : modSourceNames)
        sources.add(name);
    juce::StringArray destinations;
    for (const auto& dest : alldestnames)
        destinations.add(dest.name);

    for (int k = 1; k <= kModSlotParams; ++k)
    {
        add(std::make_unique<juce::AudioParameterChoice>(idFor(127 + k), "Src " + juce::String(k), sources, 0),
            127 + k);
        add(std::make_unique<juce::AudioParameterChoice>(idFor(191 + k), "Dst " + juce::String(k), destinations, 0),
            191 + k);
        add(std::make_unique<juce::AudioParameterInt>(idFor(159 + k), "Amt " + juce::String(k), -100, 100, 0),
            159 + k);
    }
    for (int k = 1; k <= kArpStepParams; ++k)
        add(std::make_unique<juce::AudioParameterInt>(idFor(255 + k), "Key " + juce::String(k), 0, 128, 0), 255 + k);
    for (int k = 1; k <= kArpStepParams; ++k)
        add(std::make_unique<juce::AudioParameterInt>(idFor(287 + k), "Vel " + juce::String(k), 0, 129, 0), 287 + k);

    for (auto& p : params)
        p->addListener(this);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add(params.begin(), params.end());
    return layout;
}
