// The editor's four looks: buttons, switches with wave icons, bars and the main knob
// (VelmoraLookAndFeel); text-only value knobs, arrow buttons, flat lists and labels
// (VelmoraLookAndFeel2); knob values as note names (VelmoraLookAndFeel3) and as signed
// percentages (VelmoraLookAndFeel4).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelmoraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmoraLookAndFeel();
    ~VelmoraLookAndFeel() override;

    int fontHeight = 12;                        // the editor's text size, set on every resize
    juce::Colour panelColour{0x20000000};       // shade of the pages' heading strips

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel)
};

class VelmoraLookAndFeel2 : public VelmoraLookAndFeel
{
public:
    VelmoraLookAndFeel2();
    ~VelmoraLookAndFeel2() override;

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel3)
};

class VelmoraLookAndFeel4 : public VelmoraLookAndFeel2
{
public:
    VelmoraLookAndFeel4();
    ~VelmoraLookAndFeel4() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraLookAndFeel4)
};
