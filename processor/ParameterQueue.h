// Controller changes on their way from the threads that move parameters to the audio
// thread, which applies them at the start of its next block.
//
// A fixed ring keeps the changes in the order they were made. When the ring is full a
// change goes to a table with one slot per controller id instead, where a later value for
// the same id replaces the earlier one; the reader applies the table after the ring. So
// nothing blocks and nothing is lost: at worst, values that no block took in time are
// merged to the newest one per id. Every change carries a per-id generation, and the
// reader drops a change older than one it already applied for that id: with several
// writers a change in the ring can still be unfinished when the reader reaches the
// table, and an older value must never land after a newer one.
//
// Any thread may push; one thread at a time reads (the audio thread, or the thread that
// holds the engine while no block can run). Neither side allocates, locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class ParameterQueue
{
public:
    // A whole patch push (337 controllers, those with a parameter twice) fits in the
    // ring with room to spare.
    static constexpr size_t kCapacity = 1024;
    static constexpr int kIds = 512;

    ParameterQueue();

    // Queues a change. False only for an id outside 0..511 (nothing is queued).
    bool push(int id, float value);

    // Hands every waiting change to apply(id, value): the ring in order, then the table.
    // Returns the number of changes handed over.
    template <typename Apply>
    int drain(Apply&& apply);

    // True when nothing waits (a snapshot: another thread may push right after).
    bool empty() const;

private:
    struct Cell
    {
        std::atomic<size_t> sequence{0};
        int32_t id = 0;
        uint32_t generation = 0;
        float value = 0;
    };

    bool tryPushToRing(int id, uint32_t generation, float value);
    bool tryPopFromRing(int& id, uint32_t& generation, float& value);
    // Reader side: true (and remembered) when the change is newer than the last applied.
    bool takeIfNewer(int id, uint32_t generation);

    // Generations count modulo 2^31, so that one fits in a table slot with its value.
    static constexpr uint32_t kGenerationMask = 0x7fffffffu;
    static bool newer(uint32_t a, uint32_t b);

    // Table slot: the value's bits in the low word, the generation above them, bit 63 set
    // while it waits.
    static constexpr uint64_t kWaiting = uint64_t(1) << 63;
    static uint64_t packWaiting(float value, uint32_t generation);
    static float valueOf(uint64_t slot);
    static uint32_t generationOf(uint64_t slot);

    std::array<Cell, kCapacity> ring;
    alignas(64) std::atomic<size_t> writePosition{0};
    alignas(64) std::atomic<size_t> readPosition{0};
    alignas(64) std::atomic<uint32_t> tableWaiting{0};
    std::array<std::atomic<uint64_t>, kIds> table;
    std::array<std::atomic<uint32_t>, kIds> generations;
    std::array<uint32_t, kIds> applied{};   // reader only
};

template <typename Apply>
int ParameterQueue::drain(Apply&& apply)
{
    int count = 0;
    int id = 0;
    uint32_t generation = 0;
    float value = 0;
    while (tryPopFromRing(id, generation, value))
    {
        if (!takeIfNewer(id, generation))
            continue;
        apply(id, value);
        ++count;
    }
    // The flag is cleared before the scan: a slot filled during the scan raises it again
    // and is taken by the next drain at the latest.
    if (tableWaiting.exchange(0, std::memory_order_acq_rel) != 0)
    {
        for (int slotId = 0; slotId < kIds; ++slotId)
        {
            auto& slot = table[(size_t)slotId];
            uint64_t current = slot.load(std::memory_order_acquire);
            // Taking the value and clearing its waiting bit is one step, so a value stored
            // meanwhile is either taken now or left waiting, never taken twice.
            while ((current & kWaiting) != 0
                   && !slot.compare_exchange_weak(current, current & ~kWaiting, std::memory_order_acq_rel))
            {
            }
            if ((current & kWaiting) != 0 && takeIfNewer(slotId, generationOf(current)))
            {
                apply(slotId, valueOf(current));
                ++count;
            }
        }
    }
    return count;
}
