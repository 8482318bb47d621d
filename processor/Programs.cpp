// Parameter dispatch and program changes.
#include <cmath>
#include <cstring>

#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "HandOver.h"
#include "InstrumentLoad.h"
#include "PluginProcessor.h"

namespace
{

bool namesInstrument(const Vexo& engine, int program)
{
    return program >= 0 && program < Vexo::kBankSize && engine.presets[program].fileName[0] != 0;
}
} // namespace

void VelmoraAudioProcessor::parameterValueChanged(int parameterIndex, float newValue)
{
    // The tree is built before the engine exists; nothing can change before that.
    if (engine == nullptr || parameterIndex < 0 || parameterIndex >= (int)std::size(paramToCtl))
        return;
    const int controller = paramToCtl[parameterIndex];
    if (controller == ctl::kPreset)
    {
        // Item i of the "Preset" choice arrives as i / 127.
        setCurrentProgram((int)std::floor(newValue * 127.0f + 0.0001f));
        return;
    }
    engine->ProcessEvent(controller, newValue);
}

void VelmoraAudioProcessor::setInitialPreset(int program)
{
    const preset& record = engine->presets[program];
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
        engine->ProcessEvent(controller, value);
    }
    presetChanged = 1;
}

void VelmoraAudioProcessor::setCurrentProgram(int program)
{
    if (program < 0 || program >= Vexo::kBankSize)
        return;
    Vexo& e = *engine;
    const int old = e.currentProgram;
    e.currentProgram = program;

    // The same program with its instrument still loaded only gets its values again.
    if (old == program && e.regionCount > 0 && e.bankInstalled == 0)
    {
        setInitialPreset(program);
        return;
    }

    // Everything up to and including the new values happens while blocks stay silent,
    // so no block sees a freed region or a mix of old and new values.
    InstrumentHandOver handOver(e);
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
