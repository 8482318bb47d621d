#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ControllerIds.h"
#include "EditorTestAccess.h"

namespace
{
constexpr int kShapes[3] = {33, 42, 51};

int shapeShown(EditorRig& rig, int id)
{
    int shown = -1;
    for (int choice = 0; choice < 4; ++choice)
        if (rig.button(choice * 1000 + id).getToggleState())
        {
            EXPECT_EQ(shown, -1) << "two shapes on for " << id;
            shown = choice;
        }
    return shown;
}

int visibleMarker(EditorRig& rig)
{
    int visible = -1;
    for (size_t i = 0; i < rig.e().arpPanel.stepMarkers.size(); ++i)
        if (rig.e().arpPanel.stepMarkers[i].isVisible())
        {
            EXPECT_EQ(visible, -1) << "two markers visible";
            visible = (int)i;
        }
    return visible;
}

void setComment(preset& record, const char* bytes, size_t n)
{
    std::memset(record.comment, 0, sizeof(record.comment));
    std::memcpy(record.comment, bytes, n);
}

// Counts the change messages a slider sends.
struct ChangeCounter : juce::Slider::Listener
{
    int changes = 0;
    void sliderValueChanged(juce::Slider*) override { ++changes; }
};

// The patch list with its 128 entries, filled here when the editor has not yet filled it.
juce::ComboBox& filledPatchList(VelmoraAudioProcessorEditor& e)
{
    auto& list = e.mainPanel.patchList;
    if (list.getNumItems() == 0)
        for (int i = 0; i < 128; ++i)
            list.addItem("Patch " + juce::String(i + 1), i + 1);
    return list;
}
} // namespace

