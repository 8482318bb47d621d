// Arbitrary bytes as a bank chunk and as a single-patch chunk.
#include "FuzzSupport.h"

namespace
{
void load(const uint8_t* data, size_t size, bool singlePatch)
{
    Vexo& e = fuzz::engine();
    const fuzz::BankSnapshot before(e);
    if (!loadBankChunk(e, data, size, singlePatch))
        fuzz::require(before.same(e));
    fuzz::checkEngine(e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    load(data, size, false);
    load(data, size, true);
    const auto& chunk = fuzz::overlay(fuzz::validBankChunk(), data, size);
    load(chunk.data(), chunk.size(), false);
    load(chunk.data(), chunk.size(), true);
    return 0;
}
