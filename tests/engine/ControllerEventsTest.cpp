// Controller events: what each controller id does to the engine.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "ControllerCatalogue.h"
#include "ControllerIds.h"
#include "DspMath.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "InitPatchEngine.h"
#include "Vexo.h"

namespace
{
// NaN and infinity stand for damaged or stray values read from patch files.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
using vexo::kPi;

using Call = std::pair<int, float>;

// The override stores each (index, value) pair and does not call FxDelay's own ProcessParam, so
// tests see exactly what the engine sends.
struct RecordingDelay : FxDelay
{
    std::vector<Call> calls;
    void ProcessParam(int index, float v) override { calls.emplace_back(index, v); }
};

// Records reverb parameters in the same way as RecordingDelay.
struct RecordingReverb : FxReverb
{
    std::vector<Call> calls;
    void ProcessParam(int index, float v) override { calls.emplace_back(index, v); }
};

// An engine whose delay and reverb record the parameters they receive.
struct Engine
{
    // The raw pointers are kept only for inspection. The constructor hands them to the engine, and
    // this struct never deletes them itself.
    std::unique_ptr<Vexo> e = std::make_unique<Vexo>();
    RecordingDelay* delay = new RecordingDelay();
    RecordingReverb* reverb = new RecordingReverb();

    Engine()
    {
        // The engine's own effect objects are deleted before the recording ones replace them.
        delete e->delay;
        delete e->reverb;
        e->delay = delay;
        e->reverb = reverb;
    }
    // operator-> lets tests write engine->member as if Engine were the Vexo.
    Vexo* operator->() { return e.get(); }
    // send goes through ProcessEvent, which is the path under test.
    void send(int id, float v) { e->ProcessEvent(id, v); }
};

// Everything an event could change besides controllers: the engine object's bytes
// (controllers blanked), its tables and voices, and the effect parameters.
struct Snapshot
{
    // The raw bytes of the whole Vexo object, with the controllers array zeroed.
    std::vector<unsigned char> object;
    std::vector<float> tables;
    std::vector<unsigned char> voices;
    std::vector<Call> delayCalls, reverbCalls;

    explicit Snapshot(Engine& engine)
    {
        const Vexo& e = *engine.e;
        const auto* begin = reinterpret_cast<const unsigned char*>(&e);
        object.assign(begin, begin + sizeof(Vexo));
        // This is the byte offset of the controllers array inside the object. Zeroing that range
        // stops the recorded value itself from counting as a change.
        const size_t at = (size_t)(reinterpret_cast<const unsigned char*>(e.controllers) - begin);
        std::memset(object.data() + at, 0, sizeof(e.controllers));
        // lfoTables holds pointers, so the object bytes hold only their addresses. The table
        // contents are appended separately, kLfoTableSize floats each.
        for (float* t : e.lfoTables)
            tables.insert(tables.end(), t, t + Vexo::kLfoTableSize);
        tables.insert(tables.end(), e.arpKeyTable, e.arpKeyTable + Vexo::kArpTableSize);
        tables.insert(tables.end(), e.arpVelTable, e.arpVelTable + Vexo::kArpTableSize);
        const auto* v = reinterpret_cast<const unsigned char*>(e.voices);
        // All kVoiceSlots slots are copied, tail voices included.
        voices.assign(v, v + sizeof(voice) * Vexo::kVoiceSlots);
        // Copying the effect call histories makes any ProcessParam call made between two snapshots
        // show up as a difference.
        delayCalls = engine.delay->calls;
        reverbCalls = engine.reverb->calls;
    }
    bool operator==(const Snapshot& o) const
    {
        // Tables compare as bytes so that NaN entries compare equal to themselves.
        return object == o.object && voices == o.voices && delayCalls == o.delayCalls
            && reverbCalls == o.reverbCalls
            && std::memcmp(tables.data(), o.tables.data(), tables.size() * sizeof(float)) == 0;
    }
};

// Compares floats by bit pattern, so a stored NaN equals itself and -0 differs from +0.
uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A state in which a stray write would show: every voice active with live filters,
// held keys, a pushed "Init Patch" and built global tables.
void fillState(Engine& engine)
{
    // Prepare runs before the patch push.
    engine->Prepare(44100.0);
    testengine::pushInitPatch(*engine.e);
    // Every slot is marked active, and slots from kPlayableVoices up are flagged as tails, so a
    // change to either kind of voice can be seen.
    for (int s = 0; s < Vexo::kVoiceSlots; ++s)
    {
        voice& v = engine->voices[s];
        v.active = 1;
        v.released = 0;
        v.isTail = s >= Vexo::kPlayableVoices;
        // Each slot gets a distinct note, 30 + s.
        v.note = (int8_t)(s + 30);
        // The filter and LFO memories are given non-zero values, so a clearing shows as a change.
        for (int i = 0; i < 4; ++i)
            v.ladderState[i][0] = v.ladderState[i][1] = 0.25f;
        v.svfState[0][0] = v.svfState[0][1] = v.svfState[1][0] = v.svfState[1][1] = 0.5f;
        v.lfoSmoothed[0] = v.lfoSmoothed[1] = v.lfoSmoothed[2] = 0.75f;
    }
    // Held keys, a note count and a last note are set, so a reset or a release of the keyboard
    // state shows.
    engine->arpHeld[60] = 100;
    engine->monoHeld[61] = 1;
    engine->notesPlaying = 1;
    engine->lastNote = 61;
    // The histories are cleared because pushing the patch already sent effect parameters, and
    // snapshots must start from empty lists.
    engine.delay->calls.clear();
    engine.reverb->calls.clear();
}

// These are the ids whose events only store their value. The pairs are inclusive ranges, and
// 322..511 covers everything above the polyphony id.
std::vector<int> recordOnlyIds()
{
    const std::pair<int, int> ranges[] = {
        {0, 17}, {27, 27}, {31, 31}, {39, 41}, {48, 50}, {61, 69}, {75, 77}, {105, 105},
        {110, 112}, {122, 124}, {152, 159}, {184, 191}, {216, 255}, {322, 511},
    };
    std::vector<int> ids;
    for (const auto& r : ranges)
        for (int id = r.first; id <= r.second; ++id)
            ids.push_back(id);
    return ids;
}

// A bare engine with no Prepare and no patch pushed, so derived members start at their constructed
// values, which the checks compare against 0.
std::unique_ptr<Vexo> fresh() { return std::make_unique<Vexo>(); }
} // namespace

