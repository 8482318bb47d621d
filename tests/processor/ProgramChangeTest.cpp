// Parameter dispatch and program changes, including the hand-over with a rendering thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "AlertRecorder.h"
#include "ControllerIds.h"
#include "HandOver.h"
#include "ProcessorHarness.h"
#include "TempFolder.h"
#include "WavBuilder.h"

using harness::nameInstrument;
using harness::noteOff;
using harness::noteOn;
using harness::Rig;

namespace
{
// Records, for every change of one parameter, whether a loader held the engine.
struct LoadingWatcher : juce::AudioProcessorParameter::Listener
{
    Vexo& engine;
    std::vector<int> seen;
    explicit LoadingWatcher(Vexo& e) : engine(e) {}
    void parameterValueChanged(int, float) override { seen.push_back(engine.loadingPatch.load()); }
    void parameterGestureChanged(int, bool) override {}
};

// A mono 16-bit sine of the given frequency, one second at 44.1 kHz.
wav::Bytes sine(double frequency)
{
    std::vector<int16_t> values(44100);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (int16_t)std::lround(16384.0 * std::sin(2.0 * 3.141592653589793 * frequency * (double)i / 44100.0));
    return wav::pcm16File(1, 44100, values);
}

// A temporary folder with two instruments, "low.sfz" and "high.sfz".
struct InstrumentFolder
{
    TempFolder dir;
    std::string path = dir.path() + "/";
    InstrumentFolder()
    {
        dir.write("low.wav", sine(220.0));
        dir.write("high.wav", sine(880.0));
        dir.write("low.sfz", "<region> sample=low.wav pitch_keycenter=57\n");
        dir.write("high.sfz", "<region> sample=high.wav pitch_keycenter=81\n");
    }
};
} // namespace

TEST(ProgramChange, SameProgramShortcutKeepsTheInstrumentAndPushesStoredValues)
{
    Rig r;
    r.fakeInstrument();
    region* loaded = r.e.regions;
    voice& v = r.seedVoice(4, 60);
    const float stored = r.e.presets[0].controllers[ctl::kVolume];
    auto* volume = r.p->parameters.getParameter("74");
    volume->setValueNotifyingHost(stored == 0.25f ? 0.75f : 0.25f);
    ASSERT_NE(r.e.controllers[ctl::kVolume], stored);

    LoadingWatcher watcher(r.e);
    volume->addListener(&watcher);
    r.p->presetChanged = 0;
    r.p->setCurrentProgram(0);
    volume->removeListener(&watcher);

    EXPECT_EQ(r.e.regions, loaded);
    EXPECT_EQ(r.e.regionCount, 1);
    EXPECT_EQ(v.active, 1);   // no reset, no silent block
    EXPECT_EQ(r.e.controllers[ctl::kVolume], stored);
    EXPECT_EQ(volume->getValue(), volume->convertTo0to1(volume->convertFrom0to1(stored)));
    EXPECT_EQ(r.p->presetChanged.load(), 1);
    EXPECT_EQ(watcher.seen, std::vector<int>({0}));
}

TEST(ProgramChange, OutOfRangeProgramsChangeNothing)
{
    Rig r;
    r.fakeInstrument();
    r.p->setCurrentProgram(5);
    r.p->presetChanged = 0;
    for (int program : {128, -1, 1000, -129})
    {
        r.p->setCurrentProgram(program);
        EXPECT_EQ(r.p->getCurrentProgram(), 5) << program;
        EXPECT_EQ(r.p->presetChanged.load(), 0) << program;
    }
}

