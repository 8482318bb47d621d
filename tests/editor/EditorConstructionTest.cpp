/*
 * Builds the editor through EditorRig and checks what construction leaves behind. This covers the
 * generated knobs and buttons with their index maps and attachments, labels, radio groups, knob
 * styling, window limits and the start page. It also covers what page switches, LFO shape clicks
 * and link clicks do. JUCE delivers triggerClick asynchronously, so each click is followed by
 * pumpMessages before state is read. The URL opener is swapped for a recorder around the link
 * clicks and restored afterwards.
 */
#include <gtest/gtest.h>

#include <set>

#include "EditorLinks.h"
#include "EditorTestAccess.h"
#include "ProcessorHarness.h"
#include "VelmoraKnob.h"

namespace
{
// Keys of the generated buttons in creation order: ids ascending, each LFO shape
// expanded into its four choices.
const std::vector<int> kButtonKeys = {33,  1033, 2033, 3033, 37,  42,  1042, 2042, 3042, 46,  51,  1051,
                                      2051, 3051, 55,  114, 115, 116, 117, 118, 119, 120, 121, 127};
} // namespace

// A button key is choice * 1000 + id, so 2042 is choice 2 of the shape at id 42. buttonIndex must
// map kButtonKeys[i] to i and hold nothing else.
TEST(EditorConstruction, GeneratesOneControlPerParameterOfTheFirst128Controllers)
{
    EditorRig rig;
    auto& e = rig.e();
    EXPECT_EQ(e.knobs.size(), 61u);
    ASSERT_EQ(e.buttons.size(), kButtonKeys.size());
    for (size_t i = 0; i < kButtonKeys.size(); ++i)
        EXPECT_EQ(e.buttonIndex.at(kButtonKeys[i]), (int)i) << "key " << kButtonKeys[i];
    EXPECT_EQ(e.buttonIndex.size(), kButtonKeys.size());

    // Every knob index is its creation position, in ascending controller order.
    std::vector<std::pair<int, int>> byIndex;
    for (const auto& [id, index] : e.knobIndex)
        byIndex.emplace_back(index, id);
    // Sorting by index and then requiring ascending ids proves that indices run 0, 1, 2 with no
    // gaps and that knobs were created in increasing controller order.
    std::sort(byIndex.begin(), byIndex.end());
    for (size_t i = 0; i < byIndex.size(); ++i)
    {
        EXPECT_EQ(byIndex[i].first, (int)i);
        if (i > 0)
        {
            EXPECT_LT(byIndex[i - 1].second, byIndex[i].second);
        }
    }

    // No control for ids without a parameter; only 126 becomes a list.
    for (int id : {0, 5, 17, 26, 27, 32, 38, 47, 56, 61, 70, 75, 105, 110, 113, 122, 126})
    {
        EXPECT_EQ(e.knobIndex.count(id), 0u) << id;
        EXPECT_EQ(e.buttonIndex.count(id), 0u) << id;
    }
    // These ids must still get a knob even where the layout never places it (71, 72, 73, 125), so
    // creating a control does not depend on placing it.
    for (int id : {97, 101, 79, 85, 89, 90, 91, 71, 72, 73, 125})
        EXPECT_EQ(e.knobIndex.count(id), 1u) << id;
    EXPECT_EQ(e.filterTypeBox.getNumItems(), 6);
    EXPECT_EQ(e.filterTypeBox.getItemText(5), "LP 24dB");
    // Item ids start at 1 because JUCE treats a combo box id of 0 as no selection.
    EXPECT_EQ(e.filterTypeBox.getItemId(0), 1);
    EXPECT_EQ(e.sliderAttachments.size(), 61u);
    EXPECT_EQ(e.comboBoxAttachments.size(), 1u);
    EXPECT_EQ(e.buttonAttachments.size(), 12u);
    for (const auto& knob : e.knobs)
        EXPECT_NE(dynamic_cast<velmoraKnob*>(knob.get()), nullptr);
}