// ---------------------------------------------------------------------------
// Recording and ids

TEST(ControllerEvents, RecordsTheValueAsItCame)
{
    // The same engine takes every id and value in turn, and the record must keep the bits exactly:
    // out-of-range values, infinity and NaN are stored unclamped.
    Engine engine;
    const float values[] = {0.0f, 0.37f, 1.0f, 1.000001f, 3.000001f, -2.5f, kInf, kNaN};
    for (int id : {0, 33, 128, 192, 256, 321, 322, 511})
        for (float v : values)
        {
            engine.send(id, v);
            EXPECT_EQ(bitsOf(engine->controllers[id]), bitsOf(v)) << id << " " << v;
        }
}

TEST(ControllerEvents, IdsOutsideTheArrayAreIgnored)
{
    Engine engine;
    fillState(engine);
    const Snapshot before(engine);
    // The controllers array is copied on its own because the snapshot blanks it.
    float controllers[512];
    std::memcpy(controllers, engine->controllers, sizeof controllers);
    // The ids cover both sides of the array and the extremes of int, so the bounds check must
    // reject negative ids as well as ids of 512 and above.
    for (int id : {-1, -512, 512, 1000, INT_MIN, INT_MAX})
        engine.send(id, 0.9f);
    EXPECT_TRUE(Snapshot(engine) == before);
    EXPECT_EQ(std::memcmp(controllers, engine->controllers, sizeof controllers), 0);
}

TEST(ControllerEvents, RecordOnlyIdsChangeNothingElse)
{
    Engine engine;
    fillState(engine);
    for (int id : recordOnlyIds())
        for (float v : {0.0f, 0.37f, 1.0f, 3.000001f, -1.0f, kNaN})
        {
            // A new snapshot before each event isolates that single event's effect.
            const Snapshot before(engine);
            engine.send(id, v);
            EXPECT_TRUE(Snapshot(engine) == before) << id << " " << v;
            EXPECT_EQ(bitsOf(engine->controllers[id]), bitsOf(v)) << id;
        }
}

// NaN from a damaged file acts as 0 everywhere, effect parameters included; only the
// record keeps it.
TEST(ControllerEvents, NaNActsAsZero)
{
    Engine engine;
    fillState(engine);
    for (int id = 0; id < 512; ++id)
    {
        // The histories are cleared before each send, so only the parameters of one event are
        // compared.
        engine.delay->calls.clear();
        engine.reverb->calls.clear();
        // The id is sent 0 first and the result captured, so an equal snapshot after NaN shows NaN
        // produced the same derived state and the same effect parameters as 0. The record is
        // blanked in snapshots, so only it may differ.
        engine.send(id, 0.0f);
        const Snapshot afterZero(engine);
        engine.delay->calls.clear();
        engine.reverb->calls.clear();
        engine.send(id, kNaN);
        EXPECT_TRUE(Snapshot(engine) == afterZero) << id;
        EXPECT_TRUE(std::isnan(engine->controllers[id])) << id;
    }
}

// Values beyond 0..1 from patch files and saved state: every count, choice and index
// stays in its range.
TEST(ControllerEvents, DerivedCountsAndIndicesStayInRange)
{
    Engine engine;
    fillState(engine);
    const float extremes[] = {1.3f, 3.000001f, -0.5f, -1e30f, 1e30f, kInf, -kInf, kNaN};
    // The destination lookup is keyed by the low byte of each alldest entry.
    bool isDest[256] = {};
    for (int c = 0; c < 32; ++c)
        isDest[alldest[c] & 0xff] = true;
    bool isSource[256] = {};
    // allsrc entries are used directly as indices into this lookup.
    for (int c = 0; c < 24; ++c)
        isSource[allsrc[c]] = true;

    for (float x : extremes)
    {
        // Every id gets the same extreme, and the engine carries over from one extreme to the
        // next, so each pass also starts from the previous extreme's state.
        for (int id = 0; id < 512; ++id)
            engine.send(id, x);
        // SCOPED_TRACE tags every failure below with the extreme being tested.
        SCOPED_TRACE(x);
        EXPECT_GE(engine->polyphony, 8);
        EXPECT_LE(engine->polyphony, 40);
        EXPECT_GE(engine->arpSteps, 1);
        EXPECT_LE(engine->arpSteps, 32);
        EXPECT_GE(engine->arpGate, -31);
        EXPECT_LE(engine->arpGate, 31);
        EXPECT_GE(engine->arpMode, 0);
        EXPECT_LE(engine->arpMode, 5);
        EXPECT_LE(engine->filterType, 5);
        EXPECT_GE(engine->distType, 0);
        EXPECT_LE(engine->distType, 8);
        EXPECT_GE(engine->highestModSlot, 0);
        EXPECT_LE(engine->highestModSlot, 23);
        for (int b = 0; b < 2; ++b)
            EXPECT_LE(engine->eqType[b], 2);
        for (int n = 0; n < 3; ++n)
            EXPECT_LE(engine->lfoShape[n], 3);
        for (int k = 0; k < 24; ++k)
        {
            EXPECT_TRUE(isSource[engine->modSource[k]]) << k;
            EXPECT_TRUE(isDest[engine->modDest[k]]) << k;
            EXPECT_GE(engine->modAmount[k], -1.0) << k;
            EXPECT_LE(engine->modAmount[k], 1.0) << k;
        }
    }
}

