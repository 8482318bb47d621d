/*
 * Handles the six phaser controllers and renders the chosen type in place. The phaser types (4, 6
 * or 8 stages) run the all-pass chain here, on fields that ApplyController writes. The flanger and
 * chorus types hand each channel to a modulated delay line of modDelay, whose targets
 * ApplyController sets as well. ProcessInsert picks the path from type on each block, so a type
 * change takes effect on the next block.
 */
#include "FxVintagePhaser.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ControllerIds.h"
#include "DspMath.h"
#include "DspTables.h"
#include "ValueLimits.h"

namespace
{
// Delay fractions of the flanger, Chorus I and Chorus II lines.
constexpr float kFlangerDelay = 0.0199f;
constexpr float kChorus1Delay = 0.0496f;
constexpr float kChorus2Delay = 0.0991f;

using vexo::unitRange;
} // namespace

FxVintagePhaser::FxVintagePhaser()
{
    // Sized for 44.1 kHz until the first prepare.
    FxVintagePhaser::SetSamplingFrequency(44100.0);
    // Qualified calls bind to this class's versions, without virtual dispatch, as the constructor
    // requires.
    FxVintagePhaser::Reset();
}

FxVintagePhaser::~FxVintagePhaser() = default;

void FxVintagePhaser::SetSamplingFrequency(double fs)
{
    sampleRate = (double)(float)fs;
    // Phase increment per sample for 1 Hz, so that inc = phaseIncPerHz * rate turns the 2^32 phase
    // once per LFO period.
    phaseIncPerHz = vexo::kPhaseCycleF / (float)fs;
    modDelay.setSampleRate(fs);
}

void FxVintagePhaser::Reset()
{
    lfoPhase = 0;
    for (auto& channel : stageState)
        std::fill(std::begin(channel), std::end(channel), 0.0f);
    feedbackSample[0] = feedbackSample[1] = 0;
}

float FxVintagePhaser::lineMix() const
{
    // Squaring gives the line mix a curve: amount 0.5 gives 0.25.
    float m = modDelay.amount * modDelay.amount;
    if (modDelay.invertMix)
        m = -m;
    if (!modDelay.mixOn)
        m = 0;
    return flushSubnormal(m);
}

void FxVintagePhaser::ApplyController(int id, float v)
{
    // Every case below relies on v being within 0..1.
    v = unitRange(v);
    CDelayLine* lines[2] = {modDelay.left, modDelay.right};

    switch (id)
    {
    case ctl::kPhaserType:
    {
        // Each type covers about 1/6.1 of the range; v = 0.5 gives 3.05, so kFlangerPlus, and v =
        // 1 gives 6, kChorus2.
        type = std::min<int32_t>(kTypeCount - 1, (int32_t)(v * 6.1f));
        // The all-pass types use none of the line settings, so these are left as they were.
        if (type < kFlangerPlus)
            break;
        const float d = type == kChorus1 ? kChorus1Delay
                      : type == kChorus2 ? kChorus2Delay
                                         : kFlangerDelay;
        for (CDelayLine* line : lines)
            line->rateTarget = 1.0 / line->delayFor((double)d);
        modDelay.invertMix = type == kFlangerMinus ? 1 : 0;
        const float m = lineMix();
        for (CDelayLine* line : lines)
            line->mixTarget = m;
        break;
    }
    case ctl::kPhaserRate:
    {
        // 0.05 * e^(ln 400 * v): v = 0 gives 0.05 Hz, v = 1 gives 20 Hz.
        rate = (float)(0.05 * std::exp(5.991464547107982 * (double)v));
        const double inc = (double)rate / modDelay.sampleRate;
        modDelay.left->lfoIncrement = std::max(0.0, inc);
        // The right line's LFO runs 10 % faster than the left one's.
        modDelay.right->lfoIncrement = std::max(0.0, 1.1 * inc);
        break;
    }
    case ctl::kPhaserFreq:
    {
        // 200 * e^(ln 25 * v): v = 0 gives 200 Hz, v = 1 gives 5,000 Hz.
        centre = 200.0 * std::exp(3.2188758248682006 * (double)v);
        const float tone = std::max(0.05f, std::min(1.0f, 0.05f + 0.95f * v));
        for (CDelayLine* line : lines)
            line->toneCoef = tone;
        break;
    }
    case ctl::kPhaserFeedback:
    {
        feedback = 0.98f * v;
        // The lines get a squared feedback, separate from the all-pass chain's linear 0.98 v.
        float target = 0.95f * (v * v);
        if (modDelay.invertFeedback)
            target = -target;
        target = flushSubnormal(target);
        for (CDelayLine* line : lines)
            line->feedbackTarget = target;
        break;
    }
    case ctl::kPhaserAmount:
    {
        wet = v;
        dry = 1.0f - v;
        modDelay.amount = v;
        const float m = lineMix();
        for (CDelayLine* line : lines)
            line->mixTarget = m;
        break;
    }
    case ctl::kPhaserDepth:
        depth = v;
        for (CDelayLine* line : lines)
            line->lfoDepth = (double)(v * v);
        break;
    default:
        break;
    }
}

