// Keeps a run of controller changes that belongs together (a whole patch pushed while
// blocks render) out of the blocks until the run is complete, so that one block takes
// all of it and no block plays half of the old patch and half of the new.
//
// The writer holds the gate for the length of the run; a block that finds it held
// leaves the queue as it is and takes everything with a later block. Both sides write
// their own flag and then read the other's (sequentially consistent), as the program
// hand-over does: a drain that began before the hold became visible is waited for,
// one that begins later sees the hold.
#pragma once

#include <atomic>

class PushGate
{
public:
    // Writer (message thread). Holds may nest; the gate opens when the outermost ends.
    // Waits only for a drain already under way, never for a block: with no block
    // running it returns at once.
    void hold();
    void release();
    // Whether a run holds the gate (message thread).
    bool held() const { return holds.load(std::memory_order_relaxed) > 0; }

    // Reader (the audio thread, once per block). False while the gate is held: the
    // block must not drain. Every beginDrain is followed by endDrain.
    bool beginDrain();
    void endDrain();

private:
    std::atomic<int> holds{0};
    std::atomic<int> draining{0};
};

// Holds the gate for a scope.
class ScopedPushHold
{
public:
    explicit ScopedPushHold(PushGate& g) : gate(g) { gate.hold(); }
    ~ScopedPushHold() { gate.release(); }
    ScopedPushHold(const ScopedPushHold&) = delete;
    ScopedPushHold& operator=(const ScopedPushHold&) = delete;

private:
    PushGate& gate;
};
