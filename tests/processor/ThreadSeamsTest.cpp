// Where the message thread meets the audio thread: parameter changes, the editor's
// polled and performance values, program changes from other threads or from inside a
// program change, and alerts raised during the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "AlertRecorder.h"
#include "BankChunk.h"
#include "ControllerIds.h"
#include "ControllerValues.h"
#include "ProcessorHarness.h"
#include "ProgramHandOver.h"
#include "Random.h"
#include "TempFolder.h"

using harness::nameInstrument;
using harness::noteOff;
using harness::noteOn;
using harness::Rig;

namespace
{
struct Change
{
    int id;
    float value;
};

// Moves a controller as the editor or a host does: through its parameter when it has
// one, else through the processor's controller entry.
void move(VelmoraAudioProcessor& p, int id, float value)
{
    if (auto* param = p.parameters.getParameter(juce::String(id)))
        param->setValueNotifyingHost(value);
    else
        p.changeController(id, value);
}

void loadTone(Rig& r, const TempFolder& dir)
{
    nameInstrument(r.e, 1, dir.path() + "/", "tone.sfz");
    r.p->setCurrentProgram(1);
    ASSERT_EQ(r.e.regionCount, 1);
}

// Two instruments, "low" (220 Hz, key centre 57) in program 0 and "high" (880 Hz, key
// centre 81) in program 1.
void nameLowAndHigh(Rig& r, const TempFolder& dir)
{
    harness::writeSineInstrument(dir, "low", 220.0, 57);
    harness::writeSineInstrument(dir, "high", 880.0, 81);
    nameInstrument(r.e, 0, dir.path() + "/", "low.sfz");
    nameInstrument(r.e, 1, dir.path() + "/", "high.sfz");
}

bool sameBytes(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// The stored value of controller id in the current record of a saved state.
float savedController(const juce::MemoryBlock& state, int program, int id)
{
    float v = 0;
    std::memcpy(&v, (const char*)state.getData() + kChunkHeaderSize + (size_t)program * sizeof(preset) + 512 + 4 * id, 4);
    return v;
}
} // namespace

// Every kind of controller: through the queue the engine ends up exactly where the
// same changes applied directly between blocks leave it, and renders the same.
TEST(ThreadSeams, QueuedChangesLandInTheNextBlockExactlyAsDirectOnes)
{
    using namespace ctl;
    const std::vector<Change> changes = {
        {kFilterType, 0.6f},      {kFilterCutoff, 0.4f},    {kFilterResonance, 0.7f},
        {kMonoMode, 1.0f},        {kMonoMode, 0.0f},        {kLfo1Shape, 1.0f},
        {kLfo1Skew, 0.3f},        {kLfo1Rate, 0.7f},        {kLfo1Sync, 1.0f},
        {kLfo2Shape, 0.5f},       {kLfo2Skew, 0.9f},        {kArpStepKeys + 1, 13.0f / 128.0f},
        {kArpStepVels + 1, 0.5f}, {kArpLength, 0.2f},       {kArpSwing, 0.8f},
        {kArpMode, 0.4f},         {kArpSteps, 0.5f},        {kPhaserType, 0.5f},
        {kDelayType, 0.5f},       {kReverbType, 1.0f},      {kReverbPredelay, 0.6f},
        {kReverbType, 0.25f},     {kPhaserOn, 1.0f},        {kDelayOn, 1.0f},
        {kReverbOn, 1.0f},        {kDistOn, 1.0f},          {kDistAmount, 0.5f},
        {kModSources, 6.0f / 23}, {kModDests, 29.0f / 31}, {kModAmounts, 0.75f},
        {kVolume, 0.3f},          {kPolyphony, 0.5f},       {kFilterType, 0.2f},
    };
    constexpr int kBlocks = 30;
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);