void FxVintagePhaser::ProcessInsert(unsigned frames, float** buffers)
{
    switch (type)
    {
    case kFourStage:
    case kSixStage:
    case kEightStage:
        // 4 + 2 * type maps kFourStage, kSixStage and kEightStage to 4, 6 and 8 stages.
        processAllPass(frames, buffers, 4 + 2 * type);
        break;
    case kFlangerPlus:
    case kFlangerMinus:
    case kChorus1:
    case kChorus2:
        // The lines add the delayed signal to the dry signal themselves.
        modDelay.left->process(buffers[0], (long)frames);
        modDelay.right->process(buffers[1], (long)frames);
        break;
    default:
        break;
    }
}

void FxVintagePhaser::processAllPass(unsigned frames, float** buffers, int stages)
{
    // Truncated to whole phase units per sample, so very low rates lose a little speed.
    const uint32_t inc = (uint32_t)(phaseIncPerHz * rate);
    const double sweepCentre = centre;
    // The sweep swings by up to 0.75 * depth of the centre on either side.
    const double k = (double)depth * sweepCentre * 0.75;
    const double fs = sampleRate;
    const float fb = feedback;
    const float dryLevel = dry;
    const float wetLevel = wet;

    for (int c = 0; c < 2; ++c)
    {
        float* io = buffers[c];
        // Both channels sweep from the same phase.
        uint32_t phase = lfoPhase;
        float y = feedbackSample[c];
        float s[8];
        std::copy(std::begin(stageState[c]), std::end(stageState[c]), s);

        for (unsigned n = 0; n < frames; ++n)
        {
            const float x = io[n];
            const float u = x - y * fb;
            // The top 11 bits of the phase index the sine table.
            const float sn = g_fSinTab[phase >> 21];
            phase += inc;
            // Coefficient of a one-pole low-pass at centre * (1 + 0.75 depth sin).
            const double g = 1.0 - std::exp(-6.283185307179586 * (sweepCentre + k * sn) / fs);

            // Each stage is a first-order all-pass: its input minus the sum of the new
            // and the old low-pass state.
            float a = u;
            for (int j = 0; j < stages; ++j)
            {
                const float sNew = (float)((double)s[j] + (double)(a - s[j]) * g);
                a = (a - sNew) - s[j];
                s[j] = sNew;
            }
            y = a;
            // The wet part carries the dry signal plus the all-pass output, so the phase notches
            // come from their sum.
            io[n] = x * dryLevel + (x + y) * wetLevel;
        }

        feedbackSample[c] = y;
        for (int j = 0; j < 8; ++j)
        {
            // Flushing near-zero values keeps silent input from leaving subnormal numbers in the
            // stored state.
            stageState[c][j] = vexo::flushTiny(s[j]);
        }
        feedbackSample[c] = vexo::flushTiny(feedbackSample[c]);
    }

    lfoPhase += inc * frames;
}
