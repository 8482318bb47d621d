// The last stage of a block: the output gain ramp and the optional DC blocker.
#pragma once

class Vexo;

// Ramps the gain linearly across the n frames from the previous block's gain to the
// volume target, then runs the DC blocker when it is switched on.
void applyOutputStage(Vexo& engine, float* left, float* right, int n);
