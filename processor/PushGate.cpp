#include "PushGate.h"

#include <thread>

void PushGate::hold()
{
    holds.fetch_add(1, std::memory_order_seq_cst);
    // A drain takes microseconds; it is the only thing waited for here.
    while (draining.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void PushGate::release()
{
    holds.fetch_sub(1, std::memory_order_seq_cst);
}

bool PushGate::beginDrain()
{
    draining.store(1, std::memory_order_seq_cst);
    return holds.load(std::memory_order_seq_cst) == 0;
}

void PushGate::endDrain()
{
    draining.store(0, std::memory_order_seq_cst);
}
