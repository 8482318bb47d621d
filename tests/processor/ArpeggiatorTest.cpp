// The arpeggiator: tick timing, the six modes, restarts, the streams and the notes it
// must not leave hanging.
#include <gtest/gtest.h>

#include <vector>

#include "Arpeggiator.h"
#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "ControllerValues.h"
#include "NoteQueue.h"
#include "ProcessorHarness.h"

namespace
{
using namespace ctl::arp;   // the modes

struct Note
{
    int status;   // 0x90 or 0x80
    int note;
    int velocity;
    bool operator==(const Note& o) const { return status == o.status && note == o.note && velocity == o.velocity; }
};

std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << (n.status == 0x90 ? "on " : "off ") << n.note << "/" << n.velocity;
}

Note on(int note, int velocity) { return {0x90, note, velocity}; }
Note off(int note, int velocity = 64) { return {0x80, note, velocity}; }

// An engine with the arpeggiator on, steps set through their controllers, driven block
// by block as the block driver drives it.
struct Arp
{
    Vexo e;
    uint8_t keysDown[128] = {};

    explicit Arp(int mode = kSimple, int steps = 4)
    {
        e.Prepare(44100.0);
        set(115, 1.0f);                 // on
        set(114, 1.0f);                 // tempo sync
        set(71, 10.0f / 20.0f);         // "Rate: 1/16"
        set(72, 0.5f);                  // gate 0
        set(73, 0.5f);                  // no swing
        set(70, 0.0f);                  // range
        setMode(mode);
        setSteps(steps);
        for (int i = 0; i < 32; ++i)
            step(i, 0, 100);
    }

    void set(int id, float v) { e.ProcessEvent(id, v); }
    void setMode(int mode) { set(125, mode / 5.0f); }
    void setSteps(int steps) { set(320, (steps - 1) / 31.0f); }
    // Step parameters: key 0..128, velocity 0..129.
    void step(int i, int key, int velocity)
    {
        set(256 + i, key / 128.0f);
        set(288 + i, velocity / 129.0f);
    }

    void press(int key, int velocity, int frame = 0)
    {
        keysDown[key] = 1;
        holdArpeggiatorKey(e, key, velocity, frame);
    }
    void release(int key)
    {
        keysDown[key] = 0;
        e.arpHeld[key] = 0;
    }

    // One block of n frames; returns the note events it queued.
    std::vector<Note> block(int n)
    {
        NoteQueue q(e);
        runArpeggiator(e, q, keysDown, n);
        std::vector<Note> out;
        for (int i = 0; i < e.eventCount; ++i)
        {
            const engineEvent& ev = e.eventQueue[i];
            EXPECT_EQ(ev.time, 0);
            out.push_back({ev.status, ev.note, ev.velocity});
        }
        q.clear();
        return out;
    }

    // Runs frame by frame until the next tick; returns what that tick queued.
    std::vector<Note> nextTick()
    {
        const uint32_t before = e.arpTickCount;
        std::vector<Note> notes;
        for (int guard = 0; guard < 1000000 && e.arpTickCount == before; ++guard)
            notes = block(1);
        return notes;
    }

    // The events of the next 'steps' steps (32 ticks each), step by step.
    std::vector<std::vector<Note>> nextSteps(int steps)
    {
        std::vector<std::vector<Note>> out;
        for (int s = 0; s < steps; ++s)
        {
            std::vector<Note> all;
            for (int t = 0; t < 32; ++t)
                for (const Note& n : nextTick())
                    all.push_back(n);
            out.push_back(all);
        }
        return out;
    }
};

using Steps = std::vector<std::vector<Note>>;
} // namespace

TEST(Arpeggiator, TickLengths)
{
    Arp a;
    // A 1/16 step at 120 BPM is 5,512.5 frames: 32 ticks of 172.265625.
    EXPECT_DOUBLE_EQ(arpeggiatorTickLength(a.e) * 32.0, 5512.5);
    a.set(71, 4.0f / 20.0f);   // "Rate: 1/4": a quarter note
    EXPECT_DOUBLE_EQ(arpeggiatorTickLength(a.e) * 32.0, 22050.0);
    a.e.tempo = 60.0f;
    EXPECT_DOUBLE_EQ(arpeggiatorTickLength(a.e) * 32.0, 44100.0);
    a.set(71, 1.0f);           // "Rate: 1/128T"
    a.e.tempo = 120.0f;
    EXPECT_DOUBLE_EQ(arpeggiatorTickLength(a.e), 44100.0 * 0.46875 * (8.0 / 3.0) * 0.03125 / 120.0);

    // Free running: 0.1 Hz and 100 Hz steps.
    a.set(114, 0.0f);
    a.set(71, 0.0f);
    EXPECT_NEAR(arpeggiatorTickLength(a.e), 44100.0 / (0.1 * 32.0), 1e-9);
    a.set(71, 1.0f);
    EXPECT_NEAR(arpeggiatorTickLength(a.e), 44100.0 / (100.0 * 32.0), 1e-9);
}

