#include "FxDelay.h"

#include <cmath>
#include <cstring>

#include "ControllerCatalogue.h"
#include "ControllerValues.h"
#include "DspMath.h"
#include "ValueLimits.h"
#include "Vexo.h"

namespace
{
using ctl::delayparam::kFlatColour;
using vexo::flushTiny;
using vexo::unitRange;

// Ping-pong spread of types 1..5: 0.5 keeps the two sides fully apart.
constexpr float kPingPongSpread[5] = {0.5f, 0.375f, 0.25f, 0.125f, 0.05f};

// Diffuser lengths in samples at 44.1 kHz, scaled by the rate.
constexpr float kDiffuserLength[4] = {100.0f, 292.0f, 80.0f, 290.1f};

// The ring length for a rate choice: the table holds 64 for a quarter note.
int32_t delayLength(float rate, double fs, float tempo)
{
    int32_t choice = (int32_t)(20.001f * rate);
    if (choice > 20)
        choice = 20;
    if (choice < 0)
        choice = 0;
    const double samples = lengths[3 + choice] * fs * 0.9375 / tempo;
    // Lengths the ring cannot hold (and a tempo of 0 or below) end at the longest line;
    // at least one sample keeps the right-to-left length ratio finite.
    if (!(samples < (double)(FxDelay::kRingSize - 1)))
        return FxDelay::kRingSize - 2;
    const int32_t d = (int32_t)samples;
    return d < 1 ? 1 : d;
}

// One-pole colour filter; the stored input and output are flushed, the returned output
// is not. Flushing only the output lets a high-pass in a feedback loop settle into a
// limit cycle near the threshold.
struct ColourFilter
{
    float a1, b0, b1;

    float step(float x, float& in, float& out) const
    {
        const float y = b0 * x + b1 * in - a1 * out;
        in = flushTiny(x);
        out = flushTiny(y);
        return y;
    }
};

// One all-pass diffusion stage over a buffer of len samples.
inline float diffuse(float* buf, int32_t& pos, int32_t len, float u)
{
    const float old = buf[pos];
    const float v = u - 0.2f * old;
    buf[pos] = v;
    if (++pos >= len)
        pos = 0;
    return -(old + 0.2f * v);
}

// Read position of the left line for each frame: dL plus the global LFO's swing.
struct Modulation
{
    const float* table;
    uint32_t phase;
    uint32_t increment;
    float depthSamples;   // lfo depth * dL * 0.5
    float base;           // dL

    // Delay in samples of this frame, split into whole samples and fraction.
    void next(int32_t& whole, float& fraction)
    {
        float pos = base;
        if (table != nullptr)
        {
            const uint32_t i = phase >> 21;
            const float f = (float)((phase >> 5) & 0xffffu) * (1.0f / 65536.0f);
            const float l = (1.0f - f) * table[i] + f * table[i + 1];
            pos = l * depthSamples + base;
            phase += increment;
            // Keeps the conversion below defined for any depth; masking keeps the
            // reads inside the ring.
            if (!(pos >= 0.0f))
                pos = 0.0f;
            else if (pos > (float)(FxDelay::kRingSize - 2))
                pos = (float)(FxDelay::kRingSize - 2);
        }
        whole = (int32_t)std::floor(pos);
        fraction = pos - (float)whole;
    }
};

// Linear read between the samples whole and whole + 1 behind position at.
inline float readRing(const float* ring, uint32_t at, int32_t whole, float fraction)
{
    const uint32_t p = at - (uint32_t)whole;
    return ring[(p - 1u) & FxDelay::kRingMask] * fraction + ring[p & FxDelay::kRingMask] * (1.0f - fraction);
}
} // namespace

FxDelay::FxDelay()
{
    // Sized for 44.1 kHz until the first rate arrives.
    FxDelay::SetSamplingFrequency(44100.0);
    ringL = new float[kRingSize]();
    ringR = new float[kRingSize]();
    for (auto& buf : diffuser)
        buf = new float[kDiffuserSize]();
    ringSize = kRingSize;
    writePos = 0;
    colour = kFlatColour;
}

