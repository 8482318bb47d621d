// Engine construction, destruction and reset.
#include "Vexo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ControllerIds.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"

namespace
{
// Bank slots start from "Init Patch" with the effect-order controllers 0..5.
void initialiseBankSlot(preset& p)
{
    // Every slot starts as a byte copy of Init Patch. The effect-order controllers are then set to
    // their own slot numbers, so the six effects run in the order 0, 1, 2, 3, 4, 5.
    std::memcpy(&p, &initpatch, sizeof(preset));
    for (int slot = 0; slot < ctl::kEffectOrderSlots; ++slot)
        p.controllers[ctl::kEffectOrder + slot] = (float)slot;
    std::memset(p.reserved, 0, sizeof(p.reserved));
    p.fileName[0] = 0;
}
} // namespace

// This is the qsort comparator on preset names. A name starting with '-' sorts after any other
// name, so "-Spare" against "Bass" returns 100. strncmp is bounded by the name field, so a name
// that fills the field with no terminator is not read past its end.
int comparefn(const void* a, const void* b)
{
    const char* nameA = static_cast<const preset*>(a)->name;
    const char* nameB = static_cast<const preset*>(b)->name;
    const bool dashA = nameA[0] == '-';
    const bool dashB = nameB[0] == '-';
    // Names beginning with '-' go last. Two of them compare as plain strings so the
    // ordering stays consistent for qsort; their order among themselves is undefined.
    if (dashA && !dashB)
        return 100;
    if (dashB && !dashA)
        return -100;
    return std::strncmp(nameA, nameB, sizeof(preset::name));
}

Vexo::Vexo()
{
    // Every member starts zeroed through its initialiser; these are the steps on top.
    tempo = 120.0f;
    eventCount = 0;

    sendBus[0] = new float[kSendBusFrames]();
    sendBus[1] = new float[kSendBusFrames]();

    lfoSync[0] = lfoSync[1] = lfoSync[2] = 0;

    voices = new voice[kVoiceSlots]();
    voicesSize = kVoiceSlots;

    sampleRate = 5000.0;   // placeholder until Prepare
    currentProgram = 0;
    bankInstalled = 0;
    arpClock = 0;
    arpTickCount = 0;
    arpRestartFrame = -1;
    lfo1FreePhase = 0;
    highestModSlot = 0;
    rexSliceCount = 0;
    arpOn = 0;

    presets = new preset[kBankSize]();

    phaser = new FxVintagePhaser();
    phaser->Reset();
    delay = new FxDelay();
    reverb = new FxReverb();

    for (auto& entry : curveOverride)
        entry.on = 0;
    modWheelSmoothed = 0;
    loadingPatch = 0;
    renderBusy = 0;
    patchVersion = 20;
    regionCount = 0;

    for (int s = 0; s < kBankSize; ++s)
        initialiseBankSlot(presets[s]);

    polyphony = 12;
    modWheel = 0;

    std::qsort(presets, kBankSize, sizeof(preset), comparefn);

    envCoefTable = new float[kEnvTableSize]();
    envIncTable = new float[kEnvTableSize]();
    for (auto& table : lfoTables)
        table = new float[kLfoTableSize]();
    arpVelStream = new float[kStreamFrames]();
    arpNoteStream = new float[kStreamFrames]();

    for (int n = 0; n < 3; ++n)
    {
        lfoRampPower[n] = 1.0f;
        lfoSkew[n] = 1.0f;
    }
    cutoffTarget = 0.5f;
    filterResonance = 0;
    filterEnvAmount = 0.5f;
    filterType = 0;
    aftertouch = 0;
    masterVolume = 1.0f;
    lastOutputGain = -1.0f;
    bendRangeDown = 2;
    bendRangeUp = 2;

    arpKeyTable = new float[kArpTableSize]();
    arpVelTable = new float[kArpTableSize]();

    arpStep = 0;

    // Reset runs last because it resets the phaser, delay and reverb and zeroes the voice array,
    // so all of these must already be allocated. It also copies cutoffTarget, set above, into
    // cutoffSmoothed.
    Reset();
}

Vexo::~Vexo()
{
    // FreeRegions runs first; it frees each shared sample array once and empties the region list.
    FreeRegions();
    delete reverb;
    delete delay;
    delete phaser;
    delete[] arpVelTable;
    delete[] arpKeyTable;
    delete[] arpNoteStream;
    delete[] arpVelStream;
    for (auto& table : lfoTables)
        delete[] table;
    delete[] envIncTable;
    delete[] envCoefTable;
    delete[] presets;
    delete[] voices;
    delete[] sendBus[1];
    delete[] sendBus[0];
}

void Vexo::Reset()
{
    // Clears the playing state: voices, held keys, arp position, bend, pedal, expression,
    // aftertouch, and the effect and filter memories. The bank, patch values and tables stay as
    // they are.
    for (auto& d : dcState)
        d = 0;
    arpCurrentVel = 0.5f;
    arpCurrentKey = 0;
    arpNote = -1;
    arpSecondNote = -1;
    distLevels[0] = -1.0f;
    glideOffset = 0;
    pitchBend = 0;
    footPedal = 0;
    expression = 0;
    aftertouch = 0;
    phaser->Reset();
    delay->Reset();
    reverb->Reset();
    cutoffSmoothed = cutoffTarget;
    std::memset(static_cast<void*>(voices), 0, sizeof(voice) * (size_t)voicesSize);
    noGlideNext = 1;
    arpClock = 0;
    std::memset(distState, 0, sizeof(distState));
    std::memset(eqState, 0, sizeof(eqState));
    std::memset(monoHeld, 0, sizeof(monoHeld));
    std::memset(arpHeld, 0, sizeof(arpHeld));
    lastNote = -1;
}

void Vexo::FreeRegions()
{
    // The region list is detached from the engine before anything is freed, so regions and
    // regionCount never refer to freed memory, including on the early return for an empty list.
    region* old = regions;
    const int count = regionCount;
    regionCount = 0;
    regions = nullptr;
    if (old == nullptr)
        return;
    // Regions that name the same sample file share its array: each array is freed once.
    std::vector<float*> arrays;
    // A negative count reserves nothing instead of turning into a huge size.
    arrays.reserve((size_t)std::max(count, 0));
    for (int i = 0; i < count; ++i)
        if (old[i].samples != nullptr)
            arrays.push_back(old[i].samples);
    // Sorting puts equal pointers next to each other so unique can drop the repeats. For example,
    // regions using arrays A, A, B, A sort to A, A, A, B, then become A, B, which means two
    // deletes.
    std::sort(arrays.begin(), arrays.end());
    arrays.erase(std::unique(arrays.begin(), arrays.end()), arrays.end());
    for (float* array : arrays)
        delete[] array;
    delete[] old;
}
