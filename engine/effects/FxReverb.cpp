#include "FxReverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ControllerValues.h"
#include "DspMath.h"
#include "DspTables.h"
#include "ReverbTables.h"
#include "ValueLimits.h"

namespace
{
using vexo::flushTiny;
using vexo::kFlushThreshold;
using vexo::kPhaseCycle;
using vexo::prewarp;
using namespace ctl::reverbparam;
using vexo::unitRange;

inline int32_t clampCount(int32_t count, int32_t limit)
{
    return count < 0 ? 0 : (count > limit ? limit : count);
}

// Input low-pass corner of each type, Hz.
constexpr double kInputCutoff[5] = {15000.0, 7000.0, 5000.0, 10000.0, 8000.0};

// The comb lines run odd lines first (63, 61 .. 1), then even ones (62, 60 .. 0);
// Room runs only the odd ones.
struct CombOrder
{
    int8_t line[FxReverb::kCombLines];
};

constexpr CombOrder makeCombOrder()
{
    CombOrder order{};
    int k = 0;
    for (int i = 63; i >= 1; i -= 2)
        order.line[k++] = (int8_t)i;
    for (int i = 62; i >= 0; i -= 2)
        order.line[k++] = (int8_t)i;
    return order;
}

constexpr CombOrder kCombOrder = makeCombOrder();

// 16 x 16 Hadamard matrix in natural order: the sign of entry (i, j) is the parity
// of the bits that i and j share.
struct Hadamard
{
    float m[16][16];
};

constexpr Hadamard makeHadamard()
{
    Hadamard h{};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
        {
            int bits = i & j;
            int parity = 0;
            while (bits != 0)
            {
                parity ^= bits & 1;
                bits >>= 1;
            }
            h.m[i][j] = parity ? -1.0f : 1.0f;
        }
    return h;
}

constexpr Hadamard kHadamard = makeHadamard();

// Four floats with element-wise IEEE arithmetic (GCC and Clang vector extension).
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof(v));
}

// acc[f] += src[f] * g over a contiguous run; with a second sum, that one takes the
// same products subtracted. Four frames a step; every element does exactly what the
// single-frame step does.
inline void addScaled(float* acc, float* negAcc, const float* src, float g, unsigned m)
{
    unsigned f = 0;
    if (negAcc == nullptr)
    {
        for (; f + 4 <= m; f += 4)
            store4(acc + f, load4(acc + f) + load4(src + f) * g);
        for (; f < m; ++f)
            acc[f] += src[f] * g;
    }
    else
    {
        for (; f + 4 <= m; f += 4)
        {
            const Float4 r = load4(src + f) * g;
            store4(acc + f, load4(acc + f) + r);
            store4(negAcc + f, load4(negAcc + f) - r);
        }
        for (; f < m; ++f)
        {
            const float r = src[f] * g;
            acc[f] += r;
            negAcc[f] -= r;
        }
    }
}

// One reflection tap over m frames of the predelay buffer, from position back on;
// the run is split where it wraps round the buffer.
inline void addTap(float* acc, float* negAcc, const float* buf, uint32_t back, float g, unsigned m)
{
    const uint32_t first = back & 0xffffu;
    const unsigned run = std::min<unsigned>(m, (unsigned)FxReverb::kPredelaySize - first);
    addScaled(acc, negAcc, buf + first, g, run);
    if (run < m)
        addScaled(acc + run, negAcc != nullptr ? negAcc + run : nullptr, buf, g, m - run);
}

// One output all-pass over 4,096 positions with a fractional delay of d + (1 - qf).
inline float allpass(float* b, int32_t& pos, int32_t d, float qf, float g, float in)
{
    constexpr int32_t size = FxReverb::kAllpassSize;
    d = d < 0 ? 0 : (d > size - 1 ? size - 1 : d);
    int32_t k = pos - d;
    if (k < 0)
        k += size;
    int32_t k1 = k - 1;
    if (k1 < 0)
        k1 += size;
    const float r = flushTiny(-(b[k1] * qf + b[k] * (1.0f - qf)));
    const float v = in + g * r;
    b[pos] = v;
    if (++pos > size - 1)
        pos = 0;
    return r - g * v;
}
} // namespace