FxDelay::~FxDelay()
{
    for (auto& buf : diffuser)
        delete[] buf;
    delete[] ringR;
    delete[] ringL;
}

void FxDelay::SetSamplingFrequency(double fs)
{
    const float f = (float)fs;
    sampleRate = f;
    fsRatio = f / 44100.0f;
    phaseIncPerHz = vexo::kPhaseCycleF / f;
    // The diffuser lengths follow the rate; positions left beyond shorter lines
    // would otherwise run past the buffers.
    for (auto& pos : diffuserPos)
        pos = 0;
}

void FxDelay::Reset()
{
    std::memset(ringL, 0, sizeof(float) * kRingSize);
    std::memset(ringR, 0, sizeof(float) * kRingSize);
    for (auto& buf : diffuser)
        std::memset(buf, 0, sizeof(float) * kDiffuserSize);
    for (int i = 0; i < 4; ++i)
        diffuserPos[i] = 0;
    colourIn[0] = colourIn[1] = 0;
    colourOut[0] = colourOut[1] = 0;
}

void FxDelay::ProcessParam(int index, float v)
{
    v = unitRange(v);
    const int32_t k = (int32_t)(128.0f * v);   // 0..128
    switch (index)
    {
    case ctl::delayparam::kType: type = k / 16; break;   // 0..8
    case ctl::delayparam::kFeedback: feedback = v; break;
    case ctl::delayparam::kRateLeft: rateL = v; break;
    case ctl::delayparam::kRateRight: rateR = v; break;
    case ctl::delayparam::kColour: colour = k; break;
    case ctl::delayparam::kAmount: amount = v * v; break;
    default: break;                            // 4 and 5 carry nothing
    }
}

void FxDelay::UpdateColourCoefficients(int32_t k)
{
    if (k == kFlatColour)
    {
        // A plain wire, y = x. (y = x + x_prev - y_prev passes the signal too, but its
        // pole on the unit circle lets rounding build a tone at half the rate that
        // never decays.)
        colourCoef[0] = 0.0f;
        colourCoef[1] = 1.0f;
        colourCoef[2] = 0.0f;
        return;
    }
    const float h = (float)(k - kFlatColour) / 64.01f;
    const float fc = k < kFlatColour ? 200.0f * std::exp(4.6051702f * (h + 1.0f))   // 200 Hz .. 18.6 kHz
                            : 20.0f * std::exp(6.6200733f * h);           // 22 Hz .. 15 kHz
    const double fs = sampleRate;
    const float w = vexo::prewarp(fs, (double)fc);
    const float T = (float)(2.0 * fs);
    colourCoef[0] = (w - T) / (w + T);
    if (k < kFlatColour)
    {
        colourCoef[1] = colourCoef[2] = w / (w + T);
    }
    else
    {
        colourCoef[1] = T / (w + T);
        colourCoef[2] = -colourCoef[1];
    }
}

