// How the value knobs put their values into words: note names, signed amounts and
// percentages. Pure functions, so the looks that draw them stay thin.
#pragma once

#include <juce_core/juce_core.h>

namespace knobText
{
// A step's key as a note name: "---" below 1, "Tie" at 128, otherwise the name of
// (n - 1) % 12 and the octave (n - 1) / 12 + 1 ("C-1" for 1, "F#11" for 127).
juce::String noteName(double value);

// A value with its name before it: "---" for 0; a "+" before positive values of a knob
// whose range reaches below 0. valueText is the knob's own text for the value.
juce::String signedValue(const juce::String& name, double value, double rangeStart,
                         const juce::String& valueText);

// Like signedValue but as a percentage ("-20%", "+20%", "---"); a knob whose range starts
// above 0 shows its plain value text.
juce::String signedPercent(const juce::String& name, double value, double rangeStart,
                           const juce::String& valueText);
} // namespace knobText
