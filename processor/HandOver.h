// The hand-over between the audio thread and the message thread: a loader that
// replaces the instrument raises the loading flag and waits until no block is
// rendering; a block marks itself as rendering and stays silent while the flag is up.
#pragma once

class Vexo;

// Loader side (message thread); program changes and instrument loads reach these through
// ProgramHandOver, which also keeps them from nesting. Raises the loading flag, then
// waits until the block in progress, if any, has finished. From then on every block
// outputs silence.
void beginInstrumentHandOver(Vexo& engine);
// Lowers the loading flag: the next block renders with whatever the loader left.
void endInstrumentHandOver(Vexo& engine);

// Block side (audio thread). Marks the block as rendering and returns false when a loader
// holds the engine: the block must then leave the engine alone and output silence.
bool beginRenderingBlock(Vexo& engine);
// Marks the end of the block.
void endRenderingBlock(Vexo& engine);