    // Each rig runs on its own from the start of the shared random sequence.
    auto play = [&](Rig& r, bool throughQueue, std::vector<float>& out) {
        vexo::rand31Restart();
        loadTone(r, dir);
        r.block({noteOn(69, 100), noteOn(57, 90)});
        const uint8_t filterTypeBefore = r.e.filterType;
        for (const Change& c : changes)
        {
            if (throughQueue)
                move(*r.p, c.id, c.value);
            else
                r.e.ProcessEvent(c.id, c.value);
        }
        if (throughQueue)
        {
            // Recorded at once, applied with the next block.
            EXPECT_EQ(r.e.controllers[kFilterType], 0.2f);
            EXPECT_EQ(r.e.filterType, filterTypeBefore);
        }
        for (int b = 0; b < kBlocks; ++b)
        {
            if (b == 3)
                r.block({noteOn(64, 80)});
            else
                r.block();
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), r.buffer.getReadPointer(ch), r.buffer.getReadPointer(ch) + 256);
        }
    };
    Rig direct(256);
    Rig queued(256);
    std::vector<float> directOut, queuedOut;
    play(direct, false, directOut);
    play(queued, true, queuedOut);

    ASSERT_EQ(directOut.size(), queuedOut.size());
    EXPECT_TRUE(sameBytes(directOut.data(), queuedOut.data(), directOut.size() * sizeof(float)));
    const Vexo& a = direct.e;
    const Vexo& b = queued.e;
    EXPECT_TRUE(sameBytes(a.controllers, b.controllers, sizeof(a.controllers)));
    // Voices compared without their region pointers, which point into each rig's own copy.
    std::vector<voice> voicesA(a.voices, a.voices + Vexo::kVoiceSlots);
    std::vector<voice> voicesB(b.voices, b.voices + Vexo::kVoiceSlots);
    for (int s = 0; s < Vexo::kVoiceSlots; ++s)
    {
        EXPECT_EQ(voicesA[(size_t)s].sampleRegion == nullptr, voicesB[(size_t)s].sampleRegion == nullptr) << s;
        voicesA[(size_t)s].sampleRegion = voicesB[(size_t)s].sampleRegion = nullptr;
    }
    EXPECT_TRUE(sameBytes(voicesA.data(), voicesB.data(), sizeof(voice) * voicesA.size()));
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(sameBytes(a.lfoTables[n], b.lfoTables[n], sizeof(float) * Vexo::kLfoTableSize)) << n;
    EXPECT_TRUE(sameBytes(a.arpKeyTable, b.arpKeyTable, sizeof(float) * Vexo::kArpTableSize));
    EXPECT_TRUE(sameBytes(a.arpVelTable, b.arpVelTable, sizeof(float) * Vexo::kArpTableSize));
    EXPECT_EQ(a.filterType, b.filterType);
    EXPECT_EQ(a.polyphony, b.polyphony);
    EXPECT_EQ(a.highestModSlot, b.highestModSlot);
}

// With no block to wait for, a change reaches the engine at once; while blocks may run
// it waits for the next one. Changes still waiting when blocks stop are applied then.
TEST(ThreadSeams, ChangesApplyAtOnceOnlyWhileNoBlockCanRun)
{
    struct Case
    {
        const char* name;
        bool prepare;
        bool release;
        bool atOnce;
    };
    const Case cases[] = {
        {"before prepareToPlay", false, false, true},
        {"prepared", true, false, false},
        {"after releaseResources", true, true, true},
    };
    for (const Case& c : cases)
    {
        auto p = std::make_unique<VelmoraAudioProcessor>();
        if (c.prepare)
            p->prepareToPlay(44100.0, 256);
        if (c.release)
            p->releaseResources();
        move(*p, ctl::kVolume, 0.3f);
        EXPECT_EQ(p->engine->controllers[ctl::kVolume], 0.3f) << c.name;
        EXPECT_EQ(p->engine->masterVolume == 4.0f * 0.3f * 0.3f, c.atOnce) << c.name;
    }

    Rig r;
    move(*r.p, ctl::kVolume, 0.3f);
    r.p->releaseResources();
    EXPECT_EQ(r.e.masterVolume, 4.0f * 0.3f * 0.3f);
}

// Saving right after a knob move stores the moved value; a program change right after
// one keeps the program's own value, also once blocks run again.
TEST(ThreadSeams, SavesAndProgramChangesRightAfterAMove)
{
    TempFolder dir;
    Rig r;
    r.fakeInstrument();   // so that selecting the current program again takes the shortcut
    r.block();
    move(*r.p, ctl::kVolume, 0.123f);
    juce::MemoryBlock state;
    r.p->getStateInformation(state);
    EXPECT_EQ(savedController(state, r.p->getCurrentProgram(), ctl::kVolume), 0.123f);

    std::string path = dir.path() + "/moved.fxp";
    move(*r.p, ctl::kFilterCutoff, 0.321f);
    ASSERT_TRUE(r.e.LoadSave(path.data(), 3));
    EXPECT_EQ(r.e.presets[r.p->getCurrentProgram()].controllers[ctl::kFilterCutoff], 0.321f);

    // Another program (the full path), and the current one again (the shortcut).
    r.e.presets[4].controllers[ctl::kVolume] = 0.75f;
    for (int program : {4, 4})
    {
        move(*r.p, ctl::kVolume, 0.2f);
        r.p->setCurrentProgram(program);
        r.block();
        r.block();
        EXPECT_EQ(r.e.controllers[ctl::kVolume], 0.75f) << program;
        EXPECT_EQ(r.e.masterVolume, 4.0f * 0.75f * 0.75f) << program;
    }
}