// The built-in patch itself holds values above 1.
TEST(ControllerEvents, InitPatchPush)
{
    Engine engine;
    // The patch is pushed without Prepare, and only the derived settings are checked.
    testengine::pushInitPatch(*engine.e);
    EXPECT_EQ(engine->polyphony, 12);
    EXPECT_EQ(engine->arpSteps, 8);
    EXPECT_EQ(engine->arpGate, 0);
    EXPECT_EQ(engine->modSource[0], allsrc[23]);   // 1.000001: the last source
    EXPECT_EQ(engine->modDest[0], alldest[31]);    // 3.000001: the last destination
    EXPECT_EQ(engine->modAmount[0], 1.0);          // 1.000001: +100
    for (int k = 1; k < 24; ++k)
        EXPECT_EQ(engine->modAmount[k], 0.0) << k;
    // Only amount events raise highestModSlot, so the patch must send slot 23's amount, at the
    // value that means 0.
    EXPECT_EQ(engine->highestModSlot, 23);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(engine->lfoShape[n], 2) << n;
    EXPECT_EQ(engine->arpSync, 1);
    EXPECT_EQ(engine->arpOn, 0);
}

// ---------------------------------------------------------------------------
// Plain mappings

namespace
{
// One expectation: an id, the raw value sent, an accessor for the derived member, and the exact
// float expected.
struct FloatRow
{
    int id;
    float value;
    std::function<float(const Vexo&)> member;
    float expected;
};

void checkFloatRows(const std::vector<FloatRow>& rows)
{
    for (const auto& r : rows)
    {
        // Each row runs on a fresh engine, so rows never affect one another.
        auto e = fresh();
        e->ProcessEvent(r.id, r.value);
        EXPECT_EQ(r.member(*e), r.expected) << "id " << r.id << " value " << r.value;
    }
}
} // namespace

TEST(ControllerEvents, EnvelopeControllers)
{
    // Times stay as received; sustain levels are squared.
    std::vector<FloatRow> rows;
    // 1.000001 is a value above 1 that patch files can hold, and it must act as 1.
    const float values[] = {0.0f, 0.3f, 0.5f, 1.0f, 1.000001f};
    for (float received : values)
    {
        const float v = std::min(received, 1.0f);   // used within 0..1
        rows.push_back({18, received, [](const Vexo& e) { return e.ampEnv[1]; }, v});
        rows.push_back({19, received, [](const Vexo& e) { return e.ampEnv[2]; }, v});
        // The index order differs between envelopes: amp and filter keep sustain at [0], with
        // attack, decay and release at [1], [2] and [3], while the mod envelope uses [0]..[3] in
        // that order. Example: a sustain of 0.5 gives 0.25.
        rows.push_back({20, received, [](const Vexo& e) { return e.ampEnv[0]; }, v * v});
        rows.push_back({21, received, [](const Vexo& e) { return e.ampEnv[3]; }, v});
        rows.push_back({22, received, [](const Vexo& e) { return e.filterEnv[1]; }, v});
        rows.push_back({23, received, [](const Vexo& e) { return e.filterEnv[2]; }, v});
        rows.push_back({24, received, [](const Vexo& e) { return e.filterEnv[0]; }, v * v});
        rows.push_back({25, received, [](const Vexo& e) { return e.filterEnv[3]; }, v});
        rows.push_back({57, received, [](const Vexo& e) { return e.modEnv[0]; }, v});
        rows.push_back({58, received, [](const Vexo& e) { return e.modEnv[1]; }, v});
        rows.push_back({59, received, [](const Vexo& e) { return e.modEnv[2]; }, v * v});
        rows.push_back({60, received, [](const Vexo& e) { return e.modEnv[3]; }, v});
    }
    checkFloatRows(rows);
    auto e = fresh();
    e->ProcessEvent(ctl::kAmpSustain, 0.5f);
    EXPECT_EQ(e->ampEnv[0], 0.25f);
}

TEST(ControllerEvents, FilterAndOutputControllers)
{
    checkFloatRows({
        {26, 0.3f, [](const Vexo& e) { return e.filterKeytrack; }, 0.3f},
        {28, 0.7f, [](const Vexo& e) { return e.cutoffTarget; }, 0.7f},
        {29, 0.6f, [](const Vexo& e) { return e.filterResonance; }, 0.6f},
        {29, 0.0f, [](const Vexo& e) { return e.resonanceDamping; }, 1.0f},
        {30, 0.8f, [](const Vexo& e) { return e.filterEnvAmount; }, 0.8f},
        {74, 0.5f, [](const Vexo& e) { return e.masterVolume; }, 1.0f},   // unity
        {74, 1.0f, [](const Vexo& e) { return e.masterVolume; }, 4.0f},
        {74, 0.0f, [](const Vexo& e) { return e.masterVolume; }, 0.0f},
        {78, 0.4f, [](const Vexo& e) { return e.glideTime; }, 0.4f},
        {70, 0.2f, [](const Vexo& e) { return e.arpRangeAmount; }, 0.2f},
        {71, 0.65f, [](const Vexo& e) { return e.arpRate; }, 0.65f},
        {73, 0.25f, [](const Vexo& e) { return e.arpSwing; }, 0.25f},
        {98, 0.1f, [](const Vexo& e) { return e.distColour; }, 0.1f},
        {99, 0.2f, [](const Vexo& e) { return e.distDrive; }, 0.2f},
        {100, 0.3f, [](const Vexo& e) { return e.distAmount; }, 0.3f},
    });
    // Resonance damping is 32^-v.
    for (float v : {0.25f, 0.5f, 1.0f})
    {
        auto e = fresh();
        e->ProcessEvent(ctl::kFilterResonance, v);
        // Example: v = 0.5 gives 32^-0.5 ≈ 0.177.
        EXPECT_NEAR(e->resonanceDamping, std::pow(32.0, -v), 1e-6) << v;
    }
    auto e = fresh();
    e->ProcessEvent(ctl::kModWheel, 0.3f);
    // modWheel is a double that holds the float 0.3 widened, not the double 0.3.
    EXPECT_EQ(e->modWheel, (double)0.3f);
}

