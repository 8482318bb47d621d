// Program-wide lookup tables, rebuilt by every sample-rate preparation and only read
// elsewhere. Pitch is counted in 1/128 semitone (1,536 units per octave).
#pragma once

constexpr int kWaveTableSize = 2052;    // 2,048 points, a guard at 2048, 3 unused zeros
constexpr int kStepUpSize = 10752;
constexpr int kCutoffSize = 11520;      // 1/768 octave from 1.021974609375 Hz

extern float g_fSinTab[kWaveTableSize];     // sine, amplitude 0.999
extern float g_fTriTab[kWaveTableSize];     // triangle starting at its maximum
extern float g_fNoiseTab[kWaveTableSize];   // smoothed random steps
extern float g_fSawTab[kWaveTableSize];     // falling ramp
extern float g_fSawTab2[kWaveTableSize];    // fast rise, slow fall
extern float g_fStepUp[kStepUpSize];        // 2^(d / 1536)
extern float g_cutoff[kCutoffSize];         // tan(pi f / fs) per 1/768 octave

// Rebuilds every table above for the sample rate fs (already rounded to single precision).
void buildGlobalTables(float fs);
