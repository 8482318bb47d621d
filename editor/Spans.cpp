/*
 * Cuts an integer span into parts and combines column and row parts into grid rectangles. Each
 * split truncates a running product divided by the count or the total, so parts never overlap, and
 * fromSplit and fromProportionalSplit tile the whole span. A count of zero or less, or a weight
 * total of zero or less, gives no parts.
 */
#include "Spans.h"

spans fromSplit(span s, int n)
{
    spans parts;
    if (n <= 0)
        return parts;
    const int32_t length = s.end - s.start;
    parts.reserve((size_t)n);
    for (int k = 0; k < n; ++k)
        parts.push_back({s.start + (k * length) / n, s.start + ((k + 1) * length) / n});
    return parts;
}

spans fromSplitWithEqualHeights(span s, int n)
{
    spans parts;
    if (n <= 0)
        return parts;
    const int32_t length = s.end - s.start;
    const int32_t h = length / n;
    // Example: length 10 and n = 3 give h = 3 and offset (10 - 9) / 2 = 0, so the parts are 0..3,
    // 3..6 and 6..9, with 1 left after; length 11 gives offset 1.
    const int32_t offset = (length - n * h) / 2;
    parts.reserve((size_t)n);
    for (int k = 0; k < n; ++k)
        parts.push_back({s.start + offset + k * h, s.start + offset + (k + 1) * h});
    return parts;
}

spans fromProportionalSplit(span s, const std::vector<int>& weights)
{
    spans parts;
    int total = 0;
    for (int w : weights)
        total += w;
    // A total of zero or less would divide by zero below.
    if (weights.empty() || total <= 0)
        return parts;
    const int32_t length = s.end - s.start;
    parts.reserve(weights.size());
    int cumulative = 0;
    for (int w : weights)
    {
        // Example: 0..100 with weights {1, 2, 1} gives boundaries 0, 25, 75, 100.
        parts.push_back({s.start + (cumulative * length) / total, s.start + ((cumulative + w) * length) / total});
        cumulative += w;
    }
    return parts;
}

spans withMargin(const spans& input, int m)
{
    // Example: m = 3 gives half = 1, so 0..10 becomes 1..8: 1 is taken from the start and 2 from
    // the end.
    const int half = m / 2;
    spans parts;
    parts.reserve(input.size());
    for (const auto& s : input)
        parts.push_back({s.start + half, s.end + half - m});
    return parts;
}

std::vector<juce::Rectangle<int>> GridLayoutWithWidthsAndHeights(const spans& columns, const spans& rows)
{
    std::vector<juce::Rectangle<int>> cells;
    cells.reserve(columns.size() * rows.size());
    // Cell index is row * columns.size() + column.
    for (const auto& r : rows)
        for (const auto& c : columns)
            cells.emplace_back(c.start, r.start, c.end - c.start, r.end - r.start);
    return cells;
}

std::vector<juce::Rectangle<int>> GridLayoutWithWidthsAndHeightsVertical(const spans& columns, const spans& rows)
{
    std::vector<juce::Rectangle<int>> cells;
    cells.reserve(columns.size() * rows.size());
    // Cell index is column * rows.size() + row.
    for (const auto& c : columns)
        for (const auto& r : rows)
            cells.emplace_back(c.start, r.start, c.end - c.start, r.end - r.start);
    return cells;
}
