// The fixed insert chain on the main bus. The send bus is added by the block driver
// after the chain, so it bypasses every insert.
#include "InsertChain.h"

#include "Distortion.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "Vexo.h"

namespace
{
// Positions of the switches in Vexo::fxOn.
enum { kPhaserOn, kDelayOn, kReverbOn, kDistortionOn, kEq1On, kEq2On };
} // namespace

void runInsertChain(Vexo& engine, float** bus, int n)
{
    if (n <= 0)
        return;
    if (engine.fxOn[kDistortionOn])
        processDistortion(engine, bus, n);
    if (engine.fxOn[kEq1On])
        engine.EQ(0, n, bus);
    if (engine.fxOn[kEq2On])
        engine.EQ(1, n, bus);
    if (engine.fxOn[kPhaserOn])
        engine.phaser->ProcessInsert((unsigned)n, bus);
    if (engine.fxOn[kDelayOn])
        engine.delay->ProcessInsert((unsigned)n, bus, engine.tempo, &engine.globLfo);
    if (engine.fxOn[kReverbOn])
        engine.reverb->ProcessInsert((unsigned)n, bus);
}
