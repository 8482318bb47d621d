// The editor's four looks: buttons, switches with wave icons, bars and the main knob
// (VelmoraLookAndFeel); text-only value knobs, arrow buttons, flat lists and labels
// (VelmoraLookAndFeel2); knob values as note names (VelmoraLookAndFeel3) and as signed
// percentages (VelmoraLookAndFeel4).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EmbeddedTypeface.h"
#include "KnobFaces.h"

class VelmoraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmoraLookAndFeel();
    ~VelmoraLookAndFeel() override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;

    // "Arial" and the default sans-serif face are the embedded typeface.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    int fontHeight = 12;                        // the editor's text size, set on every resize
    juce::Colour panelColour{0x20000000};       // shade of the pages' heading strips
    bool keepKnobFaces = true;                  // copy the knob's body from a kept picture

private:
    // The knob's body, face and rim for a knob at (x, y) of that size.
    static void drawKnobFace(juce::Graphics&, float x, float y, float w, float h);

    juce::SharedResourcePointer<EmbeddedTypeface> typeface;
    KnobFaces knobFaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel)
};

class VelmoraLookAndFeel2 : public VelmoraLookAndFeel
{
public:
    VelmoraLookAndFeel2();
    ~VelmoraLookAndFeel2() override;

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont(juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize(juce::Label&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    float labelFontHeight = 2.0f;   // the editor's margin m
    float smallFontHeight = 2.0f;   // (11 m) / 13

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel2)
};

class VelmoraLookAndFeel3 : public VelmoraLookAndFeel2
{
public:
    VelmoraLookAndFeel3();
    ~VelmoraLookAndFeel3() override;

    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getLabelFont(juce::Label&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel3)
};

class VelmoraLookAndFeel4 : public VelmoraLookAndFeel2
{
public:
    VelmoraLookAndFeel4();
    ~VelmoraLookAndFeel4() override;

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height,
                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel4)
};
