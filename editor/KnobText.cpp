/*
 * Formats knob values as text from the value alone; each function is stateless and falls back to
 * the shared "---" placeholder.
 */
#include "KnobText.h"

#include <cmath>

namespace knobText
{
namespace
{
const char* const noteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                   "F#", "G-", "G#", "A-", "A#", "B-"};
const char* const noValue = "---";
} // namespace

juce::String noteName(double value)
{
    const double n = std::floor(value);
    if (!(n >= 1.0))   // also catches NaN
        return noValue;
    if (n == 128.0)
        return "Tie";
    if (n > 1.0e9)     // far outside any key range; keeps the int conversion defined
        return noValue;
    // Key 1 becomes k = 0, so 1 reads "C-1", 13 reads "C-2", and 127 gives k = 126, name "F#",
    // octave 11.
    const int k = (int) n - 1;
    return juce::String(noteNames[k % 12]) + juce::String(k / 12 + 1);
}

juce::String signedValue(const juce::String& name, double value, double rangeStart,
                         const juce::String& valueText)
{
    // The plus shows only on ranges reaching below 0, so a 0..100 knob at 50 shows just its text.
    const juce::String prefix = (value > 0.0 && rangeStart < 0.0) ? "+" : "";
    return name + prefix + (value == 0.0 ? juce::String(noValue) : valueText);
}

juce::String signedPercent(const juce::String& name, double value, double rangeStart,
                           const juce::String& valueText)
{
    // A range starting above 0 shows plain text, with no percent sign and no placeholder, even at
    // 0.
    if (rangeStart > 0.0)
        return name + valueText;
    if (value == 0.0)
        return name + noValue;
    if (value < 0.0)
        return name + valueText + "%";
    return name + "+" + valueText + "%";
}
} // namespace knobText