TEST(ProgramChange, PresetParameterSelectsItsItem)
{
    Rig r;
    auto* presetParam = r.p->parameters.getParameter("322");
    struct Case
    {
        float normalised;
        int program;
    };
    for (Case c : {Case{1.0f, 127}, Case{0.5f, 63}, Case{0.0f, 0}, Case{3.0f / 127.0f, 3}, Case{126.0f / 127.0f, 126}})
    {
        presetParam->setValueNotifyingHost(c.normalised);
        EXPECT_EQ(r.p->getCurrentProgram(), c.program) << c.normalised;
    }
    auto* choice = dynamic_cast<juce::AudioParameterChoice*>(presetParam);
    ASSERT_NE(choice, nullptr);
    for (int item : {1, 17, 64, 100})
    {
        *choice = item;
        EXPECT_EQ(r.p->getCurrentProgram(), item);
    }
}

TEST(ProgramChange, FullPathResetsAndPushesUnderTheHandOver)
{
    Rig r;
    // No instrument loaded: even the current program takes the full path.
    voice& v = r.seedVoice(0, 60);
    r.e.curveOverride[0].on = r.e.curveOverride[1].on = r.e.curveOverride[2].on = 1;
    r.e.bankInstalled = 1;
    r.e.lastNote = 60;

    LoadingWatcher watcher(r.e);
    auto* volume = r.p->parameters.getParameter("74");
    volume->addListener(&watcher);
    r.p->presetChanged = 0;
    r.p->setCurrentProgram(0);
    volume->removeListener(&watcher);

    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(r.e.lastNote, -1);
    EXPECT_EQ(r.e.curveOverride[0].on + r.e.curveOverride[1].on + r.e.curveOverride[2].on, 0);
    EXPECT_EQ(r.e.bankInstalled, 0);
    EXPECT_EQ(r.p->presetChanged.load(), 1);
    EXPECT_EQ(r.e.loadingPatch.load(), 0);
    // The new values were pushed before blocks could render again.
    EXPECT_EQ(watcher.seen, std::vector<int>({1}));
    for (int id = 0; id < 337; ++id)
        EXPECT_EQ(r.e.controllers[id], r.e.presets[0].controllers[id]) << id;
}

TEST(ProgramChange, InstalledBankForcesTheFullPathForTheCurrentProgram)
{
    Rig r;
    r.fakeInstrument();
    voice& v = r.seedVoice(1, 60);
    r.e.bankInstalled = 1;
    r.p->setCurrentProgram(0);
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(r.e.bankInstalled, 0);
    // Neither record names an instrument: the loaded one stays.
    EXPECT_EQ(r.e.regionCount, 1);
}

TEST(ProgramChange, TheLoadedInstrumentGoesWhenEitherRecordNamesOne)
{
    struct Case
    {
        bool oldNames;
        bool newNames;
        bool stays;
    };
    for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}})
    {
        Rig r;
        AlertRecorder alerts;   // after the processor, which installs its alert window
        r.fakeInstrument();
        if (c.oldNames)
            nameInstrument(r.e, 0, "/nonexistent-velmora-folder/", "old.sfz");
        if (c.newNames)
            nameInstrument(r.e, 3, "/nonexistent-velmora-folder/", "new.sfz");
        region* loaded = r.e.regions;
        r.p->setCurrentProgram(3);
        EXPECT_EQ(r.p->getCurrentProgram(), 3);
        if (c.stays)
        {
            EXPECT_EQ(r.e.regions, loaded);
            EXPECT_EQ(r.e.regionCount, 1);
        }
        else
        {
            EXPECT_EQ(r.e.regionCount, 0) << c.oldNames << c.newNames;
        }
    }
}

TEST(ProgramChange, LoadsTheInstrumentThePatchNames)
{
    InstrumentFolder folder;
    Rig r;
    AlertRecorder alerts;
    nameInstrument(r.e, 4, folder.path, "high.sfz");
    r.p->setCurrentProgram(4);
    ASSERT_EQ(r.e.regionCount, 1);
    EXPECT_NE(r.e.regions[0].samples, nullptr);
    EXPECT_EQ(r.e.regions[0].keyCenter, 81);
    EXPECT_TRUE(alerts.alerts().empty());

    // Another patch naming another instrument replaces it.
    nameInstrument(r.e, 5, folder.path, "low.sfz");
    r.p->setCurrentProgram(5);
    ASSERT_EQ(r.e.regionCount, 1);
    EXPECT_EQ(r.e.regions[0].keyCenter, 57);
}

