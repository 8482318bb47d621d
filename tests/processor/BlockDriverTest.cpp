// The block driver: MIDI intake, the note queue, mono and legato playing, the output
// stage and the shape of the buffers it is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "ControllerIds.h"
#include "NoteQueue.h"
#include "OutputStage.h"
#include "ProcessorHarness.h"
#include "TempFolder.h"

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

// Loads a sine instrument through a program change so that notes really sound.
void loadTone(Rig& r, const TempFolder& dir)
{
    harness::nameInstrument(r.e, 1, dir.path() + "/", "tone.sfz");
    r.p->setCurrentProgram(1);
    ASSERT_EQ(r.e.regionCount, 1);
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
        EXPECT_EQ(r.p->controllersMoved.load(), 1);
    }
    for (int value : {0, 64, 127})
    {
        r.p->controllersMoved = 0;
        r.block({juce::MidiMessage::controllerEvent(16, 1, value)});
        EXPECT_EQ(r.e.modWheel, value / 127.0);
        EXPECT_EQ(r.p->controllersMoved.load(), 1);
    }

    // Other controllers, pressure and program changes leave everything alone.
    r.p->controllersMoved = 0;
    r.block({juce::MidiMessage::controllerEvent(1, 7, 100), juce::MidiMessage::controllerEvent(1, 64, 127),
             juce::MidiMessage::allNotesOff(1), juce::MidiMessage::channelPressureChange(1, 90),
             juce::MidiMessage::programChange(1, 5)});
    EXPECT_EQ(r.p->controllersMoved.load(), 0);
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

TEST(BlockDriver, NoteOnAndOffInOneBlock)
{
    Rig r;
    r.fakeInstrument();
    r.set(21, 1.0f);   // a long release
    juce::MidiBuffer midi;
    midi.addEvent(noteOn(60, 100), 0);
    midi.addEvent(noteOff(60), 300);
    r.block(midi);
    // Both were applied before the first frame: the voice was released while its level
    // was still 0, so it ended with its first slice.
    const voice& v = r.e.voices[0];
    EXPECT_EQ(v.note, 60);
    EXPECT_EQ(v.released, 1);
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(v.age, 64u);

    // The same note held through the block sounds on.
    r.block({noteOn(62, 100)});
    EXPECT_EQ(r.e.voices[0].active, 1);
    EXPECT_EQ(r.e.voices[0].age, 512u);
}

TEST(BlockDriver, MonoLegatoGlidesWithoutNewAttack)
{
    Rig r;
    r.fakeInstrument();
    r.set(127, 1.0f);   // Mono Mode
    r.set(78, 0.5f);    // glide
    r.block({noteOn(60, 100)});
    voice& v = r.e.voices[0];
    ASSERT_EQ(v.active, 1);
    EXPECT_EQ(v.pitch, 7680.0f);
    EXPECT_EQ(v.glideRemaining, 0.0f);   // the first note starts at its own pitch
    for (int b = 0; b < 4; ++b)
        r.block();
    const uint32_t age = v.age;
    const uint8_t stage = v.ampEnvStage;
    ASSERT_NE(stage, 0);

    // Held 60, press 64: voice 0 glides up, its envelope runs on.
    r.block({noteOn(64, 100)});
    EXPECT_EQ(v.pitch, 8192.0f);
    EXPECT_LT(v.glideRemaining, 0.0f);
    EXPECT_GT(v.glideRemaining, -512.0f);
    EXPECT_EQ(v.ampEnvStage, stage);
    EXPECT_GT(v.age, age);
    for (int s = 1; s < 40; ++s)
        EXPECT_EQ(r.e.voices[s].active, 0) << s;
    float sounding = v.pitch + v.glideRemaining;
    for (int b = 0; b < 40; ++b)
    {
        r.block();
        const float now = v.pitch + v.glideRemaining;
        EXPECT_GE(now, sounding);
        sounding = now;
    }
    EXPECT_NEAR(sounding, 8192.0f, 0.01f);

    // Releasing 64 glides back down to the held 60.
    r.block({noteOff(64)});
    EXPECT_EQ(v.pitch, 7680.0f);
    EXPECT_GT(v.glideRemaining, 0.0f);
    EXPECT_EQ(v.released, 0);
    for (int b = 0; b < 40; ++b)
        r.block();
    EXPECT_NEAR(v.pitch + v.glideRemaining, 7680.0f, 0.01f);

    r.block({noteOff(60)});
    EXPECT_EQ(v.released, 1);
}

