/*
 * Scoped claim on the engine: the constructor takes it unless a program change already holds it,
 * and the destructor lets it go and then runs a waiting program request.
 */
#include "ProgramHandOver.h"

#include "AlertCollector.h"
#include "HandOver.h"
#include "PluginProcessor.h"

ProgramHandOver::ProgramHandOver(VelmoraAudioProcessor& processor) : p(processor)
{
    // Loaders replace what blocks read; only the message thread may do that.
    jassert(juce::MessageManager::getInstanceWithoutCreating() == nullptr
            || juce::MessageManager::getInstance()->isThisTheMessageThread());
    if (p.isChangingProgram())
        return;
    held = true;
    ++p.handOverDepth;
    beginCollectingAlerts();
    beginInstrumentHandOver(*p.engine);
    p.takeControllerChanges();
}

ProgramHandOver::~ProgramHandOver()
{
    if (!held)
        return;
    p.publishEditorValues();
    // The depth is lowered before the request is taken, because takeRequestedProgram does nothing
    // while isChangingProgram is true.
    --p.handOverDepth;
    endInstrumentHandOver(*p.engine);
    endCollectingAlerts();
    p.takeRequestedProgram();
}
