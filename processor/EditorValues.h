// The values that cross between the editor (message thread) and the engine (audio
// thread) outside the parameters. Each is a single atomic: readers may see one value a
// block late, never a torn or half-updated one.
#pragma once

#include <atomic>
#include <cstdint>

// Published by the thread that owns the engine after it changed them (the audio thread
// at the end of each block), read by the editor's timer.
struct EditorValues
{
    std::atomic<double> pitchBend{0};
    std::atomic<double> modWheel{0};
    std::atomic<int32_t> arpStep{0};
    std::atomic<uint8_t> notesPlaying{0};
    // Only parameter changes move the sync switches, so they show the newest at once.
    std::atomic<uint8_t> lfoSync[3]{};
    // Only the editor sets the bend ranges, so they show what it set last; savers store
    // these, not the engine's copies, which may still wait in the inbox.
    std::atomic<int32_t> bendRangeUp{2};
    std::atomic<int32_t> bendRangeDown{2};
};

// Set by the editor, taken into the engine at the start of the next block. A value is
// written before its flag is raised; the taker lowers the flag before reading the value,
// so a value written meanwhile is taken now or at the next block.
struct PerformanceInbox
{
    std::atomic<double> pitchBend{0};
    std::atomic<bool> pitchBendWaiting{false};
    std::atomic<double> modWheel{0};
    std::atomic<bool> modWheelWaiting{false};
    std::atomic<int32_t> bendRangeUp{0};
    std::atomic<int32_t> bendRangeDown{0};
    std::atomic<bool> bendRangesWaiting{false};
};

static_assert(std::atomic<double>::is_always_lock_free, "the audio thread must not lock");
