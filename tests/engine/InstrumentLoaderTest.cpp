// Loading an instrument by folder and name: recording it in the patch, the search for
// moved files, the choice of reader and the SFZ reader's regions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AlertRecorder.h"
#include "TempFolder.h"
#include "Vexo.h"
#include "WavBuilder.h"

namespace
{
// Two regions with lokey 1 and 2, both playing s.wav.
const char* const kTwoRegions = "<region> sample=s.wav lokey=1\n<region> sample=s.wav lokey=2\n";

// Each test gets a fresh engine, an AlertRecorder that collects the engine's alert messages with
// their titles, and its own temporary folder.
class InstrumentLoader : public ::testing::Test
{
protected:
    std::unique_ptr<Vexo> engine = std::make_unique<Vexo>();
    AlertRecorder alerts;
    TempFolder temp;

    // ASSERT in SetUp stops the test when the temporary folder could not be made.
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }

    // An instrument with two regions and its sample, in a folder relative to the
    // temporary folder.
    void writeInstrument(const std::string& folder, const std::string& name = "x.sfz")
    {
        // The instrument is written next to a 50-frame mono 16-bit WAV at 44100 Hz named s.wav,
        // which its regions reference.
        temp.write(folder + "/" + name, kTwoRegions);
        temp.write(folder + "/s.wav", wav::pcm16File(1, 44100, std::vector<int16_t>(50, 1000)));
    }

    // Calls the loader the way the main panel does: with buffers of the patch record's
    // field sizes.
    void load(const std::string& folder, const std::string& name)
    {
        // Strictly less, leaving room for the terminator. The buffers are zero-filled, so the
        // copied strings end in '\0'.
        ASSERT_LT(folder.size(), sizeof(preset::folder));
        ASSERT_LT(name.size(), sizeof(preset::fileName));
        std::vector<char> folderBuffer(sizeof(preset::folder), 0);
        std::vector<char> nameBuffer(sizeof(preset::fileName), 0);
        std::memcpy(folderBuffer.data(), folder.data(), folder.size());
        std::memcpy(nameBuffer.data(), name.data(), name.size());
        engine->ReadVelmoraFile(folderBuffer.data(), nameBuffer.data());
    }

    // The patch slot the loader writes into is the one at currentProgram.
    const preset& patch() const { return engine->presets[engine->currentProgram]; }

    // A non-null samples pointer on the second region shows its WAV was read as well as the region
    // text.
    void expectLoadedTwoRegions()
    {
        ASSERT_EQ(engine->regionCount, 2);
        EXPECT_EQ(engine->regions[0].loKey, 1);
        EXPECT_EQ(engine->regions[1].loKey, 2);
        EXPECT_NE(engine->regions[1].samples, nullptr);
    }

    // The alert list expected for one instrument that could not be found: the message and the
    // title "Error".
    std::vector<AlertRecorder::Alert> notFound(const std::string& name) const
    {
        return {{"File not found (" + name + ")", "Error"}};
    }
};
} // namespace

// A backslash before the folder's last component comes out as '/', and a trailing '/' is added.
// The result goes both to instrumentFolder and to slot 5's patch fields, while slot 0 stays
// untouched.
TEST_F(InstrumentLoader, RecordsFolderAndNameInCurrentPatch)
{
    writeInstrument("Lib");
    engine->currentProgram = 5;
    load(temp.path() + "\\Lib", "x.sfz");
    const std::string folder = temp / "Lib/";
    EXPECT_EQ(std::string(engine->instrumentFolder), folder);
    EXPECT_EQ(std::string(patch().folder), folder);
    EXPECT_EQ(std::string(patch().fileName), "x.sfz");
    EXPECT_EQ(engine->presets[0].fileName[0], 0);
    expectLoadedTwoRegions();
    EXPECT_TRUE(alerts.alerts().empty());
}