// Switches and their thresholds, just at and just above.
TEST(ControllerEvents, SwitchThresholds)
{
    struct Row { int id; float threshold; std::function<int(const Vexo&)> member; };
    // A switch turns on only strictly above its threshold. Id 78 also sets glideTime, so one
    // controller gives both the time and the on-switch.
    const Row rows[] = {
        {32, 1e-05f, [](const Vexo& e) { return e.dcBlockerOn; }},
        {78, 1e-07f, [](const Vexo& e) { return e.glideOn; }},
        {37, 1e-05f, [](const Vexo& e) { return e.lfoSync[0]; }},
        {46, 1e-05f, [](const Vexo& e) { return e.lfoSync[1]; }},
        {55, 1e-05f, [](const Vexo& e) { return e.lfoSync[2]; }},
        {38, 0.4f, [](const Vexo& e) { return e.lfoReset[0]; }},
        {47, 0.4f, [](const Vexo& e) { return e.lfoReset[1]; }},
        {56, 0.4f, [](const Vexo& e) { return e.lfoReset[2]; }},
        {114, 0.001f, [](const Vexo& e) { return e.arpSync; }},
        {115, 0.001f, [](const Vexo& e) { return e.arpOn; }},
        {116, 0.001f, [](const Vexo& e) { return e.fxOn[0]; }},
        {117, 0.001f, [](const Vexo& e) { return e.fxOn[1]; }},
        {118, 0.001f, [](const Vexo& e) { return e.fxOn[2]; }},
        {119, 0.001f, [](const Vexo& e) { return e.fxOn[3]; }},
        {120, 0.001f, [](const Vexo& e) { return e.fxOn[4]; }},
        {121, 0.001f, [](const Vexo& e) { return e.fxOn[5]; }},
        {127, 0.0001f, [](const Vexo& e) { return e.monoMode; }},
    };
    for (const auto& r : rows)
    {
        auto e = fresh();
        // nextafter gives the smallest float above the threshold.
        const float above = std::nextafter(r.threshold, 1.0f);
        // The values run in sequence on one engine, so each step also checks that the switch turns
        // back on or off from its previous state.
        for (auto [v, on] : {std::pair{above, 1}, {r.threshold, 0}, {1.0f, 1}, {0.0f, 0}, {-1.0f, 0}})
        {
            e->ProcessEvent(r.id, v);
            EXPECT_EQ(r.member(*e), on) << "id " << r.id << " value " << v;
        }
    }
}

// Step controllers: only the full value reaches the last step.
TEST(ControllerEvents, SteppedChoices)
{
    struct Row { int id; float value; std::function<int(const Vexo&)> member; int expected; };
    std::vector<Row> rows;
    for (int id : {33, 42, 51})
    {
        // The LFO shape ids 33, 42 and 51 are 9 apart, so this gives 0, 1 and 2.
        const int n = (id - 33) / 9;
        auto shape = [n](const Vexo& e) { return (int)e.lfoShape[n]; };
        // A choice is reached only at its own fraction: 0.999 stays on 2, only 1.0 reaches 3,
        // values above 1 stay at 3, and negative values give 0.
        rows.insert(rows.end(), {{id, 0.0f, shape, 0}, {id, 1.0f / 3.0f, shape, 1},
                                 {id, 0.6666667f, shape, 2}, {id, 0.999f, shape, 2},
                                 {id, 1.0f, shape, 3}, {id, 1.3f, shape, 3}, {id, -0.5f, shape, 0}});
    }
    auto mode = [](const Vexo& e) { return e.arpMode; };
    auto filter = [](const Vexo& e) { return (int)e.filterType; };
    auto dist = [](const Vexo& e) { return e.distType; };
    auto eq1 = [](const Vexo& e) { return (int)e.eqType[0]; };
    auto eq2 = [](const Vexo& e) { return (int)e.eqType[1]; };
    // Each i / 5 must land exactly on choice i for both the arp mode and the filter type.
    for (int i = 0; i <= 5; ++i)
    {
        rows.push_back({125, (float)i / 5.0f, mode, i});
        rows.push_back({126, (float)i / 5.0f, filter, i});
    }
    for (int i = 0; i <= 8; ++i)
        rows.push_back({97, (float)i / 8.0f, dist, i});
    for (int i = 0; i <= 2; ++i)
    {
        // The two EQ type ids, 101 and 106, are 5 apart, like the other band controls.
        rows.push_back({101, (float)i / 2.0f, eq1, i});
        rows.push_back({106, (float)i / 2.0f, eq2, i});
    }
    rows.insert(rows.end(), {{125, 0.999f, mode, 4}, {125, 1.2f, mode, 5}, {126, 0.999f, filter, 4},
                             {126, 2.0f, filter, 5}, {97, 0.999f, dist, 7}, {97, 1.5f, dist, 8},
                             {97, -1.0f, dist, 0}, {101, 1.1f, eq1, 2}, {106, -0.2f, eq2, 0}});
    for (const auto& r : rows)
    {
        auto e = fresh();
        e->ProcessEvent(r.id, r.value);
        EXPECT_EQ(r.member(*e), r.expected) << "id " << r.id << " value " << r.value;
    }
}

TEST(ControllerEvents, PolyphonyAndArpeggiatorCounts)
{
    // The polyphony spans 8..40 over 33 choices, and the arp steps span 1..32.
    for (int i = 0; i <= 32; ++i)
    {
        auto e = fresh();
        e->ProcessEvent(ctl::kPolyphony, (float)i / 32.0f);
        EXPECT_EQ(e->polyphony, 8 + i) << i;
    }
    for (int i = 0; i <= 31; ++i)
    {
        auto e = fresh();
        e->ProcessEvent(ctl::kArpSteps, (float)i / 31.0f);
        EXPECT_EQ(e->arpSteps, i + 1) << i;
    }
    struct Row { int id; float value; int expected; };
    // Example: 0.140001 × 32 ≈ 4.48 gives 8 + 4 = 12, and 0.230003 × 31 ≈ 7.13 gives 1 + 7 = 8.
    // The arp gate spans -31..31 with 0 at 0.5. Out-of-range values clamp to the ends.
    const Row rows[] = {
        {321, 0.140001f, 12}, {321, 1.3f, 40}, {321, 1e9f, 40}, {321, -0.2f, 8},
        {320, 0.230003f, 8}, {320, 1.3f, 32}, {320, 9.0f, 32}, {320, -1.0f, 1},
        {72, 0.0f, -31}, {72, 0.5f, 0}, {72, 1.0f, 31}, {72, 1.5f, 31}, {72, -0.5f, -31},
    };
    for (const auto& r : rows)
    {
        auto e = fresh();
        e->ProcessEvent(r.id, r.value);
        // Picks the member that belongs to the row's id.
        const int got = r.id == 321 ? e->polyphony : r.id == 320 ? (int)e->arpSteps : e->arpGate;
        EXPECT_EQ(got, r.expected) << "id " << r.id << " value " << r.value;
    }
    auto e = fresh();
    e->ProcessEvent(ctl::kArpRate, 0.0f);
    // The free rate follows 0.1 × 1000^v: 0 gives 0.1, 1 gives 100, and 0.5 gives 0.1 × 31.62 ≈
    // √10.
    EXPECT_DOUBLE_EQ(e->arpFreeRate, 0.1);
    e->ProcessEvent(ctl::kArpRate, 1.0f);
    EXPECT_NEAR(e->arpFreeRate, 100.0, 1e-9);
    e->ProcessEvent(ctl::kArpRate, 0.5f);
    EXPECT_NEAR(e->arpFreeRate, std::sqrt(10.0), 1e-9);
}