namespace
{
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a saved chunk holds of the values just moved.
struct SavedValues
{
    int32_t polyphony, bendUp, bendDown;
    float polyphonyController, cutoff;
    bool operator==(const SavedValues& o) const
    {
        return polyphony == o.polyphony && bendUp == o.bendUp && bendDown == o.bendDown
               && polyphonyController == o.polyphonyController && cutoff == o.cutoff;
    }
};

std::ostream& operator<<(std::ostream& out, const SavedValues& v)
{
    return out << "{" << v.polyphony << ", " << v.bendUp << ", " << v.bendDown << ", " << v.polyphonyController
               << ", " << v.cutoff << "}";
}

// The chunk starts at `at`; `record` is the index of the current record in it.
SavedValues savedValues(const std::vector<uint8_t>& bytes, size_t at, int record)
{
    SavedValues v{};
    if (bytes.size() < at + kChunkHeaderSize + (size_t)(record + 1) * sizeof(preset))
        return v;
    const uint8_t* chunk = bytes.data() + at;
    v.polyphony = readChunkInt(chunk, kChunkPolyphony);
    v.bendUp = readChunkInt(chunk, kChunkBendUp);
    v.bendDown = readChunkInt(chunk, kChunkBendDown);
    const uint8_t* controllers = chunk + kChunkHeaderSize + (size_t)record * sizeof(preset) + 512;
    std::memcpy(&v.polyphonyController, controllers + 4 * ctl::kPolyphony, 4);
    std::memcpy(&v.cutoff, controllers + 4 * ctl::kFilterCutoff, 4);
    return v;
}
} // namespace

// A save never waits for the audio thread. With the device prepared and no block coming
// (an interface that stopped calling back) and with blocks rendering, the state, the
// bank file and the patch file are written at once and hold what was just moved, the
// header's polyphony and bend ranges included.
TEST(ThreadSeams, SavesReturnAtOnceWithTheValuesJustMoved)
{
    for (const bool blocksRun : {false, true})
    {
        TempFolder dir;
        Rig r(256);
        r.block();
        const int32_t enginePolyphony = r.e.polyphony;
        std::unique_ptr<harness::RenderThread> audio;
        if (blocksRun)
            audio = std::make_unique<harness::RenderThread>(*r.p, [](juce::MidiBuffer&, int) {});

        int round = 0;
        for (float v : {1.0f, 0.0f, 0.5f})
        {
            ++round;
            move(*r.p, ctl::kPolyphony, v);
            move(*r.p, ctl::kFilterCutoff, 0.1f * (float)round);
            r.p->setBendRangeUp(round + 2);
            r.p->setBendRangeDown(round + 9);
            const SavedValues expected{(int32_t)(32.0f * v) + 8, round + 2, round + 9, v, 0.1f * (float)round};

            const std::string bank = dir / ("bank" + std::to_string(round) + ".fxb");
            const std::string patch = dir / ("patch" + std::to_string(round) + ".fxp");
            juce::MemoryBlock state;
            // Only the state save is timed: the files also wait for the disk.
            const auto start = std::chrono::steady_clock::now();
            r.p->getStateInformation(state);
            const auto took = std::chrono::steady_clock::now() - start;
            const bool bankWritten = r.p->saveBankOrPatch(bank.c_str(), false);
            const bool patchWritten = r.p->saveBankOrPatch(patch.c_str(), true);
            const std::string what = (blocksRun ? "blocks running, round " : "no block, round ") + std::to_string(round);

            EXPECT_LT(took, std::chrono::milliseconds(100)) << what;
            ASSERT_TRUE(bankWritten && patchWritten) << what;
            const int program = r.p->getCurrentProgram();
            const auto* stateBytes = static_cast<const uint8_t*>(state.getData());
            EXPECT_EQ(savedValues(std::vector<uint8_t>(stateBytes, stateBytes + state.getSize()), 0, program), expected)
                << what;
            EXPECT_EQ(savedValues(fileBytes(bank), 160, program), expected) << what;
            EXPECT_EQ(savedValues(fileBytes(patch), 60, 0), expected) << what;
        }
        if (!blocksRun)
        {
            // No block took the changes: the header did not come from the engine.
            EXPECT_EQ(r.e.polyphony, enginePolyphony);
            r.block();
            EXPECT_EQ(r.e.polyphony, 24);
            EXPECT_EQ(r.e.bendRangeUp, 5);
            EXPECT_EQ(r.e.bendRangeDown, 12);
        }
    }
}

