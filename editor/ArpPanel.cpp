/*
 * Builds the sequencer page: 32 steps in four groups of eight, each step with a play marker, a
 * number label, a key knob and a velocity knob bound to its parameter, plus the pattern, rate,
 * mode and sync lists and the steps, length and swing knobs. The constructor binds each control
 * first, then narrows the slider ranges and reloads the step values they show. Choosing a pattern
 * item fills the steps, the step count and the mode from the preset records, all through
 * asynchronous notifications. resized places everything on a grid of equal rows sized from the
 * editor's margin.
 */
#include "ArpPanel.h"

#include "ArpPresets.h"
#include "ControllerIds.h"
#include "PluginEditor.h"
#include "Spans.h"

namespace
{
const juce::Colour kArrowColour{0xff607890};

void styleStepKnob(juce::Slider& slider)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setColour(juce::Slider::textBoxTextColourId, juce::Colours::black);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
}

// A step's shown value from its parameter: keys 0..127 and velocities 0..129 come back
// as themselves, a key of 128 as 129; the slider's range then caps the shown value.
double shownStepValue(juce::AudioProcessorValueTreeState& state, int controllerId)
{
    // A missing parameter reads as 0. getValue is normalised 0..1, so a stored 1.0 decodes to 129.
    auto* parameter = state.getParameter(juce::String(controllerId));
    return parameter != nullptr ? (double)arpStepValue(parameter->getValue()) : 0.0;
}

// Preset step counts 7, 11 and 15 are played one longer.
int playedStepCount(int stored)
{
    // The built-in rows with these counts list one step more than stored, so a stored 15 plays all
    // 16 listed steps; 16 and 32 pass through.
    switch (stored)
    {
    case 7: return 8;
    case 11: return 12;
    case 15: return 16;
    default: return stored;
    }
}

// Item ids of modeList. These are not the stored mode numbers of the pattern records;
// applyPatternPreset maps one to the other.
constexpr int kModeDuophonic = 2;
constexpr int kModeOneShot = 4;
constexpr int kModeSimple = 5;
} // namespace

ArpPanel::ArpPanel(VelmoraAudioProcessorEditor* e)
    : HasAttachments(e->processor.parameters), editor(e)
{
    auto& state = e->processor.parameters;
    for (int i = 0; i < kSteps; ++i)
    {
        auto& key = keySliders[(size_t)i];
        auto& vel = velSliders[(size_t)i];
        auto& label = stepLabels[(size_t)i];
        auto& marker = stepMarkers[(size_t)i];

        attach(ctl::kArpStepKeys + i, key);
        attach(ctl::kArpStepVels + i, vel);

        label.setText(juce::String(i).paddedLeft('0', 2) + ":", juce::dontSendNotification);
        label.setColour(juce::Label::textColourId, juce::Colours::black);
        label.setLookAndFeel(&editor->lookAndFeel2);
        addAndMakeVisible(label);

        marker.setText(">", juce::dontSendNotification);
        marker.setColour(juce::Label::textColourId, juce::Colours::black);
        marker.setLookAndFeel(&editor->lookAndFeel2);
        // Markers start hidden. Only the marker of markerStep is shown, which is step 0 until the
        // marker moves.
        addChildComponent(marker);

        // The slider ranges replace the parameter ranges the bindings gave them.
        key.setRange(0.0, 128.0, 1.0);
        // Set after the range change, so the knob shows the step as arpStepValue decodes it,
        // capped at 128.
        key.setValue(shownStepValue(state, ctl::kArpStepKeys + i), juce::sendNotificationAsync);
        styleStepKnob(key);
        // 1000 pixels of drag cover the whole 0..128 range, about 8 pixels per key.
        key.setMouseDragSensitivity(1000);
        key.setLookAndFeel(&editor->lookAndFeel3);
        addAndMakeVisible(key);

        // setMode later switches this between lookAndFeel2 and lookAndFeel3.
        vel.setLookAndFeel(&editor->lookAndFeel2);
        vel.setRange(0.0, 128.0, 1.0);
        vel.setValue(shownStepValue(state, ctl::kArpStepVels + i), juce::sendNotificationAsync);
        styleStepKnob(vel);
        addAndMakeVisible(vel);
    }
    stepMarkers[(size_t)markerStep].setVisible(true);

    attach(ctl::kArpRate, rateList);
    attach(ctl::kArpMode, modeList);
    attach(ctl::kArpSync, syncList);
    attach(ctl::kArpLength, lengthSlider);
    attach(ctl::kArpSwing, swingSlider);
    attach(ctl::kArpSteps, stepsSlider);

    for (auto* box : {&patternList, &rateList, &modeList, &syncList})
    {
        box->setLookAndFeel(&editor->lookAndFeel2);
        box->setColour(juce::ComboBox::arrowColourId, kArrowColour);
        box->setColour(juce::ComboBox::textColourId, juce::Colours::black);
        addAndMakeVisible(*box);
    }

    for (auto* slider : {&lengthSlider, &swingSlider, &stepsSlider})
    {
        slider->setLookAndFeel(&editor->lookAndFeel4);
        styleStepKnob(*slider);
        // All three get -100..100 here, and steps and swing are narrowed right after, so only
        // length keeps this range.
        slider->setRange(-100.0, 100.0, 1.0);
        addAndMakeVisible(*slider);
    }
    stepsSlider.setRange(1.0, 32.0, 1.0);
    swingSlider.setRange(-75.0, 75.0, 1.0);
    stepsSlider.setName("Steps: ");
    lengthSlider.setName("Length: ");
    swingSlider.setName("Swing: ");

    const auto& records = arppresets();
    for (size_t r = 0; r < records.size(); ++r)
    {
        const preset& record = records[r];
        // Latin-1: each byte one character; at most the 32 bytes of the field.
        juce::String name;
        for (size_t b = 0; b < sizeof(record.name) && record.name[b] != 0; ++b)
            name += (juce::juce_wchar)(unsigned char)record.name[b];
        // The item id is the record index plus one, since id 0 means no selection in a ComboBox.
        patternList.addItem(name, (int)r + 1);
    }
    patternList.onChange = [this] { applyPatternPreset(); };
    // Selects the User Pattern. applyPatternPreset returns at once for id 1, so opening the page
    // keeps the step values loaded above.
    patternList.setSelectedId(1, juce::sendNotificationAsync);
}

