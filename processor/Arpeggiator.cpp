#include "Arpeggiator.h"

#include <algorithm>
#include <cmath>

#include "ControllerCatalogue.h"
#include "ControllerValues.h"
#include "NoteQueue.h"
#include "Truncate.h"
#include "Vexo.h"

using vexo::truncateInto;

namespace
{
using namespace ctl::arp;   // the modes

constexpr int kTicksPerStep = 32;
constexpr int kReleaseVelocity = 64;
constexpr int kWide = 1 << 20;   // keeps computed notes and velocities clear of overflow

int lowestHeldKey(const Vexo& e)
{
    for (int k = 0; k < 128; ++k)
        if (e.arpHeld[k])
            return k;
    return -1;
}

// The finger-th held key above 'lowest' (counting upward, 'lowest' not counted), or -1.
int heldKeyAbove(const Vexo& e, int lowest, int finger)
{
    for (int k = lowest + 1; k < 128; ++k)
        if (e.arpHeld[k] && --finger == 0)
            return k;
    return -1;
}

// Ends a note the arpeggiator started and no longer follows. A note whose key is still
// held is left to that key's release, which would end it anyway.
void releaseLeftover(int32_t& note, NoteQueue& queue, const uint8_t* keysDown)
{
    if (note < 0)
        return;
    if (!keysDown[note & 0x7F])
        queue.noteOff(note, kReleaseVelocity);
    note = -1;
}

// The key line of the modes that play one note at a time: end the previous note, then
// start L + K - 1 (or, in Dynamic mode, the key that the velocity's finger chooses).
void keyLine(Vexo& e, NoteQueue& queue, int K, float velocityValue, bool chooseFinger)
{
    if (e.arpNote >= 0)
        queue.noteOff(e.arpNote, kReleaseVelocity);
    if (K == 0)
        return;
    const int lowest = lowestHeldKey(e);
    if (lowest < 0)
    {
        e.arpNote = -1;
        return;
    }
    int note = lowest + K - 1;
    if (chooseFinger)
    {
        const int finger = truncateInto(velocityValue * 128.0, -kWide, kWide) / 16;
        if (finger >= 1)
        {
            const int key = heldKeyAbove(e, lowest, finger);
            if (key >= 0)
                note = key + 12 * ((K - 1) / 12);
        }
    }
    e.arpNote = note;
    queue.noteOn(note, e.arpHeld[lowest]);
}

void chordTick(Vexo& e, NoteQueue& queue, int K)
{
    const float range = e.arpRangeAmount;
    for (int h = 127; h >= 0; --h)
    {
        if (!e.arpHeld[h])
            continue;
        const float pressed = (float)(e.arpHeld[h] * (1.0f - range));
        const float pattern = (float)(e.arpCurrentVel * range);
        const float mixed = (float)((double)pressed + (double)pattern * 127.0);
        const int velocity = truncateInto(mixed, -kWide, kWide);
        if (K != 0)
            queue.noteOn(h, velocity);
        else
            queue.noteOff(h, velocity);
    }
}

// Duophonic: the key table drives one line, the velocity table a second one.
void duophonicTick(Vexo& e, NoteQueue& queue, int K, float velocityValue)
{
    const int lowest = lowestHeldKey(e);
    if (K < 128)
    {
        if (e.arpNote >= 0)
            queue.noteOff(e.arpNote, kReleaseVelocity);
        if (K != 0)
        {
            e.arpNote = lowest < 0 ? -1 : lowest + K - 1;
            if (lowest >= 0)
                queue.noteOn(e.arpNote, e.arpHeld[lowest]);
        }
    }
    const int V = truncateInto(std::round((double)velocityValue * 128.0), -kWide, kWide);
    if (V <= 126)
    {
        if (e.arpSecondNote >= 0)
            queue.noteOff(e.arpSecondNote, kReleaseVelocity);
        if (V != 0)
        {
            e.arpSecondNote = lowest < 0 ? -1 : lowest + V - 1;
            if (lowest >= 0)
                queue.noteOn(e.arpSecondNote, e.arpHeld[lowest]);
        }
    }
    e.arpCurrentVel = 0.5f;
}

void tick(Vexo& e, NoteQueue& queue)
{
    const uint32_t t = e.arpTickCount;
    e.arpTickCount = t + 1;
    const uint32_t pattern = (uint32_t)std::clamp<int>(e.arpSteps, 1, 32) * kTicksPerStep;
    const int mode = e.arpMode;
    if (mode == kOneShot && t >= pattern)
    {
        // The pattern plays once per restart. Its last note sounds on while keys are
        // held; once they are all released it ends, or it would hang until the next
        // restart.
        if (e.arpNote >= 0 && lowestHeldKey(e) < 0)
        {
            queue.noteOff(e.arpNote, kReleaseVelocity);
            e.arpNote = -1;
        }
        return;
    }

    const int i = (int)(t % pattern);
    const float keyValue = e.arpKeyTable[i];
    const float velocityValue = e.arpVelTable[i];
    // 0 is a rest, 1..127 a key above the lowest held one, 128 and more hold.
    const int K = truncateInto(std::floor(keyValue * 128.0f), -kWide, 128);
    e.arpStep = i / kTicksPerStep;

    if (mode == kDuophonic)
    {
        duophonicTick(e, queue, K, velocityValue);
        return;
    }
    if (i == 0)
        e.arpSecondNote = -1;
    if (K >= 128)
        return;
    if (mode != kDynamic && velocityValue > 0.00001f)
        e.arpCurrentVel = velocityValue;
    if (K != 0)
        e.arpCurrentKey = keyValue;

    switch (mode)
    {
        case kOneShot:
        case kSimple:
        case kDynamic:
            keyLine(e, queue, K, velocityValue, mode == kDynamic);
            break;
        case kChord:
            chordTick(e, queue, K);
            break;
        default:
            // Modulation: the keys play directly; the pattern only moves the streams.
            break;
    }
}
} // namespace

