// Parameter dispatch and program changes.
#include "PluginProcessor.h"

void VelmoraAudioProcessor::parameterValueChanged(int parameterIndex, float newValue)
{
    if (parameterIndex >= 0 && parameterIndex < 1024)
        engine->ProcessEvent(paramToCtl[parameterIndex], newValue);
}

void VelmoraAudioProcessor::setInitialPreset(int program)
{
    const preset& p = engine->presets[program];
    for (int id = 0; id < 337; ++id)
        engine->ProcessEvent(id, p.controllers[id]);
    presetChanged = 1;
}

void VelmoraAudioProcessor::setCurrentProgram(int index)
{
    if (index < 0 || index >= Vexo::kBankSize)
        return;
    engine->currentProgram = index;
    setInitialPreset(index);
}
