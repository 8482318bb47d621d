/*
 * Decodes each MIDI message of a block and routes it to the note, bend and wheel helpers below.
 * keysDown is updated in every case. With a null queue a loader holds the engine, so the helpers
 * only record into blockState. applyMidiHeldWhileLoading later copies those records into the
 * engine at the start of the next rendering block. With a queue, note events are queued for the
 * voices or held for the arpeggiator, and bend and wheel go straight into the engine.
 */
#include "MidiIntake.h"

#include <algorithm>
#include <cstring>

#include "Arpeggiator.h"
#include "ControllerValues.h"
#include "NoteQueue.h"
#include "PluginProcessor.h"

namespace
{

bool anyKey(const uint8_t* keys)
{
    return std::any_of(keys, keys + 128, [](uint8_t k) { return k != 0; });
}

void noteOn(VelmoraAudioProcessor& p, NoteQueue* queue, int key, int velocity, int frame)
{
    p.keysDown[key] = 1;
    if (queue == nullptr)
    {
        // Keeps the velocity for applyMidiHeldWhileLoading; a later note-off of the same key sets
        // it back to 0.
        p.blockState.pressedWhileLoading[key] = (uint8_t)velocity;
        p.blockState.keysChangedWhileLoading = true;
        return;
    }
    Vexo& e = *p.engine;
    if (e.arpOn)
        holdArpeggiatorKey(e, key, velocity, frame);
    // With the arpeggiator on, only Modulation mode also sounds the key directly; in the other
    // modes the arpeggiator alone plays it.
    if (!e.arpOn || e.arpMode == ctl::arp::kModulation)
        queue->noteOn(key, velocity);
}

void noteOff(VelmoraAudioProcessor& p, NoteQueue* queue, int key, int releaseVelocity)
{
    p.keysDown[key] = 0;
    if (queue == nullptr)
    {
        p.blockState.pressedWhileLoading[key] = 0;
        p.blockState.keysChangedWhileLoading = true;
        return;
    }
    Vexo& e = *p.engine;
    // Recomputed from keysDown after this key was cleared, so it drops to 0 when the last key goes
    // up.
    e.notesPlaying = anyKey(p.keysDown) ? 1 : 0;
    // Also while the arpeggiator is off: a released key must not play when it comes back.
    e.arpHeld[key] = 0;
    queue->noteOff(key, releaseVelocity);
}

void pitchBend(VelmoraAudioProcessor& p, NoteQueue* queue, int lsb, int msb)
{
    // A 14-bit value centred on 8192 and scaled by 1/8192: msb 64, lsb 0 gives 0; msb 0, lsb 0
    // gives -1; msb 127, lsb 127 gives 8191/8192.
    const double bend = (double)((msb << 7 | lsb) - 8192) * 0.0001220703125;
    if (queue == nullptr)
    {
        p.blockState.bendWaiting = true;
        p.blockState.bend = bend;
        return;
    }
    p.engine->pitchBend = bend;
    p.blockState.wheelsMoved = true;
}

void modWheel(VelmoraAudioProcessor& p, NoteQueue* queue, int value)
{
    const double wheel = value / 127.0;
    if (queue == nullptr)
    {
        p.blockState.wheelWaiting = true;
        p.blockState.wheel = wheel;
        return;
    }
    p.engine->modWheel = wheel;
    p.blockState.wheelsMoved = true;
}
} // namespace

void takeMidi(VelmoraAudioProcessor& p, const juce::MidiBuffer& midi, int n, NoteQueue* queue)
{
    for (const auto meta : midi)
    {
        // Every message handled here carries two data bytes.
        if (meta.numBytes < 3)
            continue;
        const uint8_t* d = meta.data;
        const int type = d[0] & 0xF0;
        const int first = d[1] & 0x7F;
        const int second = d[2] & 0x7F;
        // A position past the block lands on its last frame; with n of 0 the range collapses to
        // frame 0.
        const int frame = std::clamp(meta.samplePosition, 0, std::max(n - 1, 0));

        // A note-on with velocity 0 fails this test and is taken by the note-off branch.
        if (type == 0x90 && second > 0)
            noteOn(p, queue, first, second, frame);
        else if (type == 0x80 || type == 0x90)
            noteOff(p, queue, first, second);
        else if (type == 0xE0)
            pitchBend(p, queue, first, second);
        else if (type == 0xB0 && first == 1)
            modWheel(p, queue, second);
    }
}

void applyMidiHeldWhileLoading(VelmoraAudioProcessor& p)
{
    BlockDriverState& s = p.blockState;
    Vexo& e = *p.engine;
    if (s.bendWaiting)
    {
        e.pitchBend = s.bend;
        s.bendWaiting = false;
        p.blockState.wheelsMoved = true;
    }
    if (s.wheelWaiting)
    {
        e.modWheel = s.wheel;
        s.wheelWaiting = false;
        p.blockState.wheelsMoved = true;
    }
    if (s.keysChangedWhileLoading)
    {
        // Keys that went up are no longer held for the arpeggiator or mono playing;
        // keys that went down and are still held arpeggiate, as if pressed at the start
        // of this block.
        for (int k = 0; k < 128; ++k)
            if (!p.keysDown[k])
                e.arpHeld[k] = e.monoHeld[k] = 0;
        // Runs after the clearing loop, and only for keys that are still down, so a press released
        // during loading is never handed to the arpeggiator.
        if (e.arpOn)
            for (int k = 0; k < 128; ++k)
                if (s.pressedWhileLoading[k] && p.keysDown[k])
                    holdArpeggiatorKey(e, k, s.pressedWhileLoading[k], 0);
        e.notesPlaying = anyKey(p.keysDown) ? 1 : 0;
        // Cleared so each waiting press reaches the arpeggiator only once.
        std::memset(s.pressedWhileLoading, 0, sizeof(s.pressedWhileLoading));
        s.keysChangedWhileLoading = false;
    }
}
