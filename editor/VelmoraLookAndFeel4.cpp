/*
 * A variant whose rotary sliders draw, in place of a knob, the text that knobText::signedPercent
 * builds from the slider's name, value, minimum and value text, left-aligned on one line.
 */
#include "VelmoraLookAndFeel.h"

#include "KnobText.h"

VelmoraLookAndFeel4::VelmoraLookAndFeel4() = default;
VelmoraLookAndFeel4::~VelmoraLookAndFeel4() = default;

void VelmoraLookAndFeel4::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                           float, float, float, juce::Slider& slider)
{
    const double v = slider.getValue();
    const auto text = knobText::signedPercent(slider.getName(), v, slider.getMinimum(),
                                              slider.getTextFromValue(v));
    g.setColour(slider.findColour(juce::Slider::textBoxTextColourId));
    g.setFont(juce::Font(labelFontHeight));
    g.drawFittedText(text, x, y, width, height, juce::Justification::left, 1);
}