namespace
{
// An alert handler that notes what held the engine when the alert was shown and can
// start another program change from inside the alert, as a modal loop could.
struct AlertProbe
{
    static inline VelmoraAudioProcessor* processor = nullptr;
    static inline int programFromAlert = -1;
    static inline std::vector<std::string> shown;
    static inline std::vector<int> loadingWhenShown;
    static inline std::vector<int> regionsWhenShown;
    static inline std::vector<float> volumeWhenShown;

    static void show(const char* message, const char*)
    {
        shown.emplace_back(message);
        loadingWhenShown.push_back(processor->engine->loadingPatch.load() + (processor->isHandingOver() ? 2 : 0));
        regionsWhenShown.push_back(processor->engine->regionCount);
        volumeWhenShown.push_back(processor->engine->controllers[ctl::kVolume]);
        if (programFromAlert >= 0)
        {
            const int program = programFromAlert;
            programFromAlert = -1;
            processor->setCurrentProgram(program);
        }
    }

    explicit AlertProbe(VelmoraAudioProcessor& p)
    {
        processor = &p;
        shown.clear();
        loadingWhenShown.clear();
        regionsWhenShown.clear();
        volumeWhenShown.clear();
        previous = setAlertHandler(show);
    }
    ~AlertProbe() { setAlertHandler(previous); }
    AlertHandler previous;
};
} // namespace

// A load error shows one alert, after the hand-over; a program change started from that
// alert runs on its own, after the load that raised it is complete.
TEST(ThreadSeams, LoadErrorsAreShownAfterTheHandOver)
{
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);
    // Two regions, one of whose samples is missing: the load goes on with the other.
    dir.write("half.sfz", "<region> sample=tone.wav\n<region> sample=gone.wav\n");
    Rig r;
    nameInstrument(r.e, 5, dir.path() + "/", "half.sfz");
    r.e.presets[5].controllers[ctl::kVolume] = 0.4f;
    nameInstrument(r.e, 6, dir.path() + "/", "tone.sfz");

    AlertProbe probe(*r.p);
    AlertProbe::programFromAlert = 6;
    r.p->setCurrentProgram(5);

    ASSERT_EQ(AlertProbe::shown.size(), 1u);
    EXPECT_EQ(AlertProbe::loadingWhenShown[0], 0);      // neither the flag nor the hand-over held
    // The first load was complete: its regions in place and its values pushed.
    EXPECT_GT(AlertProbe::regionsWhenShown[0], 0);
    EXPECT_EQ(AlertProbe::volumeWhenShown[0], 0.4f);
    EXPECT_EQ(r.p->getCurrentProgram(), 6);
    EXPECT_EQ(r.e.regionCount, 1);
    EXPECT_EQ(r.e.loadingPatch.load(), 0);
    EXPECT_FALSE(r.p->isHandingOver());
    r.block();
    EXPECT_EQ(r.e.masterVolume, 4.0f * r.e.presets[6].controllers[ctl::kVolume] * r.e.presets[6].controllers[ctl::kVolume]);
}

namespace
{
// Starts a program change from inside the push of another one, the first time the
// watched parameter changes; records whether a loader held the engine at each change.
struct Interrupter : juce::AudioProcessorParameter::Listener
{
    VelmoraAudioProcessor& p;
    int program;
    std::vector<int> loading;
    Interrupter(VelmoraAudioProcessor& proc, int prog) : p(proc), program(prog) {}
    void parameterValueChanged(int, float) override
    {
        loading.push_back(p.engine->loadingPatch.load());
        if (program >= 0)
        {
            const int next = program;
            program = -1;
            p.setCurrentProgram(next);
        }
    }
    void parameterGestureChanged(int, bool) override {}
};
} // namespace

