// Phaser, flanger and chorus insert effect: a stereo phaser with 4, 6 or 8 one-pole
// all-pass stages swept by a sine LFO, and, on the same six controllers, a flanger
// (two polarities) and two chorus types built on the modulated delay lines.
#pragma once

#include <cstdint>

#include "CDelay.h"
#include "Module.h"

class FxVintagePhaser : public Module
{
public:
    // Types in the order of the type list.
    enum : int32_t
    {
        kFourStage, kSixStage, kEightStage, kFlangerPlus, kFlangerMinus, kChorus1, kChorus2,
        kTypeCount
    };

    FxVintagePhaser();
    ~FxVintagePhaser() override;

    FxVintagePhaser(const FxVintagePhaser&) = delete;
    FxVintagePhaser& operator=(const FxVintagePhaser&) = delete;

    // Sets the rate and rebuilds the delay lines when it differs from the rate they were
    // built for (the lines then hold the chorus defaults until controllers 79..84 are
    // applied again). Allocates: never while a block is being processed.
    virtual void SetSamplingFrequency(double fs);
    // Clears the LFO phase and the all-pass states; the delay lines are not touched.
    virtual void Reset();

    // Writes the fields that controllers 79..84 drive. v is the value as received; it is
    // limited to 0..1 here, since stored patches may hold anything.
    void ApplyController(int id, float v);

    // Processes the main bus (buffers[0] left, buffers[1] right) in place.
    void ProcessInsert(unsigned frames, float** buffers);

    float stageState[2][8]{};   // per channel, the eight all-pass stages
    float feedbackSample[2]{};  // per channel, the last output of the all-pass chain
    CDelay modDelay;            // lines of the flanger and chorus types
    int32_t type{};             // 0..6
    float feedback{};           // all-pass chain feedback, 0.98 v
    double centre{};            // sweep centre in Hz, 200..5,000
    float dry{};
    float wet{};
    float rate{};               // sweep LFO in Hz, 0.05..20
    float depth{};
    uint32_t lfoPhase{};        // a full turn is 2^32

private:
    // Mix target of both lines from amount and the two mix flags.
    float lineMix() const;
    void processAllPass(unsigned frames, float** buffers, int stages);
};
