// Small guards that keep values where the signal paths expect them.
#pragma once

namespace vexo
{
// NaN and values outside 0..1 become the nearest end (NaN becomes 0).
inline float unitRange(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}
} // namespace vexo