TEST(Arpeggiator, TicksFallOnTheFramesTheClockGives)
{
    Arp a(kSimple, 1);
    a.press(60, 100, 0);
    const double T = arpeggiatorTickLength(a.e);
    std::vector<int> tickFrames;
    for (int f = 0; f < 1000; ++f)
    {
        const uint32_t before = a.e.arpTickCount;
        a.block(1);
        if (a.e.arpTickCount != before)
            tickFrames.push_back(f);
    }
    // The restart ticks at once; then a tick whenever a whole tick length has passed.
    ASSERT_GE(tickFrames.size(), 5u);
    EXPECT_EQ(tickFrames[0], 0);
    for (size_t k = 1; k < tickFrames.size(); ++k)
        EXPECT_EQ(tickFrames[k], (int)std::ceil(k * T - 1e-9)) << k;
}

TEST(Arpeggiator, OneStepSoundsAtTheStartOfTheBlocksItFallsIn)
{
    Arp a(kSimple, 1);
    a.step(0, 1, 100);
    a.press(60, 100, 0);
    std::vector<int> noteOnBlocks;
    for (int b = 0; b < 24; ++b)
        for (const Note& n : a.block(512))
            if (n.status == 0x90)
                noteOnBlocks.push_back(b * 512);
    EXPECT_EQ(noteOnBlocks, std::vector<int>({0, 5120, 10752}));
}

TEST(Arpeggiator, KeyValuesOfTheSimpleMode)
{
    Arp a(kSimple, 4);
    a.step(0, 1, 100);     // the lowest held key
    a.step(1, 13, 100);    // an octave above it
    a.step(2, 0, 100);     // rest
    a.step(3, 128, 100);   // hold
    a.press(64, 90);
    a.press(60, 100);      // lowest; its velocity plays
    a.press(67, 80);

    const Steps steps = a.nextSteps(5);
    EXPECT_EQ(steps[0], std::vector<Note>({on(60, 100)}));
    EXPECT_EQ(steps[1], std::vector<Note>({off(60), on(72, 100)}));
    EXPECT_EQ(steps[2], std::vector<Note>({off(72)}));
    EXPECT_TRUE(steps[3].empty());
    // The pattern repeats; the rest left the last note in place, so it is ended again.
    EXPECT_EQ(steps[4], std::vector<Note>({off(72), on(60, 100)}));
}

TEST(Arpeggiator, StepMarkerAndStreams)
{
    Arp a(kSimple, 3);
    a.step(0, 1, 50);
    a.step(1, 5, 70);
    a.step(2, 8, 90);
    a.press(60, 100);
    for (int s = 0; s < 3; ++s)
    {
        a.nextTick();
        EXPECT_EQ(a.e.arpStep, s);
        EXPECT_EQ(a.e.arpCurrentKey, a.e.arpStepKeys[s]);
        EXPECT_EQ(a.e.arpCurrentVel, a.e.arpStepVels[s]);
        for (int t = 1; t < 32; ++t)
            a.nextTick();
    }
    a.block(100);
    for (int f = 0; f < 100; ++f)
    {
        EXPECT_EQ(a.e.arpNoteStream[f], a.e.arpCurrentKey);
        EXPECT_EQ(a.e.arpVelStream[f], a.e.arpCurrentVel);
    }

    // Off: the marker is -1 and the streams are left alone.
    a.set(115, 0.0f);
    a.e.arpNoteStream[0] = -5.0f;
    a.block(64);
    EXPECT_EQ(a.e.arpStep, -1);
    EXPECT_EQ(a.e.arpNoteStream[0], -5.0f);
}

TEST(Arpeggiator, OneShotStopsAfterItsSteps)
{
    Arp a(kOneShot, 2);
    a.step(0, 1, 100);
    a.step(1, 13, 100);
    a.press(60, 100);
    const Steps first = a.nextSteps(2);
    EXPECT_EQ(first[0], std::vector<Note>({on(60, 100)}));
    EXPECT_EQ(first[1], std::vector<Note>({off(60), on(72, 100)}));
    for (const auto& s : a.nextSteps(3))
        EXPECT_TRUE(s.empty());

    // Releasing every key ends the last note at the next tick; pressing again plays the
    // pattern once more.
    a.release(60);
    EXPECT_EQ(a.nextTick(), std::vector<Note>({off(72)}));
    for (const auto& s : a.nextSteps(2))
        EXPECT_TRUE(s.empty());
    a.press(62, 100);
    EXPECT_EQ(a.nextSteps(1)[0], std::vector<Note>({on(62, 100)}));
}