FxReverb::FxReverb()
{
    sampleRate = 44100.0;
    fsRatio = 1.0f;
    phaseIncPerHz = (float)(kPhaseCycle / 44100.0);
    type = -1;
    decayTime = 1.0f;
    hfDecayRatio = 1.0f;
    fdnLines = kFdnLines;
    combMemory = new float[kCombMemorySize]();
    predelayBuf = new float[kPredelaySize]();
    allpassBuf[0] = new float[kAllpassAlloc]();
    allpassBuf[1] = new float[kAllpassAlloc]();
    InitDelays();
}

FxReverb::~FxReverb()
{
    delete[] allpassBuf[1];
    delete[] allpassBuf[0];
    delete[] predelayBuf;
    delete[] combMemory;
}

void FxReverb::SetSamplingFrequency(double fs)
{
    const float f = (float)fs;
    fsRatio = f / 44100.0f;
    sampleRate = f;
    phaseIncPerHz = (float)(kPhaseCycle / sampleRate);
    InitDelays();
}

void FxReverb::Reset()
{
    silenceCount = kAsleep;
    predelayNow = -1;
    wetNow = -1.0f;
    std::memset(rightDelay, 0, sizeof(rightDelay));
    std::memset(predelayBuf, 0, sizeof(float) * kPredelaySize);
    std::memset(combPos, 0, sizeof(combPos));
    std::memset(combState, 0, sizeof(combState));
    std::memset(combMemory, 0, sizeof(float) * kCombMemorySize);
    std::memset(allpassBuf[0], 0, sizeof(float) * kAllpassAlloc);
    std::memset(allpassBuf[1], 0, sizeof(float) * kAllpassAlloc);
    allpassPos[0] = allpassPos[1] = 0;
    inFilter[0] = inFilter[1] = 0;
    lowCutState[0] = lowCutState[1] = 0;
}

void FxReverb::ProcessParam(int index, float v)
{
    v = unitRange(v);
    const double fs = sampleRate;
    switch (index)
    {
    case kType:
    {
        int32_t t = (int32_t)(4.0f * v + 0.0001f);
        t = t > kCathedral ? kCathedral : t;
        if (t == type)
            return;
        type = t;
        if (t == kDiffuse2)
            Reset();
        // Diffuse-2 leaves the first sixteen positions anywhere along its longer lines.
        std::memset(combPos, 0, sizeof(combPos));
        BuildPredelayTable();
        std::memset(rightDelay, 0, sizeof(rightDelay));
        break;
    }
    case kDecay:
        decayTime = 0.5f * std::exp(2.9957323f * v);             // 0.5 .. 10 s
        UpdateCombGains();
        break;
    case kDamping:
        dampCoef = 0.5f + 0.5f * v;
        hfDecayRatio = 0.15f * std::exp(1.89712f * v);           // 0.15 .. 1
        UpdateCombGains();
        break;
    case kPredelay:
    {
        const int32_t ms = (int32_t)(100.0f * v);
        predelay = (int32_t)(ms * fs * 0.001);
        BuildPredelayTable();
        break;
    }
    case kLowCut:
    {
        // First-order high-pass, prewarped at 10 .. 1,000 Hz.
        const float fc = 10.0f * std::exp(4.6051702f * v);
        const float w = prewarp(fs, (double)fc);
        const float T = (float)(2.0 * fs);
        lowCutCoef[0] = T / (w + T);
        lowCutCoef[1] = (w - T) / (w + T);
        break;
    }
    case kAmount:
        amount = v * v;
        break;
    default:
        break;
    }
}

void FxReverb::UpdateCombGains()
{
    // Each line falls by 60 dB in the decay time.
    const double fs = sampleRate;
    const double damp = dampCoef;
    const double decaySamples = (double)decayTime * fs;
    for (int i = 0; i < kCombLines; ++i)
        combGain[i] = (float)(damp * std::pow(0.001, combLength[i] / decaySamples));
    combGain[31] = (float)(combGain[31] * 0.8);
    combGain[63] = (float)(combGain[63] * 0.8);
}

void FxReverb::UpdateFdnFilters()
{
    // Absorbent filters: each line decays by 60 dB in the decay time at low
    // frequencies and hfDecayRatio times as fast at high ones.
    const float invFs = (float)(1.0 / sampleRate);
    const double hf = hfDecayRatio;
    float sum = 0.0f;
    for (int j = 0; j < kFdnLines; ++j)
    {
        const double e = (double)(fdnLength[j] * -3) * (double)invFs / (double)decayTime;
        const float g = (float)std::pow(10.0, e);
        float a = (float)(e * 0.5756462812423706 * (1.0 - 1.0 / (hf * hf)));
        if (a > 0.92f)
            a = 0.92f;
        fdnGain[j] = (1.0f - a) * g * 0.25f;
        fdnPole[j] = a;
        sum += fdnGain[j];
    }
    fdnNorm = std::min(2.0f, (float)kFdnLines / sum) / (float)kFdnLines;
}