TEST(ControllerEvents, MasterEq)
{
    struct Row { float value; float freq, q, gain; };
    // The frequency follows 10 × 1000^v, so 0.5 gives about 316.23. Q and gain follow 0.1 × 100^v,
    // so 0.5 gives 1.
    const Row rows[] = {
        {0.0f, 10.0f, 0.1f, 0.1f},
        {0.5f, 316.22777f, 1.0f, 1.0f},
        {1.0f, 10000.0f, 10.0f, 10.0f},
    };
    for (const auto& r : rows)
        for (int band = 0; band < 2; ++band)
        {
            auto e = fresh();
            // Band b uses ids 102..104 plus 5 × b.
            e->ProcessEvent(102 + 5 * band, r.value);
            e->ProcessEvent(103 + 5 * band, r.value);
            e->ProcessEvent(104 + 5 * band, r.value);
            EXPECT_FLOAT_EQ(e->eqFreq[band], r.freq) << r.value;
            EXPECT_FLOAT_EQ(e->eqQ[band], r.q) << r.value;
            EXPECT_FLOAT_EQ(e->eqGain[band], r.gain) << r.value;
            // On a fresh engine the other band's frequency stays at its constructed 0.
            EXPECT_EQ(e->eqFreq[1 - band], 0.0f);   // the other band is untouched
        }
    // The gain is an exact power of ten at the ends and the middle.
    auto e = fresh();
    // The values run on one engine, and the equality is exact. Example: 0.75 gives 10^0.5.
    for (auto [v, g] : {std::pair{0.0f, 0.1f}, {0.5f, 1.0f}, {1.0f, 10.0f}, {0.75f, (float)std::sqrt(10.0)}})
    {
        e->ProcessEvent(ctl::kEq1Gain, v);
        EXPECT_EQ(e->eqGain[0], g) << v;
    }
}

// ---------------------------------------------------------------------------
// Modulation matrix

TEST(ControllerEvents, SourceItemsLandOnTheirSources)
{
    for (int slot = 0; slot < 24; ++slot)
        for (int i = 0; i < 24; ++i)
        {
            auto e = fresh();
            // The source controllers for slots 0..23 are ids 128..151, and item i is sent as i /
            // 23.
            e->ProcessEvent(128 + slot, (float)i / 23.0f);
            EXPECT_EQ(e->modSource[slot], allsrc[i]) << "slot " << slot << " item " << i;
        }
    // Values from files beyond the range choose the nearer end.
    for (auto [v, choice] : {std::pair{1.000001f, 23}, {1.3f, 23}, {-0.5f, 0}, {-kInf, 0}, {kInf, 23}})
    {
        auto e = fresh();
        e->ProcessEvent(ctl::kModSources + 12, v);
        EXPECT_EQ(e->modSource[12], allsrc[choice]) << v;
    }
}

TEST(ControllerEvents, DestinationItemsLandOnTheirCodes)
{
    // 31 x (i / 31) in double falls just below i for most items.
    for (int slot = 0; slot < 24; ++slot)
        for (int i = 0; i < 32; ++i)
        {
            auto e = fresh();
            // The destination controllers are ids 192..215. Since the product can fall just below
            // i, flooring it would land one item low, yet each item must land on its own code.
            e->ProcessEvent(192 + slot, (float)i / 31.0f);
            EXPECT_EQ(e->modDest[slot], alldest[i]) << "slot " << slot << " item " << i;
        }
    // 3.000001 is the value the built-in patch holds for the first destination.
    for (auto [v, choice] : {std::pair{3.000001f, 31}, {1.3f, 31}, {-0.2f, 0}, {-kInf, 0}, {kInf, 31}})
    {
        auto e = fresh();
        e->ProcessEvent(ctl::kModDests + 8, v);
        EXPECT_EQ(e->modDest[8], alldest[choice]) << v;
    }
}

TEST(ControllerEvents, AmountsArriveAsWholeHundredths)
{
    auto e = fresh();
    for (int a = -100; a <= 100; ++a)
    {
        // The parameter's normalisation of an integer -100..100.
        const float v = (float)(a + 100) / 200.0f;
        e->ProcessEvent(ctl::kModAmounts + 5, v);
        EXPECT_EQ(e->modAmount[5], a * 0.01) << a;
        EXPECT_EQ(std::lround(e->modAmount[5] * 100.0), a) << a;
    }
    struct Row { float value; double amount; };
    const Row rows[] = {{0.505f, 0.01}, {1.0f, 1.0}, {0.0f, -1.0}, {0.5f, 0.0},
                        {1.000001f, 1.0}, {2.0f, 1.0}, {-3.0f, -1.0}};
    for (const auto& r : rows)
    {
        e->ProcessEvent(ctl::kModAmounts, r.value);
        EXPECT_EQ(e->modAmount[0], r.amount) << r.value;
    }
}