// A program change asked for while another one is under way waits for it to finish and
// then runs; the first is not cut short. The first may be a change to another program
// (its values pushed inside the hand-over) or the current program chosen again (its
// values queued while blocks may run).
TEST(ThreadSeams, ProgramChangeFromInsideAProgramChangeRunsAfterIt)
{
    struct Case
    {
        const char* name;
        bool sameProgramAgain;
        std::vector<int> loadingAtEachPush;
    };
    const Case cases[] = {
        {"another program", false, {1, 1}},
        {"the same program again", true, {0, 1}},
    };
    for (const Case& c : cases)
    {
        TempFolder dir;
        harness::writeSineInstrument(dir, "low", 220.0, 57);
        harness::writeSineInstrument(dir, "high", 880.0, 81);
        Rig r;
        nameInstrument(r.e, 2, dir.path() + "/", "low.sfz");
        nameInstrument(r.e, 3, dir.path() + "/", "high.sfz");
        // One controller pushed before the watched one, one after it.
        r.e.presets[2].controllers[ctl::kFilterCutoff] = 0.2f;
        r.e.presets[3].controllers[ctl::kFilterCutoff] = 0.3f;
        r.e.presets[2].controllers[ctl::kFilterType] = 0.2f;
        r.e.presets[3].controllers[ctl::kFilterType] = 0.8f;
        if (c.sameProgramAgain)
            r.p->setCurrentProgram(2);

        Interrupter interrupter(*r.p, 3);
        auto* volume = r.p->parameters.getParameter(juce::String(ctl::kVolume));
        volume->addListener(&interrupter);
        r.p->setCurrentProgram(2);
        volume->removeListener(&interrupter);

        // Each push happened once, the second after the first.
        EXPECT_EQ(interrupter.loading, c.loadingAtEachPush) << c.name;
        EXPECT_EQ(r.p->getCurrentProgram(), 3) << c.name;
        ASSERT_EQ(r.e.regionCount, 1) << c.name;
        EXPECT_EQ(r.e.regions[0].keyCenter, 81) << c.name;
        EXPECT_EQ(r.e.controllers[ctl::kFilterCutoff], 0.3f) << c.name;
        EXPECT_EQ(r.e.controllers[ctl::kFilterType], 0.8f) << c.name;
        EXPECT_EQ(r.e.loadingPatch.load(), 0) << c.name;
        r.block();
        Vexo reference;
        reference.ProcessEvent(ctl::kFilterType, 0.8f);
        EXPECT_EQ(r.e.filterType, reference.filterType) << c.name;
    }
}