template <bool Room>
void FxReverb::RunCombs(const float* u, float* aL, float* aR, unsigned m, float damp)
{
    // Four lines at a time across the chunk, so that the sums of successive frames
    // overlap; each frame still adds the lines up in their fixed order.
    constexpr int kLines = Room ? kCombLines / 2 : kCombLines;
    constexpr int kGroup = 4;   // the steps below are written out for four lines
    for (unsigned f = 0; f < m; ++f)
        aL[f] = aR[f] = 0.0f;
    for (int c = 0; c < kLines; c += kGroup)
    {
        float* line[kGroup];
        int32_t pos[kGroup], length[kGroup];
        float gain[kGroup], state[kGroup], weightL[kGroup], weightR[kGroup];
        bool invert[kGroup];
        for (int k = 0; k < kGroup; ++k)
        {
            const int i = kCombOrder.line[c + k];
            line[k] = combLine[i];
            pos[k] = combPos[i];
            length[k] = combLength[i];
            gain[k] = combGain[i];
            state[k] = combState[i];
            // The line takes back s - u or u - s.
            invert[k] = Room ? (i & 2) != 0 : (i & 1) == 0;
            weightL[k] = Room ? fChamCombGainL[i / 2] : fCombGainL[i];
            weightR[k] = Room ? fChamCombGainR[i / 2] : fCombGainR[i];
        }
        for (unsigned f = 0; f < m; ++f)
        {
            float sumL = aL[f];
            float sumR = aR[f];
            const float in = u[f];
            // Written out four times so that the group's state stays in registers.
            auto step = [&](int k) {
                const float s = line[k][pos[k]] * gain[k] + state[k] * damp;
                state[k] = s;
                line[k][pos[k]] = invert[k] ? in - s : s - in;
                if (++pos[k] >= length[k])
                    pos[k] = 0;
                sumL += weightL[k] * s;
                sumR += weightR[k] * s;
            };
            step(0);
            step(1);
            step(2);
            step(3);
            aL[f] = sumL;
            aR[f] = sumR;
        }
        for (int k = 0; k < kGroup; ++k)
        {
            const int i = kCombOrder.line[c + k];
            combPos[i] = pos[k];
            combState[i] = state[k];
        }
    }
}

void FxReverb::RunNetwork(const float* u, float* aL, float* aR, unsigned m)
{
    // Diffuse-2: 16 lines through absorbent one-pole filters, mixed by the Hadamard
    // matrix and fed back with the late input.
    for (unsigned f = 0; f < m; ++f)
    {
        float y[kFdnLines];
        for (int j = 0; j < kFdnLines; ++j)
        {
            y[j] = fdnGain[j] * fdnLine[j][combPos[j]] + fdnPole[j] * combState[j];
            combState[j] = y[j];
        }
        float h[kFdnLines] = {};
        for (int j = 0; j < kFdnLines; ++j)
            for (int i = 0; i < kFdnLines; ++i)
                h[i] += kHadamard.m[j][i] * y[j];
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int j = kFdnLines - 1; j >= 0; --j)
        {
            sumL += fCombGainzL[j] * h[j];
            sumR += fCombGainzR[j] * h[j];
            fdnLine[j][combPos[j]] = u[f] + h[j];
            if (++combPos[j] >= fdnLength[j])
                combPos[j] = 0;
        }
        aL[f] = sumL * fdnNorm;
        aR[f] = sumR * fdnNorm;
    }
}