TEST(ControllerEvents, HighestModSlotOnlyGrows)
{
    // highestModSlot records the highest slot index that has received an amount event.
    auto e = fresh();
    EXPECT_EQ(e->highestModSlot, 0);
    e->ProcessEvent(ctl::kModAmounts, 0.7f);
    EXPECT_EQ(e->highestModSlot, 0);
    e->ProcessEvent(ctl::kModAmounts + 20, 0.7f);
    EXPECT_EQ(e->highestModSlot, 20);
    e->ProcessEvent(ctl::kModAmounts + 5, 0.7f);
    EXPECT_EQ(e->highestModSlot, 20);
    e->ProcessEvent(ctl::kModAmounts + 23, 0.5f);   // an amount of 0 counts as set
    EXPECT_EQ(e->highestModSlot, 23);
    // Source and destination choices do not move it.
    auto f = fresh();
    f->ProcessEvent(ctl::kModSources + 23, 1.0f);
    f->ProcessEvent(ctl::kModDests + 23, 1.0f);
    EXPECT_EQ(f->highestModSlot, 0);
}

// ---------------------------------------------------------------------------
// LFOs

TEST(ControllerEvents, LfoRatesFreeAndSynced)
{
    struct Row { float raw; bool synced; float tempo; double hz; };
    // Free rates follow 0.1 × 1000^raw. Synced, raw 0.5 picks lengths[13] = 32, a half note in
    // units where a quarter is 16. At 120 BPM a quarter lasts 0.5 s, so a half note lasts 1 s,
    // which is 1 Hz; at 90 BPM it is 0.75 Hz. Raw 0 picks lengths[0] = 768, which is 48 quarters,
    // or 24 s.
    const Row rows[] = {
        {0.0f, false, 120.0f, 0.1}, {1.0f, false, 120.0f, 100.0}, {0.5f, false, 120.0f, std::sqrt(10.0)},
        {0.5f, true, 120.0f, 1.0},          // a half note at 120 BPM
        {0.5f, true, 90.0f, 0.75},
        {0.0f, true, 120.0f, 1.0 / 24.0},   // eight dotted whole notes
        {1.0f, true, 120.0f, 24.0},         // a 1/32 triplet
        {1.3f, true, 120.0f, 24.0},         // beyond the table: its last entry
        {-2.0f, true, 120.0f, 1.0 / 24.0},
    };
    for (int n = 0; n < 3; ++n)
        for (const auto& r : rows)
        {
            // Rate first, then the switch; and the switch first, then the rate.
            for (bool rateFirst : {true, false})
            {
                auto e = fresh();
                e->tempo = r.tempo;
                if (rateFirst)
                    e->ProcessEvent(34 + 9 * n, r.raw);
                e->ProcessEvent(37 + 9 * n, r.synced ? 1.0f : 0.0f);
                if (!rateFirst)
                    e->ProcessEvent(34 + 9 * n, r.raw);
                // The raw rate is stored clamped to 0..1.
                EXPECT_EQ(e->lfoRateRaw[n], std::min(1.0f, std::max(0.0f, r.raw)));
                EXPECT_NEAR(e->lfoRateHz[n], r.hz, r.hz * 1e-6) << "LFO " << n + 1 << " raw " << r.raw;
                if (r.synced)
                {
                    // A synced rate must match the expected value exactly as a float.
                    EXPECT_EQ(e->lfoRateHz[n], (float)r.hz) << "LFO " << n + 1 << " raw " << r.raw;
                }
            }
        }

    // Switching sync off goes back to the free rate; a tempo change waits for the next event.
    auto e = fresh();
    e->ProcessEvent(ctl::kLfo2Rate, 0.5f);
    e->ProcessEvent(ctl::kLfo2Sync, 1.0f);
    EXPECT_EQ(e->lfoRateHz[1], 1.0f);
    // Changing the tempo alone leaves the rate stale. The next sync event recomputes it: at 60 BPM
    // a half note lasts 2 s, which is 0.5 Hz.
    e->tempo = 60.0f;
    EXPECT_EQ(e->lfoRateHz[1], 1.0f);
    e->ProcessEvent(ctl::kLfo2Sync, 1.0f);
    EXPECT_EQ(e->lfoRateHz[1], 0.5f);
    e->ProcessEvent(ctl::kLfo2Sync, 0.0f);
    EXPECT_NEAR(e->lfoRateHz[1], std::sqrt(10.0), 1e-5);
    EXPECT_EQ(e->lfoRateHz[0], 0.0f);   // the other LFOs are untouched
    EXPECT_EQ(e->lfoRateHz[2], 0.0f);
}

TEST(ControllerEvents, LfoFadeIn)
{
    // Slots: LFO 1, LFO 3, LFO 2.
    const int slotOf[3] = {0, 2, 1};
    for (int n = 0; n < 3; ++n)
    {
        // The fade-in ids are 36, 45 and 54.
        const int id = 36 + 9 * n;
        auto e = fresh();
        for (float v : {0.0f, 0.005f, 0.0137f, -1.0f})
        {
            // Setting 0.5 first means a 0 result shows the value was cleared and not just left
            // unchanged.
            e->ProcessEvent(id, 0.5f);
            e->ProcessEvent(id, v);
            EXPECT_EQ(e->lfoFadeIn[slotOf[n]], 0.0f) << "LFO " << n + 1 << " " << v;   // below 1 ms
        }
        // The fade follows 0.01 × (1001^v − 1). Example: 0.0139 gives about 0.001008 s, which is
        // kept, while 0.0137 gives about 0.000993 s, below 1 ms, which becomes 0.
        e->ProcessEvent(id, 0.0139f);
        EXPECT_GE(e->lfoFadeIn[slotOf[n]], 0.001f);
        EXPECT_LT(e->lfoFadeIn[slotOf[n]], 0.0011f);
        e->ProcessEvent(id, 1.0f);
        EXPECT_NEAR(e->lfoFadeIn[slotOf[n]], 10.0, 1e-4);
        e->ProcessEvent(id, 0.5f);
        // At v = 0.5 the fade is 0.01 × (√1001 − 1).
        EXPECT_NEAR(e->lfoFadeIn[slotOf[n]], 0.01 * std::sqrt(1001.0) - 0.01, 1e-6);
        for (int other = 0; other < 3; ++other)
            if (other != slotOf[n])
            {
                EXPECT_EQ(e->lfoFadeIn[other], 0.0f) << n;
            }
    }
}

