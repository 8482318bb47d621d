// The fixed insert chain on the main bus.
#pragma once

class Vexo;

// Runs distortion, EQ 1, EQ 2, phaser/flanger/chorus, delay and reverb, each only while
// its switch is on, on the main bus (bus[0] left, bus[1] right) for n frames.
void runInsertChain(Vexo& engine, float** bus, int n);
