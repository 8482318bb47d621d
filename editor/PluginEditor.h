// The instrument's window: generated knobs and switches for the sound controllers, the
// pages, the keyboard strip, the section frames and the two pictures.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ArpPanel.h"
#include "KeptPicture.h"
#include "HasAttachments.h"
#include "KeyboardPanel.h"
#include "MainPanel.h"
#include "ModMatrixPanel.h"
#include "PluginProcessor.h"
#include "VelmoraLookAndFeel.h"

class VelmoraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::AudioProcessorValueTreeState::Listener,
                                    private juce::Timer,
                                    public HasAttachments
{
public:
    explicit VelmoraAudioProcessorEditor(VelmoraAudioProcessor& processor);
    ~VelmoraAudioProcessorEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parameterChanged(const juce::String& parameterId, float newValue) override;
    void timerCallback() override;

    // Members in declaration order: every look-and-feel outlives every control.
    juce::Font headingFont;
    VelmoraLookAndFeel lookAndFeel1;
    VelmoraLookAndFeel2 lookAndFeel2;
    VelmoraLookAndFeel3 lookAndFeel3;
    VelmoraLookAndFeel4 lookAndFeel4;
    VelmoraAudioProcessor& processor;
    juce::StringArray listenedParameterIds;
    std::vector<std::unique_ptr<juce::Slider>> knobs;
    std::unordered_map<int, int> knobIndex;     // controller id -> index in knobs
    std::vector<std::unique_ptr<juce::Button>> buttons;
    std::unordered_map<int, int> buttonIndex;   // id, or choice * 1000 + id -> index in buttons
    std::array<juce::ToggleButton, 3> resetButtons;
    juce::ToggleButton keyboardButton;
    juce::ToggleButton effectsButton;
    juce::TextButton mainButton;
    juce::TextButton modMatrixButton;
    juce::TextButton sequencerButton;
    MainPanel mainPanel;
    ArpPanel arpPanel;
    ModMatrixPanel modMatrixPanel;
    juce::ComboBox filterTypeBox;
    juce::Rectangle<int> filterTypeArea;
    KeyboardPanel keyboardPanel;
    juce::Image publisherLogo;
    juce::Image productLogo;
    juce::TextButton moreSoundsButton;
    juce::TextButton publisherButton;
    juce::TextButton partnerButton;
    std::array<juce::Rectangle<int>, 11> sectionAreas;
    std::vector<juce::Rectangle<int>> linkCells;
    std::vector<juce::Rectangle<int>> effectCells;
    std::array<const char*, 15> sectionHeadings;
    int margin = 1;
    // The frame drawn at the current size; resized() forgets it.
    KeptPicture framePicture;

    // Text of an LFO rate knob at slider value r; parameterIndex is the rate's index in
    // the processor's parameter list (1, 6 or 11 for LFO 1, 2, 3). Also kept in the
    // processor's rateText.
    juce::String rateTextFor(int parameterIndex, double r);

private:
    friend struct EditorTestAccess;   // lets the tests drive the timer

    void createGeneratedControls();
    void createFixedControls();
    void layOutFilterAndOutput();
    void layOutEnvelopesAndLfos();
    void layOutCentre();
    void layOutEffects();
    // The bands, plate, sections and bevels that paint() keeps in framePicture.
    void paintFrame(juce::Graphics& g);
    // Switches on the LFO-shape button of that key, if there is one.
    void showShapeChoice(int key);
    void refreshPresetDisplays();
    void moveStepMarker(int step);

    // Made on the message thread at construction, so a copy can be taken on another
    // thread to carry a parameter change back safely.
    juce::Component::SafePointer<VelmoraAudioProcessorEditor> self;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoraAudioProcessorEditor)
};
