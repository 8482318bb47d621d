// The reverb's delay-line lengths and its early-reflection taps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FxReverb.h"
#include "Random.h"
#include "ReverbTables.h"

namespace
{
// The first prime that is at least t, searched among the primes up to 27,487; the
// largest of them when none is large enough.
int32_t firstPrimeFrom(double t)
{
    const int32_t* end = nPrimes + kPrimeSearchCount;
    if (!(t <= (double)end[-1]))
        return end[-1];
    const int32_t* it = std::lower_bound(nPrimes, end, (int32_t)t);
    return it == end ? end[-1] : *it;
}

// The longest modulated all-pass delay is twice the base plus one sample; it must
// stay inside the 4,096 positions the all-passes use.
constexpr int32_t kMaxAllpassBase = (FxReverb::kAllpassSize - 4) / 2;

// A Diffuse-2 line advances the offset only while twice its length still fits below
// this limit, which leaves the next (longer) line room inside the memory.
constexpr int32_t kFdnOffsetLimit = 261144;
} // namespace

void FxReverb::InitDelays()
{
    const double fs = sampleRate;
    std::memset(predelayBuf, 0, sizeof(float) * kPredelaySize);

    // Comb lines one after the other from the start of the memory. At rates well above
    // 192 kHz they no longer fit; the lines that would run past the end are laid over
    // the last part of the memory instead.
    int32_t offset = 0;
    for (int i = 0; i < kCombLines; ++i)
    {
        combPos[i] = 0;
        const int32_t length = firstPrimeFrom((double)(int64_t)((i + 1) * 0.025 * 0.015625 * fs + 500));
        combLength[i] = length;
        const int32_t start = std::min(offset, kCombMemorySize - length);
        combLine[i] = combMemory + start;
        offset = start + length;
    }

    static constexpr double kAllpassTime[4] = {0.0058, 0.0066, 0.0057, 0.0065};
    for (int i = 0; i < 4; ++i)
        allpassLength[i] = std::min(firstPrimeFrom((double)(int64_t)(kAllpassTime[i] * fs)), kMaxAllpassBase);

    // Diffuse-2 lines: primes spread by a constant ratio, scaled to the rate. They
    // share the start of the comb memory; only one of the two networks runs at a time.
    const int64_t r = (int64_t)(fs * 8192) / 44100;
    offset = 0;
    for (int j = 0; j < kFdnLines; ++j)
    {
        const int n = (int)((9.5 * 1.4950050115585327 * j + 67) * 2);
        const int32_t length = firstPrimeFrom((double)((int64_t)nPrimes[n] * r / 8192));
        fdnLength[j] = length;
        fdnLine[j] = combMemory + std::min(offset, kCombMemorySize - length);
        if (offset + 2 * length < kFdnOffsetLimit)
            offset += length;
    }
}

void FxReverb::BuildPredelayTable()
{
    randomCount = 0;
    lateOffset = 0;
    erCount[0] = erCount[1] = 0;
    if (type != kRoom && type != kHall && type != kCathedral)
        return;

    const double fs = sampleRate;
    const double r = fs / 48000.0;
    const int32_t pd = predelay;

    if (type == kRoom)
    {
        for (int k = 0; k < 47; ++k)
        {
            erTap[0][k] = (int32_t)((pd48_small_l[k] - kRoomTimeOrigin) * r + pd);
            erGain[0][k] = (float)(pg48_small_l[k] * 0.5);
            erTap[1][k] = (int32_t)((pd48_small_r[k] - kRoomTimeOrigin) * r + pd);
            erGain[1][k] = (float)(pg48_small_r[k] * 0.5);
        }
        erCount[0] = erCount[1] = 47;

        // Random reflections over 0.1 s: their density falls and their gain grows
        // with the delay. Every build draws new gains.
        for (int j = 0; j < kRandomTaps; ++j)
        {
            const double u = vexo::rand31() / 2147483647.0;
            const float s = j == 0 ? 1.0f / 128.0f : (float)j / 128.0f;
            randomGain[j] = (float)((u - 0.5) * s) * 0.0625f;
            randomTap[j] = (int32_t)(std::pow((j + 1) / 128.0, 0.45) * 0.1 * fs) + pd;
        }
        randomCount = kRandomTaps;
        lateOffset = randomTap[kRandomTaps - 1] - combLength[0] - pd - 54;
        return;
    }

    const bool hall = type == kHall;
    const double g = hall ? 0.5 : 1.0;
    const double q = hall ? 0.6 * r : r;
    lateOffset = hall ? (int32_t)(0.06 * fs) : (int32_t)(0.09 * fs);

    // The first sixteen taps feed the comb lines' own delays in as early echoes.
    for (int k = 0; k < 16; ++k)
    {
        const float c = (k & 1) ? -1.0f / 64.0f : 1.0f / 64.0f;
        erGain[0][k] = fCombGainL[k] * c;
        erGain[1][k] = fCombGainR[k] * c;
        erTap[0][k] = erTap[1][k] = combLength[k] + lateOffset + pd;
    }
    for (int k = 0; k < 23; ++k)
    {
        erGain[0][16 + k] = (float)(fDlyGainsPreL[k] * g);
        erTap[0][16 + k] = (int32_t)(nDlyTimePreL[k] * q) + pd;
    }
    erCount[0] = 39;
    for (int k = 0; k < 19; ++k)
    {
        erGain[1][16 + k] = (float)(fDlyGainsPreR[k] * g);
        erTap[1][16 + k] = (int32_t)(nDlyTimePreR[k] * q) + pd;
    }
    erCount[1] = 35;
}