// A program change asked for on another thread (a host moving "Preset", or a direct
// call) is carried to the message thread, which runs it.
TEST(ThreadSeams, ProgramChangeOffTheMessageThreadIsCarriedOver)
{
    Rig r;
    r.e.presets[5].controllers[ctl::kVolume] = 0.6f;
    std::thread host([&] { r.p->setCurrentProgram(5); });
    host.join();
    EXPECT_EQ(r.p->getCurrentProgram(), 0);
    EXPECT_EQ(r.e.loadingPatch.load(), 0);
    r.p->takeRequestedProgram();
    EXPECT_EQ(r.p->getCurrentProgram(), 5);
    EXPECT_EQ(r.e.controllers[ctl::kVolume], 0.6f);

    // Through the parameter, picked up by the message loop's poll.
    std::thread automation([&] { r.p->parameters.getParameter("322")->setValueNotifyingHost(9.0f / 127.0f); });
    automation.join();
    EXPECT_EQ(r.p->getCurrentProgram(), 5);
    for (int i = 0; i < 50 && r.p->getCurrentProgram() != 9; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(r.p->getCurrentProgram(), 9);
}

// The editor's bend and wheel reach the engine with the next block; MIDI in that block
// is later and wins; the editor writing back what it was shown does not undo a later
// MIDI value. The values the editor polls are the engine's as of the last block.
TEST(ThreadSeams, EditorAndMidiPerformanceValuesEachWinInTheirOrder)
{
    Rig r;
    r.p->setPitchBend(0.5);
    r.p->setModWheel(0.25);
    EXPECT_EQ(r.e.pitchBend, 0.0);
    EXPECT_EQ(r.p->getPitchBend(), 0.5);
    r.block();
    EXPECT_EQ(r.e.pitchBend, 0.5);
    EXPECT_EQ(r.e.modWheel, 0.25);

    // Editor, then MIDI in the next block: the MIDI value is the later one.
    r.p->setPitchBend(-0.5);
    r.block({juce::MidiMessage::pitchWheel(1, 0x3000)});
    EXPECT_EQ(r.e.pitchBend, 0.5);
    EXPECT_EQ(r.p->controllersMoved.exchange(0), 1);
    EXPECT_EQ(r.p->getPitchBend(), 0.5);

    // The editor shows 0.5 and echoes it back while MIDI has moved on.
    r.block({juce::MidiMessage::controllerEvent(1, 1, 127), juce::MidiMessage::pitchWheel(1, 0x2000)});
    r.p->setPitchBend(0.5);
    r.p->setModWheel(0.25);
    r.block();
    EXPECT_EQ(r.e.pitchBend, 0.0);
    EXPECT_EQ(r.e.modWheel, 1.0);

    // A real move after that reaches the engine.
    EXPECT_EQ(r.p->getModWheel(), 1.0);
    r.p->setModWheel(0.5);
    r.block();
    EXPECT_EQ(r.e.modWheel, 0.5);

    // Bend ranges, and the polled values of the last block.
    r.p->setBendRangeUp(12);
    r.p->setBendRangeDown(5);
    EXPECT_EQ(r.p->getBendRangeUp(), 12);
    // A sync switch shows as soon as it moves, before the engine takes it.
    move(*r.p, ctl::kLfo1Sync + ctl::kLfoStride, 1.0f);
    EXPECT_TRUE(r.p->isLfoSynced(1));
    EXPECT_EQ(r.e.lfoSync[1], 0);
    r.fakeInstrument();
    r.block({noteOn(60, 100)});
    EXPECT_EQ(r.e.bendRangeUp, 12);
    EXPECT_EQ(r.e.bendRangeDown, 5);
    EXPECT_TRUE(r.p->isLfoSynced(1));
    EXPECT_FALSE(r.p->isLfoSynced(0));
    EXPECT_TRUE(r.p->isNotePlaying());
    EXPECT_EQ(r.p->getArpStep(), r.e.arpStep);

    // With no block to wait for, they reach the engine at once.
    r.p->releaseResources();
    r.p->setPitchBend(-0.25);
    EXPECT_EQ(r.e.pitchBend, -0.25);
}

// Mono legato leaves the voice on the first key's note; when the arpeggiator then takes
// over, that voice must still end. Left off, the same steps play as they always did.
TEST(ThreadSeams, ArpeggiatorTakingOverFromMonoLeavesNoHangingVoice)
{
    for (const bool arpeggiate : {true, false})
    {
        TempFolder dir;
        harness::writeSineInstrument(dir, "tone", 441.0, 69);
        Rig r(256);
        loadTone(r, dir);
        move(*r.p, ctl::kMonoMode, 1.0f);
        move(*r.p, ctl::kGlide, 0.5f);
        move(*r.p, ctl::kAmpRelease, 0.0f);
        r.block({noteOn(60, 100)});
        r.block({noteOn(64, 100)});   // legato: voice 0 glides to 64 and keeps note 60
        r.block({noteOff(60)});
        const voice& v = r.e.voices[0];
        ASSERT_EQ(v.active, 1);
        ASSERT_EQ(v.released, 0);
        if (arpeggiate)
            move(*r.p, ctl::kArpOn, 1.0f);
        r.block({noteOff(64)});
        EXPECT_TRUE(v.released == 1 || v.active == 0) << arpeggiate;

        float peak = 1.0f;
        for (int b = 0; b < 40; ++b)
        {
            r.block();
            peak = r.buffer.getMagnitude(0, 256);
        }
        EXPECT_EQ(peak, 0.0f) << arpeggiate;
        for (int s = 0; s < Vexo::kPlayableVoices; ++s)
            EXPECT_EQ(r.e.voices[s].active, 0) << s << " " << arpeggiate;
    }
}

// One thread renders blocks with notes and the arpeggiator running, the message thread
// moves every parameter (and the performance values, and programs), and a third polls
// the refresh flags and the editor's values as the editor's timer does. Run under
// ThreadSanitizer and AddressSanitizer (tests/processor_sanitize.sh): no race, no fault,
// and the output stays finite.
TEST(ThreadSeamsStress, EveryParameterKindMovesWhileBlocksRender)
{
    TempFolder dir;
    Rig r(256);
    nameLowAndHigh(r, dir);
    for (int program : {0, 1})
    {
        r.e.presets[program].controllers[ctl::kArpOn] = 1.0f;
        r.e.presets[program].controllers[ctl::kArpSteps] = 1.0f;
        for (int step = 0; step < ctl::kArpStepCount; ++step)
            r.e.presets[program].controllers[ctl::kArpStepKeys + step] = (float)(1 + step % 13) / 128.0f;
    }
    r.p->setCurrentProgram(0);

    std::atomic<bool> stop{false};
    std::atomic<int> notFinite{0};
    harness::RenderThread audio(
        *r.p,
        [](juce::MidiBuffer& midi, int n) {
            const int key = 48 + n % 37;
            midi.addEvent(noteOn(key, 100), 0);
            midi.addEvent(noteOff(key - 5), 40);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, 2048 + key * 64), 80);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, key), 120);
        },
        [&notFinite](const juce::AudioBuffer<float>& buffer) {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite(buffer.getSample(ch, i)))
                        notFinite.fetch_add(1);
        });

    std::atomic<int> polls{0};
    std::thread editorTimer([&] {
        while (!stop.load())
        {
            const bool moved = r.p->controllersMoved.exchange(0) != 0;
            r.p->presetChanged.exchange(0);
            r.p->stateLoaded.exchange(0);
            const double bend = r.p->getPitchBend();
            const double wheel = r.p->getModWheel();
            const int step = r.p->getArpStep();
            const bool playing = r.p->isNotePlaying();
            bool synced = false;
            for (int n = 0; n < 3; ++n)
                synced = r.p->isLfoSynced(n) || synced;
            const int range = r.p->getBendRangeUp() + r.p->getBendRangeDown();
            if (!std::isfinite(bend) || !std::isfinite(wheel) || step > 31 || range < 0)
                notFinite.fetch_add(1);
            (void)moved;
            (void)playing;
            (void)synced;
            polls.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    // A fixed pseudo-random walk over every parameter; now and then a program change,
    // the same program again (its values pushed while blocks render) and the editor's
    // performance values.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / (float)(1u << 24);
    };
    const auto* preset = r.p->parameters.getParameter(juce::String(ctl::kPreset));
    for (int round = 0; round < 40; ++round)
    {
        for (auto* param : r.p->getParameters())
            if (param != preset)
                param->setValueNotifyingHost(next());
        r.p->setPitchBend(next() * 2.0 - 1.0);
        r.p->setModWheel(next());
        r.p->setBendRangeUp(round % 13);
        r.p->setBendRangeDown(round % 7);
        if (round % 4 == 3)
            r.p->setCurrentProgram(round % 8 == 3 ? 1 : 0);
        else if (round % 4 == 1)
            r.p->setCurrentProgram(r.p->getCurrentProgram());
        audio.waitForBlocks(2);
    }
    stop = true;
    audio.stop();
    editorTimer.join();

    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_GT(polls.load(), 0);
    EXPECT_EQ(r.e.loadingPatch.load(), 0);
    EXPECT_EQ(r.e.renderBusy.load(), 0);
}

// The held keys belong to the audio thread while blocks may run: silent blocks inside a
// hand-over still record MIDI into them. The arpeggiator taking over inside a hand-over
// leaves the release of the voices of keys that are up to the first block after it, or
// to the device stopping first; with no block able to run, the release comes at once.
TEST(ThreadSeams, ArpeggiatorTakingOverInsideAHandOverReleasesWithTheNextBlock)
{
    enum class Then { NextBlock, DeviceStops, NoBlockCanRun };
    struct Case
    {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"inside a hand-over, then a block", Then::NextBlock},
        {"inside a hand-over, then the device stops", Then::DeviceStops},
        {"no block can run", Then::NoBlockCanRun},
    };
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);
    for (const Case& c : cases)
    {
        Rig r(256);
        loadTone(r, dir);
        r.block();
        // Sounding on a key that is up, as a mono legato glide leaves its first note.
        const voice& v = r.seedVoice(0, 60);
        if (c.then == Then::NoBlockCanRun)
        {
            r.p->releaseResources();
            move(*r.p, ctl::kArpOn, 1.0f);
        }
        else
        {
            {
                ProgramHandOver handOver(*r.p);
                ASSERT_TRUE(handOver.holds());
                move(*r.p, ctl::kArpOn, 1.0f);
                EXPECT_EQ(r.e.arpOn, 1) << c.name;      // applied inside the hand-over
                EXPECT_EQ(v.released, 0) << c.name;    // the held keys are not read there
            }
            EXPECT_EQ(v.released, 0) << c.name;
            if (c.then == Then::NextBlock)
                r.block();
            else
                r.p->releaseResources();
        }
        EXPECT_EQ(v.released, 1) << c.name;
    }
}