void FxReverb::ProcessInsert(unsigned n, float** buffers)
{
    const int32_t t = type;
    if (n == 0 || t < kDiffuse1 || t > kCathedral)
        return;
    float* L = buffers[0];
    float* R = buffers[1];
    const double fs = sampleRate;

    // Silence gate: trailing values within 1e-9 become 0; a silent block after the
    // decay time has passed skips everything.
    bool sound = false;
    for (unsigned f = n; f-- > 0;)
    {
        if (std::fabs(L[f]) > kFlushThreshold)
        {
            sound = true;
            break;
        }
        L[f] = 0.0f;
        if (std::fabs(R[f]) > kFlushThreshold)
        {
            sound = true;
            break;
        }
        R[f] = 0.0f;
    }
    if (sound)
    {
        silenceCount = 0;
    }
    else
    {
        if (silenceCount > (int32_t)(decayTime * fs))
        {
            wetNow = -1.0f;
            return;
        }
        silenceCount += (int32_t)n;
    }

    // Per-block values.
    const float wIn = prewarp(fs, kInputCutoff[t]);
    const float T = (float)(2.0 * fs);
    const float c0 = wIn / (wIn + T);
    const float c1 = (wIn - T) / (wIn + T);
    const float b = lowCutCoef[0];
    const float a1 = lowCutCoef[1];

    UpdateCombGains();
    if (t == kDiffuse2)
        UpdateFdnFilters();
    const float damp = 1.0f - dampCoef;

    const int32_t late = lateOffset + predelay;
    const int32_t D = late >= 65533 ? 65533 : late + 1;
    if (predelayNow < 0)
        predelayNow = D;
    const int32_t from = predelayNow;
    const bool crossfade = from != D && t != kRoom;
    const float xfStep = 1.0f / (float)n;
    const uint32_t mask = t == kDiffuse2 ? 0x7fffu : 0xffffu;

    const uint32_t dR = (uint32_t)(int32_t)(99.0f * fsRatio);

    const float target = amount;
    float wet = wetNow < 0.0f ? target : wetNow;
    const float wetStep = wetNow < 0.0f ? 0.0f : (target - wetNow) / (float)n;

    const uint32_t lfoStep = (uint32_t)(int64_t)(kPhaseCycle / fs * 0.5);   // 0.5 Hz
    const int32_t B = t == kRoom ? allpassLength[1] : allpassLength[0];
    const int32_t leftBase = t == kRoom ? 0 : allpassLength[0];
    const int32_t rightBase = (t == kRoom ? allpassLength[3] : allpassLength[2]) - B;

    const int32_t tapsL = clampCount(erCount[0], kMaxTaps);
    const int32_t tapsR = clampCount(erCount[1], kMaxTaps);
    const int32_t randoms = t == kRoom ? clampCount(randomCount, kRandomTaps) : 0;

    // Every position starts the block inside its line.
    if (t == kDiffuse2)
    {
        for (int j = 0; j < kFdnLines; ++j)
            if (combPos[j] < 0 || combPos[j] >= fdnLength[j])
                combPos[j] = 0;
    }
    else
    {
        for (int i = 0; i < kCombLines; ++i)
            if (combPos[i] < 0 || combPos[i] >= combLength[i])
                combPos[i] = 0;
    }
    for (auto& pos : allpassPos)
        if (pos < 0 || pos >= kAllpassSize)
            pos = 0;

    // The block runs in chunks, each stage over the whole chunk: the filters, the
    // reflections, the predelay writes, the late input, the late network and the
    // back end. Every frame does the same arithmetic in the same order as frame by
    // frame; a chunk is kept short enough that no read of the predelay buffer meets
    // a position this chunk writes in another order than frame by frame would.
    unsigned chunk = kChunk;
    auto limitByTap = [&chunk](int32_t tap) {
        // Taps are read before the chunk's writes: a tap shorter than the chunk would
        // miss a value written earlier in the same chunk.
        const uint32_t t = (uint32_t)tap & 0xffffu;
        if (t >= 1 && t < chunk)
            chunk = t;
    };
    for (int k = 0; k < tapsL; ++k)
        limitByTap(erTap[0][k]);
    for (int k = 0; k < tapsR; ++k)
        limitByTap(erTap[1][k]);
    for (int j = 0; j < randoms; ++j)
        limitByTap(randomTap[j]);
    auto limitByLateTap = [&chunk, mask](int32_t delay) {
        // The late input is read after the chunk's writes: a delay that wraps round to
        // just ahead of the write position would meet a value written later.
        const uint32_t t = (uint32_t)(delay - 1) & mask;
        if (mask + 1 - t < chunk)
            chunk = mask + 1 - t;
    };
    limitByLateTap(D);
    if (crossfade)
        limitByLateTap(from);

    uint32_t p = predelayPos;
    float xf = 0.0f;
    for (unsigned start = 0; start < n; start += chunk)
    {
        const unsigned m = std::min(chunk, n - start);
        float* chunkL = L + start;
        float* chunkR = R + start;
        float z[kChunk], eL[kChunk], eR[kChunk], u[kChunk], aL[kChunk], aR[kChunk];

        // Mono input, input low-pass, low cut.
        for (unsigned f = 0; f < m; ++f)
        {
            const float x = t == kDiffuse2 ? chunkL[f] + chunkR[f] : (chunkL[f] + chunkR[f]) * 0.5f;
            const float y = flushTiny(c0 * (x + inFilter[0]) - c1 * inFilter[1]);
            inFilter[0] = x;
            inFilter[1] = y;
            z[f] = flushTiny(b * (y - lowCutState[0]) - a1 * lowCutState[1]);
            lowCutState[0] = y;
            lowCutState[1] = z[f];
        }

        // Early reflections, and Room's random ones (added left, subtracted right).
        for (unsigned f = 0; f < m; ++f)
            eL[f] = eR[f] = 0.0f;
        for (int k = 0; k < tapsL; ++k)
            addTap(eL, nullptr, predelayBuf, p - (uint32_t)erTap[0][k], erGain[0][k], m);
        for (int k = 0; k < tapsR; ++k)
            addTap(eR, nullptr, predelayBuf, p - (uint32_t)erTap[1][k], erGain[1][k], m);
        for (int j = 0; j < randoms; ++j)
            addTap(eL, eR, predelayBuf, p - (uint32_t)randomTap[j], randomGain[j], m);

        // The offset keeps the comb network away from subnormal values.
        for (unsigned f = 0; f < m; ++f)
        {
            if (t == kDiffuse2)
                predelayBuf[(p + f) & 0x7fffu] = z[f];
            else
                predelayBuf[(p + f) & 0xffffu] = z[f] + 1e-15f;
        }

        // Late input, crossfading from the previous delay to the new one.
        for (unsigned f = 0; f < m; ++f)
        {
            const uint32_t q = p + f + 1;
            if (crossfade)
                u[f] = (1.0f - xf) * predelayBuf[(q - (uint32_t)from) & mask] + xf * predelayBuf[(q - (uint32_t)D) & mask];
            else
                u[f] = predelayBuf[(q - (uint32_t)D) & mask];
            xf += xfStep;
        }
        p += m;

        if (t == kDiffuse2)
            RunNetwork(u, aL, aR, m);
        else if (t == kRoom)
            RunCombs<true>(u, aL, aR, m, damp);
        else
            RunCombs<false>(u, aL, aR, m, damp);

        for (unsigned f = 0; f < m; ++f)
        {
            // Two all-passes whose delays swing with a 0.5 Hz sine.
            const float q = 2.0f * g_fSinTab[lfoPhase >> 21] + (float)B;
            lfoPhase += lfoStep;
            const float qFloor = std::floor(q);
            const int32_t qi = (int32_t)qFloor;
            const float qf = q - qFloor;
            const float oL = allpass(allpassBuf[0], allpassPos[0], leftBase + qi, qf, 0.69f, aL[f]);
            const float oR = allpass(allpassBuf[1], allpassPos[1], rightBase + qi, qf, 0.7f, aR[f]);

            float wetL;
            float wetR;
            if (t == kRoom)
            {
                wetL = eL[f] + 0.0625f * oL;
                wetR = eR[f] + 0.0625f * oR;
            }
            else
            {
                // The right output leaves dR samples after the left.
                wetL = t == kDiffuse2 ? oL : eL[f] + 0.0625f * oL;
                rightDelay[rightDelayPos & 0xffu] = t == kDiffuse2 ? oR : eR[f] + 0.0625f * oR;
                wetR = rightDelay[(rightDelayPos - dR) & 0xffu];
                ++rightDelayPos;
            }

            chunkL[f] = wet * wetL + (1.0f - wet) * chunkL[f];
            chunkR[f] = wet * wetR + (1.0f - wet) * chunkR[f];
            wet += wetStep;
        }
    }
    predelayPos = p;

    // A runaway feedback network is stopped rather than left to grow.
    if (t == kDiffuse2)
        for (int j = 0; j < kFdnLines; ++j)
            if (std::fabs(combState[j]) > 100.0f)
                combState[j] = 0.0f;
    predelayNow = D;
    for (auto& s : combState)
        s = flushTiny(s);
    wetNow = target;
}