// The patch's own fields are passed as the arguments, so the loader must cope with its inputs
// being its outputs; p.folder gains the trailing '/'.
TEST_F(InstrumentLoader, PatchFieldsAsArguments)
{
    writeInstrument("Lib");
    engine->currentProgram = 3;
    preset& p = engine->presets[3];
    std::snprintf(p.folder, sizeof p.folder, "%s", temp.path().c_str());
    std::strcat(p.folder, "/Lib");
    std::snprintf(p.fileName, sizeof p.fileName, "x.sfz");
    engine->ReadVelmoraFile(p.folder, p.fileName);
    EXPECT_EQ(std::string(p.folder), temp / "Lib/");
    EXPECT_EQ(std::string(p.fileName), "x.sfz");
    expectLoadedTwoRegions();
}

// With an empty folder, the name is split into a folder and a file name. A missing file empties
// instrumentFolder but keeps the name. An empty name is stored as "---" and alerts with an empty
// name.
TEST_F(InstrumentLoader, EmptyFolderTakesNameAsPath)
{
    writeInstrument("Lib");
    load("", temp / "Lib/x.sfz");
    EXPECT_EQ(std::string(engine->instrumentFolder), temp / "Lib/");
    EXPECT_EQ(std::string(patch().folder), temp / "Lib/");
    EXPECT_EQ(std::string(patch().fileName), "x.sfz");
    expectLoadedTwoRegions();

    load("", "nowhere.sfz");
    EXPECT_EQ(std::string(engine->instrumentFolder), "");
    EXPECT_EQ(std::string(patch().fileName), "nowhere.sfz");
    EXPECT_EQ(alerts.alerts(), notFound("nowhere.sfz"));

    alerts.clear();
    load("", "");
    EXPECT_EQ(std::string(patch().fileName), "---");
    EXPECT_EQ(alerts.alerts(), notFound(""));
}

