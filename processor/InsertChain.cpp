// The fixed insert chain on the main bus. The send bus is added by the block driver
// after the chain, so it bypasses every insert.
#include "InsertChain.h"

#include "ControllerValues.h"
#include "Distortion.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "Vexo.h"

using namespace ctl::fxon;   // positions of the switches in Vexo::fxOn

void runInsertChain(Vexo& engine, float** bus, int n)
{
    if (n <= 0)
        return;
    if (engine.fxOn[kDistortion])
        processDistortion(engine, bus, n);
    if (engine.fxOn[kEq1])
        engine.EQ(0, n, bus);
    if (engine.fxOn[kEq2])
        engine.EQ(1, n, bus);
    if (engine.fxOn[kPhaser])
        engine.phaser->ProcessInsert((unsigned)n, bus);
    if (engine.fxOn[kDelay])
        engine.delay->ProcessInsert((unsigned)n, bus, engine.tempo, &engine.globLfo);
    if (engine.fxOn[kReverb])
        engine.reverb->ProcessInsert((unsigned)n, bus);
}
