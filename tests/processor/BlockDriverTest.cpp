// The block driver: MIDI intake, the note queue, mono and legato playing, the output
// stage and the shape of the buffers it is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NoteQueue.h"
#include "OutputStage.h"
#include "ProcessorHarness.h"

using harness::noteOff;
using harness::noteOn;
using harness::Rig;

namespace
{
bool allZero(const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample(ch, i) != 0.0f)
                return false;
    return true;
}

struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<double> bpm;
    bool hasPosition = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setBpm(bpm);
        return info;
    }
};
} // namespace

TEST(BlockDriver, PitchBendAndWheelMapping)
{
    Rig r;
    struct Case
    {
        int bend14;
        double expected;
    };
    for (Case c : {Case{0x2000, 0.0}, Case{0x0000, -1.0}, Case{0x3FFF, 8191.0 / 8192.0}, Case{0x1000, -0.5}})
    {
        r.p->controllersMoved = 0;
        r.block({juce::MidiMessage::pitchWheel(3, c.bend14)});
        EXPECT_EQ(r.e.pitchBend, c.expected) << c.bend14;
        EXPECT_EQ(r.p->controllersMoved, 1);
    }
    for (int value : {0, 64, 127})
    {
        r.p->controllersMoved = 0;
        r.block({juce::MidiMessage::controllerEvent(16, 1, value)});
        EXPECT_EQ(r.e.modWheel, value / 127.0);
        EXPECT_EQ(r.p->controllersMoved, 1);
    }

    // Other controllers, pressure and program changes leave everything alone.
    r.p->controllersMoved = 0;
    r.block({juce::MidiMessage::controllerEvent(1, 7, 100), juce::MidiMessage::controllerEvent(1, 64, 127),
             juce::MidiMessage::allNotesOff(1), juce::MidiMessage::channelPressureChange(1, 90),
             juce::MidiMessage::programChange(1, 5)});
    EXPECT_EQ(r.p->controllersMoved, 0);
    EXPECT_EQ(r.e.modWheel, 1.0);
}

TEST(BlockDriver, NoteOffsAndVelocityZeroReleaseMatchingPlayableVoices)
{
    Rig r;
    r.fakeInstrument();
    r.seedVoice(2, 60);
    r.seedVoice(5, 60);
    r.seedVoice(7, 61);
    voice& tail = r.seedVoice(41, 60);   // release tails are left alone
    r.e.voices[41].isTail = 1;

    r.block({noteOn(60, 0)});   // velocity 0 is a note-off
    EXPECT_EQ(r.e.voices[2].released, 1);
    EXPECT_EQ(r.e.voices[5].released, 1);
    EXPECT_EQ(r.e.voices[7].released, 0);
    EXPECT_EQ(tail.released, 0);

    r.block({noteOff(61, 64, 9)});
    EXPECT_EQ(r.e.voices[7].released, 1);
}

TEST(BlockDriver, KeysDownAndNotesPlaying)
{
    Rig r;
    r.fakeInstrument();
    r.block({noteOn(60, 100), noteOn(64, 90, 2)});
    EXPECT_EQ(r.p->keysDown[60], 1);
    EXPECT_EQ(r.p->keysDown[64], 1);
    EXPECT_EQ(r.e.notesPlaying, 1);

    r.block({noteOff(60)});
    EXPECT_EQ(r.p->keysDown[60], 0);
    EXPECT_EQ(r.e.notesPlaying, 1);   // 64 is still down
    r.block({noteOff(64)});
    EXPECT_EQ(r.e.notesPlaying, 0);
}

TEST(BlockDriver, NoInstrumentIgnoresNotes)
{
    Rig r;
    r.block({noteOn(60, 100)});
    EXPECT_EQ(r.e.noteOnInBlock, 0);
    EXPECT_EQ(r.e.lastNote, -1);
    EXPECT_EQ(r.e.eventCount, 0);
}

TEST(BlockDriver, PolyNotesSetTheGlideReference)
{
    Rig r;
    r.fakeInstrument();
    r.block({noteOn(60, 100)});
    EXPECT_EQ(r.e.glideOffset, 0.0f);   // the first note after a reset starts at its pitch
    EXPECT_EQ(r.e.lastNote, 60);
    EXPECT_EQ(r.e.noGlideNext, 0);
    r.block({noteOn(67, 100)});
    EXPECT_EQ(r.e.glideOffset, (60 - 67) * 128.0f);
    EXPECT_EQ(r.e.lastNote, 67);
}

