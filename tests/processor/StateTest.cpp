// Saving and restoring the plug-in state through the framework's two overrides.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BankChunk.h"
#include "ControllerIds.h"
#include "PluginProcessor.h"

namespace
{
// Copies the raw bytes of the whole preset array, so comparing two results checks names,
// controllers and any padding together.
std::vector<uint8_t> bankBytes(const Vexo& e)
{
    const auto* p = reinterpret_cast<const uint8_t*>(e.presets);
    return std::vector<uint8_t>(p, p + (size_t)Vexo::kBankSize * sizeof(preset));
}

// A processor whose bank differs from the built-in one, with slot 9 selected.
std::unique_ptr<VelmoraAudioProcessor> processorWithBank()
{
    auto p = std::make_unique<VelmoraAudioProcessor>();
    for (int s = 0; s < Vexo::kBankSize; ++s)
    {
        preset& r = p->engine->presets[s];
        std::snprintf(r.name, sizeof(r.name), "Saved %d", s);
        // Each record holds 337 controllers, and each gets a value in [0, 52/53]. For example,
        // slot 9, id 0 gives (63 % 53) / 53 = 10/53.
        for (int id = 0; id < 337; ++id)
            r.controllers[id] = (float)((s * 7 + id) % 53) / 53.0f;
    }
    // Selecting a program other than 0 lets the saved current-program field be told apart from the
    // default.
    p->setCurrentProgram(9);
    return p;
}

// Writes the current-program field at bytes 8..11 least significant byte first, the field the save
// test reads back as 9. Casting to uint32_t keeps the shift defined for negatives, so -1 becomes
// four 0xFF bytes and 128 becomes 0x80 0 0 0.
void putCurrent(juce::MemoryBlock& state, int32_t current)
{
    auto* bytes = static_cast<uint8_t*>(state.getData());
    for (int b = 0; b < 4; ++b)
        bytes[8 + b] = (uint8_t)((uint32_t)current >> (8 * b));
}
} // namespace

TEST(State, SavedStateIsTheWholeBank)
{
    auto p = processorWithBank();
    // A polyphony value of 0.25 gives (int)(32 × 0.25) + 8 = 16, the value the header check below
    // expects.
    p->changeController(ctl::kPolyphony, 0.25f);   // 16 voices
    juce::MemoryBlock state;
    // The block starts at 10 bytes, so the exact size check shows that the save replaces the old
    // contents.
    state.setSize(10);   // replaced, not appended to
    p->getStateInformation(state);

    ASSERT_EQ(state.getSize(), kBankChunkSize);
    const auto* bytes = static_cast<const uint8_t*>(state.getData());
    EXPECT_EQ(readChunkInt(bytes, 0), 337);
    EXPECT_EQ(readChunkInt(bytes, 4), 128);
    EXPECT_EQ(readChunkInt(bytes, 8), 9);
    EXPECT_EQ(readChunkInt(bytes, 12), 16);
    EXPECT_EQ(bytes[24], 21);
    EXPECT_EQ(readChunkInt(bytes, 32), 20);
    // The 128 bank records follow a 40-byte header, byte for byte as they sit in the engine.
    EXPECT_EQ(std::memcmp(bytes + 40, p->engine->presets, 128 * sizeof(preset)), 0);
}

TEST(State, RoundTripThroughANewProcessor)
{
    auto p = processorWithBank();
    // ProcessEvent moves only the engine's live controller, not record 9, so the check below shows
    // the save writing it into the bank.
    p->engine->ProcessEvent(ctl::kFilterCutoff, 0.1875f);   // a knob moved since the program change
    juce::MemoryBlock state;
    p->getStateInformation(state);
    EXPECT_EQ(p->engine->presets[9].controllers[ctl::kFilterCutoff], 0.1875f) << "the save keeps the moved value in the bank";

    auto restored = std::make_unique<VelmoraAudioProcessor>();
    // These bend ranges and the cleared flag differ from what a load would leave, so the checks
    // can see what the load changed and what it left alone.
    restored->setBendRangeUp(7);
    restored->setBendRangeDown(11);
    restored->stateLoaded = 0;
    restored->setStateInformation(state.getData(), (int)state.getSize());

    EXPECT_TRUE(bankBytes(*restored->engine) == bankBytes(*p->engine));
    EXPECT_EQ(restored->getCurrentProgram(), 9);
    EXPECT_EQ(restored->stateLoaded.load(), 1);
    EXPECT_EQ(restored->engine->controllers[ctl::kFilterCutoff], 0.1875f);
    for (int id = 0; id < 337; ++id)
        EXPECT_EQ(restored->engine->controllers[id], p->engine->presets[9].controllers[id]) << id;
    // The header's bend ranges are not read back.
    EXPECT_EQ(restored->engine->bendRangeUp, 7);
    EXPECT_EQ(restored->engine->bendRangeDown, 11);

    // The bend ranges are copied by hand because the load leaves them untouched; without this the
    // re-save header would differ.
    restored->setBendRangeUp(p->getBendRangeUp());
    restored->setBendRangeDown(p->getBendRangeDown());
    juce::MemoryBlock again;
    restored->getStateInformation(again);
    EXPECT_TRUE(again == state) << "saving the restored state gives the same bytes";
}

TEST(State, RefusedBlobsChangeNothing)
{
    auto p = processorWithBank();
    juce::MemoryBlock state;
    p->getStateInformation(state);

    // None of these sizes equals the whole chunk. That includes a single patch chunk and the full
    // chunk less one byte.
    struct Case { const char* what; const void* data; int size; };
    const Case cases[] = {
        {"empty", state.getData(), 0},
        {"negative size", state.getData(), -5},
        {"no data", nullptr, (int)state.getSize()},
        {"100 bytes", state.getData(), 100},
        {"one patch", state.getData(), (int)kPatchChunkSize},
        {"one byte short", state.getData(), (int)state.getSize() - 1},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, so one refused blob cannot affect the next.
        auto target = std::make_unique<VelmoraAudioProcessor>();
        target->setCurrentProgram(3);
        target->stateLoaded = 0;
        const auto before = bankBytes(*target->engine);
        target->setStateInformation(c.data, c.size);
        EXPECT_TRUE(bankBytes(*target->engine) == before) << c.what;
        EXPECT_EQ(target->getCurrentProgram(), 3) << c.what;
        EXPECT_EQ(target->stateLoaded.load(), 0) << c.what;
        EXPECT_EQ(target->engine->bankInstalled, 0) << c.what;
    }
}

TEST(State, CurrentPatchOutsideTheBankKeepsTheProgram)
{
    auto p = processorWithBank();
    juce::MemoryBlock state;
    p->getStateInformation(state);

    // Each value lies outside slots 0..127; 128 is one past the end.
    for (int32_t saved : {128, -1, 100000})
    {
        putCurrent(state, saved);
        auto target = std::make_unique<VelmoraAudioProcessor>();
        target->setCurrentProgram(3);
        target->setStateInformation(state.getData(), (int)state.getSize());
        EXPECT_EQ(target->getCurrentProgram(), 3) << saved;
        EXPECT_EQ(target->stateLoaded.load(), 1) << saved;
        // The name shows the saved bank was installed even though the program index was kept.
        EXPECT_STREQ(target->engine->presets[3].name, "Saved 3") << saved;
        // The restored bank's record of the kept program is the one pushed.
        EXPECT_EQ(target->engine->controllers[ctl::kFilterCutoff], p->engine->presets[3].controllers[ctl::kFilterCutoff]) << saved;
    }
}