TEST(BlockDriver, MonoNoteDuringReleaseRestartsInPlace)
{
    Rig r;
    r.fakeInstrument();
    r.set(127, 1.0f);   // Mono Mode
    r.set(78, 0.5f);    // glide: not used for a restart
    r.set(18, 1.0f);    // long attack and release, so the stages stay put for a block
    r.set(21, 1.0f);
    r.block({noteOn(60, 100)});
    r.block({noteOff(60)});
    voice& v = r.e.voices[0];
    ASSERT_EQ(v.active, 1);
    EXPECT_EQ(v.ampEnvStage, 3);

    r.block({noteOn(62, 77)});
    EXPECT_EQ(v.released, 0);
    EXPECT_EQ(v.ampEnvStage, 0);
    EXPECT_EQ(v.note, 62);
    EXPECT_EQ(v.velocity, 77);
    EXPECT_EQ(v.pitch, 62 * 128.0f);
    EXPECT_EQ(v.glideRemaining, 0.0f);
    EXPECT_EQ(v.age, 512u);   // started again with this block
    EXPECT_EQ(r.e.lastNote, 62);
    EXPECT_EQ(r.e.voices[1].active, 0);
}

TEST(BlockDriver, MonoGivesWayToTheArpeggiator)
{
    // With the arpeggiator on, every note goes through voice allocation, which in
    // Mono Mode reuses slot 0.
    Rig r;
    r.fakeInstrument();
    r.set(127, 1.0f);
    r.set(115, 1.0f);
    r.set(125, 0.4f);   // Modulation mode: the keys play directly
    r.block({noteOn(60, 100)});
    r.block({noteOn(64, 100)});
    EXPECT_EQ(r.e.voices[0].note, 64);
    EXPECT_EQ(r.e.voices[1].active, 0);
    EXPECT_EQ(r.e.monoHeld[60] + r.e.monoHeld[64], 0);   // the mono handling stays out
}

// A mono key released while mono playing was not in charge (the arpeggiator on, no
// instrument, a load in progress) must not stay held: the next mono note would glide
// back to it on release instead of ending.
TEST(BlockDriver, MonoForgetsKeysReleasedWhileItWasNotPlaying)
{
    struct Route
    {
        const char* name;
        std::function<void(Rig&)> release60;
    };
    const Route routes[] = {
        {"arpeggiator on",
         [](Rig& r) {
             r.set(115, 1.0f);
             r.block({noteOff(60)});
             r.set(115, 0.0f);
         }},
        {"no instrument",
         [](Rig& r) {
             // As an unload leaves it: no regions and every voice cleared.
             r.e.FreeRegions();
             std::memset(static_cast<void*>(r.e.voices), 0, sizeof(voice) * (size_t)r.e.voicesSize);
             r.block({noteOff(60)});
             r.fakeInstrument();
         }},
        {"load in progress",
         [](Rig& r) {
             r.e.loadingPatch = 1;
             r.block({noteOff(60)});
             r.e.loadingPatch = 0;
         }},
    };
    for (const Route& route : routes)
    {
        Rig r;
        r.fakeInstrument();
        r.set(127, 1.0f);   // Mono Mode
        r.block({noteOn(60, 100)});
        ASSERT_EQ(r.e.monoHeld[60], 1) << route.name;
        route.release60(r);

        r.block({noteOn(64, 100)});
        r.block({noteOff(64)});
        EXPECT_EQ(r.e.voices[0].released, 1) << route.name;
        EXPECT_EQ(r.e.voices[0].pitch, 64 * 128.0f) << route.name;
        for (int k = 0; k < 128; ++k)
            EXPECT_EQ(r.e.monoHeld[k], 0) << route.name << " key " << k;
    }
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
    EXPECT_EQ(r.p->controllersMoved.load(), 1);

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

TEST(BlockDriver, OneChannelBufferGetsTheLeftSide)
{
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);
    Rig stereo(256, 2);
    Rig mono(256, 1);
    loadTone(stereo, dir);
    loadTone(mono, dir);
    // Pan the note hard right so that left and right differ.
    for (Rig* r : {&stereo, &mono})
    {
        r->set(128, 6.0f / 23.0f);   // slot 1 source "Const"
        r->set(192, 29.0f / 31.0f);  // destination "Pan"
        r->set(160, 0.75f);          // amount +0.5
    }
    stereo.block({noteOn(69, 100)});
    mono.block({noteOn(69, 100)});
    for (int b = 0; b < 8; ++b)
    {
        stereo.block();
        mono.block();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(mono.buffer.getSample(0, i), stereo.buffer.getSample(0, i)) << b << " " << i;
    }
    EXPECT_NE(stereo.buffer.getMagnitude(0, 0, 256), stereo.buffer.getMagnitude(1, 0, 256));

    // No channel at all: the block still runs.
    Rig none(256, 0);
    none.fakeInstrument();
    none.block({noteOn(60, 100)});
    EXPECT_EQ(none.e.lastNote, 60);
    EXPECT_EQ(none.e.renderBusy.load(), 0);
}