TEST(BlockDriver, MonoLegatoGlidesWithoutNewAttack)
{
    Rig r;
    r.fakeInstrument();
    r.e.monoMode = 1;
    r.e.glideOn = 0;   // keeps the offsets as the driver writes them
    r.e.polyphony = 12;
    // Key 60 is held and sounds in voice 0 (as its note-on left it).
    voice& v = r.seedVoice(0, 60);
    v.ampEnvStage = 2;
    v.age = 5000;
    r.e.monoHeld[60] = 1;
    r.e.lastNote = 60;
    r.e.noGlideNext = 0;

    r.block({noteOn(64, 100)});
    EXPECT_EQ(v.pitch, 8192.0f);
    EXPECT_EQ(v.glideRemaining, 7680.0f - 8192.0f);
    EXPECT_EQ(v.ampEnvStage, 2);   // no new attack
    EXPECT_EQ(v.note, 60);
    EXPECT_EQ(r.e.lastNote, 64);
    EXPECT_EQ(r.e.voices[11].pitch, 8192.0f);   // every usable slot follows
    EXPECT_EQ(r.e.voices[12].pitch, 0.0f);

    // Releasing a key that is not the last note changes nothing.
    r.e.monoHeld[50] = 1;
    r.block({noteOff(50)});
    EXPECT_EQ(v.pitch, 8192.0f);
    EXPECT_EQ(r.e.lastNote, 64);

    // Releasing 64 glides back to 60 from where the pitch stands.
    v.glideRemaining = -100.0f;   // part of the way there
    r.block({noteOff(64)});
    EXPECT_EQ(v.pitch, 7680.0f);
    EXPECT_EQ(v.glideRemaining, 8092.0f - 7680.0f);
    EXPECT_EQ(r.e.lastNote, 60);
    EXPECT_EQ(v.released, 0);

    r.block({noteOff(60)});
    EXPECT_EQ(v.released, 1);
}

TEST(BlockDriver, MonoNoteDuringReleaseRestartsInPlace)
{
    Rig r;
    r.fakeInstrument();
    r.e.monoMode = 1;
    r.e.glideOn = 0;
    voice& v = r.seedVoice(0, 60);
    v.released = 1;
    v.ampEnvStage = v.filterEnvStage = v.modEnvStage = 3;
    v.age = 9000;
    v.position = 1234.5;
    v.glideRemaining = 40.0f;
    r.e.lastNote = 60;
    r.e.noGlideNext = 0;

    r.block({noteOn(62, 77)});
    EXPECT_EQ(v.released, 0);
    EXPECT_EQ(v.ampEnvStage, 0);
    EXPECT_EQ(v.filterEnvStage, 0);
    EXPECT_EQ(v.modEnvStage, 0);
    EXPECT_EQ(v.note, 62);
    EXPECT_EQ(v.velocity, 77);
    EXPECT_EQ(v.pitch, 62 * 128.0f);
    EXPECT_EQ(v.glideRemaining, 0.0f);   // without glide
    EXPECT_EQ(r.e.lastNote, 62);
    EXPECT_EQ(r.e.noGlideNext, 0);
}

TEST(BlockDriver, NoteQueueNeverOverflowsAndKeepsNoteOffs)
{
    Vexo e;
    NoteQueue q(e);

    // Note-ons alone fill the queue only as far as the note-offs that may follow allow.
    for (int i = 0; i < 400; ++i)
        q.noteOn(i % 128, 100);
    EXPECT_EQ(e.eventCount, 128);
    // Every key can still be released.
    for (int k = 0; k < 128; ++k)
        q.noteOff(k, 0);
    EXPECT_EQ(e.eventCount, 256);
    EXPECT_EQ(e.eventQueue[255].status, 0x80);
    EXPECT_EQ(e.eventQueue[255].note, 127);

    // A repeated note-off without a note-on in between is not queued again.
    q.clear();
    for (int channel = 0; channel < 16; ++channel)
        for (int k = 0; k < 128; ++k)
            q.noteOff(k, 0);
    EXPECT_EQ(e.eventCount, 128);
    // Once released, keys may be struck again and released again, in order.
    q.noteOn(60, 90);
    q.noteOff(60, 0);
    q.noteOff(60, 0);
    ASSERT_EQ(e.eventCount, 130);
    EXPECT_EQ(e.eventQueue[128].status, 0x90);
    EXPECT_EQ(e.eventQueue[129].status, 0x80);

    // A note-on whose velocity wraps to 0 counts as a note-off, and notes above 127
    // are kept in their 8-bit field.
    q.clear();
    q.noteOn(200, 128);
    q.noteOff(72, 0);   // same key (200 & 127): already ended
    EXPECT_EQ(e.eventCount, 1);
    EXPECT_EQ(e.eventQueue[0].note, 200);
    EXPECT_EQ(e.eventQueue[0].velocity, 128);
    EXPECT_EQ(e.eventQueue[0].time, 0);

    // Any mix stays within the queue and never drops a needed note-off.
    q.clear();
    uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const int key = (int)(seed >> 8) & 127;
        if ((seed >> 20) & 1)
            q.noteOn(key, 1 + (int)((seed >> 24) & 126));
        else
        {
            const int before = e.eventCount;
            q.noteOff(key, 0);
            // Either queued, or the queue already ends this key.
            if (e.eventCount == before)
            {
                int last = -1;
                for (int j = 0; j < e.eventCount; ++j)
                    if ((e.eventQueue[j].note & 127) == key)
                        last = j;
                ASSERT_GE(last, 0);
                const auto& ev = e.eventQueue[last];
                EXPECT_TRUE(ev.status == 0x80 || (ev.velocity & 127) == 0);
            }
        }
        ASSERT_LE(e.eventCount, Vexo::kEventQueueSize);
    }
}