ArpPanel::~ArpPanel()
{
    // Runs in the body so the bindings go while the sliders and boxes they hold still exist. The
    // HasAttachments base is destroyed only after the members.
    DiscardAttachments();
}

void ArpPanel::applyPatternPreset()
{
    const int id = patternList.getSelectedId();
    const auto& records = arppresets();
    // Id 1 (the User Pattern), no selection (0) and ids past the list leave the steps as they are.
    if (id < 2 || id > (int)records.size())
        return;
    const preset& record = records[(size_t)id - 1];

    // Example: a stored fraction 15/32 decodes to 15 and plays as 16 steps.
    stepsSlider.setValue(playedStepCount(arpStoredStepCount(record)), juce::sendNotificationAsync);

    // Stored mode 5 gives mode item 5, 2 gives 4 and 6 gives 2. Any other number, such as the 1 or
    // 0 most rows hold, falls back to item 5.
    switch (arpStoredMode(record))
    {
    case 5:
        // Keys only: every velocity goes to 0.
        setMode(kModeSimple);
        for (int i = 0; i < kSteps; ++i)
        {
            keySliders[(size_t)i].setValue(arpStepKey(record, i), juce::sendNotificationAsync);
            velSliders[(size_t)i].setValue(0.0, juce::sendNotificationAsync);
        }
        return;
    case 2: setMode(kModeOneShot); break;
    case 6: setMode(kModeDuophonic); break;
    default: setMode(kModeSimple); break;
    }
    for (int i = 0; i < kSteps; ++i)
    {
        keySliders[(size_t)i].setValue(arpStepKey(record, i), juce::sendNotificationAsync);
        velSliders[(size_t)i].setValue(arpStepVel(record, i), juce::sendNotificationAsync);
    }
}

void ArpPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int m = editor->margin;
    // With a margin of 12 a row is 14 × 12 / 12 + 1 = 15 pixels.
    const int rowH = (14 * m) / 12 + 1;
    // Rows 0..9 count down from the top. Rows 10 and 11 sit at the bottom edge, row 10 at H −
    // 2·rowH and row 11 at H − rowH.
    const auto rowY = [&](int row) { return row <= 9 ? row * rowH : H - (11 - row + 1) * rowH; };

    const spans thirds = fromSplit({0, W}, 3);
    patternList.setBounds(thirds[2].start, rowY(0), thirds[2].end - thirds[2].start, rowH);

    // Sixteen columns in four groups weighted 1:3:3:2 for marker, label, key and velocity, one
    // group for each eight steps.
    const spans columns = fromProportionalSplit({0, W}, {1, 3, 3, 2, 1, 3, 3, 2, 1, 3, 3, 2, 1, 3, 3, 2});
    const auto cell = [&](int column, int row) {
        const span& c = columns[(size_t)column];
        return juce::Rectangle<int>(c.start, rowY(row), c.end - c.start, rowH);
    };
    for (int i = 0; i < kSteps; ++i)
    {
        // Step 13 falls in group 1 and row 6, so it takes columns 4 to 7.
        const int group = i / 8;
        const int row = 1 + i % 8;
        stepMarkers[(size_t)i].setBounds(cell(4 * group, row));
        stepLabels[(size_t)i].setBounds(cell(4 * group + 1, row));
        keySliders[(size_t)i].setBounds(cell(4 * group + 2, row));
        velSliders[(size_t)i].setBounds(cell(4 * group + 3, row));
    }

    // The bottom controls start where the first marker column ends and share the rest 3:3:4.
    const spans bottom = fromProportionalSplit({columns[0].end, W}, {3, 3, 4});
    const auto bottomCell = [&](int part, int row) {
        const span& c = bottom[(size_t)part];
        return juce::Rectangle<int>(c.start, rowY(row), c.end - c.start, rowH);
    };
    stepsSlider.setBounds(bottomCell(0, 10));
    rateList.setBounds(bottomCell(0, 11));
    lengthSlider.setBounds(bottomCell(1, 10));
    swingSlider.setBounds(bottomCell(1, 11));
    modeList.setBounds(bottomCell(2, 10));
    syncList.setBounds(bottomCell(2, 11));
}

void ArpPanel::parameterChanged(const juce::String&, float) {}

void ArpPanel::setMode(int m)
{
    // With the duophonic item the velocity row uses lookAndFeel3, the same as the key row. Every
    // other item returns it to lookAndFeel2.
    modeList.setSelectedId(m, juce::sendNotificationAsync);
    // The duophonic second line plays the velocity row as keys: show it as note names.
    auto* look = m == kModeDuophonic ? static_cast<juce::LookAndFeel*>(&editor->lookAndFeel3)
                                     : static_cast<juce::LookAndFeel*>(&editor->lookAndFeel2);
    for (auto& vel : velSliders)
        vel.setLookAndFeel(look);
}
