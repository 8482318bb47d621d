// Modulation computed once per block: tempo-synced LFO rates, the matrix destinations
// that act on the whole engine (LFO 2 rate and phase, the wheel and velocity curves) and
// the global LFO that the delay reads.
#pragma once

class Vexo;

// Before the voices render: synced LFOs follow the block's tempo.
void refreshSyncedLfoRates(Vexo& engine);

// After the voices: walks the matrix with block-level source values, sets LFO 2's rate,
// the curve overrides and the global LFO, and clears the block's note-on mark.
void runBlockRateModulation(Vexo& engine);

// After the send bus is added: the global LFO advances by the block's n frames.
void advanceGlobalLfo(Vexo& engine, int n);
