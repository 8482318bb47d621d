/*
 * A variant in which combo box and label fonts are 1.5 times labelFontHeight. Rotary sliders show
 * only a note name from knobText::noteName, centred on one line, with no knob.
 */
#include "VelmoraLookAndFeel.h"

#include "KnobText.h"

VelmoraLookAndFeel3::VelmoraLookAndFeel3() = default;
VelmoraLookAndFeel3::~VelmoraLookAndFeel3() = default;

juce::Font VelmoraLookAndFeel3::getComboBoxFont(juce::ComboBox&)
{
    return juce::Font(1.5f * labelFontHeight);
}

juce::Font VelmoraLookAndFeel3::getLabelFont(juce::Label&)
{
    return juce::Font(1.5f * labelFontHeight);
}

void VelmoraLookAndFeel3::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                           float, float, float, juce::Slider& slider)
{
    g.setColour(slider.findColour(juce::Slider::textBoxTextColourId));
    g.setFont(juce::Font(labelFontHeight));
    g.drawFittedText(knobText::noteName(slider.getValue()), x, y, width, height,
                     juce::Justification::centred, 1);
}
