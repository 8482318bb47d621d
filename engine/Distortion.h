// The distortion stage at the head of the insert chain.
#pragma once

class Vexo;

// Distorts the main bus (bus[0] left, bus[1] right) in place for n frames with the
// engine's type, colour, drive and amount; the dry and wet levels ramp from those of
// the previous block. Uses and updates distTone, distLevels and distState.
void processDistortion(Vexo& engine, float** bus, int n);
