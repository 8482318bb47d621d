// Replacing the instrument the engine plays.
#pragma once

class Vexo;

// Silences every voice and releases the loaded regions. The caller holds the
// instrument hand-over, so no block is reading them.
void unloadInstrument(Vexo& engine);
