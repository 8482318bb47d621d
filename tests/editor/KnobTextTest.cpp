// The words the value knobs show: note names, signed amounts and signed percentages.
#include <gtest/gtest.h>

#include "KnobText.h"

namespace
{
TEST(KnobText, NoteNames)
{
    const struct { double value; const char* text; } cases[] = {
        {0.0, "---"},   {0.99, "---"}, {-3.0, "---"},  {1.0, "C-1"},   {1.7, "C-1"},
        {2.0, "C#1"},   {12.0, "B-1"}, {13.0, "C-2"},  {60.0, "B-5"},  {61.0, "C-6"},
        {127.0, "F#11"}, {128.0, "Tie"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(knobText::noteName(c.value), juce::String(c.text)) << c.value;
}

TEST(KnobText, NoteNameOfValuesNoKeyReaches)
{
    // Nothing a slider can report makes the name lookup step outside its table.
    EXPECT_EQ(knobText::noteName(std::nan("")), "---");
    EXPECT_EQ(knobText::noteName(1.0e300), "---");
    EXPECT_EQ(knobText::noteName(129.0), "G#11");
}

TEST(KnobText, SignedValues)
{
    const struct { double value, rangeStart; const char* valueText; const char* text; } cases[] = {
        {5.0, -64.0, "5", "Pan +5"},        // bipolar, positive: "+"
        {-5.0, -64.0, "-5", "Pan -5"},      // bipolar, negative: its own sign
        {0.0, -64.0, "0", "Pan ---"},       // zero is "---" whatever the range
        {5.0, 0.0, "5", "Pan 5"},           // range from 0: no "+"
        {0.0, 0.0, "0", "Pan ---"},
        {7.0, 1.0, "7 steps", "Pan 7 steps"},  // the knob's own value text is used as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(knobText::signedValue("Pan ", c.value, c.rangeStart, c.valueText), juce::String(c.text))
            << c.value << " from " << c.rangeStart;
}

TEST(KnobText, SignedPercents)
{
    const struct { double value, rangeStart; const char* valueText; const char* text; } cases[] = {
        {-20.0, -100.0, "-20", "Length: -20%"},
        {20.0, -100.0, "20", "Length: +20%"},
        {0.0, -100.0, "0", "Length: ---"},
        {0.0, 0.0, "0", "Length: ---"},        // a range from 0 still counts as signed
        {20.0, 0.0, "20", "Length: +20%"},
        {16.0, 1.0, "16", "Length: 16"},       // range above 0: the plain value text
        {1.0, 1.0, "1", "Length: 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(knobText::signedPercent("Length: ", c.value, c.rangeStart, c.valueText),
                  juce::String(c.text))
            << c.value << " from " << c.rangeStart;
}
} // namespace
