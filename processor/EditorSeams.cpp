// The engine values the editor reads and writes from the message thread. Reads come
// from what the engine's owner published; writes wait in the inbox for the next block,
// or reach the engine at once while no block can run.
#include "PluginProcessor.h"

double VelmoraAudioProcessor::getPitchBend() const
{
    const double value = shown.pitchBend.load(std::memory_order_relaxed);
    lastShownBend.store(value, std::memory_order_relaxed);
    return value;
}

double VelmoraAudioProcessor::getModWheel() const
{
    const double value = shown.modWheel.load(std::memory_order_relaxed);
    lastShownWheel.store(value, std::memory_order_relaxed);
    return value;
}

int VelmoraAudioProcessor::getArpStep() const
{
    return shown.arpStep.load(std::memory_order_relaxed);
}

bool VelmoraAudioProcessor::isNotePlaying() const
{
    return shown.notesPlaying.load(std::memory_order_relaxed) != 0;
}

bool VelmoraAudioProcessor::isLfoSynced(int lfo) const
{
    return lfo >= 0 && lfo < 3 && shown.lfoSync[lfo].load(std::memory_order_relaxed) != 0;
}

int VelmoraAudioProcessor::getBendRangeUp() const
{
    return shown.bendRangeUp.load(std::memory_order_relaxed);
}

int VelmoraAudioProcessor::getBendRangeDown() const
{
    return shown.bendRangeDown.load(std::memory_order_relaxed);
}

namespace
{
// Hands a value to the engine's next block: value first, then its flag.
template <typename T>
void post(std::atomic<T>& slot, T value, std::atomic<bool>& waiting)
{
    slot.store(value, std::memory_order_relaxed);
    waiting.store(true, std::memory_order_release);
}
} // namespace

void VelmoraAudioProcessor::setPitchBend(double value)
{
    // The editor writes back what its timer just showed: by now MIDI may have moved the
    // bend on, and the echo must not undo that.
    if (lastShownBend.exchange(value, std::memory_order_relaxed) == value)
        return;
    shown.pitchBend.store(value, std::memory_order_relaxed);
    post(inbox.pitchBend, value, inbox.pitchBendWaiting);
    if (callerOwnsEngine())
        takePerformanceValues();
}

void VelmoraAudioProcessor::setModWheel(double value)
{
    if (lastShownWheel.exchange(value, std::memory_order_relaxed) == value)
        return;
    shown.modWheel.store(value, std::memory_order_relaxed);
    post(inbox.modWheel, value, inbox.modWheelWaiting);
    if (callerOwnsEngine())
        takePerformanceValues();
}

void VelmoraAudioProcessor::setBendRangeUp(int semitones)
{
    shown.bendRangeUp.store(semitones, std::memory_order_relaxed);
    post(inbox.bendRangeUp, (int32_t)semitones, inbox.bendRangesWaiting);
    if (callerOwnsEngine())
        takePerformanceValues();
}

void VelmoraAudioProcessor::setBendRangeDown(int semitones)
{
    shown.bendRangeDown.store(semitones, std::memory_order_relaxed);
    post(inbox.bendRangeDown, (int32_t)semitones, inbox.bendRangesWaiting);
    if (callerOwnsEngine())
        takePerformanceValues();
}

void VelmoraAudioProcessor::takePerformanceValues()
{
    Vexo& e = *engine;
    if (inbox.pitchBendWaiting.exchange(false, std::memory_order_acquire))
        e.pitchBend = inbox.pitchBend.load(std::memory_order_relaxed);
    if (inbox.modWheelWaiting.exchange(false, std::memory_order_acquire))
        e.modWheel = inbox.modWheel.load(std::memory_order_relaxed);
    if (inbox.bendRangesWaiting.exchange(false, std::memory_order_acquire))
    {
        e.bendRangeUp = inbox.bendRangeUp.load(std::memory_order_relaxed);
        e.bendRangeDown = inbox.bendRangeDown.load(std::memory_order_relaxed);
    }
}

void VelmoraAudioProcessor::publishEditorValues()
{
    const Vexo& e = *engine;
    shown.pitchBend.store(e.pitchBend, std::memory_order_relaxed);
    shown.modWheel.store(e.modWheel, std::memory_order_relaxed);
    shown.arpStep.store(e.arpStep, std::memory_order_relaxed);
    shown.notesPlaying.store(e.notesPlaying, std::memory_order_relaxed);
}
