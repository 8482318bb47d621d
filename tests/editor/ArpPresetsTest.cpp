/*
 * Checks the built-in arpeggiator presets returned by arppresets() against fixed expectations: the
 * names in list order, the stored step count and mode of each record, five patterns traced step by
 * step, and a round trip of every integer in arpPatternRows through its stored controller value.
 * The helpers in the anonymous namespace pad short step lists to 32 entries. They also read all 32
 * keys or velocities of a record through arpStepKey and arpStepVel, so a whole pattern is compared
 * in one assertion.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArpPresets.h"

namespace
{
// Expected names indexed from 0 in list order. Entries 13 to 15 keep their trailing blank, and the
// comparison is exact, so trimming any of these names would fail.
const char* const kNames[kArpPatternCount] = {
    "User Pattern", "Street Dreams", "Aggro Lizard", "Funky Findings", "The Odd Encounter",
    "Rhythmic Rapture", "Cycling with Mr. Toad", "Gremlins Behind The Wheel", "Arcade Reveries",
    "Magic Mushroom Machine", "Hedgehog Stampede", "Cosmic Stardust", "Psychedelic Pathway",
    "Duophonic Discovery ", "Arcade Tactics ", "Rhythmic Rodents ", "Pied Piper's Spell",
    "Navigating The Unknown", "Street Sharks", "Follow the Piper's Path", "Mushroom Mayhem",
    "Speedway Showdown", "Realm Of Mystery", "Ultimate Power-up", "Echoes From The Music Box",
    "Secrets Unveiled", "Wonkadelic Mindrave", "Chatterbox", "Chicken Teriyaki", "Hoverboard Syndicate",
    "Street Teams", "Bass Roller 1", "Bass Roller 2", "Duo 1", "Duo 2", "Duo 3", "Duo 4", "Duo 5",
    "Harp-ish", "Riff 1", "Riff 2", "Riff 3", "Stabs 1", "Stabs 2", "Stabs 3", "Octaver 1", "Octaver 2",
    "Octaver 3", "Skippy", "Vel Echo", "Vel Rise"};

// Pads a literal list with zeros to the 32 steps a record is read over. For example, steps({1, 0})
// becomes 1, 0 and thirty zeros, and steps({}) becomes 32 zeros.
std::vector<int> steps(std::initializer_list<int> listed)
{
    std::vector<int> out(listed);
    out.resize(32, 0);
    return out;
}

// Reads the keys of steps 0 to 31 in order, the same length steps() produces, so the two vectors
// compare element by element.
std::vector<int> keysOf(const preset& record)
{
    std::vector<int> out;
    for (int i = 0; i < 32; ++i)
        out.push_back(arpStepKey(record, i));
    return out;
}

std::vector<int> velsOf(const preset& record)
{
    std::vector<int> out;
    for (int i = 0; i < 32; ++i)
        out.push_back(arpStepVel(record, i));
    return out;
}
} // namespace

TEST(ArpPresets, NamesInListOrder)
{
    const auto& records = arppresets();
    ASSERT_EQ(records.size(), (size_t)kArpPatternCount);
    for (int i = 0; i < kArpPatternCount; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(std::string(records[(size_t)i].name), kNames[i]);
        // Index 31 must hold the terminator, so every name ends inside the field rather than
        // running past it.
        EXPECT_EQ(records[(size_t)i].name[31], 0);
    }
    // Three names end in a blank.
    EXPECT_EQ(std::string(records[13].name).back(), ' ');
    EXPECT_EQ(std::string(records[14].name).back(), ' ');
    EXPECT_EQ(std::string(records[15].name).back(), ' ');
}

TEST(ArpPresets, StoredStepCountsAndModes)
{
    struct Range
    {
        int first, last, steps, mode;
    };
    // Each row is an inclusive range of 1-based item numbers that share a step count and a mode.
    // For example, {2, 31, 15, 1} covers items 2 through 31 with 15 steps and mode 1. The rows
    // must cover every pattern exactly once, which the count in covered checks.
    const Range table[] = {
        {1, 1, 15, 5},   {2, 31, 15, 1},  {32, 33, 7, 5},  {34, 34, 7, 6},  {35, 35, 15, 6},
        {36, 37, 32, 6}, {38, 38, 16, 6}, {39, 39, 32, 2}, {40, 40, 32, 5}, {41, 41, 15, 5},
        {42, 42, 11, 5}, {43, 43, 15, 6}, {44, 44, 16, 6}, {45, 45, 15, 6}, {46, 49, 15, 5},
        {50, 50, 8, 0},  {51, 51, 16, 0},
    };
    int covered = 0;
    for (const auto& range : table)
        for (int item = range.first; item <= range.last; ++item, ++covered)
        {
            SCOPED_TRACE(item);
            // item is 1-based, so item 1 reads arppresets()[0].
            const preset& record = arppresets()[(size_t)item - 1];
            EXPECT_EQ(arpStoredStepCount(record), range.steps);
            EXPECT_EQ(arpStoredMode(record), range.mode);
        }
    EXPECT_EQ(covered, kArpPatternCount);
}

TEST(ArpPresets, GivenRowsStepForStep)
{
    // T is 129, the top of the 0..129 step range, written as T so rows that use it stand out.
    constexpr int T = 129;
    struct Row
    {
        int item;
        std::vector<int> keys, vels;
    };
    // Five patterns spelled out in full. Steps beyond those listed are expected to be zero, and
    // item 39 expects every velocity to be zero.
    const Row rows[] = {
        {2, steps({1, 0, 1, 0, 25, 0, 1, 0, 25, 25, 1, 0, 25, 0, 1, 0}),
         steps({95, 0, 16, 0, 74, 0, 16, 0, 119, 80, 77, 0, 98, 0, 23, 0})},
        {32, steps({1, 0, 1, 0, 13, 0, 13, 0}), steps({5, 0, 0, 0, 16, 0, 24, 14})},
        {35, steps({8, T, T, T, T, T, T, T, T, T, T, T, 3, 4, 5, 7}),
         steps({27, 0, 23, 0, 22, 0, 20, 0, 27, 0, 23, 0, 22, 0, 20, 0})},
        {39, steps({1, 3, 5, 6, 8, 10, 12, 13, T, T, T, T, T, 0, 0, 0,
                    13, 12, 10, 8, 6, 5, 3, 1, T, T, T, T, T, 0, 0, 0}),
         steps({})},
        {50, steps({1, 0, 1, 0, 13, 0, 13, 0}), steps({T, 0, 30, 0, T, 0, 30, 0})},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.item);
        const preset& record = arppresets()[(size_t)row.item - 1];
        EXPECT_EQ(keysOf(record), row.keys);
        EXPECT_EQ(velsOf(record), row.vels);
    }
}

// Every integer written in the table comes back from its stored controller, and every
// row keeps within 0..129.
TEST(ArpPresets, RecordsGiveBackTheTableIntegers)
{
    // Round trip of every integer v stored as v / 129. For example, 64 is stored as about 0.496
    // and must read back as 64. ASSERT stops at the first failure because every later check relies
    // on this mapping.
    for (int value = 0; value <= 129; ++value)
        ASSERT_EQ(arpStepValue((float)value / 129.0f), value);

    // Row r of arpPatternRows pairs with record r of arppresets(), so each table row is compared
    // with the record built from it.
    for (size_t r = 0; r < arpPatternRows.size(); ++r)
    {
        SCOPED_TRACE(arpPatternRows[r].name);
        const preset& record = arppresets()[r];
        const auto& row = arpPatternRows[r];
        EXPECT_EQ(arpStoredStepCount(record), row.storedSteps);
        EXPECT_EQ(arpStoredMode(record), row.storedMode);
        for (int i = 0; i < 32; ++i)
        {
            EXPECT_LE(row.keys[(size_t)i], 129);
            EXPECT_LE(row.vels[(size_t)i], 129);
            EXPECT_EQ(arpStepKey(record, i), row.keys[(size_t)i]) << "step " << i;
            EXPECT_EQ(arpStepVel(record, i), row.vels[(size_t)i]) << "step " << i;
        }
        // Nothing else in the record is set.
        EXPECT_EQ(record.comment[0], 0);
        EXPECT_EQ(record.fileName[0], 0);
    }
}