TEST(BlockDriver, AllNotesOffOnEveryChannelInOneBlock)
{
    Rig r;
    r.fakeInstrument();
    r.e.polyphony = 40;
    for (int s = 0; s < 40; ++s)
        r.seedVoice(s, 20 + s);
    juce::MidiBuffer midi;
    for (int channel = 1; channel <= 16; ++channel)
        for (int k = 0; k < 128; ++k)
            midi.addEvent(noteOff(k, 0, channel), k % 512);
    ASSERT_EQ(midi.getNumEvents(), 2048);
    r.block(midi);
    for (int s = 0; s < 40; ++s)
        EXPECT_EQ(r.e.voices[s].released, 1) << s;
    EXPECT_EQ(r.e.eventCount, 0);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(r.e.regionCount, 1);   // nothing behind the queue was overwritten
}

TEST(BlockDriver, SilenceWhileLoadingThenTheHeldMidiArrives)
{
    Rig r;
    r.fakeInstrument();
    r.e.arpOn = 1;
    r.e.loadingPatch = 1;
    r.buffer.setSample(0, 10, 0.5f);
    r.block({noteOn(60, 100), juce::MidiMessage::pitchWheel(1, 0), juce::MidiMessage::controllerEvent(1, 1, 127)});
    EXPECT_TRUE(allZero(r.buffer));
    EXPECT_EQ(r.e.eventCount, 0);
    EXPECT_EQ(r.e.renderBusy.load(), 0);
    EXPECT_EQ(r.p->keysDown[60], 1);
    // The engine is left alone while the loader works...
    EXPECT_EQ(r.e.pitchBend, 0.0);
    EXPECT_EQ(r.e.modWheel, 0.0);
    EXPECT_EQ(r.e.arpHeld[60], 0);
    EXPECT_EQ(r.e.noteOnInBlock, 0);

    // ...and learns the wheels and the held key with the first block after it.
    r.e.loadingPatch = 0;
    r.p->controllersMoved = 0;
    r.block();
    EXPECT_EQ(r.e.pitchBend, -1.0);
    EXPECT_EQ(r.e.modWheel, 1.0);
    EXPECT_EQ(r.e.arpHeld[60], 100);
    EXPECT_EQ(r.p->controllersMoved, 1);

    // A key released during a load no longer counts as held.
    r.e.loadingPatch = 1;
    r.block({noteOff(60)});
    r.e.loadingPatch = 0;
    r.block();
    EXPECT_EQ(r.e.arpHeld[60], 0);
    EXPECT_EQ(r.p->keysDown[60], 0);
}

TEST(BlockDriver, MonoModeResetRunsAtTheStartOfTheNextRenderingBlock)
{
    Rig r;
    r.fakeInstrument();
    r.seedVoice(3, 60);
    r.e.lastNote = 60;
    r.e.resetRequested = 1;

    // Not while a loader holds the engine.
    r.e.loadingPatch = 1;
    r.block();
    EXPECT_EQ(r.e.voices[3].active, 1);
    EXPECT_EQ(r.e.resetRequested.load(), 1);

    r.e.loadingPatch = 0;
    r.block({noteOn(64, 100)});
    EXPECT_EQ(r.e.resetRequested.load(), 0);
    EXPECT_EQ(r.e.voices[3].active, 0);
    // The block's own note comes after the reset.
    EXPECT_EQ(r.e.lastNote, 64);
}