TEST(EditorRefresh, ShapeChangeSwitchesOnlyItsOwnGroup)
{
    EditorRig rig;
    auto& e = rig.e();
    e.parameterChanged("33", 1.0f);
    e.parameterChanged("51", 3.0f);
    e.parameterChanged("42", 0.0f);
    e.parameterChanged("42", 2.0f);
    EXPECT_EQ(shapeShown(rig, 42), 2);
    EXPECT_EQ(shapeShown(rig, 33), 1);
    EXPECT_EQ(shapeShown(rig, 51), 3);

    // Keys of no button change nothing: a choice out of range, an id without shapes,
    // an id text without digits (key 0, which used to reach the first generated button).
    e.parameterChanged("42", 7.0f);
    e.parameterChanged("42", -1.0f);
    e.parameterChanged("28", 1.0f);
    e.parameterChanged("", 0.0f);
    e.parameterChanged("x", 0.033f);
    e.parameterChanged("33", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(shapeShown(rig, 33), 1);
    EXPECT_EQ(shapeShown(rig, 42), 2);
    EXPECT_EQ(shapeShown(rig, 51), 3);
}

TEST(EditorRefresh, ShapeChangeFromAnotherThreadArrivesOnTheMessageThread)
{
    EditorRig rig;
    auto& e = rig.e();
    // Take the first patch push now, so the editor's own timer, which may fire while
    // the test waits, has nothing to show over the change under test.
    rig.tick();
    e.parameterChanged("42", 0.0f);
    std::thread other([&] { e.parameterChanged("42", 3.0f); });
    other.join();
    EXPECT_EQ(shapeShown(rig, 42), 0) << "components are not touched off the message thread";
    // The hand-over is a posted message: wait for it, within a generous bound, so a
    // loaded machine does not fail the test.
    for (int waited = 0; waited < 5000 && shapeShown(rig, 42) != 3; waited += 10)
        pumpMessages(10);
    EXPECT_EQ(shapeShown(rig, 42), 3);

    // A change still on its way when the editor closes is dropped.
    std::thread late([&] { e.parameterChanged("51", 1.0f); });
    late.join();
    rig.editor.reset();
    pumpMessages();
}

TEST(EditorRefresh, FirstTickShowsThePushedPatch)
{
    EditorRig rig;
    auto& e = rig.e();
    ASSERT_NE(rig.processor->presetChanged.load(), 0) << "the processor announces its first patch";
    e.mainPanel.commentsEditor.setText("stale");
    e.arpPanel.stepMarkers[(size_t)e.arpPanel.markerStep].setVisible(false);
    e.arpPanel.markerStep = 9;
    e.arpPanel.stepMarkers[9].setVisible(true);
    rig.tick();

    EXPECT_EQ(rig.processor->presetChanged.load(), 0);
    EXPECT_EQ(e.mainPanel.commentsEditor.getText(), "");   // "Init Patch" has no comment
    for (int id : kShapes)
        EXPECT_EQ(shapeShown(rig, id), (int)rig.processor->parameters.getRawParameterValue(juce::String(id))->load())
            << id;
    EXPECT_EQ(e.arpPanel.markerStep, 0);
    EXPECT_EQ(visibleMarker(rig), 0);

    // Without a raised flag the next tick leaves the displays alone.
    setComment(rig.engine().presets[rig.engine().currentProgram], "new", 3);
    rig.tick();
    EXPECT_EQ(e.mainPanel.commentsEditor.getText(), "");
}

TEST(EditorRefresh, CommentIsLatin1AndEndsWithItsField)
{
    EditorRig rig;
    auto& e = rig.e();
    preset& record = rig.engine().presets[rig.engine().currentProgram];
    struct Case
    {
        std::string bytes;
        juce::String text;
    };
    const std::string full(480, 'q');
    const Case cases[] = {
        {"Caf\xe9 au lait", juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9 au lait"))},
        {"", ""},
        {"line one\nline two", "line one\nline two"},
        // All 480 bytes used and no terminator: the comment stops at the field's end,
        // not in the controller values after it.
        {full, juce::String(full)},
    };
    for (const Case& c : cases)
    {
        setComment(record, c.bytes.data(), c.bytes.size());
        if (c.bytes.size() == sizeof(record.comment))
        {
            ASSERT_NE(record.controllers[18] + record.controllers[19], 0.0f) << "bytes follow the field";
        }
        rig.processor->presetChanged = 1;
        rig.tick();
        EXPECT_EQ(e.mainPanel.commentsEditor.getText(), c.text) << c.bytes.size();
    }
}

TEST(EditorRefresh, WheelsFollowMidiWithoutWritingBack)
{
    EditorRig rig;
    auto& e = rig.e();
    ChangeCounter bendChanges, wheelChanges;
    e.keyboardPanel.bender.setRange(-1.0, 1.0, 0.0);   // the panel's own ranges
    e.keyboardPanel.wheel.setRange(0.0, 1.0, 0.0);
    e.keyboardPanel.bender.addListener(&bendChanges);
    e.keyboardPanel.wheel.addListener(&wheelChanges);

    rig.processor->setPitchBend(-0.5);
    rig.processor->setModWheel(0.25);
    rig.tick();
    EXPECT_EQ(e.keyboardPanel.wheel.getValue(), 0.0) << "no flag, no move";

    rig.processor->controllersMoved = 1;
    rig.tick();
    EXPECT_EQ(rig.processor->controllersMoved.load(), 0);
    EXPECT_DOUBLE_EQ(e.keyboardPanel.bender.getValue(), -0.5);
    EXPECT_DOUBLE_EQ(e.keyboardPanel.wheel.getValue(), 0.25);

    // Newer MIDI before the message loop runs: nothing may put the older values back.
    rig.processor->setModWheel(0.75);
    rig.processor->setPitchBend(0.125);
    pumpMessages();
    EXPECT_EQ(bendChanges.changes, 0);
    EXPECT_EQ(wheelChanges.changes, 0);
    EXPECT_DOUBLE_EQ(rig.processor->getModWheel(), 0.75);
    EXPECT_DOUBLE_EQ(rig.processor->getPitchBend(), 0.125);
    e.keyboardPanel.bender.removeListener(&bendChanges);
    e.keyboardPanel.wheel.removeListener(&wheelChanges);
}

// MIDI moves the bend and the wheel on the audio thread while the editor's timer runs on
// the message thread, as often as it can. Wherever its ticks fall inside a block, one
// more tick after the block shows the values that block sent.
TEST(EditorRefresh, WheelsShowTheLastMidiValuesWhileBlocksRender)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& processor = *rig.processor;
    processor.prepareToPlay(44100.0, 2048);
    // Effects on, so that a block lasts long enough for ticks to fall inside it.
    for (int id : {ctl::kReverbOn, ctl::kDelayOn, ctl::kPhaserOn})
        processor.changeController(id, 1.0f);

    constexpr int kRounds = 60;
    auto bendOf = [](int round) { return (round * 613 + 100) % 16384; };
    auto wheelOf = [](int round) { return (round * 37 + 1) % 128; };
    std::atomic<int> go{-1}, done{-1};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 2048);
        for (int round = 0; round < kRounds; ++round)
        {
            while (go.load() < round)
                std::this_thread::yield();
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::pitchWheel(1, bendOf(round)), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, wheelOf(round)), 0);
            processor.processBlock(buffer, midi);
            done.store(round);
        }
    });

    int wrong = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        go.store(round);
        while (done.load() < round)
            rig.tick();
        rig.tick();
        const double bend = (double)(bendOf(round) - 8192) / 8192.0;
        const double wheel = (double)wheelOf(round) / 127.0;
        if (e.keyboardPanel.bender.getValue() != bend || e.keyboardPanel.wheel.getValue() != wheel)
            ++wrong;
    }
    audio.join();
    EXPECT_EQ(wrong, 0) << "of " << kRounds << " rounds";
}