void holdArpeggiatorKey(Vexo& e, int key, int velocity, int frame)
{
    if (lowestHeldKey(e) < 0 || e.arpMode == kModulation)
        restartArpeggiator(e, frame);
    e.arpHeld[key] = (uint8_t)velocity;
}

void restartArpeggiator(Vexo& e, int frame)
{
    e.arpClock = 0;
    e.arpTickCount = 0;
    e.arpRestartFrame = frame;
}

double arpeggiatorTickLength(const Vexo& e)
{
    const double fs = e.sampleRate;
    if (!e.arpSync)
        return fs / (e.arpFreeRate * 32.0);
    // The 21 sync choices select lengths 3..23; 128 is a quarter note.
    const int choice = truncateInto(e.arpRate * 20.01f, 0, 20);
    return fs * 0.46875 * lengths[3 + choice] * 0.03125 / (double)e.tempo;
}

void runArpeggiator(Vexo& e, NoteQueue& queue, const uint8_t* keysDown, int n)
{
    if (!e.arpOn)
    {
        releaseLeftover(e.arpNote, queue, keysDown);
        releaseLeftover(e.arpSecondNote, queue, keysDown);
        e.arpClock += 1.0;
        e.arpStep = -1;
        return;
    }
    // Notes of a line the current mode does not play would otherwise hang.
    if (e.arpMode != kDuophonic)
        releaseLeftover(e.arpSecondNote, queue, keysDown);
    if (e.arpMode == kChord || e.arpMode == kModulation)
        releaseLeftover(e.arpNote, queue, keysDown);

    const double T = arpeggiatorTickLength(e);
    for (int f = 0; f < n; ++f)
    {
        bool ticks = false;
        if (f == e.arpRestartFrame)
        {
            e.arpClock = T + 1e-15;
            e.arpRestartFrame = -1;
            ticks = true;
        }
        else if (e.arpRestartFrame == -1 && e.arpClock >= T)
        {
            ticks = true;
        }
        if (ticks)
        {
            e.arpClock -= T;
            tick(e, queue);
        }
        e.arpNoteStream[f] = e.arpCurrentKey;
        e.arpVelStream[f] = e.arpCurrentVel;
        e.arpClock += 1.0;
    }
    // A restart beyond this part of a long block happens in a later part.
    if (e.arpRestartFrame >= n)
        e.arpRestartFrame -= n;
}