TEST(BlockDriver, SendBusBypassesTheInserts)
{
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);
    Rig dry(256);
    Rig distorted(256);
    for (Rig* r : {&dry, &distorted})
    {
        loadTone(*r, dir);
        r->set(128, 6.0f / 23.0f);    // slot 1 source "Const"
        r->set(192, 28.0f / 31.0f);   // destination "FX Dry/Wet"
        r->set(160, 0.0f);            // amount -1: everything to the send bus
    }
    distorted.set(119, 1.0f);   // distortion on, fully wet and driven
    distorted.set(100, 1.0f);
    distorted.set(99, 1.0f);
    dry.block({noteOn(69, 100)});
    distorted.block({noteOn(69, 100)});
    for (int b = 0; b < 4; ++b)
    {
        dry.block();
        distorted.block();
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(distorted.buffer.getSample(0, i), dry.buffer.getSample(0, i)) << b << " " << i;
    }
    EXPECT_GT(dry.buffer.getMagnitude(0, 0, 256), 0.05f);
}

TEST(BlockDriver, LongBlocksRenderInParts)
{
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);
    Rig whole(20000);
    Rig parts(20000);
    loadTone(whole, dir);
    loadTone(parts, dir);
    whole.block({noteOn(69, 100), noteOn(76, 90)});

    // The same as blocks of the engine's stream length, one after another.
    juce::MidiBuffer midi;
    midi.addEvent(noteOn(69, 100), 0);
    midi.addEvent(noteOn(76, 90), 0);
    int done = 0;
    for (int length : {8192, 8192, 3616})
    {
        juce::AudioBuffer<float> part(2, length);
        parts.p->processBlock(part, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ(whole.buffer.getSample(ch, done + i), part.getSample(ch, i)) << ch << " " << done + i;
        done += length;
    }
    EXPECT_GT(whole.buffer.getMagnitude(0, 19000, 1000), 0.1f);
    EXPECT_EQ(whole.e.eventCount, 0);
}

TEST(BlockDriver, OutputGainRampAndDcBlockerOnTheRenderedBlock)
{
    TempFolder dir;
    harness::writeSineInstrument(dir, "tone", 441.0, 69);
    Rig plain(256);
    Rig treated(256);
    loadTone(plain, dir);
    loadTone(treated, dir);
    for (Rig* r : {&plain, &treated})
        r->block({noteOn(69, 100)});

    // A volume change ramps across the next block, from the old gain to the new.
    const float before = treated.e.masterVolume;
    treated.set(74, 0.25f);   // reaches the engine at the start of the next block
    plain.block();
    treated.block();
    const float after = treated.e.masterVolume;
    const float step = (after - before) / 256.0f;
    float gain = before;
    for (int i = 0; i < 256; ++i)
    {
        const float voiceOut = plain.buffer.getSample(0, i) / before;
        EXPECT_NEAR(treated.buffer.getSample(0, i), voiceOut * gain, 1e-6f) << i;
        gain += step;
    }

    // The DC blocker filters the gained signal, starting from rest.
    treated.set(74, plain.e.controllers[ctl::kVolume]);
    treated.block();
    plain.block();
    treated.e.ProcessEvent(ctl::kDcBlocker, 1.0f);
    plain.block();
    treated.block();
    const float a = treated.e.dcCoef[0];
    const float c = treated.e.dcCoef[1];
    float x1 = 0.0f, y1 = 0.0f;
    for (int i = 0; i < 256; ++i)
    {
        const float x = plain.buffer.getSample(0, i);
        const float y = (x - x1) * c - y1 * a;
        ASSERT_EQ(treated.buffer.getSample(0, i), y) << i;
        x1 = x;
        y1 = y;
    }
    EXPECT_EQ(treated.buffer.getSample(0, 0), plain.buffer.getSample(0, 0) * c);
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
