// Rendering every voice slot for one slice of at most 64 frames: engine-wide
// smoothing and bend, then per voice the pitch, the sample playback (one-shot,
// looped, or tempo-synced REX slices), the output mix and the end of the slice.
// Modulation is in VoiceModulation.cpp, envelopes and filter in VoiceFilterEnvelope.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DspMath.h"
#include "DspTables.h"
#include "Truncate.h"
#include "Vexo.h"
#include "VoiceSlice.h"

using namespace voicerender;

namespace voicerender
{
int32_t rexSliceFrames(int32_t ppqFrom, int32_t ppqTo, double fs, float tempo, double regionRate)
{
    const double frames = ((double)ppqTo - (double)ppqFrom) * fs / (double)(tempo * 256.0f)
                          * (regionRate / fs) + 0.4999999;
    // Saturates rather than overflows for a tempo of 0 or absurd positions.
    return vexo::truncateInto(frames, INT32_MIN, INT32_MAX);
}
} // namespace voicerender

namespace
{
// Every region's data is followed by at least this many zero frames (SFZ samples
// by 1,024 floats, REX slices by 256 frames), so interpolation may read one past the end.
constexpr int64_t kPadFrames = 256;

// What is the same for every voice of the slice.
struct SliceContext
{
    int n;
    double fs;
    int32_t bendOffset;
    bool glide;
    float glideCoef;      // per-frame decay of the glide offset
    int streamOffset;
    const region* regions;
    int regionCount;
    int sliceCount;       // REX slices in front of the whole-loop record
    float tempo;
};

int64_t floorIndex(double x)
{
    const int64_t k = (int64_t)x;
    return k - (x < (double)k ? 1 : 0);
}

// Source frames per output frame for the voice, after pitch offset, bend and glide.
double playbackIncrement(voice& v, const region& rg, int32_t pitchOffset, const SliceContext& c)
{
    int32_t p;
    if (!c.glide)
    {
        p = (int32_t)(v.pitch / 128.0f) * 128 + pitchOffset + c.bendOffset - rg.keyCenter * 128;
    }
    else
    {
        // The offset reached at the end of the slice holds for the whole slice.
        float remaining = v.glideRemaining;
        for (int i = 0; i < c.n; ++i)
            remaining = remaining * c.glideCoef;
        remaining = vexo::flushTiny(remaining);
        v.glideRemaining = remaining;
        p = (int32_t)((float)(pitchOffset + c.bendOffset) + (v.pitch + remaining)) - rg.keyCenter * 128;
    }

    float ratio;
    if (p >= 0 && p <= 10750)
        ratio = g_fStepUp[p];
    else if (p < 0 && p >= -10750)
        ratio = 1.0f / g_fStepUp[-p];
    else
        ratio = 0.5f;

    const double increment = (double)ratio * (rg.sampleRate / c.fs);
    // A region with a negative or missing rate stands still instead of running backwards.
    return increment >= 0 ? increment : 0.0;
}

// Linear interpolation between frame k and k + 1 at fraction f.
inline float interpolate(const float* data, int64_t k, int64_t stride, double f)
{
    return (float)((double)data[k * stride] * (1.0 - f) + (double)data[(k + 1) * stride] * f);
}

// One output frame into a voice's two lanes (mono data fills both) from frame k and
// k + 1 at fraction f.
inline void playFrame(const float* data, int64_t k, int64_t stride, double f, float* lanes)
{
    const float l = interpolate(data, k, stride, f);
    lanes[0] = l;
    lanes[1] = stride == 2 ? interpolate(data + 1, k, stride, f) : l;
}

inline void silentFrame(float* lanes)
{
    lanes[0] = 0;
    lanes[1] = 0;
}

// One-shot playback: silence once the position has passed the end. out points to
// the voice's left lane of a batch; the right lane follows it.
void playOneShot(const float* data, int64_t stride, int64_t end, double& position,
                 double increment, int n, float* out)
{
    double pos = position;
    for (int i = 0; i < n; ++i)
    {
        // 64-bit index: a voice held for hours keeps counting past 2^31 frames.
        const int64_t k = floorIndex(pos);
        if (k >= 0 && k < end)
            playFrame(data, k, stride, pos - (double)k, out + i * kBatchLanes);
        else
            silentFrame(out + i * kBatchLanes);
        pos += increment;
    }
    position = pos;
}

// Looped playback. The last frame before the loop end interpolates toward the frame
// at the loop end, not toward the loop start; a wrap keeps the fraction of the
// position before it.
void playLooped(const float* data, int64_t stride, int64_t readable, double loopStart,
                double loopLength, int64_t end, double& position, double increment, int n,
                float* out)
{
    double pos = position;
    for (int i = 0; i < n; ++i)
    {
        int64_t k = floorIndex(pos);
        const double f = pos - (double)k;
        if (k >= end)
        {
            pos -= loopLength;
            k = floorIndex(pos);
            if (k >= end)
            {
                // The increment is longer than the loop: fold the position back into it.
                pos = loopStart + std::fmod(pos - loopStart, loopLength);
                k = floorIndex(pos);
            }
        }
        // Loop points are not checked against the data when a region is loaded:
        // a loop reaching past the data and its zero padding plays silence there.
        if ((uint64_t)k < (uint64_t)readable)
            playFrame(data, k, stride, f, out + i * kBatchLanes);
        else
            silentFrame(out + i * kBatchLanes);
        pos += increment;
    }
    position = pos;
}

// Ordinary playback of an SFZ region or a single REX slice.
void playRegion(voice& v, const region& rg, double increment, int n, float* out)
{
    const float* data = rg.samples;
    if (data == nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i * kBatchLanes] = out[i * kBatchLanes + 1] = 0;
        return;
    }
    const int64_t stride = rg.channels == 2 ? 2 : 1;
    const int64_t frames = std::max(rg.frames, 0);