TEST(EditorConstruction, LabelsDropTheFirstWordOfTheParameterName)
{
    EditorRig rig;
    struct Case
    {
        int key;
        const char* text;
    };
    // Button text is the parameter name without its first word, so an expected empty string means
    // nothing is left after that word. Shape choices show one symbol each.
    for (const Case& c : {Case{119, ""}, Case{120, ""}, Case{121, ""}, Case{37, "Sync"}, Case{127, "Mono"},
                          Case{115, "Arp"}, Case{114, "Sync"}, Case{33, "N"}, Case{1033, "L"}, Case{2042, "S"},
                          Case{3051, "~"}})
        EXPECT_EQ(rig.button(c.key).getButtonText(), c.text) << c.key;
    for (const Case& c : {Case{78, "Glide"}, Case{74, "Volume"}, Case{28, "Cutoff"}, Case{34, "Rate"},
                          Case{95, "Pre-delay"}, Case{57, "Attack"}})
        EXPECT_EQ(rig.knob(c.key).getName(), c.text) << c.key;
}

TEST(EditorConstruction, ShapeButtonsFormOneRadioGroupPerLfo)
{
    EditorRig rig;
    for (int lfo = 0; lfo < 3; ++lfo)
        for (int choice = 0; choice < 4; ++choice)
        {
            // LFO ids are 33, 42 and 51, and the four choices of LFO n share radio group n + 1, so
            // clicking one choice clears the other three.
            auto& b = rig.button(choice * 1000 + 33 + 9 * lfo);
            EXPECT_EQ(b.getRadioGroupId(), lfo + 1);
            EXPECT_TRUE(b.getClickingTogglesState());
            EXPECT_FALSE(b.getToggleState()) << "no shape is shown before the first refresh";
        }
    for (int key : {37, 46, 55, 114, 127})
        EXPECT_EQ(rig.button(key).getRadioGroupId(), 0);
    // The editor listens only to the three shape parameters, by their string ids.
    EXPECT_EQ(rig.e().listenedParameterIds, juce::StringArray({"33", "42", "51"}));
}

