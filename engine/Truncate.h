// Turning a computed value into a count or a table index that cannot leave its range.
#pragma once

namespace vexo
{
// x truncated toward zero and held in lo..hi. Inside the range this is exactly (int)x;
// values beyond it (huge, infinite) give the nearer end and NaN gives lo, so the
// conversion never overflows. A float argument converts to double exactly, so
// single-precision results truncate as they are.
inline int truncateInto(double x, int lo, int hi)
{
    if (!(x > (double)lo))
        return lo;
    if (!(x < (double)hi))
        return hi;
    return (int)x;
}
} // namespace vexo
