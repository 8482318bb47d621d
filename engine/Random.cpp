#include "Random.h"

#include <atomic>

namespace vexo
{
namespace
{
constexpr uint64_t kStart = 0x853c49e6748fea9bull;

// Relaxed load and store rather than a read-modify-write: two threads drawing at
// the same moment may see the same number, which costs nothing here.
std::atomic<uint64_t> state{kStart};
} // namespace

int32_t rand31()
{
    // xorshift64* (Vigna): a full 2^64-1 period, good upper bits.
    uint64_t x = state.load(std::memory_order_relaxed);
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state.store(x, std::memory_order_relaxed);
    return (int32_t)((x * 0x2545f4914f6cdd1dull) >> 33);
}

void rand31Restart()
{
    state.store(kStart, std::memory_order_relaxed);
}
} // namespace vexo
