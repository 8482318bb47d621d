// The engine values the editor reads and writes from the message thread.
#include "PluginProcessor.h"

double VelmoraAudioProcessor::getPitchBend() const
{
    return engine->pitchBend;
}

double VelmoraAudioProcessor::getModWheel() const
{
    return engine->modWheel;
}

int VelmoraAudioProcessor::getArpStep() const
{
    return engine->arpStep;
}

bool VelmoraAudioProcessor::isNotePlaying() const
{
    return engine->notesPlaying != 0;
}

bool VelmoraAudioProcessor::isLfoSynced(int lfo) const
{
    return lfo >= 0 && lfo < 3 && engine->lfoSync[lfo] != 0;
}

int VelmoraAudioProcessor::getBendRangeUp() const
{
    return engine->bendRangeUp;
}

int VelmoraAudioProcessor::getBendRangeDown() const
{
    return engine->bendRangeDown;
}

void VelmoraAudioProcessor::setPitchBend(double value)
{
    engine->pitchBend = value;
}

void VelmoraAudioProcessor::setModWheel(double value)
{
    engine->modWheel = value;
}

void VelmoraAudioProcessor::setBendRangeUp(int semitones)
{
    engine->bendRangeUp = semitones;
}

void VelmoraAudioProcessor::setBendRangeDown(int semitones)
{
    engine->bendRangeDown = semitones;
}
