// Parameter dispatch and program changes.
#include <cmath>
#include <cstring>

#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "InstrumentLoad.h"
#include "PluginProcessor.h"
#include "ProgramHandOver.h"

namespace
{
// How often the message thread looks for a program change asked for elsewhere.
constexpr int kRequestPollMs = 20;

class RequestPoller : public juce::Timer
{
public:
    explicit RequestPoller(VelmoraAudioProcessor& p) : processor(p) { startTimer(kRequestPollMs); }
    ~RequestPoller() override { stopTimer(); }
    void timerCallback() override { processor.takeRequestedProgram(); }

private:
    VelmoraAudioProcessor& processor;
};

bool namesInstrument(const Vexo& engine, int program)
{
    return program >= 0 && program < Vexo::kBankSize && engine.presets[program].fileName[0] != 0;
}
} // namespace

void VelmoraAudioProcessor::setInitialPreset(int program)
{
    const preset& record = engine->presets[program];
    // While blocks render (the same program chosen again), the push is queued; the
    // blocks leave it alone until it is complete and one of them takes all of it.
    // Inside a hand-over, or with no block running, it is applied as it goes and the
    // gate only marks it as under way.
    const ScopedPushHold wholePush(pushGate);
    for (int controller = 0; controller < kPatchControllers; ++controller)
    {
        const float value = record.controllers[controller];
        // Pushing "Preset" into its parameter would select a program again.
        if (controller != ctl::kPreset)
        {
            if (auto* param = parameters.getParameter(juce::String(controller)))
            {
                param->beginChangeGesture();
                param->setValueNotifyingHost(value);
                param->endChangeGesture();
            }
        }
        changeController(controller, value);
    }
    presetChanged = 1;
}

void VelmoraAudioProcessor::setCurrentProgram(int program)
{
    if (program < 0 || program >= Vexo::kBankSize)
        return;
    // Program changes run on the message thread; one asked for on another thread (a
    // host moving "Preset") or from inside another program change waits for it.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if ((messageManager != nullptr && !messageManager->isThisTheMessageThread()) || isChangingProgram())
    {
        requestProgram(program);
        return;
    }

    Vexo& e = *engine;
    const int old = e.currentProgram;
    e.currentProgram = program;

    // The same program with its instrument still loaded only gets its values again. A
    // program change asked for meanwhile (by a parameter's listener) runs after them.
    if (old == program && e.regionCount > 0 && e.bankInstalled == 0)
    {
        setInitialPreset(program);
        takeRequestedProgram();
        return;
    }

    // Everything up to and including the new values happens while blocks stay silent,
    // so no block sees a freed region or a mix of old and new values.
    ProgramHandOver handOver(*this);
    e.bankInstalled = 0;

    if (e.regionCount != 0 && (namesInstrument(e, old) || namesInstrument(e, program)))
        unloadInstrument(e);

    if (namesInstrument(e, program))
    {
        // The loader writes the names back into this record and may add a '/' to the
        // folder, so it gets terminated copies with room to spare.
        const preset& record = e.presets[program];
        char folder[sizeof(record.folder) + 2] = {};
        char name[sizeof(record.fileName) + 1] = {};
        std::memcpy(folder, record.folder, sizeof(record.folder));
        std::memcpy(name, record.fileName, sizeof(record.fileName));
        e.ReadVelmoraFile(folder, name);
    }

    e.highestModSlot = 0;
    e.Reset();
    for (auto& entry : e.curveOverride)
        entry.on = 0;

    setInitialPreset(program);
}

void VelmoraAudioProcessor::requestProgram(int program)
{
    requestedProgram.store(program, std::memory_order_release);
}

void VelmoraAudioProcessor::takeRequestedProgram()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if ((messageManager != nullptr && !messageManager->isThisTheMessageThread()) || isChangingProgram())
        return;
    const int program = requestedProgram.exchange(-1, std::memory_order_acq_rel);
    if (program >= 0)
        setCurrentProgram(program);
}

void VelmoraAudioProcessor::startProgramRequestPoller()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        requestPoller = std::make_unique<RequestPoller>(*this);
}
