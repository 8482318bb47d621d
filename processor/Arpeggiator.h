// The arpeggiator: a tick clock over the engine's step tables that turns the held keys
// into note events.
#pragma once

class Vexo;

// Restarts the pattern at a frame of the current block (a key press from the MIDI intake).
void restartArpeggiator(Vexo& engine, int frame);