TEST(ControllerEvents, LfoSkewPowersAndSmoothing)
{
    for (int n = 0; n < 3; ++n)
    {
        const int id = 35 + 9 * n;
        auto e = fresh();
        e->sampleRate = 48000.0;
        // A skew of 0.5 gives powers of 1. At 0 the skew power is 0.5 and the ramp power is its
        // square, 0.25. At 1 they are 2 and 4.
        e->ProcessEvent(id, 0.5f);
        EXPECT_EQ(e->lfoRampPower[n], 1.0f);
        EXPECT_EQ(e->lfoSkewPower[n], 1.0f);
        EXPECT_EQ(e->lfoSkew[n], 0.5f);
        e->ProcessEvent(id, 0.0f);
        EXPECT_EQ(e->lfoRampPower[n], 0.25f);
        EXPECT_EQ(e->lfoSkewPower[n], 0.5f);
        // At skew 0 the smoothing cutoff is 100000 Hz. At skew 1 it is exp(0) = 1 Hz, with the
        // coefficient 1 − exp(−2π·fc / sampleRate).
        EXPECT_NEAR(e->lfoSmoothing[n], 1.0 - std::exp(-2 * kPi * 100000.0 / 48000.0), 1e-6);
        e->ProcessEvent(id, 1.0f);
        EXPECT_FLOAT_EQ(e->lfoRampPower[n], 4.0f);
        EXPECT_FLOAT_EQ(e->lfoSkewPower[n], 2.0f);
        EXPECT_EQ(e->lfoSkew[n], 1.0f);
        EXPECT_EQ(e->lfoSmoothing[n], (float)(1.0 - std::exp(-6.283185307179586 * std::exp(0.0) / 48000.0)));
        // The rate of the moment counts.
        e->sampleRate = 96000.0;
        EXPECT_EQ(e->lfoSmoothing[n], (float)(1.0 - std::exp(-6.283185307179586 / 48000.0)));
        e->ProcessEvent(id, 1.0f);
        EXPECT_EQ(e->lfoSmoothing[n], (float)(1.0 - std::exp(-6.283185307179586 / 96000.0)));
    }
}

// Which events cook which LFO table again.
TEST(ControllerEvents, LfoCookingTriggers)
{
    struct Row { int id; int lfo; bool cooks; };
    // For LFO 1 the shape, skew and reset events re-cook the table. For LFOs 2 and 3 only shape
    // and skew do, and their reset ids (47, 56) do not.
    const Row rows[] = {
        {33, 0, true}, {35, 0, true}, {38, 0, true}, {34, 0, false}, {36, 0, false}, {37, 0, false},
        {42, 1, true}, {44, 1, true}, {47, 1, false}, {43, 1, false}, {46, 1, false},
        {51, 2, true}, {53, 2, true}, {56, 2, false}, {52, 2, false}, {55, 2, false},
    };
    for (const auto& r : rows)
    {
        auto e = fresh();
        // A pulse of skew 0.5 waits uncooked; a cook makes it.
        e->lfoShape[r.lfo] = 1;
        e->lfoSkew[r.lfo] = 0.5f;
        e->ProcessEvent(r.id, 0.5f);   // as a shape value 0.5 is the pulse too
        const float* t = e->lfoTables[r.lfo];
        EXPECT_EQ(t[0], r.cooks ? 1.0f : 0.0f) << "id " << r.id;
        for (int other = 0; other < 3; ++other)
            if (other != r.lfo)
            {
                // A cook must touch only its own LFO's table.
                EXPECT_EQ(e->lfoTables[other][0], 0.0f) << "id " << r.id;
            }
    }
}

// ---------------------------------------------------------------------------
// Voices: filter type and Mono Mode

TEST(ControllerEvents, FilterTypeClearsOnlyPlayableFilterMemories)
{
    Engine engine;
    fillState(engine);
    // 0.6 × 5 = 3 selects filter type 3.
    engine.send(126, 0.6f);
    EXPECT_EQ(engine->filterType, 3);
    for (int s = 0; s < Vexo::kVoiceSlots; ++s)
    {
        const voice& v = engine->voices[s];
        const bool playable = s < Vexo::kPlayableVoices;
        // Only playable slots lose their SVF and LFO smoothing memories. The ladder state and the
        // active flags stay as they were.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(v.svfState[c][k], playable ? 0.0f : 0.5f) << s;
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(v.lfoSmoothed[n], playable ? 0.0f : 0.75f) << s;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v.ladderState[i][0], 0.25f) << s;
        EXPECT_EQ(v.active, 1) << s;
    }
}

TEST(ControllerEvents, MonoModeOnResets)
{
    Engine engine;
    fillState(engine);
    engine.send(127, 1.0f);
    EXPECT_EQ(engine->monoMode, 1);
    // The reset waits for the audio thread, which carries it out between blocks.
    EXPECT_EQ(engine->voices[0].active, 1);
    // The first call carries out the pending reset and returns true. With nothing pending, the
    // second returns false.
    EXPECT_TRUE(engine->ApplyRequestedReset());
    EXPECT_FALSE(engine->ApplyRequestedReset());
    for (int s = 0; s < Vexo::kVoiceSlots; ++s)
        EXPECT_EQ(engine->voices[s].active, 0) << s;
    EXPECT_EQ(engine->arpHeld[60], 0);
    EXPECT_EQ(engine->monoHeld[61], 0);
    EXPECT_EQ(engine->lastNote, -1);
    // The cutoff smoothing jumps straight to its target.
    EXPECT_EQ(engine->cutoffSmoothed, engine->cutoffTarget);
}