// Notes arrive on the audio thread while the message thread switches the arpeggiator on
// right before instrument loads and program changes, again and again. Run under
// ThreadSanitizer (tests/processor_sanitize.sh): no race on the held keys. Once every
// key is up and the arpeggiator has taken over, nothing keeps sounding.
TEST(ThreadSeamsStress, ArpeggiatorSwitchedOnRightBeforeHandOversWhileNotesArrive)
{
    TempFolder dir;
    Rig r(256);
    nameLowAndHigh(r, dir);
    r.p->setCurrentProgram(0);
    ASSERT_EQ(r.e.regionCount, 1);

    harness::RenderThread audio(*r.p, [](juce::MidiBuffer& midi, int n) {
        const int key = 48 + n % 24;
        midi.addEvent(noteOn(key, 100), 0);
        midi.addEvent(noteOff(key - 3), 100);
    });
    for (int round = 0; round < 24; ++round)
    {
        move(*r.p, ctl::kArpOn, 0.0f);
        audio.waitForBlocks(1);
        move(*r.p, ctl::kArpOn, 1.0f);
        if (round % 2 == 0)
            r.p->setCurrentProgram(1 - r.p->getCurrentProgram());
        else
            r.p->loadInstrument(dir / (round % 4 == 1 ? "high.sfz" : "low.sfz"));
        audio.waitForBlocks(1);
    }
    audio.stop();
    EXPECT_EQ(r.e.loadingPatch.load(), 0);

    move(*r.p, ctl::kArpOn, 1.0f);
    juce::MidiBuffer allUp;
    for (int key = 0; key < 128; ++key)
        allUp.addEvent(noteOff(key), 0);
    r.block(allUp);
    r.block();
    for (int s = 0; s < Vexo::kPlayableVoices; ++s)
        EXPECT_TRUE(r.e.voices[s].active == 0 || r.e.voices[s].released == 1) << s;
}

