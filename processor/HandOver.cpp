#include "HandOver.h"

#include <chrono>
#include <thread>

#include "Vexo.h"

// Both sides write their own flag and then read the other's, with sequentially
// consistent operations: a block that marked itself before the loader's flag became
// visible is waited for, and a block that marks itself later sees the flag.

void beginInstrumentHandOver(Vexo& engine)
{
    engine.loadingPatch.store(1, std::memory_order_seq_cst);
    while (engine.renderBusy.load(std::memory_order_seq_cst) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void endInstrumentHandOver(Vexo& engine)
{
    engine.loadingPatch.store(0, std::memory_order_seq_cst);
}

bool beginRenderingBlock(Vexo& engine)
{
    engine.renderBusy.store(1, std::memory_order_seq_cst);
    return engine.loadingPatch.load(std::memory_order_seq_cst) == 0;
}

void endRenderingBlock(Vexo& engine)
{
    engine.renderBusy.store(0, std::memory_order_seq_cst);
}