    const double loopStart = rg.loopStart;
    const double loopLength = rg.loopEnd - rg.loopStart;
    // Only a loop inside the data is played as one, as the SFZ loader arranges;
    // any other plays once instead of reading past the data.
    if (rg.loopOn >= 1 && loopStart >= 0 && loopStart < (double)frames && rg.loopEnd <= (double)frames
        && loopLength >= 1.0)
    {
        playLooped(data, stride, frames + kPadFrames - 1, loopStart, loopLength, (int64_t)rg.loopEnd,
                   v.position, increment, n, out);
    }
    else
    {
        playOneShot(data, stride, frames, v.position, increment, n, out);
    }
}

// Whether slice record s can be read with the whole loop's channel layout.
bool sliceReadable(const region& s, int channels)
{
    return s.samples != nullptr && s.channels == channels;
}

// Tempo-synced playback of a REX loop: each slice plays for its tempo-derived
// length whatever the pitch; a slice longer than its length fades out over 64
// frames while the next one starts.
void playSlices(voice& v, const region& whole, double increment, const SliceContext& c, float* out)
{
    const int sliceCount = c.sliceCount;
    const int channels = whole.channels == 2 ? 2 : 1;
    const int64_t stride = channels;
    int index = v.sliceIndex;
    if (index < 0 || index >= sliceCount)
        index = 0;
    const region* S = &c.regions[index];
    double pos = v.position;

    for (int i = 0; i < c.n; ++i)
    {
        int64_t k = floorIndex(pos);
        if (k >= v.sliceLength)
        {
            if (k < S->frames && sliceReadable(*S, channels))
            {
                // The continuation of the slice, faded by 0.95 per frame.
                float fade = 0.95f;
                for (int j = 0; j < kMaxSlice; ++j)
                {
                    for (int ch = 0; ch < channels; ++ch)
                        v.fadeTail[ch][j] = S->samples[(k + j) * stride + ch] * fade;
                    fade = fade * 0.95f;
                }
                v.fadeCount = kMaxSlice;
            }
            index = (index + 1) % sliceCount;
            S = &c.regions[index];
            const int32_t nextPosition =
                index + 1 < sliceCount ? c.regions[index + 1].ppqPosition : whole.ppqPosition;
            v.sliceLength = rexSliceFrames(S->ppqPosition, nextPosition, c.fs, c.tempo, whole.sampleRate);
            pos = 0;
            k = 0;
        }

        float l = 0, r = 0;
        if (k < S->frames && sliceReadable(*S, channels))
        {
            const float* data = S->samples;
            const double f = pos - (double)k;
            // The interpolated sample is a float; the faded tail is added to it.
            float value[2];
            for (int ch = 0; ch < channels; ++ch)
            {
                const float a = data[k * stride + ch];
                const float b = data[(k + 1) * stride + ch];
                value[ch] = (float)((double)a + (double)(b - a) * f);
            }
            if (v.fadeCount > 0)
            {
                const int j = kMaxSlice - v.fadeCount;
                for (int ch = 0; ch < channels; ++ch)
                    value[ch] += v.fadeTail[ch][j];
                --v.fadeCount;
            }
            l = value[0];
            r = channels == 2 ? value[1] : l;
        }
        out[i * kBatchLanes] = l;
        out[i * kBatchLanes + 1] = r;
        pos += increment;
    }
    v.sliceIndex = index;
    v.position = pos;
}