TEST(BlockDriver, TempoFromThePlayHead)
{
    Rig r;
    FixedTempo head;
    r.p->setPlayHead(&head);
    struct Case
    {
        double bpm;
        float expected;
    };
    for (Case c : {Case{140.0, 140.0f}, Case{1000.0, 1000.0f}, Case{0.5, 0.5f}, Case{0.0, 120.0f},
                   Case{-90.0, 120.0f}, Case{1000.5, 120.0f}, Case{std::numeric_limits<double>::quiet_NaN(), 120.0f},
                   Case{1e-300, 120.0f}})
    {
        head.bpm = c.bpm;
        r.e.tempo = -1.0f;
        r.block();
        EXPECT_EQ(r.e.tempo, c.expected) << c.bpm;
    }
    head.bpm = {};
    r.block();
    EXPECT_EQ(r.e.tempo, 120.0f);
    head.hasPosition = false;
    r.e.tempo = 90.0f;
    r.block();
    EXPECT_EQ(r.e.tempo, 120.0f);
    r.p->setPlayHead(nullptr);
    r.e.tempo = 90.0f;
    r.block();
    EXPECT_EQ(r.e.tempo, 120.0f);
}

TEST(BlockDriver, OneChannelAndLongBuffers)
{
    for (int channels : {1, 0})
    {
        Rig r(512, channels);
        r.fakeInstrument();
        r.block({noteOn(60, 100)});
        EXPECT_EQ(r.e.lastNote, 60) << channels;
        EXPECT_EQ(r.e.renderBusy.load(), 0);
    }

    // Longer than the engine's streams: rendered in parts, every event applied once.
    Rig r(20000);
    r.fakeInstrument();
    r.block({noteOn(60, 100), noteOn(62, 100)});
    EXPECT_EQ(r.e.lastNote, 62);
    EXPECT_EQ(r.e.eventCount, 0);
    EXPECT_EQ(r.e.lastOutputGain, r.e.masterVolume);
}

TEST(OutputStage, GainRampsAcrossTheBlock)
{
    Vexo e;
    std::vector<float> left(8, 1.0f), right(8, -1.0f);

    // The first block starts at the target.
    e.masterVolume = 2.0f;
    applyOutputStage(e, left.data(), right.data(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(left[i], 2.0f);
        EXPECT_EQ(right[i], -2.0f);
    }

    // A change ramps linearly from the old gain; both channels follow the same ramp.
    e.masterVolume = 1.0f;
    std::fill(left.begin(), left.end(), 1.0f);
    std::fill(right.begin(), right.end(), 1.0f);
    applyOutputStage(e, left.data(), right.data(), 8);
    float gain = 2.0f;
    const float step = (1.0f - 2.0f) / 8.0f;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(left[i], gain);
        EXPECT_EQ(right[i], gain);
        gain += step;
    }
    EXPECT_EQ(e.lastOutputGain, 1.0f);
}

TEST(OutputStage, DcBlockerFirstSampleAndState)
{
    Vexo e;
    e.Prepare(44100.0);
    e.masterVolume = 1.0f;
    e.dcBlockerOn = 1;
    float left[3] = {1.0f, 1.0f, 1.0f};
    float right[3] = {0.0f, 0.0f, 0.0f};
    applyOutputStage(e, left, right, 3);
    const float a = e.dcCoef[0];
    const float c = e.dcCoef[1];
    EXPECT_EQ(left[0], 1.0f * c);
    const float y1 = (1.0f - 1.0f) * c - left[0] * a;
    EXPECT_EQ(left[1], y1);
    EXPECT_EQ(e.dcState[0], 1.0f);
    EXPECT_EQ(e.dcState[2], left[2]);
    // Silent right channel: its states stay 0.
    EXPECT_EQ(right[0], 0.0f);
    EXPECT_EQ(e.dcState[1], 0.0f);
    EXPECT_EQ(e.dcState[3], 0.0f);

    // Tiny states are cut to 0.
    e.dcState[0] = 0.0f;
    e.dcState[2] = 0.0f;
    float tiny[1] = {1e-10f};
    float zero[1] = {0.0f};
    applyOutputStage(e, tiny, zero, 1);
    EXPECT_EQ(e.dcState[0], 0.0f);
    EXPECT_EQ(e.dcState[2], 0.0f);
}