TEST(EditorRefresh, StepMarkerFollowsThePlayingStep)
{
    EditorRig rig;
    auto& e = rig.e();
    rig.tick();
    Vexo& engine = rig.engine();
    struct Step
    {
        int playing;
        int arpStep;
        bool pushPatch;
        int marker;
    };
    for (const Step& s : {Step{1, 5, false, 5}, Step{1, 31, false, 31}, Step{1, 40, false, 31}, Step{0, 7, false, 31},
                          Step{1, -1, false, 31}, Step{1, 12, false, 12}, Step{0, 3, true, 0}})
    {
        engine.notesPlaying = (uint8_t)s.playing;
        engine.arpStep = s.arpStep;
        if (s.pushPatch)
            rig.processor->presetChanged = 1;
        rig.processor->publishEditorValues();   // as the block that played the step does
        rig.tick();
        EXPECT_EQ(e.arpPanel.markerStep, s.marker) << s.playing << " " << s.arpStep;
        EXPECT_EQ(visibleMarker(rig), s.marker) << s.playing << " " << s.arpStep;
    }
}

TEST(EditorRefresh, LoadedStateRefillsAndReselectsTheCurrentPatch)
{
    EditorRig rig;
    auto& e = rig.e();
    rig.tick();
    auto& list = filledPatchList(e);
    rig.engine().currentProgram = 5;
    rig.processor->stateLoaded = 1;
    rig.tick();
    EXPECT_EQ(rig.processor->stateLoaded.load(), 0);
    EXPECT_EQ(list.getSelectedId(), 6);
}

TEST(EditorRefresh, ProgramOutsideTheBankDoesNoHarm)
{
    EditorRig rig;
    auto& e = rig.e();
    rig.tick();
    auto& list = filledPatchList(e);
    list.setSelectedId(3, juce::dontSendNotification);
    e.mainPanel.commentsEditor.setText("kept");
    const int saved = rig.engine().currentProgram;
    for (int program : {-1, 128, 100000})
    {
        rig.engine().currentProgram = program;
        rig.processor->presetChanged = 1;
        rig.processor->stateLoaded = 1;
        rig.tick();
        EXPECT_EQ(rig.processor->presetChanged.load(), 0);
        EXPECT_EQ(rig.processor->stateLoaded.load(), 0);
        EXPECT_EQ(e.mainPanel.commentsEditor.getText(), "kept") << program;
        EXPECT_EQ(e.arpPanel.markerStep, 0);
    }
    rig.engine().currentProgram = saved;
}