// Gains and main-bus share ramped across the slice; the sample is scaled by the
// amplitude level before the gains.
void mixVoice(const float* work, const float* levels, int n, float gainL, float gainR,
              float share, float stepL, float stepR, float stepShare, float** main, float** send)
{
    float* mainL = main[0];
    float* mainR = main[1];
    float* sendL = send[0];
    float* sendR = send[1];
    for (int i = 0; i < n; ++i)
    {
        const float xL = work[i * kBatchLanes] * levels[i];
        const float xR = work[i * kBatchLanes + 1] * levels[i];
        const float yL = xL * gainL;
        const float yR = xR * gainR;
        mainL[i] += yL * share;
        mainR[i] += yR * share;
        sendL[i] += yL * (1.0f - share);
        sendR[i] += yR * (1.0f - share);
        gainL += stepL;
        gainR += stepR;
        share += stepShare;
    }
}

// What a voice carries from its playback to its mix.
struct PendingVoice
{
    voice* v;
    const region* rg;
    VoiceModulation m;
    EnvelopeFactors factors;
    float cutoff;
};

// First half of a voice's slice: modulation, pitch, playback into batch voice j,
// the release switch, the modulation envelope and the filter's coefficients.
void startVoice(Vexo& e, voice& v, const region& rg, const SliceContext& c, VoiceBatch& batch,
                int j, PendingVoice& p)
{
    const int n = c.n;
    p.v = &v;
    p.rg = &rg;
    VoiceModulation& m = p.m;
    modulateVoice(e, v, n, c.streamOffset, m);
    envelopeFactors(e, v, m, p.factors);
    p.cutoff = sliceCutoff(e, v, m);
    const float envAmount = (float)((double)e.filterEnvAmount + m.envAmountOffset);

    const double increment = playbackIncrement(v, rg, m.pitchOffset, c);
    float* out = &batch.work[0][2 * j];
    if (rg.wholeLoop && c.sliceCount >= 1)
        playSlices(v, rg, increment, c, out);
    else
        playRegion(v, rg, increment, n, out);

    if (v.released)
        v.modEnvStage = v.ampEnvStage = v.filterEnvStage = 3;
    if (m.modEnvUsed)
        modEnvelope(v, p.factors, n);

    batch.voices[j] = &v;
    // Types 1..5 filter; with "Off" the filter envelope stands still.
    if (batch.filter.type >= 1 && batch.filter.type <= 5)
        prepareFilter(v, p.factors, p.cutoff, envAmount, n, batch, j);
}

// Second half, after the filter: amplitude envelope, output mix and end of slice.
void finishVoice(Vexo& e, const PendingVoice& p, const float* work, int n, float** main, float** send)
{
    voice& v = *p.v;
    const VoiceModulation& m = p.m;

    // Output gains: pan, region gain, level and volume.
    const float gain = p.rg->gain * 0.2f * (float)m.level;
    const double volume = std::max(-1.0, m.volume);
    const float volumeFactor = (float)((1.0 + volume) * (1.0 + volume));
    const float pan = (float)std::min(1.0, std::max(-1.0, m.pan));
    const float panLeft = pan > 0 ? 1.0f - pan : 1.0f;
    const float panRight = pan < 0 ? 1.0f + pan : 1.0f;
    const float gainL = panLeft * gain * volumeFactor;
    const float gainR = panRight * gain * volumeFactor;
    const float share = (float)std::min(1.0, std::max(0.0, m.share));

    float startL = gainL, startR = gainR, startShare = share;
    float stepL = 0, stepR = 0, stepShare = 0;
    if (!(v.lastGain[0] < 0))
    {
        // Ramp from where the previous slice ended.
        startL = v.lastGain[0];
        startR = v.lastGain[1];
        startShare = v.lastSend;
        stepL = (gainL - startL) / (float)n;
        stepR = (gainR - startR) / (float)n;
        stepShare = (share - startShare) / (float)n;
    }

    float levels[kMaxSlice];
    ampEnvelope(v, p.factors, n, levels);
    mixVoice(work, levels, n, startL, startR, startShare, stepL, stepR, stepShare, main, send);

    // End of the slice.
    v.lastGain[0] = gainL;
    v.lastGain[1] = gainR;
    v.lastSend = share;
    v.lastCutoff = p.cutoff;
    v.age += (uint32_t)n;
    for (int k = 0; k < 3; ++k)
        v.lfoPhase[k] = m.lfoStartPhase[k] + m.lfoInc[k] * (uint32_t)n;
    e.lfo1FreePhase = v.lfoPhase[0];

    if (v.ampLevel < vexo::kFlushThreshold)
    {
        v.active = 0;
        v.ampLevel = 0;
        v.filterEnvLevel = 0;
        std::memset(v.svfState, 0, sizeof(v.svfState));
        std::memset(v.ladderState, 0, sizeof(v.ladderState));
        return;
    }
    for (auto& channel : v.svfState)
        for (float& s : channel)
            s = vexo::flushTiny(s);
    if (v.filterEnvLevel < 1e-8f)
        v.filterEnvLevel = 0;
}

