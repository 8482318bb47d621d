/*
 * Draws a sparse, text-only look on top of LookAndFeel_V4. Rotary sliders show formatted value
 * text instead of a knob, and combo boxes show only a stroked chevron. One-character button text
 * and a label reading ">" are filled as triangles. Triangle and chevron points come from
 * lookGeometry, knob text from knobText, and most fonts from labelFontHeight.
 */
#include "VelmoraLookAndFeel.h"

#include "KnobText.h"
#include "LookGeometry.h"

namespace
{
juce::Path triangle(const std::array<juce::Point<float>, 3>& p)
{
    juce::Path path;
    path.addTriangle(p[0], p[1], p[2]);
    return path;
}
} // namespace

VelmoraLookAndFeel2::VelmoraLookAndFeel2() = default;
VelmoraLookAndFeel2::~VelmoraLookAndFeel2() = default;

juce::Font VelmoraLookAndFeel2::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // Four fifths of the button height: a 20 px button gets a 16 px font. drawButtonText also uses
    // this height to size its arrows.
    return juce::Font((float) buttonHeight * 4.0f / 5.0f);
}

juce::Font VelmoraLookAndFeel2::getComboBoxFont(juce::ComboBox&)
{
    return juce::Font(labelFontHeight);
}

juce::Font VelmoraLookAndFeel2::getLabelFont(juce::Label&)
{
    return juce::Font(labelFontHeight);
}

// With no inset, label text and the play marker use the label's whole bounds.
juce::BorderSize<int> VelmoraLookAndFeel2::getLabelBorderSize(juce::Label&)
{
    return juce::BorderSize<int>(0);
}

void VelmoraLookAndFeel2::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Leaves a square as tall as the box free at the right end, so a 120 x 20 box gets a 100 x 20
    // label.
    label.setBounds(0, 0, box.getWidth() - box.getHeight(), box.getHeight());
    label.setFont(getComboBoxFont(box));
}

juce::Slider::SliderLayout VelmoraLookAndFeel2::getSliderLayout(juce::Slider& slider)
{
    // Starts from V4's layout but stretches the slider area to the full component height from the
    // top. The value text that drawRotarySlider draws is then centred in the whole slider.
    auto layout = juce::LookAndFeel_V4::getSliderLayout(slider);
    layout.sliderBounds.setY(0);
    layout.sliderBounds.setHeight(slider.getHeight());
    return layout;
}

void VelmoraLookAndFeel2::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont(button, button.getHeight());
    auto colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId);
    // A disabled button keeps its colour at half its alpha.
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha(0.5f);
    g.setColour(colour);

    const auto text = button.getButtonText();
    // A one-character caption becomes a filled arrow sized from the font height. ">" points one
    // way and any other single character points the other way.
    if (text.length() == 1)
    {
        g.fillPath(triangle(lookGeometry::arrowTriangle(button.getLocalBounds().toFloat(),
                                                        font.getHeight(), text == ">")));
        return;
    }
    g.setFont(font);
    g.drawFittedText(text, button.getLocalBounds(), juce::Justification::centred, 2);
}

void VelmoraLookAndFeel2::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int,
                                       int, juce::ComboBox& box)
{
    const auto p = lookGeometry::comboChevron(width, height);
    juce::Path chevron;
    chevron.startNewSubPath(p[0]);
    chevron.lineTo(p[1]);
    chevron.lineTo(p[2]);
    // withAlpha replaces the arrow colour's alpha rather than scaling it: 0xE6 when enabled, 0x33
    // when disabled.
    g.setColour(box.findColour(juce::ComboBox::arrowColourId)
                    .withAlpha((juce::uint8) (box.isEnabled() ? 0xE6 : 0x33)));
    g.strokePath(chevron, juce::PathStrokeType(1.0f));
}

void VelmoraLookAndFeel2::drawLabel(juce::Graphics& g, juce::Label& label)
{
    if (label.getText() != ">")
    {
        juce::LookAndFeel_V4::drawLabel(g, label);
        return;
    }
    // The play marker: drawn in the colour the context already has.
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    g.fillPath(triangle(lookGeometry::arrowTriangle(label.getLocalBounds().toFloat(),
                                                    getLabelFont(label).getHeight(), true)));
}

void VelmoraLookAndFeel2::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                           float, float, float, juce::Slider& slider)
{
    // The angles are ignored. The slider shows only the text that knobText::signedValue builds
    // from its name, value, minimum and own value text, centred on one line.
    const double v = slider.getValue();
    const auto text = knobText::signedValue(slider.getName(), v, slider.getMinimum(),
                                            slider.getTextFromValue(v));
    g.setColour(slider.findColour(juce::Slider::textBoxTextColourId));
    g.setFont(juce::Font(labelFontHeight));
    g.drawFittedText(text, x, y, width, height, juce::Justification::centred, 1);
}
