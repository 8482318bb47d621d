/*
 * Turns the engine's queued note events into voice changes while rendering the voices into the
 * main and send buses. renderVoices zeroes the four buses, then walks the event queue in order. It
 * renders frames up to each event's time and then applies the note-on or note-off, so an event
 * takes effect at its frame. Mono playing (mono mode with the arpeggiator off) keeps one voice and
 * glides between held keys through pitch and glideRemaining. Poly playing allocates a voice per
 * note with a glide offset from the last note.
 */
#include "NotePlaying.h"

#include <algorithm>
#include <cstring>

#include "Vexo.h"

namespace
{
constexpr int kSliceFrames = 64;

// Voice slots that notes may use.
int usableSlots(const Vexo& e)
{
    // A polyphony outside the table is brought into 0..kPlayableVoices; at 0 the glide loops move
    // no voice.
    return std::clamp(e.polyphony, 0, Vexo::kPlayableVoices);
}

bool monoPlaying(const Vexo& e)
{
    return e.monoMode && !e.arpOn;
}

// Renders frames through the four bus pointers, advancing them and the stream offset.
void renderFrames(Vexo& e, float** main, float** send, int& offset, int frames)
{
    while (frames > 0)
    {
        // RenderSlice gets at most 64 frames at a time; offset tells it where in the stream the
        // slice starts.
        const int slice = std::min(frames, kSliceFrames);
        e.RenderSlice(slice, main, send, offset, 0);
        for (int ch = 0; ch < 2; ++ch)
        {
            main[ch] += slice;
            send[ch] += slice;
        }
        offset += slice;
        frames -= slice;
    }
}
} // namespace

void applyNoteOff(Vexo& e, int key)
{
    // A released key is no longer held for mono playing, whatever plays the note now:
    // mono playing would otherwise glide back to it when a later note ends.
    e.monoHeld[key] = 0;
    if (e.regionCount == 0)
        return;
    voice* voices = e.voices;

    if (monoPlaying(e))
    {
        // The pitch heard now: the target pitch plus what is left of its glide, in units of 128
        // per key.
        const float sounding = voices[0].pitch + voices[0].glideRemaining;
        // Releasing a key other than the one sounding only drops it from monoHeld.
        if (e.lastNote != key)
            return;
        int highest = -1;
        for (int k = 127; k >= 0; --k)
            if (e.monoHeld[k])
            {
                highest = k;
                break;
            }
        if (highest >= 0)
        {
            // Glide back to the highest key still held.
            const float target = (float)(highest * 128);
            for (int s = 0; s < usableSlots(e); ++s)
            {
                voices[s].pitch = target;
                // The heard pitch is unchanged at first: sounding 8192 (key 64) returning to key
                // 60 gives pitch 7680 and glideRemaining 512, which the voice then glides away.
                voices[s].glideRemaining = sounding - target;
            }
            e.lastNote = highest;
        }
        else
        {
            // No key is held any more, so every active voice releases.
            for (int s = 0; s < Vexo::kPlayableVoices; ++s)
                if (voices[s].active)
                    voices[s].released = 1;
        }
        return;
    }

    for (int s = 0; s < Vexo::kPlayableVoices; ++s)
        if (voices[s].active && voices[s].note == key)
            voices[s].released = 1;
}

void applyNoteOn(Vexo& e, int key, int velocity)
{
    // Without loaded regions nothing plays, and the block's note-on mark is left as it was.
    if (e.regionCount == 0)
        return;
    voice& first = e.voices[0];
    e.noteOnInBlock = 1;

    if (monoPlaying(e))
    {
        const float sounding = first.pitch + first.glideRemaining;
        e.monoHeld[key] = 1;
        // No voice is sounding: a fresh one starts on the key without glide, and the noGlideNext
        // branch below records lastNote.
        if (!first.active)
        {
            e.glideOffset = 0;
            e.noGlideNext = 1;
            e.AllocVoice((char)key, (char)velocity, 0, 0.0f);
        }
        else
        {
            if (first.released)
            {
                // A note in its release starts again in place, without glide.
                first.modEnvStage = first.ampEnvStage = first.filterEnvStage = 0;
                first.glideRemaining = 0;
                first.age = 0;
                first.position = 0;
                first.note = (int8_t)key;
                first.velocity = (int8_t)velocity;
                first.pitch = (float)(key * 128);
                e.noGlideNext = 1;
            }
            first.released = 0;
        }

        if (e.noGlideNext)
        {
            e.noGlideNext = 0;
            e.lastNote = key;
        }
        else
        {
            // Legato: the held voice glides to the new key, its envelopes run on.
            const float target = (float)(key * 128);
            for (int s = 0; s < usableSlots(e); ++s)
            {
                e.voices[s].pitch = target;
                e.voices[s].glideRemaining = sounding - target;
            }
            e.lastNote = key;
        }
    }
    else
    {
        if (e.noGlideNext)
        {
            e.noGlideNext = 0;
            e.glideOffset = 0;
        }
        else
        {
            // The poly glide starts from the last note: lastNote 60 and key 64 give an offset of
            // -512.
            e.glideOffset = (float)((e.lastNote - key) * 128);
        }
        e.lastNote = key;
        e.AllocVoice((char)key, (char)velocity, 0, 0.0f);
    }
    e.notesPlaying = 1;
}

void renderVoices(Vexo& e, float* left, float* right, int n)
{
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);
    std::fill(e.sendBus[0], e.sendBus[0] + n, 0.0f);
    std::fill(e.sendBus[1], e.sendBus[1] + n, 0.0f);

    float* main[2] = {left, right};
    float* send[2] = {e.sendBus[0], e.sendBus[1]};
    int position = 0;
    int offset = 0;

    for (int i = 0; i < e.eventCount; ++i)
    {
        const engineEvent ev = e.eventQueue[i];
        // Events at or after n fall outside this call and are skipped. An event stamped before the
        // current position takes effect at that position, in queue order.
        if (ev.time >= n)
            continue;
        if (ev.time > position)
        {
            renderFrames(e, main, send, offset, ev.time - position);
            position = ev.time;
        }
        const int key = ev.note & 0x7F;
        const int velocity = ev.velocity & 0x7F;
        // A note-on with velocity 0 counts as a note-off; any other status is ignored.
        if (ev.status == 0x80 || velocity == 0)
            applyNoteOff(e, key);
        else if (ev.status == 0x90)
            applyNoteOn(e, key, velocity);
    }
    // Renders the frames after the last event; position is below n here, so the count is never
    // negative.
    renderFrames(e, main, send, offset, n - position);
}

void releaseVoicesOfKeysUp(Vexo& e, const unsigned char* keysDown)
{
    for (int s = 0; s < Vexo::kPlayableVoices; ++s)
    {
        voice& v = e.voices[s];
        const int key = v.note & 0x7F;
        // The arpeggiator's current notes keep sounding even though their keys are up.
        if (v.active && !v.released && !keysDown[key] && key != e.arpNote && key != e.arpSecondNote)
            v.released = 1;
    }
}
