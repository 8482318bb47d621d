// Audio-thread state of the block driver that lives with the processor.
#pragma once

#include <cstdint>

#include "Vexo.h"

struct BlockDriverState
{
    // Where the outputs go that the buffer has no channel for (a one-channel layout has
    // no right side). One part of a block is at most the engine's stream length.
    float scratch[2][Vexo::kStreamFrames] = {};

    // MIDI that arrived while a loader held the engine. The next block that renders
    // applies it, so the engine ends up with the wheels where they are and with the
    // keys that are still held.
    bool bendWaiting = false;
    double bend = 0;
    bool wheelWaiting = false;
    double wheel = 0;
    bool keysChangedWhileLoading = false;
    uint8_t pressedWhileLoading[128] = {};   // velocity of keys pressed and still held

    // MIDI moved the bend or the wheel in this block. The editor learns it only at the
    // end of the block, once the values it will read are published.
    bool wheelsMoved = false;
};
