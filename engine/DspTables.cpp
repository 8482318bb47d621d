#include "DspTables.h"

#include <algorithm>
#include <cmath>

#include "DspMath.h"
#include "Random.h"

float g_fSinTab[kWaveTableSize];
float g_fTriTab[kWaveTableSize];
float g_fNoiseTab[kWaveTableSize];
float g_fSawTab[kWaveTableSize];
float g_fSawTab2[kWaveTableSize];
float g_fStepUp[kStepUpSize];
float g_cutoff[kCutoffSize];

namespace
{
using vexo::kPi;

void buildSine()
{
    for (int i = 0; i <= 2048; ++i)
        g_fSinTab[i] = (float)(0.999 * std::sin(2.0 * kPi * i / 2048.0));
}

// 15 random steps of 128 points through a first-order low-pass, settling to 0 over
// the last 129 points. Draws 17 numbers; those at 1920 and 2048 are discarded.
void buildNoise()
{
    float x = 0, xPrevious = 0, y = 0;
    for (int i = 0; i <= 2048; ++i)
    {
        if (i % 128 == 0)
        {
            const int32_t r = vexo::rand31();
            x = i <= 1919 ? (float)r * 4.656613e-10f - 0.5f : 0.0f;
        }
        y = (xPrevious + x) * 0.26264f + y * 0.47471997f;
        g_fNoiseTab[i] = y;
        xPrevious = x;
    }
}

void buildRamps()
{
    for (int i = 0; i < 2048; ++i)
        g_fSawTab[i] = (float)(32767 * (1024 - i) / 1024) / 32768.0f;
    for (int j = 0; j < 1024; ++j)
    {
        g_fTriTab[j] = g_fSawTab[2 * j];
        g_fTriTab[1024 + j] = -g_fSawTab[2 * j];
    }
    g_fTriTab[2048] = g_fTriTab[0];
    g_fSawTab[2048] = g_fSawTab[0];

    for (int i = 0; i < 128; ++i)
        g_fSawTab2[i] = (float)(32767 * (i - 64) / 64) / 32768.0f;
    for (int k = 0; k < 1920; ++k)
        g_fSawTab2[128 + k] = (float)(32767 * (960 - k) / 960) / 32768.0f;
    g_fSawTab2[2048] = g_fSawTab2[0];
}

void buildCutoff(double fsd)
{
    // Held between 10 Hz and 20 kHz; below 40 kHz the upper limit also stays under
    // Nyquist (0.49 fs), where the tangent would turn negative and the filters blow up.
    const double highest = std::min(20000.0, 0.49 * fsd);
    for (int n = 0; n < kCutoffSize; ++n)
    {
        const int octave = n / 768;
        const int step = n % 768;
        const double base = 1.021974609375 * std::pow(2.0, 2.0 * step / 1536.0);
        const float f = (float)(base * (double)(1 << octave));
        const double held = std::min(highest, std::max(10.0, (double)f));
        g_cutoff[n] = (float)std::tan(kPi * held / fsd);
    }
}

void buildStepUp()
{
    for (int i = 0; i < kStepUpSize; ++i)
        g_fStepUp[i] = (float)std::pow(2.0, i / 1536.0);
}
} // namespace

void buildGlobalTables(float fs)
{
    const double fsd = fs;
    buildSine();
    buildNoise();
    buildRamps();
    buildCutoff(fsd);
    buildStepUp();
}