// Filters the batch and mixes its voices in the order they were started.
void finishBatch(Vexo& e, VoiceBatch& batch, const PendingVoice* pending, int n, float** main,
                 float** send)
{
    filterBatch(batch, n);
    for (int j = 0; j < batch.count; ++j)
        finishVoice(e, pending[j], &batch.work[0][2 * j], n, main, send);
    batch.count = 0;
}
} // namespace

void Vexo::RenderSlice(int n, float** main, float** send, int streamOffset, int)
{
    const region* const all = regions;
    const int count = regionCount;
    if (count <= 0 || all == nullptr || n <= 0)
        return;
    if (n > kMaxSlice)
    {
        // Callers cut blocks into slices; longer spans are rendered in pieces.
        for (int done = 0; done < n; done += kMaxSlice)
        {
            float* mainPart[2] = {main[0] + done, main[1] + done};
            float* sendPart[2] = {send[0] + done, send[1] + done};
            RenderSlice(std::min(kMaxSlice, n - done), mainPart, sendPart, streamOffset + done, 0);
        }
        return;
    }

    // Engine-wide smoothing of the wheel and the cutoff, one step per frame.
    const double wheel = modWheel;
    double wheelSmoothed = modWheelSmoothed;
    const float cutoff = cutoffTarget;
    float cutoffNow = cutoffSmoothed;
    for (int i = 0; i < n; ++i)
    {
        wheelSmoothed += (wheel - wheelSmoothed) * (1.0 / 1024);
        cutoffNow += (cutoff - cutoffNow) * (1.0f / 1024);
    }
    if (std::fabs(wheelSmoothed) < 1e-9)
        wheelSmoothed = 0;
    cutoffNow = vexo::flushTiny(cutoffNow);
    modWheelSmoothed = wheelSmoothed;
    cutoffSmoothed = cutoffNow;

    SliceContext c;
    c.n = n;
    c.fs = sampleRate;
    // Full bend is the range in semitones.
    const int32_t bend = (int32_t)(pitchBend * 8192);
    c.bendOffset = bend * (bend < 0 ? bendRangeDown : bendRangeUp) / 64;

    const int playable = std::min(std::max(polyphony, 0), (int)kPlayableVoices);
    bool anyActive = false;
    for (int s = 0; s < playable && !anyActive; ++s)
        anyActive = voices[s].active != 0;
    if (!anyActive)
        return;

    c.glide = glideOn != 0;
    c.glideCoef = 1.0f;
    if (c.glide)
    {
        const float x = std::min(1.0f, std::max(0.0f, glideTime));
        const float time = (float)std::exp(vexo::kLn1000 * (double)x);
        c.glideCoef = std::pow(0.1f, 1000.0f / ((float)sampleRate * time));
    }
    c.streamOffset = std::min(std::max(streamOffset, 0), kStreamFrames - 1);
    c.regions = all;
    c.regionCount = count;
    // Slice records come before the whole-loop record.
    c.sliceCount = rexSliceCount < count ? rexSliceCount : 0;
    c.tempo = tempo;

    // Voices go through in batches so that the filter runs on several at once.
    // Within a batch every voice is started, then all are filtered, then mixed in
    // slot order; no voice's start depends on another's mix, so the result is the
    // same as one voice after the other.
    VoiceBatch batch;
    batch.count = 0;
    batch.filter = filterSettings(*this);
    PendingVoice pending[kBatchVoices];
    for (int s = kVoiceSlots - 1; s >= 0; --s)
    {
        voice& v = voices[s];
        if (!v.active)
        {
            advanceIdleLfos(*this, v, n);
            continue;
        }
        // A voice left without its region plays nothing.
        const region* const rg = v.sampleRegion;
        if (rg == nullptr)
            continue;
        startVoice(*this, v, *rg, c, batch, batch.count, pending[batch.count]);
        if (++batch.count == kBatchVoices)
            finishBatch(*this, batch, pending, n, main, send);
    }
    finishBatch(*this, batch, pending, n, main, send);
}
