// Pieces of the parameter layout that other code and the tests reach.
#pragma once

#include <juce_core/juce_core.h>

#include "ParameterTable.h"

// Value text of a float parameter. Narrow ranges (below 50 units) show one decimal,
// wider ones the nearest whole number (halves upward); the unit follows directly.
class paramValueToText
{
public:
    explicit paramValueToText(const paramDef& row);
    juce::String operator()(float value, int maximumLength) const;

private:
    bool small;
    juce::String unit;
};

// Item list of the choice parameter that drives a controller (empty when none).
juce::StringArray choiceItemsFor(int controller);
