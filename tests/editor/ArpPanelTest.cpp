/*
 * Checks the editor's arpeggiator panel through a pages::Rig that owns a processor and its editor.
 * Tests move parameters with rig.setValue and pick list items with a synchronous notification.
 * They then pump the message loop, so the slider notifications that the handler queued reach the
 * parameters before anything is read. Each result is checked on both sides: the panel's sliders,
 * lists and looks, and the parameter or engine controller behind them. ArpLayout works out the
 * expected bounds from the layout rules on its own, and the editor's refresh is driven by hand to
 * follow the step marker.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArpPresets.h"
#include "ControllerIds.h"
#include "EditorTestAccess.h"
#include "PageRig.h"

namespace
{
using R = juce::Rectangle<int>;
// Step i's key and velocity controllers are kKey + i and kVel + i, for i from 0 to 31.
constexpr int kKey = ctl::kArpStepKeys;
constexpr int kVel = ctl::kArpStepVels;

// Item texts are kept in list order, so one check compares a whole list, order included.
std::vector<std::string> itemTexts(const juce::ComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.getNumItems(); ++i)
        out.push_back(box.getItemText(i).toStdString());
    return out;
}

// Sets every step's key and velocity parameter, so that a preset's effect shows.
void fillSteps(pages::Rig& rig, float key, float vel)
{
    for (int i = 0; i < 32; ++i)
    {
        rig.setValue(kKey + i, key);
        rig.setValue(kVel + i, vel);
    }
}

// Chooses a list item as a user does: the handler runs, then its slider notifications.
void choosePattern(pages::Rig& rig, int id)
{
    rig.editor->arpPanel.patternList.setSelectedId(id, juce::sendNotificationSync);
    pages::pump();
}

// The layout worked out for a panel of w x h with margin m: 16 columns weighted
// 1, 3, 3, 2 four times, rows of (14 m) / 12 + 1 from the top, two of them at the bottom.
struct ArpLayout
{
    int w, h, m;
    // At the design margin of 13 this is 182 / 12 + 1 = 16 pixels.
    int rowH() const { return (14 * m) / 12 + 1; }
    int columnStart(int j) const
    {
        static const int within[] = {0, 1, 4, 7};
        // Each group of four columns spans 9 weight units, so column j starts at 9 times its group
        // plus 0, 1, 4 or 7 within it. At w = 322, columns 1 to 4 start at 8, 35, 62 and 80,
        // because integer division truncates.
        const int weight = j == 16 ? 36 : 9 * (j / 4) + within[j % 4];
        return (weight * w) / 36;
    }
    R cell(int column, int row) const
    {
        // Row 0 belongs to the pattern list, so steps start at row 1; step 7 sits on row 8, at y =
        // 128 in the design layout.
        return {columnStart(column), row * rowH(), columnStart(column + 1) - columnStart(column), rowH()};
    }
    R bottom(int part, int row) const
    {
        // The bottom controls share the width from the end of the first marker column. At the
        // design size that is 314 pixels from x = 8, cut at 102 and 196 into widths of 94, 94 and
        // 126.
        const int start = columnStart(1), length = w - start;
        const int bounds[] = {start, start + (3 * length) / 10, start + (6 * length) / 10, w};
        // Only row 10 is told apart; any other row lands on the last one. At the design size that
        // is 193 - 16 = 177, with row 10 at 161.
        const int y = row == 10 ? h - 2 * rowH() : h - rowH();
        return {bounds[part], y, bounds[part + 1] - bounds[part], rowH()};
    }
    // The list fills the right third of the top row: 644 / 3 = 214, which leaves 108 of 322.
    R patternList() const { return {(2 * w) / 3, 0, w - (2 * w) / 3, rowH()}; }
};
} // namespace

TEST(ArpPanel, StepLabelsMarkersAndLists)
{
    pages::Rig rig;
    auto& arp = rig.editor->arpPanel;
    for (int i = 0; i < 32; ++i)
    {
        // Each label is the step number in two digits and a colon, so step 7 reads "07:" and step
        // 31 reads "31:".
        const char expected[] = {(char)('0' + i / 10), (char)('0' + i % 10), ':', 0};
        EXPECT_EQ(arp.stepLabels[(size_t)i].getText(), expected);
        EXPECT_EQ(arp.stepMarkers[(size_t)i].getText(), ">");
        // Before any refresh only the first step's marker shows, matching markerStep 0.
        EXPECT_EQ(arp.stepMarkers[(size_t)i].isVisible(), i == 0) << i;
        EXPECT_TRUE(arp.stepLabels[(size_t)i].isVisible());
        EXPECT_EQ(arp.stepLabels[(size_t)i].findColour(juce::Label::textColourId), juce::Colours::black);
    }
    EXPECT_EQ(arp.markerStep, 0);

    EXPECT_EQ(itemTexts(arp.modeList),
              (std::vector<std::string>{"Mode: Chord", "Mode: Duophonic", "Mode: Modulation", "Mode: One Shot",
                                        "Mode: Simple", "Mode: Dynamic"}));
    EXPECT_EQ(itemTexts(arp.syncList), (std::vector<std::string>{"Sync: Off", "Sync: On"}));
    const auto rates = itemTexts(arp.rateList);
    ASSERT_EQ(rates.size(), 21u);
    EXPECT_EQ(rates.front(), "Rate: 1/2*");
    EXPECT_EQ(rates[10], "Rate: 1/16");
    EXPECT_EQ(rates.back(), "Rate: 1/128T");
    // Item ids run from 1, one above the index, so the last of 51 items has id 51; id 1 starts
    // selected.
    ASSERT_EQ(arp.patternList.getNumItems(), 51);
    EXPECT_EQ(arp.patternList.getItemId(50), 51);
    // The trailing space is part of the stored name and is compared as it stands.
    EXPECT_EQ(arp.patternList.getItemText(13), "Duophonic Discovery ");
    EXPECT_EQ(arp.patternList.getItemText(50), "Vel Rise");
    EXPECT_EQ(arp.patternList.getSelectedId(), 1);
    for (auto* box : {&arp.patternList, &arp.rateList, &arp.modeList, &arp.syncList})
    {
        EXPECT_EQ(box->findColour(juce::ComboBox::arrowColourId), juce::Colour(0xff607890));
        EXPECT_EQ(box->findColour(juce::ComboBox::textColourId), juce::Colours::black);
        EXPECT_EQ(&box->getLookAndFeel(), &rig.editor->lookAndFeel2);
        EXPECT_TRUE(box->isVisible());
    }
}

TEST(ArpPanel, KnobRangesLooksAndNames)
{
    pages::Rig rig;
    auto& arp = rig.editor->arpPanel;
    auto& ed = *rig.editor;
    struct Case
    {
        juce::Slider* slider;
        double min, max;
        juce::LookAndFeel* look;
        const char* name;
        int dragPixels;
    };
    // The first and last step knobs stand for each row. Key knobs take 1000 pixels of drag for the
    // full range, the others 250.
    const Case cases[] = {
        {&arp.keySliders[0], 0, 128, &ed.lookAndFeel3, "", 1000},
        {&arp.keySliders[31], 0, 128, &ed.lookAndFeel3, "", 1000},
        {&arp.velSliders[0], 0, 128, &ed.lookAndFeel2, "", 250},
        {&arp.velSliders[31], 0, 128, &ed.lookAndFeel2, "", 250},
        {&arp.lengthSlider, -100, 100, &ed.lookAndFeel4, "Length: ", 250},
        {&arp.swingSlider, -75, 75, &ed.lookAndFeel4, "Swing: ", 250},
        {&arp.stepsSlider, 1, 32, &ed.lookAndFeel4, "Steps: ", 250},
    };
    for (const auto& c : cases)
    {
        // The trace names the failing case by the slider's name and range, since the step knobs
        // have empty names.
        SCOPED_TRACE(c.slider->getName() + " " + juce::String(c.min) + ".." + juce::String(c.max));
        EXPECT_EQ(c.slider->getMinimum(), c.min);
        EXPECT_EQ(c.slider->getMaximum(), c.max);
        EXPECT_EQ(c.slider->getInterval(), 1.0);
        EXPECT_EQ(&c.slider->getLookAndFeel(), c.look);
        EXPECT_EQ(c.slider->getName(), c.name);
        EXPECT_EQ(c.slider->getMouseDragSensitivity(), c.dragPixels);
        EXPECT_EQ(c.slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ(c.slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ(c.slider->findColour(juce::Slider::textBoxTextColourId), juce::Colours::black);
        EXPECT_TRUE(c.slider->isVisible());
        EXPECT_EQ(c.slider->getParentComponent(), &arp);
    }
}

TEST(ArpPanel, LayoutAtDesignAndWindowSizes)
{
    pages::Rig rig;
    auto& arp = rig.editor->arpPanel;

    // The design size, as the layout rules give it.
    rig.layOut(arp, 322, 193, 13);
    EXPECT_EQ(arp.patternList.getBounds(), R(214, 0, 108, 16));
    // These literal bounds at the design size are worked from ArpLayout's rules. Steps 0 and 7
    // share the first column group, step 8 starts the second at x = 80, and step 31 ends the grid
    // at the right edge, 304 + 18 = 322.
    const struct
    {
        int step;
        R marker, label, key, vel;
    } steps[] = {
        {0, {0, 16, 8, 16}, {8, 16, 27, 16}, {35, 16, 27, 16}, {62, 16, 18, 16}},
        {7, {0, 128, 8, 16}, {8, 128, 27, 16}, {35, 128, 27, 16}, {62, 128, 18, 16}},
        {8, {80, 16, 9, 16}, {89, 16, 27, 16}, {116, 16, 27, 16}, {143, 16, 18, 16}},
        {31, {241, 128, 9, 16}, {250, 128, 27, 16}, {277, 128, 27, 16}, {304, 128, 18, 16}},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(arp.stepMarkers[(size_t)s.step].getBounds(), s.marker);
        EXPECT_EQ(arp.stepLabels[(size_t)s.step].getBounds(), s.label);
        EXPECT_EQ(arp.keySliders[(size_t)s.step].getBounds(), s.key);
        EXPECT_EQ(arp.velSliders[(size_t)s.step].getBounds(), s.vel);
    }
    EXPECT_EQ(arp.stepsSlider.getBounds(), R(8, 161, 94, 16));
    EXPECT_EQ(arp.rateList.getBounds(), R(8, 177, 94, 16));
    EXPECT_EQ(arp.lengthSlider.getBounds(), R(102, 161, 94, 16));
    EXPECT_EQ(arp.swingSlider.getBounds(), R(102, 177, 94, 16));
    EXPECT_EQ(arp.modeList.getBounds(), R(196, 161, 126, 16));
    EXPECT_EQ(arp.syncList.getBounds(), R(196, 177, 126, 16));

    // The window's smallest and largest sizes.
    for (const auto& window : {std::make_pair(420, 305), std::make_pair(1680, 1220)})
    {
        const auto layout = pages::windowLayout(window.first, window.second);
        const ArpLayout expected{layout.sequencerPage.getWidth(), layout.sequencerPage.getHeight(), layout.margin};
        SCOPED_TRACE(juce::String(expected.w) + " x " + juce::String(expected.h));
        rig.layOut(arp, layout.sequencerPage, layout.margin);
        EXPECT_EQ(arp.patternList.getBounds(), expected.patternList());
        for (int i = 0; i < 32; ++i)
        {
            // Each column group of four columns holds eight steps: step 8 goes to group 1, row 1,
            // columns 4 to 7.
            const int g = i / 8, row = 1 + i % 8;
            EXPECT_EQ(arp.stepMarkers[(size_t)i].getBounds(), expected.cell(4 * g, row)) << i;
            EXPECT_EQ(arp.stepLabels[(size_t)i].getBounds(), expected.cell(4 * g + 1, row)) << i;
            EXPECT_EQ(arp.keySliders[(size_t)i].getBounds(), expected.cell(4 * g + 2, row)) << i;
            EXPECT_EQ(arp.velSliders[(size_t)i].getBounds(), expected.cell(4 * g + 3, row)) << i;
        }
        EXPECT_EQ(arp.stepsSlider.getBounds(), expected.bottom(0, 10));
        EXPECT_EQ(arp.rateList.getBounds(), expected.bottom(0, 11));
        EXPECT_EQ(arp.lengthSlider.getBounds(), expected.bottom(1, 10));
        EXPECT_EQ(arp.swingSlider.getBounds(), expected.bottom(1, 11));
        EXPECT_EQ(arp.modeList.getBounds(), expected.bottom(2, 10));
        EXPECT_EQ(arp.syncList.getBounds(), expected.bottom(2, 11));
    }
    // The page rectangles themselves are pinned too, so a change in the window layout fails here,
    // not only as shifted panel bounds.
    EXPECT_EQ(pages::windowLayout(420, 305).sequencerPage, R(131, 119, 160, 97));
    EXPECT_EQ(pages::windowLayout(1680, 1220).sequencerPage, R(519, 475, 644, 385));
}

TEST(ArpPanel, PresetsFillStepsStepCountAndMode)
{
    pages::Rig rig;
    auto& arp = rig.editor->arpPanel;
    auto& ed = *rig.editor;
    struct Case
    {
        int item;
        int steps;
        const char* mode;
        bool velocitiesApplied;
        bool noteNames;
    };
    const Case cases[] = {
        {32, 8, "Mode: Simple", false, false},      // "Bass Roller 1": stored 7, keys only
        {42, 12, "Mode: Simple", false, false},     // "Riff 3": stored 11
        {34, 8, "Mode: Duophonic", true, true},     // "Duo 1"
        {38, 16, "Mode: Duophonic", true, true},    // "Duo 5": 16 stays 16
        {2, 16, "Mode: Simple", true, false},       // "Street Dreams": mode number 1
        {39, 32, "Mode: One Shot", true, false},    // "Harp-ish": ties stored as 129
        {50, 8, "Mode: Simple", true, false},       // "Vel Echo": mode number 0, velocities 129
        {45, 16, "Mode: Duophonic", true, true},    // "Stabs 3"
    };
    for (const auto& c : cases)
    {
        // Item ids count from 1, so the table row is item - 1.
        const ArpPatternRow& row = arpPatternRows[(size_t)c.item - 1];
        SCOPED_TRACE(row.name);
        // Every case starts from the same filled steps and a step count of 3. None of the expected
        // counts is 3, so a value the preset failed to write shows.
        fillSteps(rig, 77.0f, 77.0f);
        rig.setValue(ctl::kArpSteps, 3.0f);
        choosePattern(rig, c.item);

        EXPECT_EQ(arp.stepsSlider.getValue(), c.steps);
        EXPECT_EQ(rig.value(ctl::kArpSteps), (float)c.steps);
        EXPECT_EQ(arp.modeList.getText(), c.mode);
        EXPECT_EQ(rig.parameter(ctl::kArpMode).getCurrentValueAsText(), c.mode);
        // The velocity row shows note names exactly for the duophonic presets.
        EXPECT_EQ(&arp.velSliders[5].getLookAndFeel(), c.noteNames ? (juce::LookAndFeel*)&ed.lookAndFeel3
                                                                   : (juce::LookAndFeel*)&ed.lookAndFeel2);
        for (int i = 0; i < 32; ++i)
        {
            // A stored value above 128, such as a tie stored as 129, shows and is stored as 128.
            // Velocities that a preset leaves out come back as 0, not as the 77 filled in.
            const int key = std::min<int>(row.keys[(size_t)i], 128);
            const int vel = c.velocitiesApplied ? std::min<int>(row.vels[(size_t)i], 128) : 0;
            EXPECT_EQ(arp.keySliders[(size_t)i].getValue(), key) << "step " << i;
            EXPECT_EQ(arp.velSliders[(size_t)i].getValue(), vel) << "step " << i;
            EXPECT_EQ(rig.value(kKey + i), (float)key) << "step " << i;
            EXPECT_EQ(rig.value(kVel + i), (float)vel) << "step " << i;
        }
        // The engine holds the steps as key / 128 and velocity / 129.
        EXPECT_FLOAT_EQ(rig.processor->engine->controllers[kKey], std::min<int>(row.keys[0], 128) / 128.0f);
        // Rate, sync, length and swing are not the preset's business; the list keeps it.
        EXPECT_EQ(arp.patternList.getSelectedId(), c.item);
    }
}

TEST(ArpPanel, UserPatternAndReselectionChangeNothing)
{
    pages::Rig rig;
    fillSteps(rig, 77.0f, 66.0f);
    rig.setValue(ctl::kArpSteps, 3.0f);

    choosePattern(rig, 32);
    choosePattern(rig, 1);   // "User Pattern"
    // Afterwards step 1's key is 0 and the count is 8, the count item 32 gives, not the 77 and 3
    // set before.
    EXPECT_EQ(rig.value(kKey + 1), 0.0f);
    EXPECT_EQ(rig.value(ctl::kArpSteps), 8.0f);

    // After a change by hand, choosing the same item again applies nothing.
    choosePattern(rig, 32);
    rig.setValue(kKey + 1, 50.0f);
    rig.setValue(ctl::kArpSteps, 5.0f);
    choosePattern(rig, 32);
    EXPECT_EQ(rig.value(kKey + 1), 50.0f);
    EXPECT_EQ(rig.value(ctl::kArpSteps), 5.0f);

    // "User Pattern" leaves a hand-made pattern alone.
    choosePattern(rig, 1);
    EXPECT_EQ(rig.value(kKey + 1), 50.0f);
    EXPECT_EQ(rig.value(ctl::kArpSteps), 5.0f);
}

TEST(ArpPanel, OpeningTheEditorChangesNoStep)
{
    pages::Rig rig;
    fillSteps(rig, 60.0f, 129.0f);
    rig.setValue(kKey + 3, 128.0f);
    rig.setValue(ctl::kArpSteps, 5.0f);
    // A new editor is built over values set beforehand; the checks below show that building it
    // writes none of them back.
    rig.editor = std::make_unique<VelmoraAudioProcessorEditor>(*rig.processor);
    pages::pump();
    auto& arp = rig.editor->arpPanel;

    // A key of 128 shows 128; a velocity of 129 shows 128 and stays 129.
    EXPECT_EQ(arp.keySliders[0].getValue(), 60.0);
    EXPECT_EQ(arp.keySliders[3].getValue(), 128.0);
    EXPECT_EQ(rig.value(kKey + 3), 128.0f);
    EXPECT_EQ(arp.velSliders[0].getValue(), 128.0);
    EXPECT_EQ(rig.value(kVel), 129.0f);
    EXPECT_EQ(rig.value(ctl::kArpSteps), 5.0f);

    // Touching the knob: the parameter follows and stays within the knob's range.
    rig.layOut(arp, 322, 193, 13);
    auto& vel = arp.velSliders[0];
    const juce::Point<float> centre(vel.getWidth() / 2.0f, vel.getHeight() / 2.0f);
    // Dragging down 50 pixels from the centre lowers the rotary knob below its maximum, which
    // moves the parameter off 129.
    pages::drag(vel, centre, centre + juce::Point<float>(0.0f, 50.0f), true);
    EXPECT_LT(vel.getValue(), 128.0);
    EXPECT_EQ(rig.value(kVel), (float)vel.getValue());

    // A parameter moved to 129 afterwards shows 128 and keeps its value.
    rig.setValue(kVel + 1, 129.0f);
    EXPECT_EQ(arp.velSliders[1].getValue(), 128.0);
    // The pump lets any queued slider notification run, and the parameter still keeps 129 rather
    // than the 128 shown.
    pages::pump();
    EXPECT_EQ(rig.value(kVel + 1), 129.0f);
}

TEST(ArpPanel, DuophonicShowsTheVelocityRowAsNotes)
{
    pages::Rig rig;
    auto& arp = rig.editor->arpPanel;
    auto& ed = *rig.editor;
    // Checks that all 32 velocity knobs share one look, and returns that look.
    const auto velocityLook = [&] {
        juce::LookAndFeel* look = &arp.velSliders[0].getLookAndFeel();
        for (auto& vel : arp.velSliders)
            EXPECT_EQ(&vel.getLookAndFeel(), look);
        return look;
    };

    // Mode ids follow the list, so 2 is Duophonic and 5 is Simple. The look changes at once, while
    // the list and the parameter follow after the pump.
    arp.setMode(2);
    EXPECT_EQ(velocityLook(), &ed.lookAndFeel3);
    pages::pump();
    EXPECT_EQ(arp.modeList.getSelectedId(), 2);
    EXPECT_EQ(rig.parameter(ctl::kArpMode).getCurrentValueAsText(), "Mode: Duophonic");

    arp.setMode(5);
    EXPECT_EQ(velocityLook(), &ed.lookAndFeel2);

    // A preset in another mode switches the row back to numbers.
    choosePattern(rig, 34);   // "Duo 1"
    EXPECT_EQ(velocityLook(), &ed.lookAndFeel3);
    choosePattern(rig, 2);    // "Street Dreams"
    EXPECT_EQ(velocityLook(), &ed.lookAndFeel2);

    // Choosing the mode by hand changes the parameter only.
    arp.modeList.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(rig.parameter(ctl::kArpMode).getCurrentValueAsText(), "Mode: Duophonic");
    // The look stays as numbers: only setMode and presets swap it.
    EXPECT_EQ(velocityLook(), &ed.lookAndFeel2);
}

TEST(ArpPanel, TeardownWithPresetNotificationsPending)
{
    auto rig = std::make_unique<pages::Rig>();
    const float steps = rig->value(ctl::kArpSteps);
    const float key = rig->value(kKey);
    // Item 39 fills 32 steps, so its handler queues a notification for each knob; the editor is
    // destroyed before any of them is delivered.
    rig->editor->arpPanel.patternList.setSelectedId(39, juce::sendNotificationSync);
    rig->editor.reset();   // 65 slider and list notifications still queued
    pages::pump();
    // None of them reached a parameter.
    EXPECT_EQ(rig->value(ctl::kArpSteps), steps);
    EXPECT_EQ(rig->value(kKey), key);
    // The processor is destroyed only after the pump, so the pumped notifications ran while it
    // still existed.
    rig.reset();
}

TEST(ArpPanel, TheEditorsRefreshMovesTheMarker)
{
    pages::Rig rig;
    auto& arp = rig.editor->arpPanel;
    auto& engine = *rig.processor->engine;
    const auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < 32; ++i)
            if (arp.stepMarkers[(size_t)i].isVisible())
                out.push_back(i);
        return out;
    };
    // Runs the editor's refresh by hand instead of waiting for its timer.
    const auto tick = [&] { EditorTestAccess::tick(*rig.editor); };
    // The flag is cleared first, because a raised flag puts the marker back on step 0, as the end
    // of this test shows.
    rig.processor->presetChanged = 0;

    engine.notesPlaying = 1;
    engine.arpStep = 5;
    tick();
    EXPECT_EQ(arp.markerStep, 5);
    EXPECT_EQ(shown(), std::vector<int>{5});
    engine.arpStep = 40;   // beyond the grid: the last marker
    tick();
    EXPECT_EQ(shown(), std::vector<int>{31});
    engine.arpStep = -1;   // the arpeggiator off: the marker stays
    tick();
    EXPECT_EQ(shown(), std::vector<int>{31});
    engine.notesPlaying = 0;
    engine.arpStep = 3;
    tick();
    // With no notes playing, the marker ignores the engine's step and stays where it was.
    EXPECT_EQ(arp.markerStep, 31);

    // A patch push puts it back on the first step.
    rig.processor->presetChanged = 1;
    tick();
    EXPECT_EQ(arp.markerStep, 0);
    EXPECT_EQ(shown(), std::vector<int>{0});
}