namespace
{
// Engine values that each follow one controller alone, from the first pushed to the
// last: a block that took only part of a patch push shows a mix of two patches.
struct PatchSignature
{
    float ampAttack, filterRelease, volume, firstStepKey, lastStepVel;
    int filterType, polyphony;

    static PatchSignature of(const Vexo& e)
    {
        return {e.ampEnv[ctl::env::kSlotAttack], e.filterEnv[ctl::env::kSlotRelease], e.masterVolume, e.arpStepKeys[0],
                e.arpStepVels[ctl::kArpStepCount - 1], e.filterType, e.polyphony};
    }
    bool operator==(const PatchSignature& o) const
    {
        return ampAttack == o.ampAttack && filterRelease == o.filterRelease && volume == o.volume
               && firstStepKey == o.firstStepKey && lastStepVel == o.lastStepVel && filterType == o.filterType
               && polyphony == o.polyphony;
    }
};

struct PatchValues
{
    float ampAttack, filterRelease, volume, filterType, firstStepKey, lastStepVel, polyphony;

    void storeIn(preset& record) const
    {
        record.controllers[ctl::kAmpAttack] = ampAttack;
        record.controllers[ctl::kFilterRelease] = filterRelease;
        record.controllers[ctl::kVolume] = volume;
        record.controllers[ctl::kFilterType] = filterType;
        record.controllers[ctl::kArpStepKeys] = firstStepKey;
        record.controllers[ctl::kArpStepVels + ctl::kArpStepCount - 1] = lastStepVel;
        record.controllers[ctl::kPolyphony] = polyphony;
    }
};

// The patch applied directly: no block can run, so every value lands at once.
PatchSignature appliedDirectly(const PatchValues& values)
{
    VelmoraAudioProcessor p;
    values.storeIn(p.engine->presets[0]);
    p.setCurrentProgram(0);
    return PatchSignature::of(*p.engine);
}
} // namespace

// The same program chosen again while blocks render pushes its stored values through
// the queue. Every block renders with the whole patch before or the whole patch after,
// never with half of each.
TEST(ThreadSeamsStress, SameProgramAgainReachesEveryBlockWhole)
{
    const PatchValues a{0.1f, 0.2f, 0.3f, 0.2f, 12.0f / 128.0f, 0.25f, 0.0f};
    const PatchValues b{0.6f, 0.7f, 0.8f, 0.8f, 30.0f / 128.0f, 0.75f, 1.0f};
    const PatchSignature signatureA = appliedDirectly(a);
    const PatchSignature signatureB = appliedDirectly(b);
    ASSERT_FALSE(signatureA == signatureB);

    Rig r(256);
    r.fakeInstrument();   // an instrument in place: choosing the program again only pushes
    preset& record = r.e.presets[r.p->getCurrentProgram()];
    a.storeIn(record);
    r.p->setCurrentProgram(r.p->getCurrentProgram());
    r.block();
    ASSERT_TRUE(PatchSignature::of(r.e) == signatureA);

    std::atomic<int> withA{0}, withB{0}, mixed{0};
    harness::RenderThread audio(
        *r.p, [](juce::MidiBuffer&, int) {},
        [&](const juce::AudioBuffer<float>&) {
            const PatchSignature now = PatchSignature::of(r.e);
            (now == signatureA ? withA : now == signatureB ? withB : mixed).fetch_add(1);
        });
    for (int round = 0; round < 40; ++round)
    {
        (round % 2 == 0 ? b : a).storeIn(record);
        r.p->setCurrentProgram(r.p->getCurrentProgram());
        audio.waitForBlocks(2);
    }
    audio.stop();

    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(withA.load(), 0);
    EXPECT_GT(withB.load(), 0);
    EXPECT_TRUE(PatchSignature::of(r.e) == signatureA);   // the last push, round 39
}
