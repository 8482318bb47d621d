/*
 * Builds the instrument's window and its fixed controls. The constructor sets the main look, loads
 * both logos from the binary resources, creates the generated controls and then the fixed ones,
 * and sets size limits and a fixed aspect ratio. It then selects the engine's current program in
 * the patch list and starts the refresh timer. The destructor drops the attachments, then the
 * parameter listeners, then the look-and-feel. The fixed controls form two radio groups:
 * KEYBOARD/EFFECTS shows or hides the keyboard strip, and MAIN/MOD MATRIX/SEQUENCER shows exactly
 * one of three pages.
 */
#include "PluginEditor.h"

#include <BinaryData.h>

#include "EditorLinks.h"
#include "EditorStyle.h"

namespace
{
// Headings of sectionAreas[2..10], then of the six effect cells.
constexpr const char* kSectionHeadings[15] = {
    "",           "LFO 1",      "LFO 2",       "LFO 3",           "FILTER",
    "OUTPUT",     "MOD ENVELOPE", "FILTER ENVELOPE", "AMP ENVELOPE", "DRIVE",
    "EQ 1",       "EQ 2",       "PHASER/CHORUS", "DELAY",         "REVERB",
};

// Copies the fifteen headings into the std::array type that sectionHeadings holds, so that the
// member can be filled in the constructor's initialiser list.
std::array<const char*, 15> headingTable()
{
    std::array<const char*, 15> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = kSectionHeadings[i];
    return table;
}
} // namespace

VelmoraAudioProcessorEditor::VelmoraAudioProcessorEditor(VelmoraAudioProcessor& p)
    : juce::AudioProcessorEditor(p),
      HasAttachments(p.parameters),
      processor(p),
      mainPanel(this),
      arpPanel(this),
      modMatrixPanel(this),
      keyboardPanel(this),
      sectionHeadings(headingTable()),
      self(this)
{
    // A child with no look-and-feel of its own uses its parent's, so lookAndFeel1 serves every
    // control below that doesn't set another.
    setLookAndFeel(&lookAndFeel1);

    publisherLogo = juce::ImageCache::getFromMemory(BinaryData::publisher_png, BinaryData::publisher_pngSize);
    productLogo = juce::ImageCache::getFromMemory(BinaryData::product_png, BinaryData::product_pngSize);

    createGeneratedControls();
    createFixedControls();

    // The frame covers every pixel, so nothing behind the window needs painting.
    setOpaque(true);
    setResizable(true, true);
    setResizeLimits(editorstyle::kMinWidth, editorstyle::kMinHeight, editorstyle::kMaxWidth,
                    editorstyle::kMaxHeight);
    // Resizing from either corner keeps kAspectRatio, within the minimum and maximum set above.
    getConstrainer()->setFixedAspectRatio(editorstyle::kAspectRatio);
    setSize(editorstyle::kDesignWidth, editorstyle::kDesignHeight);

    const int program = processor.engine->currentProgram;
    // Patch list ids are program + 1, because a ComboBox id of 0 means no selection; program 0
    // selects id 1. A program outside 0..127 leaves the list unselected.
    if (program >= 0 && program < 128)
        mainPanel.patchList.setSelectedId(program + 1, juce::sendNotificationAsync);

    startTimer(editorstyle::kRefreshPeriodMs);
}

VelmoraAudioProcessorEditor::~VelmoraAudioProcessorEditor()
{
    // The attachments go first, then every id recorded in listenedParameterIds is unregistered, so
    // no parameter callback reaches the editor once it is gone.
    DiscardAttachments();
    for (const auto& id : listenedParameterIds)
        processor.parameters.removeParameterListener(id, this);
    // lookAndFeel1 is a member destroyed with the editor, and JUCE expects no component to still
    // use a look-and-feel when it is deleted.
    setLookAndFeel(nullptr);
}

