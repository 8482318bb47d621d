/*
 * Checks the span helpers: even and weighted splits of a start..end range, centred rows of equal
 * height, inward margins, and grids of rectangles built from column and row spans. Results are
 * flattened to (start, end) pairs so each can be compared with a literal list.
 */
#include <gtest/gtest.h>

#include "Spans.h"

namespace
{
std::vector<std::pair<int, int>> pairs(const spans& s)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& x : s)
        out.emplace_back(x.start, x.end);
    return out;
}
using P = std::vector<std::pair<int, int>>;
} // namespace

TEST(Spans, SplitsShareBoundariesAndEndExactly)
{
    // 100 / 3 leaves a remainder, so the first two spans get 33 and the last one gets 34, and the
    // final end is exactly 100.
    EXPECT_EQ(pairs(fromSplit({0, 100}, 3)), (P{{0, 33}, {33, 66}, {66, 100}}));
    EXPECT_EQ(pairs(fromSplit({5, 5}, 3)), (P{{5, 5}, {5, 5}, {5, 5}}));
    // The expected boundaries are the floored cumulative shares: with weights 1, 2, 1 over 10, the
    // second boundary is 10 * 3 / 4 = 7.5, which gives 7.
    EXPECT_EQ(pairs(fromProportionalSplit({10, 20}, {2, 1, 1, 1, 2})),
              (P{{10, 12}, {12, 14}, {14, 15}, {15, 17}, {17, 20}}));
    EXPECT_EQ(pairs(fromProportionalSplit({0, 10}, {1, 2, 1})), (P{{0, 2}, {2, 7}, {7, 10}}));
    EXPECT_TRUE(fromProportionalSplit({0, 10}, {}).empty());
}

TEST(Spans, EqualHeightsAreCentredWithTheSmallerHalfFirst)
{
    // 13 rows of 7 take 91 of the 100; the 9 left over go 4 before and 5 after, hence starts of 4
    // + 7k and a last end of 95.
    const auto rows = fromSplitWithEqualHeights({0, 100}, 13);
    ASSERT_EQ(rows.size(), 13u);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        EXPECT_EQ(rows[k].start, 4 + 7 * (int)k);
        EXPECT_EQ(rows[k].end - rows[k].start, 7);
    }
    EXPECT_EQ(rows.back().end, 95);
    // Shorter than n: n empty spans at the middle.
    for (const auto& s : fromSplitWithEqualHeights({10, 20}, 13))
        EXPECT_EQ(pairs({s}), (P{{15, 15}}));
}

TEST(Spans, MarginsTakeTheLargerHalfFromTheEnd)
{
    // A margin of 13 splits as 6 at the start and 7 at the end.
    EXPECT_EQ(pairs(withMargin({{0, 100}}, 13)), (P{{6, 93}}));
    EXPECT_EQ(pairs(withMargin({{0, 100}, {100, 200}}, 0)), (P{{0, 100}, {100, 200}}));
    EXPECT_EQ(pairs(withMargin({{0, 4}}, 10)), (P{{5, -1}}));   // never clipped
    EXPECT_TRUE(withMargin({}, 3).empty());
}

TEST(Spans, GridsListRowByRowOrColumnByColumn)
{
    const spans columns{{0, 10}, {10, 30}};
    const spans rows{{0, 5}, {5, 7}, {7, 20}};
    const auto byRow = GridLayoutWithWidthsAndHeights(columns, rows);
    const auto byColumn = GridLayoutWithWidthsAndHeightsVertical(columns, rows);
    ASSERT_EQ(byRow.size(), 6u);
    ASSERT_EQ(byColumn.size(), 6u);
    EXPECT_EQ(byRow[1], juce::Rectangle<int>(10, 0, 20, 5));
    EXPECT_EQ(byRow[2], juce::Rectangle<int>(0, 5, 10, 2));
    EXPECT_EQ(byColumn[1], juce::Rectangle<int>(0, 5, 10, 2));
    EXPECT_EQ(byColumn[3], juce::Rectangle<int>(10, 0, 20, 5));
    EXPECT_TRUE(GridLayoutWithWidthsAndHeights({}, rows).empty());
    EXPECT_TRUE(GridLayoutWithWidthsAndHeightsVertical(columns, {}).empty());
}