TEST(ControllerEvents, MonoModeOff)
{
    for (int arpOn : {0, 1})
    {
        Engine engine;
        fillState(engine);
        // Id 115 turns the arpeggiator on with 1 and off with 0.
        engine.send(115, (float)arpOn);
        engine->voices[3].active = 0;   // an idle slot stays as it is
        const Snapshot before(engine);
        // 0.0001 is the threshold itself, so Mono Mode turns off.
        engine.send(127, 0.0001f);
        EXPECT_EQ(engine->monoMode, 0);
        if (arpOn)
        {
            // The arpeggiator keeps its keys and the notes sound on.
            EXPECT_TRUE(Snapshot(engine) == before);
            continue;
        }
        for (int s = 0; s < Vexo::kVoiceSlots; ++s)
        {
            const bool playable = s < Vexo::kPlayableVoices;
            // With the arpeggiator off, active playable voices are released while tails are left
            // running. Slot 3 stays idle and is not released.
            EXPECT_EQ(engine->voices[s].released, playable && s != 3 ? 1 : 0) << s;
            EXPECT_EQ(engine->voices[s].active, s != 3 ? 1 : 0) << s;
        }
        EXPECT_EQ(engine->arpHeld[60], 0);
        EXPECT_EQ(engine->notesPlaying, 0);
        // monoHeld and lastNote survive, which tells this apart from the reset that switching Mono
        // Mode on performs.
        EXPECT_EQ(engine->monoHeld[61], 1);   // not a reset
        EXPECT_EQ(engine->lastNote, 61);
    }
}

// ---------------------------------------------------------------------------
// Arpeggiator steps and effects

TEST(ControllerEvents, ArpeggiatorStepsAreStoredAndRebuild)
{
    auto e = fresh();
    e->ProcessEvent(ctl::kArpLength, 0.5f);   // gate 0
    e->ProcessEvent(ctl::kArpSwing, 0.5f);   // no swing
    for (int i = 0; i < 32; ++i)
    {
        // Each step gets a distinct key and velocity value, so a misplaced store would show.
        e->ProcessEvent(256 + i, (float)(i + 1) / 128.0f);
        e->ProcessEvent(288 + i, (float)(i + 2) / 129.0f);
    }
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(e->arpStepKeys[i], (float)(i + 1) / 128.0f) << i;
        EXPECT_EQ(e->arpStepVels[i], (float)(i + 2) / 129.0f) << i;
        // The tables hold 32 entries per step. With gate 0 and no swing, each step's first entry
        // equals the step value.
        EXPECT_EQ(e->arpKeyTable[32 * i], e->arpStepKeys[i]) << i;
        EXPECT_EQ(e->arpVelTable[32 * i], e->arpStepVels[i]) << i;
    }
    // The step count does not rebuild.
    e->ProcessEvent(ctl::kArpStepKeys, 0.0f);
    // Step 0's key was set to 0, so a rebuild writes 0 at entry 0, and the poked 7 shows whether a
    // rebuild happened.
    e->arpKeyTable[0] = 7.0f;
    e->ProcessEvent(ctl::kArpSteps, 0.5f);
    EXPECT_EQ(e->arpKeyTable[0], 7.0f);
    // Gate and swing do.
    e->ProcessEvent(ctl::kArpLength, 0.5f);
    EXPECT_EQ(e->arpKeyTable[0], 0.0f);
    e->arpKeyTable[0] = 7.0f;
    e->ProcessEvent(ctl::kArpSwing, 0.5f);
    EXPECT_EQ(e->arpKeyTable[0], 0.0f);
}

TEST(ControllerEvents, EffectControllersReachTheirEffects)
{
    Engine engine;
    struct Row { int id; std::vector<int> delay; std::vector<int> reverb; };
    // Each id lists the parameter indices it must send. Id 87 sends the same value to delay
    // indices 1 and 4.
    const Row rows[] = {
        {85, {0}, {}}, {86, {6}, {}}, {87, {1, 4}, {}}, {88, {7}, {}}, {89, {2}, {}}, {90, {3}, {}},
        {91, {}, {0}}, {92, {}, {2}}, {93, {}, {1}}, {94, {}, {8}}, {95, {}, {4}}, {96, {}, {5}},
    };
    for (const auto& r : rows)
        for (float received : {0.3f, 1.3f, -0.25f})   // passed on within 0..1
        {
            // The value passed to the effects is the received value clamped to 0..1.
            const float v = std::min(1.0f, std::max(0.0f, received));
            engine.delay->calls.clear();
            engine.reverb->calls.clear();
            engine.send(r.id, received);
            std::vector<Call> delay, reverb;
            for (int index : r.delay)
                delay.emplace_back(index, v);
            for (int index : r.reverb)
                reverb.emplace_back(index, v);
            EXPECT_EQ(engine.delay->calls, delay) << r.id;
            EXPECT_EQ(engine.reverb->calls, reverb) << r.id;
        }
}

// A stray value from a file is used within 0..1, so nothing derived from it turns infinite.
TEST(ControllerEvents, OutOfRangeValuesGiveFiniteSettings)
{
    for (float stray : {1e30f, kInf, -1e30f, -kInf})
    {
        auto e = fresh();
        // Every id up to 321 gets the stray value on a fresh engine.
        for (int id = 0; id <= 321; ++id)
            e->ProcessEvent(id, stray);
        const float expected = stray > 0 ? 1.0f : 0.0f;
        // Clamped to 1 the volume is 4 × 1² = 4; clamped to 0 it is 0.
        EXPECT_EQ(e->masterVolume, 4.0f * expected * expected);
        for (int b = 0; b < 2; ++b)
        {
            EXPECT_TRUE(std::isfinite(e->eqGain[b]) && std::isfinite(e->eqFreq[b]) && std::isfinite(e->eqQ[b]));
        }
        for (int n = 0; n < 3; ++n)
        {
            EXPECT_TRUE(std::isfinite(e->lfoRateHz[n]) && std::isfinite(e->lfoRampPower[n]) &&
                        std::isfinite(e->lfoFadeIn[n]));
        }
        EXPECT_TRUE(std::isfinite(e->resonanceDamping));
        EXPECT_EQ(e->controllers[ctl::kEq1Gain], stray);   // recorded as it came
    }
}