// When x.sfz is not in the patch's folder, the search looks in the sub-folders of the parent (in
// sorted order, skipping dot folders), in the parent and in the grandparent. A plain file named
// like the parent is passed over. The patch keeps the old folder; only instrumentFolder gets the
// place found.
TEST_F(InstrumentLoader, MovedInstrumentIsFoundNearItsOldFolder)
{
    const struct
    {
        const char* what;
        std::vector<const char*> instruments;   // folders holding x.sfz
        std::vector<const char*> folders;       // extra empty folders
        const char* patchFolder;
        const char* foundIn;
        std::vector<const char*> files;         // plain files in the way
    } cases[] = {
        {"sub-folder of the parent", {"Lib/New"}, {}, "Lib/Old/", "Lib/New/", {}},
        {"parent", {"Lib"}, {"Lib/Other"}, "Lib/Old/", "Lib/", {}},
        {"grandparent", {"A"}, {"A/B/D"}, "A/B/C/", "A/", {}},
        {"sub-folders in sorted order", {"Lib/b", "Lib/a", "Lib/c"}, {".hidden"}, "Lib/Old/", "Lib/a/", {}},
        {"dot folders skipped", {"Lib/.cache", "Lib/z"}, {}, "Lib/Old/", "Lib/z/", {}},
        {"grandparent past a parent that is a file", {"A"}, {}, "A/B/C/", "A/", {"A/B"}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // Each case gets its own root folder so files from earlier cases cannot be found.
        const std::string root = "case" + std::to_string(n++) + "/";
        for (const char* folder : c.instruments)
            writeInstrument(root + folder);
        for (const char* folder : c.folders)
            temp.makeFolder(root + folder);
        for (const char* file : c.files)
            temp.write(root + file, "not a folder");
        // Frees the previous case's regions so regionCount reflects only this load.
        engine->FreeRegions();
        alerts.clear();

        const std::string patchFolder = temp / (root + c.patchFolder);
        load(patchFolder, "x.sfz");
        EXPECT_EQ(std::string(engine->instrumentFolder), temp / (root + c.foundIn)) << c.what;
        EXPECT_EQ(std::string(patch().folder), patchFolder) << c.what;
        EXPECT_EQ(engine->regionCount, 2) << c.what;
        EXPECT_TRUE(alerts.alerts().empty()) << c.what;
    }
}

// Far/Away lies outside every place the search looks from Lib/Old/, so nothing is found. Regions
// stay empty and null.
TEST_F(InstrumentLoader, NotFoundAlertsAndLoadsNothing)
{
    writeInstrument("Far/Away");
    temp.makeFolder("Lib/Other");
    load(temp / "Lib/Old/", "x.sfz");
    EXPECT_EQ(alerts.alerts(), notFound("x.sfz"));
    EXPECT_EQ(engine->regionCount, 0);
    EXPECT_EQ(engine->regions, nullptr);
    // The patch still names what was asked for.
    EXPECT_EQ(std::string(patch().folder), temp / "Lib/Old/");
    EXPECT_EQ(std::string(patch().fileName), "x.sfz");
}

// Only one alert is expected, even though Lib/New holds a real x.sfz.
TEST_F(InstrumentLoader, ExistingFolderAsNameDoesNotOpen)
{
    temp.makeFolder("Lib/x.sfz");
    writeInstrument("Lib/New");
    // The name as given exists, so the search ends there: a folder is not a file.
    load(temp / "Lib/", "x.sfz");
    EXPECT_EQ(alerts.alerts(), notFound("x.sfz"));
    EXPECT_EQ(engine->regionCount, 0);
}

// Case is ignored both for the instrument's path and for the sample path written inside the SFZ
// text. instrumentFolder records the real spelling.
TEST_F(InstrumentLoader, NamesWhoseCaseDiffersFromTheFiles)
{
    temp.write("Lib/Strings/Violin.sfz", "<region> sample=samples/a4.WAV");
    temp.write("Lib/Strings/Samples/A4.wav", wav::pcm16File(1, 44100, std::vector<int16_t>(30, 5)));
    load(temp / "lib/STRINGS/", "violin.SFZ");
    ASSERT_EQ(engine->regionCount, 1);
    EXPECT_NE(engine->regions[0].samples, nullptr);
    EXPECT_EQ(engine->regions[0].frames, 30);
    EXPECT_EQ(std::string(engine->instrumentFolder), temp / "Lib/Strings/");
    EXPECT_TRUE(alerts.alerts().empty());
}

// The SFZ reader runs for any name containing ".sfz" in any case, even followed by more text.
// Other names load no regions and raise no alert.
TEST_F(InstrumentLoader, ReaderChosenByName)
{
    const struct
    {
        const char* name;
        int regions;
    } cases[] = {
        {"x.sfz", 2},
        {"X.SFZ", 2},
        {"x.sfz.bak", 2},
        {"x.txt", 0},
        {"sfz", 0},
    };
    for (const auto& c : cases)
    {
        // Each name gets its own file with the same two-region text.
        writeInstrument("Lib", c.name);
        engine->FreeRegions();
        load(temp / "Lib/", c.name);
        EXPECT_EQ(engine->regionCount, c.regions) << c.name;
    }
    EXPECT_TRUE(alerts.alerts().empty());
}

// Only a lower-case "<region>" opens a region, and text before the first one is ignored. A
// region's span runs up to the next "<region>", so the lovel=64 after "<group>" lands in the first
// region. Unset fields read 0.
TEST_F(InstrumentLoader, SfzSpansAndRegions)
{
    const struct
    {
        const char* what;
        std::string text;
        int regions;
        std::vector<int> loKeys;
        std::vector<int> loVels;
    } cases[] = {
        {"text before the first region", "lokey=10 lovel=9\n<region> hikey=70", 1, {0}, {0}},
        {"group header between regions", "<region> lokey=1\n<group> lovel=64\n<region> lokey=2", 2, {1, 2}, {64, 0}},
        {"regions back to back", "<region><region>lokey=3<region>", 3, {0, 3, 0}, {0, 0, 0}},
        {"header in another case", "<Region> lokey=4", 0, {}, {}},
        {"no region", "// nothing here\nlokey=5", 0, {}, {}},
        {"empty file", "", 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        temp.write("Lib/y.sfz", c.text);
        engine->FreeRegions();
        load(temp / "Lib/", "y.sfz");
        ASSERT_EQ(engine->regionCount, c.regions) << c.what;
        // regions is null exactly when no region was read.
        EXPECT_EQ(engine->regions == nullptr, c.regions == 0) << c.what;
        for (int i = 0; i < c.regions; ++i)
        {
            EXPECT_EQ(engine->regions[i].loKey, c.loKeys[i]) << c.what << " " << i;
            EXPECT_EQ(engine->regions[i].loVel, c.loVels[i]) << c.what << " " << i;
        }
    }
    EXPECT_TRUE(alerts.alerts().empty());
}

// A region whose sample is missing is kept with null samples. All missing paths, in full, go into
// one alert separated by ", ", using the plural "Files".
TEST_F(InstrumentLoader, MissingSamplesKeepTheirRegions)
{
    temp.write("Lib/y.sfz", "<region> sample=a.wav lokey=1\n<region> sample=s.wav lokey=2\n"
                            "<region> sample=b.wav lokey=3\n");
    temp.write("Lib/s.wav", wav::pcm16File(1, 44100, std::vector<int16_t>(50, 1000)));
    load(temp / "Lib", "y.sfz");
    ASSERT_EQ(engine->regionCount, 3);
    EXPECT_EQ(engine->regions[0].samples, nullptr);
    EXPECT_NE(engine->regions[1].samples, nullptr);
    EXPECT_EQ(engine->regions[2].samples, nullptr);
    EXPECT_EQ(engine->regions[2].loKey, 3);
    const std::string folder = temp / "Lib/";
    const std::vector<AlertRecorder::Alert> expected = {
        {"Files not found (" + folder + "a.wav, " + folder + "b.wav)", "Error"}};
    EXPECT_EQ(alerts.alerts(), expected);
}

// 999,992 spaces plus the 8 bytes of "<region>" end exactly at byte 1,000,000, so the region is
// read. One more space pushes the header past the limit, and no region is read.
TEST_F(InstrumentLoader, OnlyTheFirstMillionBytesAreRead)
{
    const struct
    {
        std::size_t padding;
        int regions;
    } cases[] = {{1000000 - 8, 1}, {1000000 - 7, 0}};
    for (const auto& c : cases)
    {
        temp.write("Lib/big.sfz", std::string(c.padding, ' ') + "<region> lokey=9");
        engine->FreeRegions();
        load(temp / "Lib/", "big.sfz");
        EXPECT_EQ(engine->regionCount, c.regions) << c.padding;
    }
}

// The folder must be shorter than 252 characters: "fits" gives 252 characters plus '/', which
// makes 253. "tooLong" gives 254 with the '/'; it is refused with a not-found alert and leaves the
// folder and patch fields from the previous load.
TEST_F(InstrumentLoader, FolderThatCannotFitIsRefused)
{
    // instrumentFolder holds 253 characters, the trailing '/' included.
    const std::string base = temp.path() + "/";
    const std::string fits = base + std::string(252 - base.size(), 'd');
    const std::string tooLong = base + std::string(253 - base.size(), 'd');
    writeInstrument(fits.substr(base.size()));

    load(fits, "x.sfz");
    EXPECT_EQ(std::string(engine->instrumentFolder), fits + "/");
    EXPECT_EQ(std::string(patch().folder), fits + "/");
    EXPECT_EQ(engine->regionCount, 2);
    EXPECT_TRUE(alerts.alerts().empty());

    engine->FreeRegions();
    load(tooLong, "y.sfz");
    EXPECT_EQ(alerts.alerts(), notFound("y.sfz"));
    EXPECT_EQ(std::string(engine->instrumentFolder), fits + "/");
    EXPECT_EQ(std::string(patch().folder), fits + "/");
    EXPECT_EQ(std::string(patch().fileName), "x.sfz");
}

// The fileName field is filled with 'a' and has no terminator. The alert names only its first
// sizeof minus one characters, and the field itself is not rewritten.
TEST_F(InstrumentLoader, UnterminatedPatchFieldsAreRefused)
{
    // The last slot's fields end the bank's memory: nothing past them may be read.
    engine->currentProgram = Vexo::kBankSize - 1;
    preset& p = engine->presets[Vexo::kBankSize - 1];
    std::memset(p.fileName, 'a', sizeof p.fileName);
    engine->ReadVelmoraFile(p.folder, p.fileName);
    EXPECT_EQ(alerts.alerts(), notFound(std::string(sizeof p.fileName - 1, 'a')));
    EXPECT_EQ(p.fileName[sizeof p.fileName - 1], 'a');

    alerts.clear();
    // An unterminated folder is refused: no regions are loaded and the field is left as it was.
    std::memset(p.folder, 'b', sizeof p.folder);
    std::snprintf(p.fileName, sizeof p.fileName, "x.sfz");
    engine->ReadVelmoraFile(p.folder, p.fileName);
    EXPECT_EQ(alerts.alerts(), notFound("x.sfz"));
    EXPECT_EQ(p.folder[0], 'b');
    EXPECT_EQ(engine->regionCount, 0);
}

// Missing samples from one load go into a single alert. Each distinct path is counted once, at
// most three are listed, and the rest are counted as "and N more": 200 files give three names and
// 197 more.
TEST_F(InstrumentLoader, ErrorsOfOneLoadShowInOneAlert)
{
    temp.write("Lib/s.wav", wav::pcm16File(1, 44100, std::vector<int16_t>(50, 1000)));
    const std::string folder = temp / "Lib/";
    const auto missing = [&](int i) { return folder + "m" + std::to_string(i) + ".wav"; };
    struct Case
    {
        const char* what;
        int files;     // distinct missing samples
        int repeats;   // regions naming each of them
        std::string message;
    };
    const Case cases[] = {
        {"one file", 1, 1, "File not found (" + missing(0) + ")"},
        {"one file named by five regions", 1, 5, "File not found (" + missing(0) + ")"},
        {"two files", 2, 1, "Files not found (" + missing(0) + ", " + missing(1) + ")"},
        {"three files", 3, 2, "Files not found (" + missing(0) + ", " + missing(1) + ", " + missing(2) + ")"},
        {"four files", 4, 1,
         "Files not found (" + missing(0) + ", " + missing(1) + ", " + missing(2) + ") and 1 more"},
        {"two hundred files", 200, 1,
         "Files not found (" + missing(0) + ", " + missing(1) + ", " + missing(2) + ") and 197 more"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Region 0 always plays the present s.wav. Every later region names a missing file,
        // repeated c.repeats times.
        std::string text = "<region> sample=s.wav\n";
        for (int r = 0; r < c.repeats; ++r)
            for (int i = 0; i < c.files; ++i)
                text += "<region> sample=m" + std::to_string(i) + ".wav\n";
        temp.write("Lib/m.sfz", text);
        alerts.clear();
        engine->FreeRegions();
        load(folder, "m.sfz");

        // The regions load all the same.
        ASSERT_EQ(engine->regionCount, 1 + c.files * c.repeats);
        EXPECT_NE(engine->regions[0].samples, nullptr);
        EXPECT_EQ(engine->regions[1].samples, nullptr);
        const std::vector<AlertRecorder::Alert> expected = {{c.message, "Error"}};
        EXPECT_EQ(alerts.alerts(), expected);
    }
}
