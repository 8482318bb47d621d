// Importing REX loops through a stand-in library placed where the loader searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RexFakeHarness.h"
#include "Vexo.h"

using namespace rexfake;

namespace
{
// Each test gets its own scratch folder, alert log and engine, and SetUp limits the library search
// to the scratch folder alone.
class RexImport : public ::testing::Test
{
protected:
    void SetUp() override { SetRexSearchFolders({scratch.path}); }
    void TearDown() override
    {
        engine.reset();
        // An empty folder list puts back the default search folders, as the library test shows, so
        // later tests are not pointed at this scratch folder.
        SetRexSearchFolders({});
    }

    // Puts a FakeCopy of the built library at scratch/Rex/<name>, the sub-folder searched before
    // the folder itself. The old copy is destroyed before the new one is made, because both may
    // use the same path. The returned reference lets a test set failures and read the copy's call
    // log.
    FakeCopy& install(const std::string& built = REXFAKE_PATH_COMPLETE, const std::string& name = kPlainName)
    {
        fake.reset();
        fake = std::make_unique<FakeCopy>(built, scratch.path + "/Rex/" + name);
        return *fake;
    }

    // Imports `bytes` as an opened file and checks the file is closed afterwards and
    // the library released.
    void import(std::vector<char> bytes, bool failSeeks = false)
    {
        // With failSeeks the tracked file's seeks fail. The file is handed over already open, and
        // the checks below expect ImportRex to have closed it whether the import succeeded or
        // failed.
        TrackedFile file(std::move(bytes), failSeeks);
        engine->ImportRex(file.open());
        EXPECT_TRUE(file.closed);
        // After every import the load count is back to zero and no library is held, whatever the
        // outcome.
        EXPECT_EQ(RexLoadCount(), 0);
        EXPECT_EQ(RexLibrary(), nullptr);
    }
    // Serializes the loop description with rexFakeFixture and imports those bytes.
    void import(const RexFakeLoop& loop) { import(rexFakeFixture(loop)); }