void FxDelay::ProcessInsert(unsigned n, float** buffers, float tempo, globLfo* lfo)
{
    if (n == 0)
        return;
    float* L = buffers[0];
    float* R = buffers[1];

    // Per-block settings.
    int32_t k = colour;
    if (k < 0)
        k = 0;
    if (k > 128)
        k = 128;
    UpdateColourCoefficients(k);
    const ColourFilter cf{colourCoef[0], colourCoef[1], colourCoef[2]};

    const double fs = sampleRate;
    const int32_t dL = delayLength(unitRange(rateL), fs, tempo);
    const int32_t dR = delayLength(unitRange(rateR), fs, tempo);
    const uint32_t rightOffset = (uint32_t)(dR - dL);

    const float a = amount;
    const float d = 1.0f - a;
    const float fb = feedback;
    const float fbR = std::pow(fb, (float)dR / (float)dL);

    Modulation mod{nullptr, 0, 0, 0.0f, (float)dL};
    if (lfo != nullptr && lfo->table != nullptr)
    {
        mod.table = lfo->table;
        mod.phase = lfo->phase;           // a local copy: the global LFO is not advanced here
        mod.increment = lfo->increment;
        mod.depthSamples = (float)((double)lfo->depth * dL * 0.5);
    }

    int32_t t = type;
    if (t < 0 || t > kTypeMax)
        t = kSimpler;

    uint32_t w = writePos & kRingMask;
    int32_t whole;
    float fraction;

    if (t == kSimpler || t >= kDiffuse)
    {
        const bool diffused = t >= kDiffuse;
        int32_t len[4];
        for (int i = 0; i < 4; ++i)
        {
            len[i] = (int32_t)(kDiffuserLength[i] * fsRatio);
            if (len[i] < 1)
                len[i] = 1;
            if (len[i] > kDiffuserSize)
                len[i] = kDiffuserSize;
            if (diffuserPos[i] < 0 || diffuserPos[i] >= len[i])
                diffuserPos[i] = 0;
        }
        for (unsigned f = 0; f < n; ++f)
        {
            mod.next(whole, fraction);
            float sL = readRing(ringL, w, whole, fraction);
            float sR = readRing(ringR, w - rightOffset, whole, fraction);
            if (diffused)
            {
                sL = diffuse(diffuser[1], diffuserPos[1], len[1], diffuse(diffuser[0], diffuserPos[0], len[0], sL));
                sR = diffuse(diffuser[3], diffuserPos[3], len[3], diffuse(diffuser[2], diffuserPos[2], len[2], sR));
            }
            const float yL = cf.step(sL, colourIn[0], colourOut[0]);
            const float yR = cf.step(sR, colourIn[1], colourOut[1]);
            const float xL = L[f];
            const float xR = R[f];
            L[f] = d * xL + a * yL;
            R[f] = d * xR + a * yR;
            ringL[w] = xL - fb * yL;
            ringR[w] = xR - fbR * yR;
            w = (w + 1) & kRingMask;
        }
    }
    else if (t <= kPingPongLast)
    {
        // The first echo leaves on the right, its repeat on the left.
        const float s = 1.0f - 2.0f * kPingPongSpread[t - kPingPong];
        for (unsigned f = 0; f < n; ++f)
        {
            mod.next(whole, fraction);
            const float yA = cf.step(readRing(ringL, w, whole, fraction), colourIn[0], colourOut[0]);
            float z = readRing(ringR, w - rightOffset, whole, fraction);
            const float xL = L[f];
            const float xR = R[f];
            L[f] = d * xL + a * (z + s * yA);
            R[f] = d * xR + a * (s * z + yA);
            z = flushTiny(z);
            ringL[w] = (xL + xR) * 0.5f - fb * z;
            ringR[w] = -fb * yA;
            w = (w + 1) & kRingMask;
        }
    }
    else
    {
        // Multitap: two taps of one mono line.
        for (unsigned f = 0; f < n; ++f)
        {
            mod.next(whole, fraction);
            const float t1 = cf.step(readRing(ringL, w, whole, fraction), colourIn[0], colourOut[0]);
            const float t2 = cf.step(readRing(ringL, w - rightOffset, whole, fraction), colourIn[1], colourOut[1]);
            const float xL = L[f];
            const float xR = R[f];
            L[f] = (float)((double)(d * xL) + (double)a * (0.95 * (double)t1 + 0.05 * (double)t2));
            R[f] = d * xR + a * t2;
            ringL[w] = (xL + xR) * 0.5f + (t1 + t2) * fbR * 0.5f;
            w = (w + 1) & kRingMask;
        }
    }

    writePos = w;
    colourOut[0] = flushTiny(colourOut[0]);
    colourOut[1] = flushTiny(colourOut[1]);
}
