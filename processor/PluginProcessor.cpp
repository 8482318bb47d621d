// Processor construction, destruction and the framework's small overrides.
#include "PluginProcessor.h"

#include "PluginEditor.h"

#include "AlertWindow.h"

VelmoraAudioProcessor::VelmoraAudioProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, juce::Identifier("PARAMETERS"), createParameterLayout())
{
    // parameters is built in the initializer list, before the engine exists. parameterValueChanged
    // returns early while engine is null.
    installAlertWindow();
    // The processor owns the engine. engine is the raw pointer that the other methods use, and it
    // is set here before setInitialPreset runs below.
    ownedEngine = std::make_unique<Vexo>();
    engine = ownedEngine.get();
    // Every key starts out up.
    std::fill(std::begin(keysDown), std::end(keysDown), uint8_t(0));
    presetChanged = 0;
    stateLoaded = 0;
    controllersMoved = 0;
    setInitialPreset(0);
}

VelmoraAudioProcessor::~VelmoraAudioProcessor()
{
    // After this, a late parameter callback finds a null engine and returns without touching it.
    engine = nullptr;
}

const juce::String VelmoraAudioProcessor::getName() const
{
    return "Velmora 3";
}

void VelmoraAudioProcessor::releaseResources() {}

double VelmoraAudioProcessor::getTailLengthSeconds() const
{
    // A tail of zero is reported.
    return 0.0;
}

bool VelmoraAudioProcessor::acceptsMidi() const
{
    return true;
}

bool VelmoraAudioProcessor::producesMidi() const
{
    return false;
}

bool VelmoraAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* VelmoraAudioProcessor::createEditor()
{
    return new VelmoraAudioProcessorEditor(*this);
}

bool VelmoraAudioProcessor::hasEditor() const
{
    return true;
}

// The bank's 128 slots are not offered as framework programs.
int VelmoraAudioProcessor::getNumPrograms()
{
    return 1;
}

int VelmoraAudioProcessor::getCurrentProgram()
{
    // This returns the engine's bank slot, not an index within the single program reported above.
    return engine->currentProgram;
}

const juce::String VelmoraAudioProcessor::getProgramName(int)
{
    return {};
}

void VelmoraAudioProcessor::changeProgramName(int, const juce::String&) {}

bool VelmoraAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // A layout without an output bus is refused. Otherwise only a mono or stereo main output is
    // accepted.
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

void VelmoraAudioProcessor::parameterGestureChanged(int, bool) {}

// The framework's factory: one new processor per call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoraAudioProcessor();
}
