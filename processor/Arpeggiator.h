// The arpeggiator: a tick clock over the engine's step tables that turns the held keys
// into note events. A step is 32 ticks; the tables are built by the engine.
#pragma once

#include <cstdint>

class NoteQueue;
class Vexo;

// A key pressed while the arpeggiator is on, at a frame of the current block: it becomes
// a held key, and the first one held (any one in Modulation mode) restarts the pattern
// at that frame.
void holdArpeggiatorKey(Vexo& engine, int key, int velocity, int frame);

// Restarts the pattern at a frame of the current block.
void restartArpeggiator(Vexo& engine, int frame);

// Runs the arpeggiator for the n frames of a block (n <= the engine's stream length):
// queues the pattern's note events, writes the note and velocity streams and the step
// now playing. keysDown holds the keys that are physically down; a note the
// arpeggiator leaves behind is released unless its key is one of them.
void runArpeggiator(Vexo& engine, NoteQueue& queue, const uint8_t* keysDown, int n);

// Tick length in frames at the engine's rate, tempo and arpeggiator rate.
double arpeggiatorTickLength(const Vexo& engine);
