// Arbitrary bytes as a saved plug-in state.
#include "FuzzSupport.h"

namespace
{
void restore(const uint8_t* data, size_t size)
{
    Vexo& e = fuzz::engine();
    const fuzz::BankSnapshot before(e);
    const int program = restoreBankState(e, data, size);
    // A negative result means the state was refused, so the bank must still match the snapshot
    // taken before; otherwise the returned program must be the engine's current one.
    if (program < 0)
        fuzz::require(before.same(e));
    else
        fuzz::require(program == e.currentProgram);
    fuzz::checkEngine(e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    restore(data, size);
    // The same checks run again on the input laid over a valid bank chunk by fuzz::overlay.
    const auto& blob = fuzz::overlay(fuzz::validBankChunk(), data, size);
    restore(blob.data(), blob.size());
    return 0;
}