TEST(Arpeggiator, DynamicChoosesTheFingerByVelocity)
{
    struct Case
    {
        int velocity;             // step velocity parameter
        std::vector<int> held;
        int key;                  // step key parameter
        int expected;
    };
    // Finger = (int)(velocity / 129 * 128) / 16.
    const Case cases[] = {
        {10, {60, 64, 67}, 1, 60},    // below 16/128: the lowest key
        {40, {60, 64, 67}, 1, 67},    // finger 2: the second key above the lowest
        {20, {60, 64, 67}, 1, 64},    // finger 1
        {40, {60, 64, 67}, 13, 79},   // whole octaves of the key value are kept
        {40, {60, 64, 67}, 8, 67},    // ...and the rest of it is not
        {40, {60, 64}, 5, 64},        // finger 2 with one key above: L + K - 1
    };
    for (const Case& c : cases)
    {
        Arp a(kDynamic, 1);
        a.step(0, c.key, c.velocity);
        for (int k : c.held)
            a.press(k, 90);
        a.e.arpCurrentVel = 0.25f;
        EXPECT_EQ(a.nextTick(), std::vector<Note>({on(c.expected, 90)})) << c.velocity << " " << c.key;
        EXPECT_EQ(a.e.arpCurrentVel, 0.25f);   // Dynamic leaves the velocity value alone
    }
}

TEST(Arpeggiator, DuophonicPlaysASecondLineFromTheVelocities)
{
    Arp a(kDuophonic, 3);
    a.step(0, 1, 5);      // key line: 60; second line: V = round(5/129*128) = 5 -> 64
    a.step(1, 128, 0);    // key line holds; second line rests
    a.step(2, 13, 128);   // key line 72; second line holds (V = 127)
    a.press(60, 100);
    a.press(67, 70);

    const Steps steps = a.nextSteps(3);
    EXPECT_EQ(steps[0], std::vector<Note>({on(60, 100), on(64, 100)}));
    EXPECT_EQ(steps[1], std::vector<Note>({off(64)}));
    EXPECT_EQ(steps[2], std::vector<Note>({off(60), on(72, 100)}));
    EXPECT_EQ(a.e.arpCurrentVel, 0.5f);
    EXPECT_EQ(a.e.arpNote, 72);
    EXPECT_EQ(a.e.arpSecondNote, 64);   // kept by the rest, which only ended it
}

TEST(Arpeggiator, ChordRetriggersTheHeldKeys)
{
    Arp a(kChord, 2);
    a.step(0, 1, 129);
    a.step(1, 0, 129);
    a.press(60, 100);
    a.press(64, 90);
    a.press(67, 80);

    // Range 0: the velocities the keys were pressed with, from the top key down.
    Steps steps = a.nextSteps(2);
    EXPECT_EQ(steps[0], std::vector<Note>({on(67, 80), on(64, 90), on(60, 100)}));
    EXPECT_EQ(steps[1], std::vector<Note>({off(67, 80), off(64, 90), off(60, 100)}));

    // Range 1: the pattern's velocity (129 of 129) for every key.
    a.set(70, 1.0f);
    steps = a.nextSteps(1);
    EXPECT_EQ(steps[0], std::vector<Note>({on(67, 127), on(64, 127), on(60, 127)}));
    // Half way: (int)(pressed x 0.5 + 0.5 x pattern x 127).
    a.set(70, 0.5f);
    a.step(0, 1, 43);
    steps = a.nextSteps(2);
    const float pattern = (43.0f / 129.0f) * 0.5f;
    auto mix = [&](int pressed) { return (int)(float)((double)(pressed * 0.5f) + (double)pattern * 127.0); };
    EXPECT_EQ(steps[1], std::vector<Note>({on(67, mix(80)), on(64, mix(90)), on(60, mix(100))}));
}

TEST(Arpeggiator, ModulationModeOnlyMovesTheStreams)
{
    Arp a(kModulation, 2);
    a.step(0, 1, 30);
    a.step(1, 25, 60);
    a.press(60, 100);
    for (const auto& s : a.nextSteps(2))
        EXPECT_TRUE(s.empty());
    EXPECT_EQ(a.e.arpCurrentKey, 25.0f / 128.0f);
    EXPECT_EQ(a.e.arpCurrentVel, 60.0f / 129.0f);
}