TEST(ProgramChange, MissingInstrumentKeepsTheProgramSelectedAndAlertsOnce)
{
    TempFolder dir;
    Rig r;
    AlertRecorder alerts;
    nameInstrument(r.e, 7, dir.path() + "/gone/", "missing.sfz");
    r.e.presets[7].controllers[ctl::kVolume] = 0.3f;
    r.p->setCurrentProgram(7);

    EXPECT_EQ(r.p->getCurrentProgram(), 7);
    EXPECT_EQ(r.e.regionCount, 0);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0], (AlertRecorder::Alert{"File not found (missing.sfz)", "Error"}));
    EXPECT_EQ(r.e.loadingPatch.load(), 0);
    EXPECT_EQ(r.e.controllers[ctl::kVolume], 0.3f);
    EXPECT_EQ(r.e.masterVolume, 4.0f * 0.3f * 0.3f);
}

TEST(ProgramChange, HandOverWaitsForTheBlockInProgressOnly)
{
    Vexo e;
    // No block running: the loader goes straight on, and blocks from now on stay silent.
    beginInstrumentHandOver(e);
    EXPECT_EQ(e.loadingPatch.load(), 1);
    EXPECT_FALSE(beginRenderingBlock(e));
    endRenderingBlock(e);
    endInstrumentHandOver(e);
    EXPECT_TRUE(beginRenderingBlock(e));

    // A block in progress is waited for.
    std::atomic<bool> blockEnded{false};
    std::thread audio([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        blockEnded = true;
        endRenderingBlock(e);
    });
    beginInstrumentHandOver(e);
    EXPECT_TRUE(blockEnded.load());
    endInstrumentHandOver(e);
    audio.join();
}

// A thread renders blocks, with notes, while the message thread changes patches. Run it
// under ThreadSanitizer and AddressSanitizer (tests/processor_sanitize.sh): no race on
// engine state, no block using a freed region.
TEST(ProgramChangeStress, RenderingThreadWhilePatchesChange)
{
    InstrumentFolder folder;
    Rig r;
    AlertRecorder alerts;
    nameInstrument(r.e, 0, folder.path, "low.sfz");
    nameInstrument(r.e, 1, folder.path, "high.sfz");
    // Program 2 names nothing; program 3 is mono, so its push asks for a reset.
    nameInstrument(r.e, 3, folder.path, "low.sfz");
    r.e.presets[3].controllers[ctl::kMonoMode] = 1.0f;
    r.p->setCurrentProgram(0);

    harness::RenderThread audio(*r.p, [](juce::MidiBuffer& midi, int n) {
        const int key = 40 + n % 51;
        midi.addEvent(noteOn(key, 100), 0);
        midi.addEvent(noteOff(key - 7), 10);
        midi.addEvent(juce::MidiMessage::pitchWheel(1, 4096 + key * 50), 20);
    });

    // Most changes go to another program: the full path with its hand-over. Every fifth
    // selects the current program again, whose values are pushed while blocks render,
    // and a knob moves between changes.
    auto* cutoff = r.p->parameters.getParameter("28");
    for (int i = 1; i <= 200; ++i)
    {
        cutoff->setValueNotifyingHost((float)(i % 10) / 10.0f);
        r.p->setCurrentProgram(i % 5 == 0 ? r.p->getCurrentProgram() : i % 4);
        // Let a few blocks render with the new patch before the next change.
        audio.waitForBlocks(2);
    }
    audio.stop();

    EXPECT_EQ(r.p->getCurrentProgram(), 199 % 4);   // the last change to another program
    EXPECT_EQ(r.e.loadingPatch.load(), 0);
    EXPECT_EQ(r.e.renderBusy.load(), 0);
    EXPECT_GE(audio.blocks(), 400);
}
