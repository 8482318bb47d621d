// The synthesis engine: one object that holds every piece of sound-producing state.
// Members are plain data read and written directly by the renderer, the loaders and
// the processor; there are no accessors.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Module.h"

class FxVintagePhaser;
class FxDelay;
class FxReverb;

// ---------------------------------------------------------------------------
// Patch record: 12,780 bytes, stored byte for byte in state and files.
struct preset
{
    char name[32];            // Latin-1, zero-terminated
    char comment[480];        // Latin-1, zero-terminated
    float controllers[512];   // by controller id
    uint8_t reserved[9000];   // always zero
    char folder[1000];        // instrument folder, ending in '/'
    char fileName[220];       // instrument file name; empty = no instrument
};
static_assert(sizeof(preset) == 12780, "preset record size is part of the file format");
static_assert(offsetof(preset, comment) == 32, "preset layout");
static_assert(offsetof(preset, controllers) == 512, "preset layout");
static_assert(offsetof(preset, reserved) == 2560, "preset layout");
static_assert(offsetof(preset, folder) == 11560, "preset layout");
static_assert(offsetof(preset, fileName) == 12560, "preset layout");

// The built-in "Init Patch" record that fills every bank slot at construction.
extern const preset initpatch;

// ---------------------------------------------------------------------------
// One note event of the current block.
struct engineEvent
{
    int32_t time;         // frame within the block; every writer writes 0
    int32_t reserved[2];  // 0
    uint8_t status;       // 0x90 note-on, 0x80 note-off
    uint8_t note;         // 0..127
    uint8_t velocity;     // 0..127
    uint8_t reserved2;    // 0
};
static_assert(sizeof(engineEvent) == 16, "engine event size");

// ---------------------------------------------------------------------------
// Global LFO published once per block for the delay effect.
struct globLfo
{
    uint32_t increment;   // phase step per frame; a full cycle is 2^32
    uint32_t phase;       // wraps modulo 2^32
    float depth;
    float* table;         // always LFO 2's table, read at phase >> 21
};

// ---------------------------------------------------------------------------
// One playable sample zone: an SFZ region, a REX slice or a REX whole-loop record.
struct region
{
    double loopStart = 0;       // first loop frame
    double loopEnd = 0;         // frame after the loop's last frame
    float gain = 1.0f;          // linear
    float pan = 0;              // as written after "pan=" (not scaled)
    int32_t pitchOffset = 0;    // 1/128 semitone
    float* samples = nullptr;   // owned (new[]); interleaved, zero padded after the data
    double sampleRate = 44100;
    int32_t frames = 0;
    int32_t loopOn = 0;
    int32_t sampleWidth = 24;   // 32 once float data is stored
    int32_t channels = 1;       // 1 or 2
    uint8_t loKey = 0;
    uint8_t hiKey = 127;
    uint8_t keyCenter = 60;
    uint8_t loVel = 0;
    uint8_t hiVel = 127;
    uint8_t wholeLoop = 0;      // 1 only for a REX loop's whole-loop record
    int32_t ppqPosition = 0;    // REX position in PPQ units
};

// ---------------------------------------------------------------------------
// One voice slot. Plain data: zeroed as a whole on reset and on allocation.
// Pitches are in 1/128 semitone.
struct voice
{
    float ladderState[4][2];
    uint32_t lfoPhase[3];
    float ampLevel;
    float modEnvLevel;
    float filterEnvLevel;
    uint8_t modEnvStage, ampEnvStage, filterEnvStage;   // 0 attack, 1 decay, 2 sustain, 3 release
    float lastGain[2];          // -1 = no slice rendered yet
    float svfState[2][2];
    float lfoSmoothed[3];
    int32_t active;
    int32_t released;
    int32_t isTail;
    uint32_t age;
    float pitch;
    int8_t note;
    int8_t velocity;
    float lastCutoff;           // -1000 = none yet (below -99 counts as none)
    float lastSend;
    float randomValue;          // [-1, 1)
    float lfoTarget[3];
    float glideRemaining;
    int32_t sliceLength;
    int32_t sliceIndex;
    int32_t fadeCount;          // 0..64
    float fadeTail[2][64];
    double position;            // source frames
    region* sampleRegion;       // null = no region answers the note
};

// ---------------------------------------------------------------------------
// Block-rate curve override for the wheel, velocity and the spare source.
struct curveEntry
{
    uint8_t on;
    double values[3];   // {c, (1 - c) / c, c / (1 - c)}
};

// ---------------------------------------------------------------------------
class Vexo : public Module
{
public:
    Vexo();
    ~Vexo() override;

    Vexo(const Vexo&) = delete;
    Vexo& operator=(const Vexo&) = delete;

    // Construction and reset (engine construction)
    void Reset();
    // Carries out a Reset that Mono Mode requested; the audio thread calls it at the
    // start of a block. True when one was pending.
    bool ApplyRequestedReset();

    // Sample-rate preparation: rate-dependent members and the global tables.
    void Prepare(double sampleRate);

    // Controller events
    void ProcessEvent(int id, float value);
    // ProcessEvent without recording the value in `controllers`: for a caller that
    // recorded it already, on the thread that owns the array.
    void ApplyController(int id, float value);
    // The voice limit that a value of the polyphony controller sets (8..40).
    static int32_t PolyphonyFor(float value);
    void CookLfo1();
    void CookLfo2();
    void CookLfo3();
    void RebuildArpTables();
    static int mmDestFrom(int code);

    // Voices
    void AllocVoice(char note, char velocity, int, float);
    void RenderSlice(int n, float** main, float** send, int streamOffset, int);

    // Master EQ
    void EQ(int band, int n, float** buffers);