TEST(Arpeggiator, RestartsOnlyOnTheFirstHeldKeyExceptInModulationMode)
{
    for (int mode : {kSimple, kChord, kModulation})
    {
        harness::Rig r;
        r.p->parameters.getParameter("115")->setValueNotifyingHost(1.0f);   // arpeggiator on
        r.e.ProcessEvent(ctl::kArpMode, mode / 5.0f);
        r.block({harness::noteOn(60, 100)}, 100);
        EXPECT_EQ(r.e.arpHeld[60], 100);
        const uint32_t afterFirst = r.e.arpTickCount;
        EXPECT_GE(afterFirst, 1u);
        for (int b = 0; b < 5; ++b)
            r.block();
        const uint32_t running = r.e.arpTickCount;
        r.block({harness::noteOn(64, 90)}, 300);
        if (mode == kModulation)
        {
            EXPECT_LT(r.e.arpTickCount, running) << mode;
        }
        else
        {
            EXPECT_GT(r.e.arpTickCount, running) << mode;
        }
        // Keys pressed while the arpeggiator is on queue nothing themselves, except in
        // Modulation mode, where they play directly.
        EXPECT_EQ(r.p->keysDown[64], 1);
    }
}

// ---------------------------------------------------------------------------
// Notes that must not hang

TEST(Arpeggiator, SwitchingOffEndsTheNoteItSounds)
{
    Arp a(kSimple, 1);
    a.step(0, 13, 100);
    a.press(60, 100);
    EXPECT_EQ(a.nextTick(), std::vector<Note>({on(72, 100)}));
    a.set(115, 0.0f);
    EXPECT_EQ(a.block(64), std::vector<Note>({off(72)}));
    EXPECT_EQ(a.e.arpNote, -1);
    EXPECT_TRUE(a.block(64).empty());

    // A note on a key that is still held is left to that key's release.
    Arp b(kSimple, 1);
    b.step(0, 1, 100);
    b.press(60, 100);
    EXPECT_EQ(b.nextTick(), std::vector<Note>({on(60, 100)}));
    b.set(115, 0.0f);
    EXPECT_TRUE(b.block(64).empty());
    EXPECT_EQ(b.e.arpNote, -1);
}

TEST(Arpeggiator, LeavingALineEndsItsNote)
{
    // Duophonic to Simple: the second line's note ends.
    Arp a(kDuophonic, 1);
    a.step(0, 13, 5);
    a.press(60, 100);
    EXPECT_EQ(a.nextTick(), std::vector<Note>({on(72, 100), on(64, 100)}));
    a.setMode(kSimple);
    EXPECT_EQ(a.block(1), std::vector<Note>({off(64)}));
    EXPECT_EQ(a.e.arpSecondNote, -1);
    EXPECT_EQ(a.e.arpNote, 72);   // the key line goes on in Simple mode

    // Simple to Chord or Modulation: the key line's note ends.
    for (int mode : {kChord, kModulation})
    {
        Arp b(kSimple, 1);
        b.step(0, 13, 100);
        b.press(60, 100);
        b.nextTick();
        b.setMode(mode);
        EXPECT_EQ(b.block(1), std::vector<Note>({off(72)})) << mode;
        EXPECT_EQ(b.e.arpNote, -1);
    }
}

TEST(Arpeggiator, KeysReleasedWhileOffAreNoLongerHeld)
{
    harness::Rig r;
    r.fakeInstrument();
    auto* arpOn = r.p->parameters.getParameter("115");
    arpOn->setValueNotifyingHost(1.0f);
    r.block({harness::noteOn(60, 100)});
    EXPECT_EQ(r.e.arpHeld[60], 100);
    arpOn->setValueNotifyingHost(0.0f);
    r.block({harness::noteOff(60)});
    EXPECT_EQ(r.e.arpHeld[60], 0);
    arpOn->setValueNotifyingHost(1.0f);
    r.block();
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(r.e.arpHeld[k], 0) << k;
}

TEST(Arpeggiator, PatternValuesFromAPatchCannotLeaveTheTables)
{
    Arp a(kDynamic, 1);
    a.set(256, 1e30f);         // key far beyond 128: holds
    a.set(288, -1e30f);
    a.set(320, 5.0f);          // step count beyond its range
    a.set(71, 1e9f);
    a.press(60, 100);
    for (int i = 0; i < 200; ++i)
        a.nextTick();
    a.set(256, -1e30f);        // far below: a note the 8-bit field wraps
    a.set(288, 1e30f);
    for (int i = 0; i < 64; ++i)
        a.nextTick();
    SUCCEED();
}
