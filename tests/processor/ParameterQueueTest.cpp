// The lock-free queue that carries controller changes to the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "ParameterQueue.h"

namespace
{
using Change = std::pair<int, float>;

std::vector<Change> drainAll(ParameterQueue& q)
{
    std::vector<Change> out;
    q.drain([&](int id, float v) { out.emplace_back(id, v); });
    return out;
}

// Runs `writers` threads, each calling write(writer), while this thread drains into
// take until all have finished; then drains what is left.
template <typename Write, typename Take>
void writeWhileDraining(ParameterQueue& q, int writers, Write write, Take& take)
{
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            write(w);
            done.fetch_add(1);
        });
    while (done.load() < writers)
        q.drain(take);
    for (auto& t : threads)
        t.join();
    q.drain(take);
}
} // namespace

TEST(ParameterQueue, KeepsTheOrderOfEveryChangeUpToItsCapacity)
{
    ParameterQueue q;
    EXPECT_TRUE(q.empty());
    std::vector<Change> pushed;
    // The same id several times, and every id: nothing is merged while there is room.
    for (size_t i = 0; i < ParameterQueue::kCapacity; ++i)
    {
        const Change c{(int)((i * 7) % 20), (float)i};
        ASSERT_TRUE(q.push(c.first, c.second));
        pushed.push_back(c);
    }
    EXPECT_FALSE(q.empty());
    EXPECT_EQ(drainAll(q), pushed);
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(drainAll(q).empty());

    // The ring is reused across its end.
    ASSERT_TRUE(q.push(5, 0.25f));
    ASSERT_TRUE(q.push(511, -1.0f));
    EXPECT_EQ(drainAll(q), (std::vector<Change>{{5, 0.25f}, {511, -1.0f}}));
}

TEST(ParameterQueue, RefusesIdsOutsideTheControllerArray)
{
    ParameterQueue q;
    EXPECT_FALSE(q.push(-1, 0.5f));
    EXPECT_FALSE(q.push(512, 0.5f));
    EXPECT_TRUE(q.empty());
}

// With the ring full, a later value for an id replaces the earlier one; the ring's
// changes still come first, in order, and no id is lost.
TEST(ParameterQueue, WhenFullTheNewestValuePerIdWinsAndNothingIsLost)
{
    ParameterQueue q;
    for (size_t i = 0; i < ParameterQueue::kCapacity; ++i)
        ASSERT_TRUE(q.push(0, (float)i));
    ASSERT_TRUE(q.push(7, 1.0f));
    ASSERT_TRUE(q.push(3, 1.0f));
    ASSERT_TRUE(q.push(7, 2.0f));
    ASSERT_TRUE(q.push(0, -5.0f));

    const auto out = drainAll(q);
    ASSERT_EQ(out.size(), ParameterQueue::kCapacity + 3);
    for (size_t i = 0; i < ParameterQueue::kCapacity; ++i)
        ASSERT_EQ(out[i], Change(0, (float)i)) << i;
    // The overflow, one newest value per id (in id order).
    EXPECT_EQ(out[ParameterQueue::kCapacity + 0], Change(0, -5.0f));
    EXPECT_EQ(out[ParameterQueue::kCapacity + 1], Change(3, 1.0f));
    EXPECT_EQ(out[ParameterQueue::kCapacity + 2], Change(7, 2.0f));
    EXPECT_TRUE(q.empty());
}

// Several writers and one reader at once (also run under ThreadSanitizer). The reader
// lags, so the ring overflows now and then: each writer's values must still arrive in
// increasing order (an id waiting in the overflow never overtakes itself through the
// ring) and end with its newest value.
TEST(ParameterQueue, ConcurrentWritersAndAReader)
{
    ParameterQueue q;
    constexpr int kWriters = 3;
    constexpr int kPerWriter = 20000;
    float last[kWriters] = {};
    bool ordered = true;
    auto take = [&](int id, float v) {
        ordered = ordered && id >= 0 && id < kWriters && v > last[id];
        if (id >= 0 && id < kWriters)
            last[id] = v;
    };
    writeWhileDraining(
        q, kWriters,
        [&](int w) {
            for (int i = 1; i <= kPerWriter; ++i)
                q.push(w, (float)i);
        },
        take);

    EXPECT_TRUE(ordered);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(last[w], (float)kPerWriter) << w;
    EXPECT_TRUE(q.empty());
}

// Several writers on the same ids, as when two threads move the same parameters. The
// generations decide: each writer's values for an id arrive in the order it pushed
// them, the last value applied for an id is the last push of one of the writers, and
// nothing is left queued.
TEST(ParameterQueue, ConcurrentWritersOnTheSameIds)
{
    ParameterQueue q;
    constexpr int kWriters = 3;
    constexpr int kIds = 4;
    constexpr int kRounds = 15000;
    // A value names its writer and its round: round * kWriters + writer, exact in a float.
    auto valueOf = [](int writer, int round) { return (float)(round * kWriters + writer); };
    int lastRound[kIds][kWriters] = {};
    float lastValue[kIds] = {};
    bool ordered = true;
    int taken = 0;
    auto take = [&](int id, float v) {
        ++taken;
        if (id < 0 || id >= kIds)
        {
            ordered = false;
            return;
        }
        const int writer = (int)v % kWriters;
        const int round = (int)v / kWriters;
        ordered = ordered && round > lastRound[id][writer];
        lastRound[id][writer] = round;
        lastValue[id] = v;
    };
    writeWhileDraining(
        q, kWriters,
        [&](int w) {
            for (int round = 1; round <= kRounds; ++round)
                for (int id = 0; id < kIds; ++id)
                    q.push(id, valueOf(w, round));
        },
        take);

    EXPECT_TRUE(ordered);
    EXPECT_GT(taken, 0);
    for (int id = 0; id < kIds; ++id)
    {
        const int writer = (int)lastValue[id] % kWriters;
        EXPECT_EQ(lastValue[id], valueOf(writer, kRounds)) << id;
    }
    EXPECT_TRUE(q.empty());
    EXPECT_TRUE(drainAll(q).empty());
}