    // Bank and files
    int Load(const void* chunk, unsigned program);
    bool LoadSave(char* path, int mode);

    // Instruments
    void ReadVelmoraFile(char* folder, char* name);
    void ExtractRegion(char* text, int length);
    void ImportRex(std::FILE* file);   // takes ownership of the open file
    void FreeRegions();

    // ------------------------------------------------------------------
    // Members in declaration order. Everything starts zeroed; the
    // constructor then sets what it sets.
    int32_t polyphony{};
    int32_t currentProgram{};
    double modWheel{};
    double modWheelSmoothed{};
    double pitchBend{};
    double footPedal{};
    double expression{};
    double aftertouch{};
    int32_t highestModSlot{};
    float filterKeytrack{};
    uint8_t glideOn{};
    float glideTime{};
    int32_t bendRangeUp{};
    int32_t bendRangeDown{};
    float* arpKeyTable{};       // 1,024: key per tick (32 steps x 32 ticks)
    float* arpVelTable{};       // 1,024: velocity per tick
    float arpStepKeys[32]{};
    float arpStepVels[32]{};
    float arpCurrentVel{};
    float arpCurrentKey{};
    float* arpVelStream{};      // 8,192 frames
    float* arpNoteStream{};     // 8,192 frames
    float* envCoefTable{};      // 1,025
    float* envIncTable{};       // 1,025
    int32_t patchVersion{};
    float tempo{};
    FxVintagePhaser* phaser{};
    FxDelay* delay{};
    FxReverb* reverb{};
    std::atomic<uint8_t> loadingPatch{};   // set while an instrument is replaced
    int32_t tailRing{};
    std::atomic<int32_t> renderBusy{};     // 1 while a block renders
    int32_t lastNote{};
    float lastOutputGain{};
    double modAmount[24]{};
    voice* voices{};
    int32_t voicesSize{};
    int32_t arpGate{};
    uint8_t arpSteps{};
    float arpSwing{};
    float arpRate{};
    float masterVolume{};
    float ampEnv[4]{};          // {sustain level, attack, decay, release}
    float filterEnv[4]{};       // {sustain level, attack, decay, release}
    uint8_t noteOnInBlock{};
    float filterResonance{};
    float filterEnvAmount{};
    float resonanceDamping{};
    float glideOffset{};
    uint8_t noGlideNext{};
    float lfoRateHz[3]{};
    float* lfoTables[3]{};      // 2,049 each
    uint8_t lfoShape[3]{};
    float lfoRampPower[3]{};
    float lfoSkewPower[3]{};
    float lfoSkew[3]{};
    float lfoSmoothing[3]{};
    float lfoRateRaw[3]{};
    float lfoFadeIn[3]{};       // seconds, in the order LFO 1, LFO 3, LFO 2
    uint32_t lfo1FreePhase{};
    float phasePerHz{};
    float dcState[4]{};         // {in L, in R, out L, out R}
    float dcCoef[2]{};          // {a1, b}
    int32_t arpMode{};
    uint8_t arpOn{};
    uint8_t arpSync{};
    uint8_t dcBlockerOn{};
    uint8_t monoMode{};
    double arpFreeRate{};
    float arpRangeAmount{};
    int32_t arpNote{};
    int32_t arpSecondNote{};
    float cutoffTarget{};
    float cutoffSmoothed{};
    uint8_t fxOn[6]{};          // phaser, delay, reverb, distortion, EQ 1, EQ 2
    float distLevels[2]{};      // {dry, wet}; dry -1 = not yet set
    float distAmount{};
    float distDrive{};
    float distColour{};
    float distTone[3]{};
    float distState[2][4]{};
    float eqState[16]{};
    int32_t distType{};
    double arpClock{};
    uint32_t arpTickCount{};
    int32_t arpRestartFrame{};
    float modEnv[4]{};          // {attack, decay, sustain level, release}
    uint8_t filterType{};
    uint8_t eqType[2]{};
    uint8_t modSource[24]{};
    uint8_t modDest[24]{};
    curveEntry curveOverride[3]{};   // wheel, velocity, spare
    uint8_t lfoSync[3]{};
    uint8_t lfoReset[3]{};
    float eqFreq[2]{};
    float eqQ[2]{};
    float eqGain[2]{};
    struct globLfo globLfo{};
    preset* presets{};
    float controllers[512]{};
    uint8_t bankInstalled{};
    uint8_t monoHeld[128]{};
    uint8_t arpHeld[128]{};
    int32_t arpStep{};
    uint8_t notesPlaying{};
    int32_t eventCount{};
    float* sendBus[2]{};        // 16,384 frames each
    engineEvent eventQueue[256]{};
    region* regions{};
    int32_t regionCount{};
    int32_t rexSliceCount{};
    char instrumentFolder[254]{};

    // Mono Mode asks for a Reset when it is switched on; the audio thread carries it out
    // at the start of its next rendering block (ApplyRequestedReset).
    std::atomic<uint8_t> resetRequested{};

    // ------------------------------------------------------------------
    // Engine limits.
    static constexpr int kVoiceSlots = 48;
    static constexpr int kPlayableVoices = 40;
    static constexpr int kBankSize = 128;
    static constexpr int kSendBusFrames = 16384;
    static constexpr int kStreamFrames = 8192;
    static constexpr int kEventQueueSize = 256;
    static constexpr int kLfoTableSize = 2049;
    static constexpr int kArpTableSize = 1024;
    static constexpr int kEnvTableSize = 1025;
};

// Ordering of two preset records for sorting the bank: names beginning with '-'
// sort after all others.
int comparefn(const void* a, const void* b);
