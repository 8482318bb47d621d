// The reverb's constant tables.
#include <gtest/gtest.h>

#include <vector>

#include "ReverbTables.h"

// A sieve of Eratosthenes up to 45077 is checked entry by entry against nPrimes, so the table must
// hold every prime in that range, in ascending order, with kPrimeCount as its length.
TEST(ReverbTables, PrimesAreEveryPrimeUpTo45077)
{
    std::vector<bool> composite(45078, false);
    std::vector<int32_t> primes;
    for (int32_t i = 2; i <= 45077; ++i)
    {
        if (composite[(size_t)i])
            continue;
        primes.push_back(i);
        // Crossing off starts at i * i because every smaller multiple of i has a smaller prime
        // factor and is already marked.
        for (int64_t k = (int64_t)i * i; k <= 45077; k += i)
            composite[(size_t)k] = true;
    }
    // The count is checked first, with ASSERT, so the indexed loop below cannot read past the end
    // of primes.
    ASSERT_EQ((int)primes.size(), kPrimeCount);
    for (int i = 0; i < kPrimeCount; ++i)
        ASSERT_EQ(nPrimes[i], primes[(size_t)i]) << i;
    // Lengths are searched up to this entry.
    EXPECT_EQ(nPrimes[kPrimeSearchCount - 1], 27487);
}

// Entries 32..62 repeat entries 0..30 in each comb table, and both chamber tables share those
// first 31 entries. Only indices 31 and 63 break the pattern, and their values are pinned
// separately below.
TEST(ReverbTables, CombWeightsRepeatOnePatternPerChannel)
{
    for (int k = 0; k < 31; ++k)
    {
        EXPECT_EQ(fCombGainL[32 + k], fCombGainL[k]) << k;
        EXPECT_EQ(fCombGainR[32 + k], fCombGainR[k]) << k;
        EXPECT_EQ(fChamCombGainL[k], fCombGainL[k]) << k;
        EXPECT_EQ(fChamCombGainR[k], fCombGainR[k]) << k;
    }
    EXPECT_EQ(fCombGainL[31], 1.0f);
    EXPECT_EQ(fCombGainL[63], -3.4f);
    EXPECT_EQ(fCombGainR[31], 2.0f);
    EXPECT_EQ(fCombGainR[63], 1.0f);
    EXPECT_EQ(fChamCombGainL[31], 5.0f);
    EXPECT_EQ(fChamCombGainR[31], 8.0f);
}

TEST(ReverbTables, ReflectionTimesRise)
{
    // Strictly rising: a repeated time fails just as a drop does.
    auto rising = [](const int32_t* t, int n) {
        for (int i = 1; i < n; ++i)
            if (t[i] <= t[i - 1])
                return false;
        return true;
    };
    EXPECT_TRUE(rising(nDlyTimePreL, 23));
    EXPECT_TRUE(rising(nDlyTimePreR, 19));
    // The two Room tables hold 47 times each.
    EXPECT_TRUE(rising(pd48_small_l, 47));
    EXPECT_TRUE(rising(pd48_small_r, 47));
    // Room's times start after their origin.
    EXPECT_GT(pd48_small_l[0], kRoomTimeOrigin);
    EXPECT_GT(pd48_small_r[0], kRoomTimeOrigin);
}