TEST(EditorConstruction, KnobsAreRotaryWithoutTextBox)
{
    EditorRig rig;
    for (const auto& knob : rig.e().knobs)
    {
        const auto rotary = knob->getRotaryParameters();
        // The sweep runs from 1.16π to 2.84π, 1.68π in all, and stopAtEnd keeps a drag from
        // wrapping past either end.
        EXPECT_FLOAT_EQ(rotary.startAngleRadians, 1.16f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ(rotary.endAngleRadians, 2.84f * juce::MathConstants<float>::pi);
        EXPECT_TRUE(rotary.stopAtEnd);
        EXPECT_EQ(knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ(knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(knob->findColour(juce::Slider::backgroundColourId), juce::Colour(0x00000000));
        EXPECT_TRUE(knob->isVisible());
    }
}

TEST(EditorConstruction, WindowIsResizableWithinLimitsAtTheDesignRatio)
{
    EditorRig rig;
    auto& e = rig.e();
    EXPECT_EQ(e.getWidth(), 840);
    EXPECT_EQ(e.getHeight(), 610);
    EXPECT_TRUE(e.isResizable());
    auto* c = e.getConstrainer();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMinimumWidth(), 420);
    EXPECT_EQ(c->getMinimumHeight(), 305);
    EXPECT_EQ(c->getMaximumWidth(), 1680);
    EXPECT_EQ(c->getMaximumHeight(), 1220);
    // The ratio is formed in float and then widened. A ratio computed directly in double would
    // differ in its low bits and fail EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(c->getFixedAspectRatio(), (double)(840.0f / 610.0f));

    // A drag to a wrong shape or past the limits is brought back by the constrainer.
    for (auto [w, h] : {std::pair{2000, 900}, std::pair{300, 600}, std::pair{1000, 1000}})
    {
        // Three bad shapes: too wide, narrower than the minimum, and square. After checkBounds,
        // each must lie within 420..1680 by 305..1220 and within 0.01 of 840:610.
        juce::Rectangle<int> bounds(0, 0, w, h);
        c->checkBounds(bounds, e.getBounds(), {}, false, false, true, true);
        EXPECT_GE(bounds.getWidth(), 420);
        EXPECT_LE(bounds.getWidth(), 1680);
        EXPECT_GE(bounds.getHeight(), 305);
        EXPECT_LE(bounds.getHeight(), 1220);
        EXPECT_NEAR((double)bounds.getWidth() / bounds.getHeight(), 840.0 / 610.0, 0.01) << w << "x" << h;
    }
}

TEST(EditorConstruction, StartsOnTheMainPageWithTheKeyboardShowing)
{
    EditorRig rig;
    auto& e = rig.e();
    EXPECT_TRUE(e.mainButton.getToggleState());
    EXPECT_FALSE(e.modMatrixButton.getToggleState());
    EXPECT_FALSE(e.sequencerButton.getToggleState());
    EXPECT_TRUE(e.keyboardButton.getToggleState());
    EXPECT_FALSE(e.effectsButton.getToggleState());
    EXPECT_TRUE(e.mainPanel.isVisible());
    EXPECT_FALSE(e.modMatrixPanel.isVisible());
    EXPECT_FALSE(e.arpPanel.isVisible());
    EXPECT_TRUE(e.keyboardPanel.isVisible());
    // The timer period is 50 ms, and the margin of 13 is the design-size value that the layout
    // code scales with the width.
    EXPECT_EQ(EditorTestAccess::timerInterval(e), 50);
    EXPECT_EQ(e.margin, 13);
    EXPECT_EQ(e.getLookAndFeel().findColour(juce::ToggleButton::textColourId), juce::Colour(0xff999999));
    EXPECT_EQ(e.keyboardButton.findColour(juce::ToggleButton::textColourId), juce::Colours::white);
    EXPECT_EQ(e.lookAndFeel1.findColour(juce::TextButton::buttonColourId), juce::Colour(0x20000000));
    EXPECT_EQ(e.lookAndFeel2.findColour(juce::TextButton::buttonColourId), juce::Colour(0x00000000));
    EXPECT_EQ(&e.filterTypeBox.getLookAndFeel(), &e.lookAndFeel2);
    for (auto& reset : e.resetButtons)
    {
        EXPECT_EQ(reset.getButtonText(), "Reset");
        EXPECT_TRUE(reset.isVisible());
    }
    // The page buttons (group 456) and the keyboard and effects buttons (group 123) are separate
    // radio groups, so switching pages leaves the keyboard choice alone.
    EXPECT_EQ(e.mainButton.getRadioGroupId(), 456);
    EXPECT_EQ(e.keyboardButton.getRadioGroupId(), 123);
    EXPECT_TRUE(e.publisherLogo.isValid());
    EXPECT_TRUE(e.productLogo.isValid());
    // The two pictures keep their designed shapes.
    EXPECT_NEAR((double)e.publisherLogo.getWidth() / e.publisherLogo.getHeight(), 2400.0 / 634.0, 0.01);
    EXPECT_NEAR((double)e.productLogo.getWidth() / e.productLogo.getHeight(), 8000.0 / 1095.0, 0.01);
}

TEST(EditorConstruction, PageAndKeyboardSwitchesShowTheirPanels)
{
    EditorRig rig;
    auto& e = rig.e();
    struct Step
    {
        juce::Button* button;
        bool main, matrix, arp;
    };
    // The clicks go sequencer, matrix, main and then sequencer again, so every page is shown after
    // leaving another one, and each step expects exactly one page visible.
    for (const Step& s : {Step{&e.sequencerButton, false, false, true}, Step{&e.modMatrixButton, false, true, false},
                          Step{&e.mainButton, true, false, false}, Step{&e.sequencerButton, false, false, true}})
    {
        s.button->triggerClick();
        pumpMessages();
        EXPECT_TRUE(s.button->getToggleState()) << s.button->getButtonText();
        EXPECT_EQ(e.mainPanel.isVisible(), s.main) << s.button->getButtonText();
        EXPECT_EQ(e.modMatrixPanel.isVisible(), s.matrix) << s.button->getButtonText();
        EXPECT_EQ(e.arpPanel.isVisible(), s.arp) << s.button->getButtonText();
    }
    EXPECT_FALSE(e.mainButton.getToggleState());

    // Effects and keyboard are radio partners. Clicking effects hides the keyboard panel, and
    // clicking keyboard again shows it and clears effects.
    e.effectsButton.triggerClick();
    pumpMessages();
    EXPECT_FALSE(e.keyboardPanel.isVisible());
    EXPECT_FALSE(e.keyboardButton.getToggleState());
    e.keyboardButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE(e.keyboardPanel.isVisible());
    EXPECT_FALSE(e.effectsButton.getToggleState());
}

TEST(EditorConstruction, ShapeClickSetsTheParameterAndReachesTheEngine)
{
    EditorRig rig;
    // prepareToPlay must come before processBlock so the engine can run one 256-sample block. That
    // block is what carries the clicked value to the engine controllers.
    rig.processor->prepareToPlay(44100.0, 256);
    const float lfo1Shape = rig.processor->parameters.getRawParameterValue("33")->load();
    rig.button(2042).triggerClick();
    pumpMessages();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    rig.processor->processBlock(buffer, midi);

    // Choice 2 of four reaches the engine as 2/3, spread over 0..3, while the parameter itself
    // keeps the raw value 2.0.
    EXPECT_FLOAT_EQ(rig.engine().controllers[42], 2.0f / 3.0f);
    EXPECT_EQ(rig.processor->parameters.getRawParameterValue("42")->load(), 2.0f);
    for (int choice : {0, 1, 3})
        EXPECT_FALSE(rig.button(choice * 1000 + 42).getToggleState());
    EXPECT_TRUE(rig.button(2042).getToggleState());
    // The shape of LFO 1 (id 33) is unchanged, so a click on one LFO touches only its own
    // parameter.
    EXPECT_EQ(rig.processor->parameters.getRawParameterValue("33")->load(), lfo1Shape);
}

namespace
{
// A function-local static, so recordUrl can append to it through a plain function pointer with no
// captures.
std::vector<juce::String>& openedUrls()
{
    static std::vector<juce::String> urls;
    return urls;
}
void recordUrl(const juce::String& url)
{
    openedUrls().push_back(url);
}
} // namespace

TEST(EditorConstruction, LinkButtonsOpenTheirAddresses)
{
    EditorRig rig;
    auto& e = rig.e();
    openedUrls().clear();
    // setUrlOpener returns the opener it replaces, and that opener is put back after the clicks so
    // later code opens real addresses again.
    const UrlOpener previous = setUrlOpener(&recordUrl);
    for (auto* b : {&e.moreSoundsButton, &e.publisherButton, &e.partnerButton})
        b->triggerClick();
    pumpMessages();
    setUrlOpener(previous);

    // The recorded order must match the click order, one address per button.
    EXPECT_EQ(openedUrls(), (std::vector<juce::String>{editorlinks::kMoreSoundsUrl, editorlinks::kPublisherUrl,
                                                       editorlinks::kPartnerUrl}));
    EXPECT_EQ(e.moreSoundsButton.getButtonText(), "MORE SOUNDS");
    EXPECT_EQ(e.publisherButton.getButtonText(), editorlinks::kPublisherLabel);
    EXPECT_EQ(e.partnerButton.getButtonText(), "DORVEN&FIELD");
}
