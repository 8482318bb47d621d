/*
 * Appends note events straight into the engine's event array and keeps the room rule. offQueued
 * marks keys whose last queued event is a note-off, and keysNeedingRoom counts the other keys.
 * append never checks the count, so noteOn does the check, and clear must run once the queue has
 * been applied.
 */
#include "NoteQueue.h"

#include <cstring>

#include "Vexo.h"

NoteQueue::NoteQueue(Vexo& e) : engine(e)
{
    clear();
}

void NoteQueue::clear()
{
    engine.eventCount = 0;
    std::memset(offQueued, 0, sizeof(offQueued));
    // None of the 128 keys has a note-off queued yet, so each one needs a slot.
    keysNeedingRoom = 128;
}

void NoteQueue::append(uint8_t status, int note, int velocity)
{
    engineEvent& ev = engine.eventQueue[engine.eventCount++];
    ev.time = 0;
    ev.reserved[0] = ev.reserved[1] = 0;
    ev.status = status;
    ev.note = (uint8_t)note;
    ev.velocity = (uint8_t)velocity;
    ev.reserved2 = 0;
}

void NoteQueue::queueNoteOff(uint8_t status, int note, int velocity)
{
    const int key = note & 0x7F;
    if (offQueued[key])
        return;
    // The room rule leaves at least one free slot for this key.
    append(status, note, velocity);
    offQueued[key] = 1;
    --keysNeedingRoom;
}

void NoteQueue::noteOn(int note, int velocity)
{
    if ((velocity & 0x7F) == 0)
    {
        queueNoteOff(0x90, note, velocity);
        return;
    }
    const int key = note & 0x7F;
    // Example: eventCount 100, keysNeedingRoom 120, and this key already ends with a note-off.
    // Then 100 + 1 + 121 = 222, which is at most 256, so the note-on is accepted.
    const int keysAfter = keysNeedingRoom + (offQueued[key] ? 1 : 0);
    if (engine.eventCount + 1 + keysAfter > Vexo::kEventQueueSize)
        return;
    append(0x90, note, velocity);
    if (offQueued[key])
    {
        offQueued[key] = 0;
        ++keysNeedingRoom;
    }
}

void NoteQueue::noteOff(int note, int velocity)
{
    queueNoteOff(0x80, note, velocity);
}
