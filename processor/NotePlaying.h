// Playing one block's queued note events: the slice loop and the note-on and note-off
// handling for poly, mono, legato and glide playing.
#pragma once

class Vexo;

// Clears the outputs and the send bus for n frames (n <= the engine's stream length),
// applies every queued event in queue order and renders the voices in slices of at
// most 64 frames.
void renderVoices(Vexo& engine, float* left, float* right, int n);

// A note-on or note-off for key 0..127; nothing sounds or ends while no instrument is
// loaded (a note-off still lets go of the key for mono playing).
void applyNoteOn(Vexo& engine, int key, int velocity);
void applyNoteOff(Vexo& engine, int key);

// Releases every sounding playable voice whose note is not a key that is down, except
// the arpeggiator's own notes. For the moment the arpeggiator takes over from mono
// playing, which may leave a voice on a key that was let go.
void releaseVoicesOfKeysUp(Vexo& engine, const unsigned char* keysDown);