void VelmoraAudioProcessorEditor::createFixedControls()
{
    for (auto& reset : resetButtons)
    {
        reset.setButtonText("Reset");
        addAndMakeVisible(reset);
    }

    keyboardButton.setButtonText("KEYBOARD");
    effectsButton.setButtonText("EFFECTS");
    for (auto* button : {&keyboardButton, &effectsButton})
    {
        button->setColour(juce::ToggleButton::textColourId, juce::Colour(editorstyle::kWhite));
        // The shared radio group makes the two switches exclusive: turning one on turns the other
        // off.
        button->setRadioGroupId(editorstyle::kKeyboardEffectsGroup, juce::sendNotification);
    }
    keyboardButton.onClick = [this] { keyboardPanel.setVisible(true); };
    effectsButton.onClick = [this] { keyboardPanel.setVisible(false); };
    // Set without notification, so onClick doesn't run; keyboardPanel is simply visible when it is
    // added below.
    keyboardButton.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(keyboardButton);
    addAndMakeVisible(effectsButton);

    // The switches above already carry their own white text colour, which overrides this one; only
    // toggle buttons without their own colour, such as the reset buttons, take kSwitchText.
    lookAndFeel1.setColour(juce::ToggleButton::textColourId, juce::Colour(editorstyle::kSwitchText));

    mainButton.setButtonText("MAIN");
    modMatrixButton.setButtonText("MOD MATRIX");
    sequencerButton.setButtonText("SEQUENCER");
    // Each page button shows its own page and hides the other two, so exactly one page is visible
    // after any click.
    mainButton.onClick = [this] {
        mainPanel.setVisible(true);
        modMatrixPanel.setVisible(false);
        arpPanel.setVisible(false);
    };
    modMatrixButton.onClick = [this] {
        mainPanel.setVisible(false);
        modMatrixPanel.setVisible(true);
        arpPanel.setVisible(false);
    };
    sequencerButton.onClick = [this] {
        mainPanel.setVisible(false);
        modMatrixPanel.setVisible(false);
        arpPanel.setVisible(true);
    };

    addAndMakeVisible(mainPanel);
    // addChildComponent adds these two pages without making them visible, so only mainPanel shows
    // at first.
    addChildComponent(arpPanel);
    addChildComponent(modMatrixPanel);

    for (auto* page : {&mainButton, &modMatrixButton, &sequencerButton})
    {
        page->setRadioGroupId(editorstyle::kPageGroup, juce::sendNotification);
        // Clicking sets the toggle state, and with the radio group this deselects the other two
        // page buttons.
        page->setClickingTogglesState(true);
        page->setColour(juce::TextButton::textColourOnId, juce::Colour(editorstyle::kWhite));
        page->setColour(juce::TextButton::textColourOffId, juce::Colour(editorstyle::kBlack));
        addAndMakeVisible(*page);
    }

    // drawButtonBackground uses buttonColourId as the resting fill: the panel shade for
    // lookAndFeel1, and transparent for lookAndFeel2, which also gets a black outline there.
    lookAndFeel1.setColour(juce::TextButton::buttonColourId, lookAndFeel1.panelColour);
    lookAndFeel2.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);

    // No notification is sent, so mainButton's onClick doesn't run; the page visibility set above
    // already matches.
    mainButton.setToggleState(true, juce::dontSendNotification);

    filterTypeBox.setColour(juce::ComboBox::textColourId, juce::Colour(editorstyle::kBlack));
    filterTypeBox.setColour(juce::ComboBox::arrowColourId, juce::Colour(editorstyle::kListArrow));
    filterTypeBox.setLookAndFeel(&lookAndFeel2);

    // Added after the pages, so wherever they overlap it lies in front of them.
    addAndMakeVisible(keyboardPanel);

    moreSoundsButton.setButtonText("MORE SOUNDS");
    publisherButton.setButtonText(editorlinks::kPublisherLabel);
    partnerButton.setButtonText("DORVEN&FIELD");
    moreSoundsButton.onClick = [] { openUrl(editorlinks::kMoreSoundsUrl); };
    publisherButton.onClick = [] { openUrl(editorlinks::kPublisherUrl); };
    partnerButton.onClick = [] { openUrl(editorlinks::kPartnerUrl); };
    addAndMakeVisible(moreSoundsButton);
    addAndMakeVisible(publisherButton);
    addAndMakeVisible(partnerButton);
}