    // Asserts that the fixture-wide log holds exactly one alert per code, in order, each with the
    // code's expected text and the title "REX Error". An empty list asserts that no alert was
    // raised.
    void expectAlerts(std::vector<int> codes)
    {
        ASSERT_EQ(alerts.all().size(), codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
        {
            EXPECT_EQ(alerts.all()[i].first, expectedText(codes[i])) << i;
            EXPECT_EQ(alerts.all()[i].second, "REX Error") << i;
        }
    }

    void expectNothingLoaded()
    {
        EXPECT_EQ(engine->regionCount, 0);
        EXPECT_EQ(engine->regions, nullptr);
    }

    ScratchFolder scratch;
    AlertLog alerts;
    std::unique_ptr<FakeCopy> fake;
    std::unique_ptr<Vexo> engine = std::make_unique<Vexo>();
};

// The region a note at velocity 100 binds: the last record that covers it.
int boundRegion(const Vexo& e, int note)
{
    // Scans from the last record down, so where records overlap the highest index wins. The result
    // is -1 when no record covers the note at velocity 100.
    for (int i = e.regionCount - 1; i >= 0; --i)
    {
        const region& r = e.regions[i];
        if (r.loKey <= note && note <= r.hiKey && r.loVel <= 100 && 100 <= r.hiVel)
            return i;
    }
    return -1;
}

void expectSliceData(const region& r, int slice, int frames, int channels)
{
    // Mono data is checked sample by sample against rexFakeSample for this slice, and then the
    // 1000 samples after it must be zero.
    ASSERT_NE(r.samples, nullptr);
    ASSERT_EQ(r.frames, frames);
    if (channels == 1)
    {
        for (int k = 0; k < frames; ++k)
            ASSERT_EQ(r.samples[k], rexFakeSample(slice, k, 0)) << slice << " " << k;
        // The rendering buffer is kept whole: zeros after the data.
        for (int k = frames; k < frames + 1000; ++k)
            ASSERT_EQ(r.samples[k], 0.0f) << slice << " " << k;
    }
    else
    {
        for (int k = 0; k < frames; ++k)
        {
            // Stereo data is interleaved, with the left channel at 2k and the right channel at 2k
            // + 1.
            ASSERT_EQ(r.samples[2 * k], rexFakeSample(slice, k, 0)) << slice << " " << k;
            ASSERT_EQ(r.samples[2 * k + 1], rexFakeSample(slice, k, 1)) << slice << " " << k;
        }
        // The 256 frames after the data, which are 512 floats, must be zero.
        for (int k = 2 * frames; k < 2 * (frames + 256); ++k)
            ASSERT_EQ(r.samples[k], 0.0f) << slice << " " << k;
    }
}

// Runs each test once per channel count, 1 and 2, as listed in the instantiation below.
class RexImportChannels : public RexImport, public ::testing::WithParamInterface<int>
{
};

TEST_P(RexImportChannels, SixteenSlicesAndTheWholeLoop)
{
    const int channels = GetParam();
    install();
    import(makeLoop(channels, 16));

    expectAlerts({});
    // Sixteen slices give 17 records: one per slice in slice order, then the whole-loop record at
    // index 16.
    ASSERT_EQ(engine->regionCount, 17);
    EXPECT_EQ(engine->rexSliceCount, 16);
    for (int i = 0; i < 16; ++i)
    {
        const region& r = engine->regions[i];
        // Slice i sits alone on key 36 + i with the full velocity range, so slice 15 is on key 51.
        EXPECT_EQ(r.loKey, 36 + i);
        EXPECT_EQ(r.hiKey, 36 + i);
        EXPECT_EQ(r.keyCenter, 36 + i);
        EXPECT_EQ(r.loVel, 0);
        EXPECT_EQ(r.hiVel, 127);
        EXPECT_EQ(r.gain, 1.0f);
        EXPECT_EQ(r.pan, 0.0f);
        EXPECT_EQ(r.pitchOffset, 0);
        EXPECT_EQ(r.loopOn, 0);
        EXPECT_EQ(r.wholeLoop, 0);
        EXPECT_EQ(r.sampleRate, 48000.0);
        EXPECT_EQ(r.channels, channels);
        EXPECT_EQ(r.sampleWidth, 32);
        // Slice positions step by 3840 per slice, so slice 3 starts at 11520.
        EXPECT_EQ(r.ppqPosition, i * 3840);
        // makeLoop gives slice i a length of 1000 + 37·i frames, so slice 15 has 1555.
        expectSliceData(r, i, 1000 + 37 * i, channels);
    }

    // The whole-loop record sits one key below the first slice and starts after the last slice, at
    // 16 × 3840 = 61440. It carries no samples of its own.
    const region& whole = engine->regions[16];
    EXPECT_EQ(whole.wholeLoop, 1);
    EXPECT_EQ(whole.loKey, 35);
    EXPECT_EQ(whole.hiKey, 35);
    EXPECT_EQ(whole.keyCenter, 35);
    EXPECT_EQ(whole.loVel, 0);
    EXPECT_EQ(whole.hiVel, 127);
    EXPECT_EQ(whole.ppqPosition, 16 * 3840);
    EXPECT_EQ(whole.frames, 0);
    EXPECT_EQ(whole.samples, nullptr);
    EXPECT_EQ(whole.sampleRate, 48000.0);
    EXPECT_EQ(whole.channels, channels);
    EXPECT_EQ(whole.sampleWidth, 32);
}

TEST_P(RexImportChannels, CallsInOrderWithTheirArguments)
{
    const int channels = GetParam();
    FakeCopy& lib = install();
    // The bytes are kept because the REXCreate entry in the log includes their count.
    const std::vector<char> bytes = rexFakeFixture(makeLoop(channels, 2));
    import(bytes);

    const std::string buffers = channels == 2 ? "stereo" : "mono";
    // The output rate is set to 44100 first. After the info and the creator information are read,
    // it is set to 48000, the loop's own rate, and only then is anything rendered.
    const std::vector<std::string> expected = {
        "Open",
        "REXCreate " + std::to_string(bytes.size()) + " null null",
        "REXSetOutputSampleRate 44100",
        "REXGetInfo 36",
        "REXGetCreatorInfo 1280",
        "REXSetOutputSampleRate 48000",
        // Every slice's length is known before any slice is rendered.
        "REXGetSliceInfo 0 8",
        "REXGetSliceInfo 1 8",
        "REXRenderSlice 0 1000 " + buffers,
        "REXRenderSlice 1 1037 " + buffers,
        "REXDelete",
        "Close",
    };
    EXPECT_EQ(lib.calls(), expected);
    // Two slices plus the whole-loop record.
    EXPECT_EQ(engine->regionCount, 3);
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, RexImportChannels, ::testing::Values(1, 2));

TEST_F(RexImport, CreatorInformationResults)
{
    struct Case
    {
        int result;
        std::vector<int> alerts;
    };
    // A result of 3 raises no alert and 106 raises one. In both cases 4 slices plus the whole loop
    // load, so a failed creator-information call never stops the import.
    for (const Case& c : {Case{3, {}}, Case{106, {106}}})
    {
        SCOPED_TRACE(c.result);
        // A fresh engine and a local AlertLog for each case keep the cases apart.
        engine = std::make_unique<Vexo>();
        AlertLog local;
        install().fail("REXGetCreatorInfo", 1, c.result);
        import(makeLoop(2, 4));
        ASSERT_EQ(local.all().size(), c.alerts.size());
        if (!c.alerts.empty())
        {
            EXPECT_EQ(local.all()[0].first, expectedText(c.alerts[0]));
            EXPECT_EQ(local.all()[0].second, "REX Error");
        }
        // Either way the loop loads.
        EXPECT_EQ(engine->regionCount, 5);
        EXPECT_EQ(engine->rexSliceCount, 4);
    }
}

TEST_F(RexImport, LibraryRefusals)
{
    const uint32_t accepted = rexPackVersion(1, 7, 0);
    struct Case
    {
        const char* what;
        const char* built;
        uint32_t version;
        bool openFails;
        int alert;            // 0 = the loop loads
        std::vector<std::string> calls;
    };
    const std::vector<std::string> none;
    // Versions 1.7.0 through 1.15.15 are accepted. Versions 1.6.9 and 0.9.0 give 102, and 2.0.0
    // gives 104. A library with no version function also gives 102, while a missing entry point or
    // a failing Open gives 101.
    const Case cases[] = {
        {"1.6.9", REXFAKE_PATH_COMPLETE, rexPackVersion(1, 6, 9), false, 102, none},
        {"1.7.0", REXFAKE_PATH_COMPLETE, rexPackVersion(1, 7, 0), false, 0, {}},
        {"1.15.15", REXFAKE_PATH_COMPLETE, rexPackVersion(1, 15, 15), false, 0, {}},
        {"2.0.0", REXFAKE_PATH_COMPLETE, rexPackVersion(2, 0, 0), false, 104, none},
        {"0.9.0", REXFAKE_PATH_COMPLETE, rexPackVersion(0, 9, 0), false, 102, none},
        {"no version function", REXFAKE_PATH_WITHOUT_VERSION, accepted, false, 102, none},
        {"missing entry point", REXFAKE_PATH_WITHOUT_PREVIEW_TEMPO, accepted, false, 101, none},
        {"Open fails", REXFAKE_PATH_COMPLETE, accepted, true, 101, {"Open"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine = std::make_unique<Vexo>();
        AlertLog local;
        FakeCopy& lib = install(c.built);
        // The version is set on the copy before the import loads it.
        lib.setVersion(c.version);
        if (c.openFails)
            lib.fail("Open", 1, 0);
        import(makeLoop(1, 3));
        // An accepted version loads 3 slices plus the whole loop with no alert.
        if (c.alert == 0)
        {
            EXPECT_TRUE(local.all().empty());
            EXPECT_EQ(engine->regionCount, 4);
            continue;
        }
        ASSERT_EQ(local.all().size(), 1u);
        EXPECT_EQ(local.all()[0].first, expectedText(c.alert));
        EXPECT_EQ(local.all()[0].second, "REX Error");
        expectNothingLoaded();
        // A refused library is never opened, and "Close" only follows a successful "Open".
        EXPECT_EQ(lib.calls(), c.calls);
    }
}

TEST_F(RexImport, NoUsableLibraryFound)
{
    // Nothing in the searched folder; then a file of that name that is no library.
    import(makeLoop(2, 2));
    {
        // The garbage file goes straight into the searched folder, not its Rex sub-folder. Each
        // failed search raises its own 101, so two imports give two alerts.
        std::FILE* garbage = std::fopen((scratch.path + "/" + kPlainName).c_str(), "wb");
        ASSERT_NE(garbage, nullptr);
        std::fputs("not a shared library", garbage);
        std::fclose(garbage);
    }
    import(makeLoop(2, 2));
    expectAlerts({101, 101});
    expectNothingLoaded();
}

TEST_F(RexImport, FailuresBeforeTheSlicesLoadNothing)
{
    struct Case
    {
        const char* call;
        int code;
        std::vector<std::string> tail;   // calls after REXCreate
    };
    // When REXCreate fails there is nothing to delete, so only Close follows it. A failure after
    // REXCreate is still followed by REXDelete and Close. The rate call fails here on its first
    // use, the 44100 one, before REXGetInfo runs.
    const Case cases[] = {
        {"REXCreate", 106, {"Close"}},
        {"REXSetOutputSampleRate", 206, {"REXSetOutputSampleRate 44100", "REXDelete", "Close"}},
        {"REXGetInfo", 105, {"REXSetOutputSampleRate 44100", "REXGetInfo 36", "REXDelete", "Close"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        engine = std::make_unique<Vexo>();
        AlertLog local;
        FakeCopy& lib = install();
        lib.fail(c.call, 1, c.code);
        import(makeLoop(2, 4));
        ASSERT_EQ(local.all().size(), 1u);
        EXPECT_EQ(local.all()[0].first, expectedText(c.code));
        EXPECT_EQ(local.all()[0].second, "REX Error");
        expectNothingLoaded();
        const std::vector<std::string> calls = lib.calls();
        ASSERT_GE(calls.size(), 2u);
        // The first two calls, "Open" and "REXCreate …", are the same in every case and are
        // skipped.
        EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.end()), c.tail);
    }
}

TEST_F(RexImport, UnreadableFileLoadsNothingSilently)
{
    FakeCopy& lib = install();
    import(rexFakeFixture(makeLoop(2, 4)), /*failSeeks=*/true);
    expectAlerts({});
    expectNothingLoaded();
    // A file whose seeks fail never reaches REXCreate. The library is only opened and closed, and
    // no alert is raised.
    EXPECT_EQ(lib.calls(), (std::vector<std::string>{"Open", "Close"}));
}

TEST_F(RexImport, RefusedOutputRateKeepsTheRateTheSlicesCameAt)
{
    // The file's own rate is refused: the slices are rendered at 44,100 Hz and
    // must play back as such.
    FakeCopy& lib = install();
    // The second rate call fails with 206. That is the one asking for the file's 48000; the first
    // call, at 44100, succeeded.
    lib.fail("REXSetOutputSampleRate", 2, 206);
    import(makeLoop(2, 3, 48000));

    expectAlerts({206});
    // Three slices plus the whole-loop record, all of them marked 44100.
    ASSERT_EQ(engine->regionCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(engine->regions[i].sampleRate, 44100.0) << i;
    // 1000 frames at 48 kHz come as 919 at 44.1 kHz.
    EXPECT_EQ(engine->regions[0].frames, 919);
    // 1000 × 44100 / 48000 = 918.75, which comes out as 919 frames. Those frames still match the
    // slice's rendered samples.
    expectSliceData(engine->regions[0], 0, 919, 2);
}

TEST_F(RexImport, FailingSliceStopsTheConversion)
{
    struct Case
    {
        const char* what;
        const char* call;      // library call failing at slice 3, or null
        int32_t badLength;     // slice 3's length in the file when no call fails
    };
    const Case cases[] = {
        {"render fails", "REXRenderSlice", 0},
        {"slice info fails", "REXGetSliceInfo", 0},
        {"negative length", nullptr, -5},
        {"length too large", nullptr, (1 << 23) + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine = std::make_unique<Vexo>();
        AlertLog local;
        FakeCopy& lib = install();
        RexFakeLoop loop = makeLoop(2, 8);
        if (c.call != nullptr)
            lib.fail(c.call, 4, 666);
        else
            loop.slices[3].frames = c.badLength;
        import(loop);

        // A stopped conversion raises no alert, even though the library returned 666.
        EXPECT_TRUE(local.all().empty());
        // Slices 0..2 stay playable on their keys; slice 3 keeps an empty record.
        ASSERT_EQ(engine->regionCount, 4);
        for (int i = 0; i < 3; ++i)
            expectSliceData(engine->regions[i], i, 1000 + 37 * i, 2);
        EXPECT_EQ(engine->regions[3].samples, nullptr);
        EXPECT_EQ(engine->regions[3].frames, 0);
        EXPECT_EQ(engine->regions[3].loKey, 39);
        // No whole-loop record is added when the conversion stops early.
        for (int i = 0; i < engine->regionCount; ++i)
            EXPECT_EQ(engine->regions[i].wholeLoop, 0) << i;

        const std::vector<std::string> calls = lib.calls();
        ASSERT_GE(calls.size(), 2u);
        // REXDelete and then Close end the call log in every case.
        EXPECT_EQ(calls[calls.size() - 2], "REXDelete");
        EXPECT_EQ(calls.back(), "Close");
        // Nothing is asked about the slices after a bad one, and nothing rendered after a
        // failing one.
        const bool badInfo = c.call == nullptr || std::string(c.call) == "REXGetSliceInfo";
        for (const std::string& call : calls)
        {
            if (badInfo)
            {
                // rfind(x, 0) == 0 tests whether the logged call starts with x.
                EXPECT_NE(call.rfind("REXGetSliceInfo 4", 0), 0u) << call;
                EXPECT_NE(call.rfind("REXRenderSlice 3", 0), 0u) << call;
            }
            EXPECT_NE(call.rfind("REXRenderSlice 4", 0), 0u) << call;
        }
    }
}

TEST_F(RexImport, ErrorsOfOneImportShowInOneAlert)
{
    install();
    fake->fail("REXGetCreatorInfo", 1, 666);
    // Two failures in one import: the creator information returns 666, then the 48000 rate call
    // returns 206.
    fake->fail("REXSetOutputSampleRate", 2, 206);
    import(makeLoop(2, 3));
    ASSERT_EQ(alerts.all().size(), 1u);
    // The texts are joined by a newline in the order the errors happened, under a single "REX
    // Error" title. The loop still loads.
    EXPECT_EQ(alerts.all()[0].first, std::string(expectedText(666)) + "\n" + expectedText(206));
    EXPECT_EQ(alerts.all()[0].second, "REX Error");
    EXPECT_EQ(engine->regionCount, 4);
}

TEST_F(RexImport, LoopsBeyondTheMemoryBudgetLoadNothing)
{
    struct Case
    {
        const char* what;
        int32_t channels;
        std::vector<int32_t> lengths;
    };
    // 16 × 2^23 = 2^27 frames, plus one more frame, in mono.
    std::vector<int32_t> justPast(16, 1 << 23);
    justPast.push_back(1);
    // The first case asks for 30 × 2^23 × 2 = 503,316,480 samples, about 2 GB at 4 bytes per
    // 32-bit sample. The third asks for 2^36 samples, more than a 32-bit count can hold.
    const Case cases[] = {
        {"30 stereo slices of 2^23 frames", 2, std::vector<int32_t>(30, 1 << 23)},
        {"one frame past 2^27", 1, justPast},
        {"4,096 slices of 2^23 frames", 2, std::vector<int32_t>(4096, 1 << 23)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine = std::make_unique<Vexo>();
        // The preset count shows that a refused loop resets rexSliceCount to 0.
        engine->rexSliceCount = 7;
        AlertLog local;
        FakeCopy& lib = install();
        RexFakeLoop loop;
        loop.channels = c.channels;
        loop.sliceCount = (int32_t)c.lengths.size();
        for (int32_t length : c.lengths)
            loop.slices.push_back({0, length});
        const std::vector<char> bytes = rexFakeFixture(loop);
        if (c.lengths.size() == 30)
        {
            EXPECT_EQ(bytes.size(), 264u);   // a few hundred bytes ask for 2 GB
        }

        import(bytes);
        // Every case is refused with 106 before any slice is rendered.
        ASSERT_EQ(local.all().size(), 1u);
        EXPECT_EQ(local.all()[0].first, expectedText(106));
        EXPECT_EQ(local.all()[0].second, "REX Error");
        expectNothingLoaded();
        EXPECT_EQ(engine->rexSliceCount, 0);
        for (const std::string& call : lib.calls())
            EXPECT_NE(call.rfind("REXRenderSlice", 0), 0u) << call;
    }
}

TEST_F(RexImport, UnknownErrorCodeRepeatsThePreviousText)
{
    FakeCopy& lib = install();
    lib.fail("REXCreate", 1, 106);
    // The second REXCreate call returns 4242, a code with no text, so the second alert repeats the
    // 106 text left by the first import.
    lib.fail("REXCreate", 2, 4242);
    import(makeLoop(2, 2));
    import(makeLoop(2, 2));
    expectAlerts({106, 106});
    expectNothingLoaded();
}

TEST_F(RexImport, TwoImportsInARow)
{
    FakeCopy& lib = install();
    import(makeLoop(2, 5));
    // The caller normally frees the regions in between; the import must not leak
    // them when it does not.
    import(makeLoop(1, 3));

    expectAlerts({});
    ASSERT_EQ(engine->regionCount, 4);
    EXPECT_EQ(engine->rexSliceCount, 3);
    // The second loop replaces the first: 3 mono slices plus the whole loop, with slice 2 at 1000
    // + 74 = 1074 frames.
    expectSliceData(engine->regions[2], 2, 1074, 1);
    EXPECT_EQ(engine->regions[3].wholeLoop, 1);
    const std::vector<std::string> calls = lib.calls();
    // The call log spans both imports, and each import opens and closes the library once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Open"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Close"), 2);
}

TEST_F(RexImport, SlicesPastTheKeyboardStayForTheWholeLoop)
{
    install();
    RexFakeLoop loop = makeLoop(1, 300);
    for (RexFakeSlice& s : loop.slices)
        s.frames = 10;
    import(loop);

    expectAlerts({});
    ASSERT_EQ(engine->regionCount, 301);
    EXPECT_EQ(engine->rexSliceCount, 300);
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_NE(engine->regions[i].samples, nullptr) << i;
        // Slices 92 and above would need keys past 127. The test only requires their low key to be
        // above 127, so no MIDI note reaches them. loKey is an 8-bit field, so 36 + 220 stored as
        // is would wrap to key 0.
        if (36 + i > 127)
        {
            EXPECT_GT(engine->regions[i].loKey, 127) << i;
        }
    }
    EXPECT_EQ(engine->regions[300].wholeLoop, 1);
    // Every MIDI note reaches what it reached with 92 slices: no slice takes an
    // early key from another.
    for (int note = 0; note < 128; ++note)
    {
        // Notes below 35 bind nothing, and note 35 binds the whole-loop record at index 300. Any
        // note n above that binds slice n − 36, so note 127 binds slice 91.
        const int expected = note < 35 ? -1 : note == 35 ? 300 : note - 36;
        EXPECT_EQ(boundRegion(*engine, note), expected) << note;
    }
}

TEST_F(RexImport, UnusableLoopShapesLoadNothingSilently)
{
    struct Case
    {
        const char* what;
        int32_t channels;
        int32_t sliceCount;
    };
    // Slice counts of 0, below zero or 1000000, and channel counts of 3 or 0, are all refused
    // without an alert.
    const Case cases[] = {
        {"no slices", 2, 0},
        {"negative slice count", 2, -3},
        {"absurd slice count", 2, 1000000},
        {"three channels", 3, 4},
        {"no channels", 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine = std::make_unique<Vexo>();
        // The preset count shows that a refused loop resets rexSliceCount to 0.
        engine->rexSliceCount = 5;
        AlertLog local;
        FakeCopy& lib = install();
        RexFakeLoop loop = makeLoop(c.channels, 4);
        loop.sliceCount = c.sliceCount;
        import(loop);

        EXPECT_TRUE(local.all().empty());
        expectNothingLoaded();
        EXPECT_EQ(engine->rexSliceCount, 0);
        const std::vector<std::string> calls = lib.calls();
        ASSERT_GE(calls.size(), 3u);
        // The refusal comes after the 48000 rate is set and before any slice information is asked
        // for, and it is still followed by REXDelete and Close.
        EXPECT_EQ(calls[calls.size() - 3], "REXSetOutputSampleRate 48000");
        EXPECT_EQ(calls[calls.size() - 2], "REXDelete");
        EXPECT_EQ(calls.back(), "Close");
    }
}
} // namespace
