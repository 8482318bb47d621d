// Choosing and starting a voice slot for a note-on.
#include <algorithm>
#include <cstring>

#include "Random.h"
#include "Vexo.h"
#include "VoiceSlice.h"

namespace
{
// The playable slot that a note-on steals when all of them sound: the oldest
// released voice, else the oldest voice; on equal ages the higher slot.
int slotToSteal(const voice* voices, int count)
{
    int best = -1;
    for (int s = 0; s < count; ++s)
        if (voices[s].released && (best < 0 || voices[s].age >= voices[best].age))
            best = s;
    if (best >= 0)
        return best;
    best = 0;
    for (int s = 1; s < count; ++s)
        if (voices[s].age >= voices[best].age)
            best = s;
    return best;
}
} // namespace

void Vexo::AllocVoice(char note, char velocity, int, float)
{
    int slot = 0;
    if (!monoMode)
    {
        const int count = std::min(std::max(polyphony, 1), kPlayableVoices);
        slot = -1;
        for (int s = 0; s < count; ++s)
        {
            if (!voices[s].active)
            {
                slot = s;
                break;
            }
        }
        if (slot < 0)
        {
            // Every usable slot sounds: the stolen voice lives on as a release tail.
            slot = slotToSteal(voices, count);
            tailRing &= 7;
            voice& tail = voices[kPlayableVoices + tailRing];
            tail = voices[slot];
            tail.released = 1;
            tail.isTail = 1;
            ++tailRing;
        }
    }

    voice& v = voices[slot];
    std::memset(static_cast<void*>(&v), 0, sizeof(voice));
    v.note = (int8_t)note;
    v.velocity = (int8_t)velocity;
    v.pitch = (float)(note * 128);
    v.active = 1;
    v.lastGain[0] = v.lastGain[1] = -1.0f;
    v.lastCutoff = -1000.0f;
    v.glideRemaining = glideOffset;
    v.randomValue = (float)vexo::rand31() * (1.0f / 1073741824.0f) - 1.0f;
    // LFO 1 runs on from the last rendered voice unless it is reset per key;
    // LFO 2 and 3 always start at 0.
    v.lfoPhase[0] = lfoReset[0] ? 0 : lfo1FreePhase;

    const region* const all = regions;
    const int count = regionCount;
    if (all == nullptr || count < 1)
        return;
    for (int r = count - 1; r >= 0; --r)
    {
        const region& candidate = all[r];
        if (candidate.loKey <= note && note <= candidate.hiKey && candidate.loVel <= velocity
            && velocity <= candidate.hiVel)
        {
            v.sampleRegion = const_cast<region*>(&candidate);
            break;
        }
    }
    const region* bound = v.sampleRegion;
    if (bound == nullptr || !bound->wholeLoop)
        return;

    // Tempo-synced playback starts with slice 0; the loop's own record holds the
    // loop length as the end of the last slice.
    const int32_t next = (rexSliceCount == 1 || count < 2) ? bound->ppqPosition : all[1].ppqPosition;
    v.sliceIndex = 0;
    v.fadeCount = 0;
    v.sliceLength = voicerender::rexSliceFrames(all[0].ppqPosition, next, sampleRate, tempo,
                                                 bound->sampleRate);
}
