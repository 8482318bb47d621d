// Per-voice values of one rendered slice, handed between the renderer's steps:
// modulation (VoiceModulation.cpp), envelopes and filter (VoiceFilterEnvelope.cpp)
// and playback and mix (VoiceRender.cpp). Internal to the engine.
#pragma once

#include <cstdint>

class Vexo;
struct voice;

namespace voicerender
{
constexpr int kMaxSlice = 64;   // frames of the renderer's work buffers

// One envelope's settings after the matrix: times as controller values 0..1 and the
// sustain level (the squared controller value).
struct EnvelopeValues
{
    double attack;
    double decay;
    double sustain;
    double release;
};

// What the LFOs and the matrix give one voice for one slice.
struct VoiceModulation
{
    double lfo[3];               // LFO values after fade-in
    uint32_t lfoInc[3];          // phase step per frame for this slice
    uint32_t lfoStartPhase[3];   // phase the end-of-slice advance starts from
    int32_t pitchOffset;         // 1/128 semitone
    double volume;               // sum of the volume slots
    double pan;                  // sum of the pan slots
    double share;                // main-bus share before limiting
    double cutoffOffset;
    double envAmountOffset;
    double level;                // level factor ("Level (dB)" slots multiply)
    int32_t holdSamples;
    double keytrack;
    EnvelopeValues amp;
    EnvelopeValues filter;
    EnvelopeValues mod;
    bool modEnvUsed;             // some slot reads the modulation envelope
};

// Per-sample factors looked up once per slice from the envelope values.
struct EnvelopeFactors
{
    float ampAttack, ampDecay, ampRelease, ampSustain;
    float filterAttack, filterDecay, filterRelease, filterSustain;
    float modAttackInc, modDecay, modRelease, modSustain;
    uint32_t holdSamples;
};

// Length in source frames of a tempo-synced REX slice from ppqFrom to ppqTo, played
// at tempo (BPM) and the output rate fs from data at regionRate.
int32_t rexSliceFrames(int32_t ppqFrom, int32_t ppqTo, double fs, float tempo, double regionRate);

// LFO values, fade-in and the modulation matrix for one voice and slice. May draw
// random numbers, start the modulation envelope, and replace the engine-wide LFO rates.
void modulateVoice(Vexo& engine, voice& v, int n, int streamOffset, VoiceModulation& m);

// Advances the phases of a slot that is not sounding.
void advanceIdleLfos(const Vexo& engine, voice& v, int n);

// Envelope factors for the slice; may start the modulation envelope in its decay.
void envelopeFactors(const Vexo& engine, voice& v, const VoiceModulation& m, EnvelopeFactors& f);

// The slice's cutoff target, before the envelope.
float sliceCutoff(const Vexo& engine, const voice& v, const VoiceModulation& m);

// The engine's filter settings, read once for a batch of voices.
struct FilterSettings
{
    uint8_t type;      // 0 "Off" .. 5 "LP 24dB"
    float damping;     // state-variable damping k = 2 x 32^-resonance
    float feedback;    // ladder feedback gain K = 4.25 x resonance
};

FilterSettings filterSettings(const Vexo& engine);

// Up to eight voices between their playback and their mix, one lane per voice and
// channel (lane 2j is the left, 2j + 1 the right channel of the batch's voice j),
// so that the filter runs on all of them at once.
constexpr int kBatchVoices = 8;
constexpr int kBatchLanes = 2 * kBatchVoices;

struct alignas(16) VoiceBatch
{
    float work[kMaxSlice][kBatchLanes];   // playback output, filtered in place
    float g[kMaxSlice][kBatchLanes];      // filter coefficient per frame
    float c1[kMaxSlice][kBatchLanes];     // state-variable h, ladder G
    float c2[kMaxSlice][kBatchLanes];     // state-variable g h, ladder a
    float c3[kMaxSlice][kBatchLanes];     // ladder a^4
    voice* voices[kBatchVoices];
    int count;
    FilterSettings filter;
};

// Steps the filter envelope across the slice and stores the filter coefficients of
// batch voice j. cutoff is the slice's target; the ramp starts from the voice's
// last cutoff when there is one. Only for filter types other than "Off".
void prepareFilter(voice& v, const EnvelopeFactors& f, float cutoff, float envAmount, int n,
                   VoiceBatch& batch, int j);

// Filters the work lanes of the batch's voices in place (filter types 1..5).
void filterBatch(VoiceBatch& batch, int n);

// The same for a single voice's left and right buffers; does nothing for "Off".
void filterVoice(const Vexo& engine, voice& v, const EnvelopeFactors& f, float cutoff,
                 float envAmount, int n, float* left, float* right);

// Steps the amplitude envelope n times; levels[i] receives the level that frame i
// is played at (the level before that frame's step).
void ampEnvelope(voice& v, const EnvelopeFactors& f, int n, float* levels);

// Runs the modulation envelope for a whole slice.
void modEnvelope(voice& v, const EnvelopeFactors& f, int n);
} // namespace voicerender
