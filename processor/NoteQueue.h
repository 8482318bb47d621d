// Appending note events to the engine's queue for the current block.
#pragma once

#include <cstdint>

class Vexo;

// The queue holds 256 events. Every note-off must find room, because a lost note-off
// leaves a voice hanging, so note-ons are turned away while the room left would not
// cover the note-offs that may still follow. A note-off that repeats the one already
// queued for its key (no note-on for the key in between) changes nothing when applied
// and is not queued again: a burst such as "all notes off" on every channel fits.
//
// Room rule: queued events + keys whose next note-off would need a slot <= 256.
class NoteQueue
{
public:
    // Starts a block with an empty queue.
    explicit NoteQueue(Vexo& engine);

    // Note and velocity are stored in their 8-bit fields as given; the slice loop
    // reads their low seven bits, and a velocity of 0 there means note-off.
    void noteOn(int note, int velocity);
    void noteOff(int note, int velocity);

    // Empties the queue once the block (or one part of a long block) has applied it.
    void clear();

private:
    void append(uint8_t status, int note, int velocity);
    void queueNoteOff(uint8_t status, int note, int velocity);

    Vexo& engine;
    uint8_t offQueued[128];   // the queue already ends this key with a note-off
    int keysNeedingRoom;      // keys whose offQueued entry is 0
};
