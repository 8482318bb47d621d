#include "RateText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DspMath.h"

const char ddlengths[27][16] = {
    "8/1*", "8/1",  "8/1T",  "4/1*", "4/1",  "4/1T",  "2/1*",  "2/1",  "2/1T",
    "1/1*", "1/1",  "1/1T",  "1/2*", "1/2",  "1/2T",  "1/4*",  "1/4",  "1/4T",
    "1/8*", "1/8",  "1/8T",  "1/16*", "1/16", "1/16T", "1/32*", "1/32", "1/32T",
};

std::string lfoRateText(float x, bool synced)
{
    // Below 0 (or NaN) counts as 0, so the index conversion stays defined.
    x = x >= 0.0f ? std::min(1.0f, x) : 0.0f;
    // The same index and rate the engine takes.
    if (synced)
        return ddlengths[vexo::lfoSyncIndex(x)];
    const float hz = vexo::lfoRateHz(x, false, 0.0f);
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f Hz", (double)hz);
    return text;
}
