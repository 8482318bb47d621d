#include "ParameterQueue.h"

#include <cstddef>

// The ring is a bounded queue with a sequence number per cell: a cell whose number
// equals a writer's position is free for it, one whose number is the position plus one
// holds a change for the reader at that position. Positions only grow; the cell is the
// position modulo the capacity.
static_assert((ParameterQueue::kCapacity & (ParameterQueue::kCapacity - 1)) == 0,
              "the ring is indexed by masking");

ParameterQueue::ParameterQueue()
{
    for (size_t i = 0; i < kCapacity; ++i)
        ring[i].sequence.store(i, std::memory_order_relaxed);
    for (auto& slot : table)
        slot.store(0, std::memory_order_relaxed);
    for (auto& generation : generations)
        generation.store(0, std::memory_order_relaxed);
}

bool ParameterQueue::newer(uint32_t a, uint32_t b)
{
    const uint32_t ahead = (a - b) & kGenerationMask;
    return ahead != 0 && ahead < (kGenerationMask >> 1);
}

uint64_t ParameterQueue::packWaiting(float value, uint32_t generation)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return kWaiting | (uint64_t)(generation & kGenerationMask) << 32 | bits;
}

float ParameterQueue::valueOf(uint64_t slot)
{
    const auto bits = (uint32_t)(slot & 0xffffffffu);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t ParameterQueue::generationOf(uint64_t slot)
{
    return (uint32_t)(slot >> 32) & kGenerationMask;
}

bool ParameterQueue::takeIfNewer(int id, uint32_t generation)
{
    uint32_t& last = applied[(size_t)id];
    if (!newer(generation, last))
        return false;
    last = generation;
    return true;
}

bool ParameterQueue::push(int id, float value)
{
    if (id < 0 || id >= kIds)
        return false;
    const uint32_t generation =
        (generations[(size_t)id].fetch_add(1, std::memory_order_relaxed) + 1) & kGenerationMask;
    auto& slot = table[(size_t)id];
    uint64_t current = slot.load(std::memory_order_acquire);
    for (;;)
    {
        // An id already waiting in the table stays there, where a newer value replaces it.
        if ((current & kWaiting) == 0 && tryPushToRing(id, generation, value))
            return true;
        // Another writer's newer value in the table stays.
        if ((current & kWaiting) != 0 && !newer(generation, generationOf(current)))
            break;
        if (slot.compare_exchange_weak(current, packWaiting(value, generation), std::memory_order_acq_rel))
            break;
    }
    tableWaiting.store(1, std::memory_order_release);
    return true;
}

bool ParameterQueue::tryPushToRing(int id, uint32_t generation, float value)
{
    size_t position = writePosition.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;)
    {
        cell = &ring[position & (kCapacity - 1)];
        const size_t sequence = cell->sequence.load(std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t)(sequence - position);
        if (difference == 0)
        {
            if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            return false;   // full: the reader has not freed this cell yet
        }
        else
        {
            position = writePosition.load(std::memory_order_relaxed);
        }
    }
    cell->id = id;
    cell->generation = generation;
    cell->value = value;
    cell->sequence.store(position + 1, std::memory_order_release);
    return true;
}

bool ParameterQueue::tryPopFromRing(int& id, uint32_t& generation, float& value)
{
    size_t position = readPosition.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;)
    {
        cell = &ring[position & (kCapacity - 1)];
        const size_t sequence = cell->sequence.load(std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t)(sequence - (position + 1));
        if (difference == 0)
        {
            if (readPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            return false;   // empty, or the next change is still being written
        }
        else
        {
            position = readPosition.load(std::memory_order_relaxed);
        }
    }
    id = cell->id;
    generation = cell->generation;
    value = cell->value;
    cell->sequence.store(position + kCapacity, std::memory_order_release);
    return true;
}

bool ParameterQueue::empty() const
{
    return readPosition.load(std::memory_order_acquire) == writePosition.load(std::memory_order_acquire)
           && tableWaiting.load(std::memory_order_acquire) == 0;
}
