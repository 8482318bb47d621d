// The processor's lifecycle and its fixed answers to the framework.
#include <gtest/gtest.h>

#include <memory>

#include "PluginProcessor.h"

// The processor reports a single program whose name is empty for any index, including out-of-range
// ones, and renaming it leaves the name empty.
TEST(Processor, FixedAnswers)
{
    auto p = std::make_unique<VelmoraAudioProcessor>();
    EXPECT_EQ(p->getName(), juce::String("Velmora 3"));
    EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_FALSE(p->isMidiEffect());
    EXPECT_TRUE(p->hasEditor());
    EXPECT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getProgramName(0), juce::String());
    EXPECT_EQ(p->getProgramName(5), juce::String());
    p->changeProgramName(0, "x");
    EXPECT_EQ(p->getProgramName(0), juce::String());
}

TEST(Processor, ConstructionState)
{
    auto p = std::make_unique<VelmoraAudioProcessor>();
    ASSERT_NE(p->engine, nullptr);
    // A freshly constructed processor starts with presetChanged already at 1, while stateLoaded
    // and controllersMoved stay at 0.
    EXPECT_EQ(p->presetChanged.load(), 1);
    EXPECT_EQ(p->stateLoaded.load(), 0);
    EXPECT_EQ(p->controllersMoved.load(), 0);
    EXPECT_EQ(p->engine->currentProgram, 0);
    // One entry per MIDI key number, 0 to 127, and none is held after construction.
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(p->keysDown[k], 0);
    // Bank slot 0 has been pushed into the engine.
    for (int id = 0; id < 337; ++id)
        EXPECT_EQ(p->engine->controllers[id], p->engine->presets[0].controllers[id]) << id;
    EXPECT_EQ(p->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(p->getTotalNumInputChannels(), 0);
    EXPECT_EQ(p->getBus(false, 0)->getName(), juce::String("Output"));
    EXPECT_EQ(p->parameters.state.getType(), juce::Identifier("PARAMETERS"));
}

TEST(Processor, BusLayouts)
{
    auto p = std::make_unique<VelmoraAudioProcessor>();
    using Set = juce::AudioChannelSet;
    // Builds a layout with exactly one output bus; a disabled input set adds no input bus at all
    // instead of adding a disabled one.
    auto layoutWith = [](Set out, Set in) {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add(out);
        if (!in.isDisabled())
            l.inputBuses.add(in);
        return l;
    };
    // Mono or stereo output is accepted whatever the input, even a 5.1 input.
    EXPECT_TRUE(p->isBusesLayoutSupported(layoutWith(Set::stereo(), Set::disabled())));
    EXPECT_TRUE(p->isBusesLayoutSupported(layoutWith(Set::mono(), Set::disabled())));
    EXPECT_TRUE(p->isBusesLayoutSupported(layoutWith(Set::stereo(), Set::create5point1())));
    // Any other output set is refused, as is a disabled output or a layout with no output bus.
    EXPECT_FALSE(p->isBusesLayoutSupported(layoutWith(Set::quadraphonic(), Set::disabled())));
    EXPECT_FALSE(p->isBusesLayoutSupported(layoutWith(Set::create5point1(), Set::stereo())));
    EXPECT_FALSE(p->isBusesLayoutSupported(layoutWith(Set::disabled(), Set::disabled())));
    juce::AudioProcessor::BusesLayout none;
    none.inputBuses.add(Set::stereo());
    EXPECT_FALSE(p->isBusesLayoutSupported(none));
}

TEST(Processor, PrepareGivesTheEngineItsRate)
{
    auto p = std::make_unique<VelmoraAudioProcessor>();
    p->prepareToPlay(48000.0, 512);
    EXPECT_EQ(p->engine->sampleRate, 48000.0);
    // The expected value is 2^32 divided by the rate in single precision, about 89,478.5 at 48
    // kHz, and it is compared exactly.
    EXPECT_EQ(p->engine->phasePerHz, 4294967296.0f / 48000.0f);
}

TEST(Processor, ResetToDefaultStateBuildsAFreshProcessor)
{
    // Constructing and destroying repeatedly frees the engine each time (the leak
    // detector and the sanitizers would report otherwise).
    for (int i = 0; i < 3; ++i)
    {
        // Each iteration's processor is destroyed when the unique_ptr leaves scope, so three full
        // construct, prepare and destroy cycles run.
        auto p = std::make_unique<VelmoraAudioProcessor>();
        p->prepareToPlay(44100.0, 256);
        EXPECT_EQ(p->getCurrentProgram(), 0);
    }
}
