// FXP and FXB files: their bytes, loading, refusals and safe saving.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Alert.h"
#include "BankChunk.h"
#include "ControllerIds.h"
#include "TempFolder.h"
#include "Vexo.h"

namespace fs = std::filesystem;

namespace
{
// The alert handler is a plain function, so recordAlert stores what it receives here. SetUp clears
// the list and installs the handler, so each test sees only its own alerts as (message,
// informative) pairs in order.
std::vector<std::pair<std::string, std::string>> g_alerts;

void recordAlert(const char* message, const char* informative)
{
    g_alerts.emplace_back(message, informative);
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
    // comparisons then treat as a mismatch.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Truncates first, so a shorter file fully replaces a longer one at the same path.
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// The FXB and FXP container fields are big-endian, unlike the little-endian chunk header that
// readChunkInt reads; at names the first of the four bytes.
uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

// Copies the preset records as raw bytes, so comparing two engines covers names, controllers, file
// names and any padding.
std::vector<uint8_t> bankBytes(const Vexo& e)
{
    const auto* p = reinterpret_cast<const uint8_t*>(e.presets);
    return std::vector<uint8_t>(p, p + (size_t)Vexo::kBankSize * sizeof(preset));
}

// Makes every slot differ in name, controllers and file name, so a record loaded into the wrong
// slot or shifted in the file shows up. For slot 2, id 5, the value is (62 + 5) % 101 / 101 =
// 67/101.
void fillDistinctBank(Vexo& e)
{
    for (int s = 0; s < Vexo::kBankSize; ++s)
    {
        preset& p = e.presets[s];
        std::snprintf(p.name, sizeof(p.name), "Patch %d", s);
        for (int id = 0; id < 512; ++id)
            p.controllers[id] = (float)((s * 31 + id) % 101) / 101.0f;
        std::snprintf(p.fileName, sizeof(p.fileName), "inst%d.sfz", s);
    }
}

// Selects a slot as a program change would: the live controllers follow the record.
void select(Vexo& e, int slot)
{
    e.currentProgram = slot;
    // Copies the record's controllers into the live set, so the live controllers and the record
    // agree until a later ProcessEvent moves one of them.
    std::memcpy(e.controllers, e.presets[slot].controllers, sizeof(e.controllers));
}

class PatchFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        dir = folder.path();
        previousHandler = setAlertHandler(recordAlert);
        g_alerts.clear();
    }

    void TearDown() override
    {
        setAlertHandler(previousHandler);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // LoadSave takes a char pointer, so the path is copied into a NUL-terminated buffer. The modes
    // used here are 0 to load a bank, 1 to save a bank, 2 to load a patch and 3 to save a patch.
    bool loadSave(Vexo& e, const std::string& file, int mode)
    {
        std::vector<char> buffer(file.begin(), file.end());
        buffer.push_back(0);
        return e.LoadSave(buffer.data(), mode);
    }

    // A bank file saved from a distinct bank with slot 9 current.
    std::vector<uint8_t> savedBank(const std::string& file)
    {
        auto e = std::make_unique<Vexo>();
        fillDistinctBank(*e);
        select(*e, 9);
        EXPECT_TRUE(loadSave(*e, file, 1));
        return readFile(file);
    }

    // Saves slot slot of a distinct bank as a patch file from a fresh engine and returns the bytes
    // on disk.
    std::vector<uint8_t> savedPatch(const std::string& file, int slot)
    {
        auto e = std::make_unique<Vexo>();
        fillDistinctBank(*e);
        select(*e, slot);
        EXPECT_TRUE(loadSave(*e, file, 3));
        return readFile(file);
    }

    // Lists the folder, which shows whether a save left a temporary file behind. The order is
    // unspecified, so a test with more than one entry sorts the list first.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder folder;
    std::string dir;   // folder's path
    // Restored in TearDown, so later tests keep the handler they had before this suite.
    AlertHandler previousHandler = nullptr;
};
} // namespace

TEST_F(PatchFiles, BankFileBytes)
{
    auto e = std::make_unique<Vexo>();
    fillDistinctBank(*e);
    select(*e, 9);
    ASSERT_TRUE(loadSave(*e, path("bank.fxb"), 1));
    const auto b = readFile(path("bank.fxb"));

    // A 200-byte lead-in and 128 records 12780 bytes apart: 200 + 12780 × 128 = 1636040.
    ASSERT_EQ(b.size(), 1636040u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CcnK");
    // The length after the first eight bytes: 1636040 − 8.
    EXPECT_EQ(be32(b, 4), 1636032u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "FBCh");
    EXPECT_EQ(be32(b, 12), 1u);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 20), "VLMR");
    EXPECT_EQ(be32(b, 20), 1u);
    EXPECT_EQ(be32(b, 24), 128u);
    // Bytes 28 through 155 of the header, 128 bytes in all, are zero.
    for (size_t i = 28; i < 156; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // The chunk runs from byte 160 to the end: 1636040 − 160 = 1635880, which is a 40-byte chunk
    // header followed by 128 records of 12780 bytes.
    EXPECT_EQ(be32(b, 156), 1635880u);
    // The chunk keeps its little-endian header.
    EXPECT_EQ(readChunkInt(b.data() + 160, 0), 337);
    EXPECT_EQ(readChunkInt(b.data() + 160, 4), 128);
    // The third chunk field holds the current slot, 9.
    EXPECT_EQ(readChunkInt(b.data() + 160, 8), 9);
    EXPECT_EQ(b[160 + 24], 21);
    // Checks every ninth slot and the last one, which catches records that are misplaced or
    // shifted.
    for (int s = 0; s < 128; s += 9)
        EXPECT_EQ(std::memcmp(b.data() + 200 + 12780 * (size_t)s, &e->presets[s], sizeof(preset)), 0) << s;
    EXPECT_EQ(std::memcmp(b.data() + 200 + 12780 * 127, &e->presets[127], sizeof(preset)), 0);
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PatchFiles, PatchFileBytes)
{
    const auto b = savedPatch(path("patch.fxp"), 5);
    // One record after a 100-byte lead-in: 100 + 12780 = 12880. Of this, 12872 follows the first
    // eight bytes and 12820 is the chunk (40 + 12780).
    ASSERT_EQ(b.size(), 12880u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CcnK");
    EXPECT_EQ(be32(b, 4), 12872u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "FPCh");
    EXPECT_EQ(be32(b, 12), 1u);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 20), "VLMR");
    EXPECT_EQ(be32(b, 20), 1u);
    EXPECT_EQ(be32(b, 24), 337u);
    for (size_t i = 28; i < 56; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(be32(b, 56), 12820u);
    EXPECT_EQ(readChunkInt(b.data() + 60, 0), 337);
    // The chunk header counts one record and names slot 5, the slot the patch returns to when
    // loaded.
    EXPECT_EQ(readChunkInt(b.data() + 60, 4), 1);
    EXPECT_EQ(readChunkInt(b.data() + 60, 8), 5);
    EXPECT_EQ(b[60 + 24], 21);
    EXPECT_EQ(readChunkInt(b.data() + 60, 32), 20);
    const auto* record = reinterpret_cast<const preset*>(b.data() + 100);
    EXPECT_STREQ(record->name, "Patch 5");
}

TEST_F(PatchFiles, BankRoundTrip)
{
    auto source = std::make_unique<Vexo>();
    fillDistinctBank(*source);
    select(*source, 9);
    // The live cutoff moves away from slot 9's record, and the save must still write the moved
    // value into the record.
    source->ProcessEvent(ctl::kFilterCutoff, 0.3125f);   // moved since the program change
    ASSERT_TRUE(loadSave(*source, path("Strings.fxb"), 1));
    EXPECT_EQ(source->presets[9].controllers[ctl::kFilterCutoff], 0.3125f);

    auto e = std::make_unique<Vexo>();
    // Load leaves the current program alone, so 4 should still be current after the bank is read.
    e->currentProgram = 4;
    ASSERT_TRUE(loadSave(*e, path("Strings.fxb"), 0));
    EXPECT_TRUE(bankBytes(*e) == bankBytes(*source));
    EXPECT_EQ(e->presets[9].controllers[ctl::kFilterCutoff], 0.3125f);
    EXPECT_EQ(e->bankInstalled, 1);
    EXPECT_EQ(e->currentProgram, 4);   // the caller selects a patch afterwards
    // The instrument folder is the bank's path without its extension, ending in a slash.
    EXPECT_EQ(std::string(e->instrumentFolder), dir + "/Strings/");

    // Any mode other than the saving and patch modes reads a bank.
    auto other = std::make_unique<Vexo>();
    ASSERT_TRUE(loadSave(*other, path("Strings.fxb"), 7));
    EXPECT_TRUE(bankBytes(*other) == bankBytes(*source));
}

TEST_F(PatchFiles, PatchComesBackIntoItsSlot)
{
    savedPatch(path("five.fxp"), 5);
    auto source = std::make_unique<Vexo>();
    fillDistinctBank(*source);

    auto e = std::make_unique<Vexo>();
    const auto before = bankBytes(*e);
    // A default engine loads the patch; currentProgram follows the slot stored in the file.
    ASSERT_TRUE(loadSave(*e, path("five.fxp"), 2));
    EXPECT_EQ(e->currentProgram, 5);
    EXPECT_EQ(e->bankInstalled, 1);
    EXPECT_EQ(std::memcmp(&e->presets[5], &source->presets[5], sizeof(preset)), 0);
    auto after = bankBytes(*e);
    // Puts the old slot 5 back into the copy, so the comparison shows that every other slot is
    // byte for byte unchanged.
    std::memcpy(after.data() + 5 * sizeof(preset), before.data() + 5 * sizeof(preset), sizeof(preset));
    EXPECT_TRUE(after == before) << "only slot 5 changes";
}

TEST_F(PatchFiles, ContainerMagicsAndLongerChunksAreAccepted)
{
    // Only the identifier is checked: a bank file with a patch magic loads.
    auto bank = savedBank(path("bank.fxb"));
    // Overwrites both container magics; only the identifier at byte 16 is left intact.
    std::memcpy(bank.data() + 8, "FPCh", 4);
    std::memcpy(bank.data() + 0, "XXXX", 4);
    writeFile(path("odd.fxb"), bank);
    auto e = std::make_unique<Vexo>();
    EXPECT_TRUE(loadSave(*e, path("odd.fxb"), 0));
    EXPECT_STREQ(e->presets[3].name, "Patch 3");

    // A patch file may declare a longer chunk; its first record is the patch.
    auto patch = savedPatch(path("p.fxp"), 6);
    patch.resize(patch.size() + 500, 0xEE);
    // Declares the 500 appended bytes as chunk: 12820 + 500 = 13320. Only the first record is
    // taken.
    putBe32(patch, 56, 12820 + 500);
    writeFile(path("long.fxp"), patch);
    auto f = std::make_unique<Vexo>();
    EXPECT_TRUE(loadSave(*f, path("long.fxp"), 2));
    EXPECT_STREQ(f->presets[6].name, "Patch 6");
    EXPECT_EQ(f->currentProgram, 6);
}

TEST_F(PatchFiles, RefusedFilesLeaveTheBankUntouched)
{
    const auto bank = savedBank(path("good.fxb"));
    const auto patch = savedPatch(path("good.fxp"), 5);

    struct Case { const char* what; std::vector<uint8_t> bytes; int mode; };
    std::vector<Case> cases;
    auto foreignBank = bank;
    std::memcpy(foreignBank.data() + 16, "XxYz", 4);
    cases.push_back({"bank of another plug-in", foreignBank, 0});
    auto foreignPatch = patch;
    std::memcpy(foreignPatch.data() + 16, "vlmr", 4);
    cases.push_back({"patch of another plug-in", foreignPatch, 2});
    cases.push_back({"bank one byte short", std::vector<uint8_t>(bank.begin(), bank.end() - 1), 0});
    // 160 bytes end exactly where the chunk would start; 100 bytes end inside the header.
    cases.push_back({"bank header only", std::vector<uint8_t>(bank.begin(), bank.begin() + 160), 0});
    cases.push_back({"bank header cut", std::vector<uint8_t>(bank.begin(), bank.begin() + 100), 0});
    cases.push_back({"patch one byte short", std::vector<uint8_t>(patch.begin(), patch.end() - 1), 2});
    cases.push_back({"patch header cut", std::vector<uint8_t>(patch.begin(), patch.begin() + 30), 2});
    cases.push_back({"empty file", {}, 0});
    cases.push_back({"patch picked as a bank", patch, 0});
    cases.push_back({"bank picked as a patch", bank, 2});
    auto smallChunk = patch;
    // One byte less than a 40-byte chunk header plus one 12780-byte record.
    putBe32(smallChunk, 56, 12819);
    cases.push_back({"declared chunk below one record", smallChunk, 2});
    auto hugeChunk = patch;
    putBe32(hugeChunk, 56, 0xFFFFFFF0u);
    cases.push_back({"declared chunk far too large", hugeChunk, 2});
    auto overBank = patch;
    // The file really holds one byte more than a bank chunk, so only the declared length makes it
    // invalid.
    overBank.resize(60 + kBankChunkSize + 1, 0);
    putBe32(overBank, 56, (uint32_t)kBankChunkSize + 1);
    cases.push_back({"declared chunk above a bank", overBank, 2});
    for (int32_t slot : {-1, 128, 1 << 24})
    {
        auto outside = patch;
        // The slot is written little-endian at chunk offset 8. The values are −1 (four 0xFF
        // bytes), 128 (one past the last slot) and 1 << 24.
        for (int b = 0; b < 4; ++b)
            outside[60 + 8 + b] = (uint8_t)((uint32_t)slot >> (8 * b));
        cases.push_back({"patch slot outside the bank", outside, 2});
    }

    for (const auto& c : cases)
    {
        writeFile(path("bad.bin"), c.bytes);
        auto e = std::make_unique<Vexo>();
        // A current program of 17 that any refused load must leave as it is, like the bank bytes
        // and bankInstalled.
        e->currentProgram = 17;
        const auto before = bankBytes(*e);
        EXPECT_FALSE(loadSave(*e, path("bad.bin"), c.mode)) << c.what;
        EXPECT_TRUE(bankBytes(*e) == before) << c.what;
        EXPECT_EQ(e->currentProgram, 17) << c.what;
        EXPECT_EQ(e->bankInstalled, 0) << c.what;
    }
    // Nothing that can be opened as a file: no message either.
    auto e = std::make_unique<Vexo>();
    EXPECT_FALSE(loadSave(*e, path("missing.fxb"), 0));
    // A missing file, a directory and a null path all fail without adding an alert, which the
    // final check confirms.
    EXPECT_FALSE(loadSave(*e, dir, 0));
    EXPECT_FALSE(e->LoadSave(nullptr, 0));
    EXPECT_EQ(e->bankInstalled, 0);
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PatchFiles, InstrumentFolderFollowsTheFileName)
{
    savedBank(path("bank.fxb"));
    const auto bank = readFile(path("bank.fxb"));
    fs::create_directories(path("Banks"));
    writeFile(path("Banks/Strings.fxb"), bank);
    writeFile(path("Banks/My.Strings.v2.fxb"), bank);
    writeFile(path("Banks/NoExtension"), bank);
    // A backslash counts as a path separator: "back\slash.fxb" gives the folder
    // "Banks/back/slash/".
    writeFile(path("Banks/back\\slash.fxb"), bank);

    const std::pair<std::string, std::string> cases[] = {
        {"Banks/Strings.fxb", "Banks/Strings/"},
        {"Banks/My.Strings.v2.fxb", "Banks/My.Strings.v2/"},
        {"Banks/NoExtension", "Banks/NoExtension/"},
        {"Banks/back\\slash.fxb", "Banks/back/slash/"},
    };
    for (const auto& c : cases)
    {
        auto e = std::make_unique<Vexo>();
        EXPECT_TRUE(loadSave(*e, path(c.first), 0)) << c.first;
        EXPECT_EQ(std::string(e->instrumentFolder), path(c.second));
    }

    // A foreign file still names the folder (it is read before the identifier).
    auto foreign = bank;
    // The folder is set before the identifier is checked, so a refused file still changes it.
    std::memcpy(foreign.data() + 16, "ABCD", 4);
    writeFile(path("Banks/Foreign.fxb"), foreign);
    auto e = std::make_unique<Vexo>();
    EXPECT_FALSE(loadSave(*e, path("Banks/Foreign.fxb"), 0));
    EXPECT_EQ(std::string(e->instrumentFolder), path("Banks/Foreign/"));
}

TEST_F(PatchFiles, LongPathsAreCutToFitTheFolder)
{
    const auto bank = savedBank(path("bank.fxb"));
    // Lengths of the path without its extension around the 253 characters the folder holds.
    for (size_t length : {250u, 251u, 252u, 253u, 254u, 300u, 600u})
    {
        std::string sub = dir;
        // Adds 100-character directories until the final name component is at most 200 characters,
        // so the path can reach length without any single component being too long.
        while (sub.size() + 1 + 200 < length)
        {
            sub += "/" + std::string(100, 'd');
            fs::create_directories(sub);
        }
        const std::string stem = sub + "/" + std::string(length - sub.size() - 1, 'n');
        ASSERT_EQ(stem.size(), length);
        writeFile(stem + ".fxb", bank);

        auto e = std::make_unique<Vexo>();
        // Filling the field with 'Z' makes a missing terminator show; strnlen then stays inside
        // the field.
        std::memset(e->instrumentFolder, 'Z', sizeof(e->instrumentFolder));
        ASSERT_TRUE(loadSave(*e, stem + ".fxb", 0)) << length;
        const std::string folder(e->instrumentFolder, strnlen(e->instrumentFolder, sizeof(e->instrumentFolder)));
        ASSERT_LT(folder.size(), sizeof(e->instrumentFolder)) << length;
        EXPECT_EQ(folder.back(), '/') << length;
        // At most 252 characters of the path are kept, followed by '/'. For length 300 the folder
        // is the first 252 characters plus '/'; for 250 it is all 250 plus '/'.
        const size_t kept = std::min(length, (size_t)252);
        EXPECT_EQ(folder, stem.substr(0, kept) + "/") << length;
    }
}

TEST_F(PatchFiles, SaveReplacesTheOldFile)
{
    const std::string target = path("bank.fxb");
    // The old 5000000 bytes outnumber the 1636040 of a bank, so the size check shows that the old
    // content did not survive past the new end.
    writeFile(target, std::vector<uint8_t>(5000000, 0x5A));   // longer than any bank file
    const auto b = savedBank(target);
    EXPECT_EQ(b.size(), 1636040u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"bank.fxb"});
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PatchFiles, FailedSaveKeepsTheOldFileAndSaysSo)
{
    const std::string target = path("keep.fxb");
    const auto old = savedBank(target);
    auto e = std::make_unique<Vexo>();
    fillDistinctBank(*e);
    select(*e, 9);
    e->ProcessEvent(ctl::kFilterCutoff, 0.8125f);   // moved since the program change, not yet in the record
    const auto bankBefore = bankBytes(*e);

    // A full disk: writes stop short of the bank.
    {
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would end the process by default.
        // Ignoring it makes the write return an error instead. The 100000-byte limit stops the
        // save well short of a bank.
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        small.rlim_cur = 100000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = loadSave(*e, target, 1);
        // Both the limit and the signal are restored before any check can return early, so later
        // tests write normally.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
        EXPECT_FALSE(saved);
    }
    EXPECT_TRUE(readFile(target) == old);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"keep.fxb"});
    // bankBefore was taken after the knob moved, so a failed save must not write the live cutoff
    // into slot 9's record either.
    EXPECT_TRUE(bankBytes(*e) == bankBefore) << "a failed save leaves the bank as it was";

    // A target that cannot be replaced (a folder of that name).
    fs::create_directories(path("folder.fxp"));
    EXPECT_FALSE(loadSave(*e, path("folder.fxp"), 3));
    EXPECT_TRUE(fs::is_directory(path("folder.fxp")));
    EXPECT_TRUE(bankBytes(*e) == bankBefore);

    // Not a plain file: a named pipe stays one.
    ASSERT_EQ(mkfifo(path("pipe.fxb").c_str(), 0644), 0);
    EXPECT_FALSE(loadSave(*e, path("pipe.fxb"), 1));
    EXPECT_TRUE(fs::is_fifo(path("pipe.fxb")));
    EXPECT_TRUE(bankBytes(*e) == bankBefore);

    // A folder that does not exist.
    EXPECT_FALSE(loadSave(*e, path("nowhere/bank.fxb"), 1));
    EXPECT_TRUE(bankBytes(*e) == bankBefore);

    // One alert for each failed save, in the order they ran, with the path as given.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Could not save (" + target + ")", "Error"},
        {"Could not save (" + path("folder.fxp") + ")", "Error"},
        {"Could not save (" + path("pipe.fxb") + ")", "Error"},
        {"Could not save (" + path("nowhere/bank.fxb") + ")", "Error"},
    };
    EXPECT_EQ(g_alerts, expected);
    auto entries = folderEntries();
    std::sort(entries.begin(), entries.end());
    // Sorted because directory order is unspecified; none of the failed saves leaves an extra
    // file.
    EXPECT_EQ(entries, (std::vector<std::string>{"folder.fxp", "keep.fxb", "pipe.fxb"})) << "no temporary file is left";

    // Once a save succeeds the record holds the moved knob.
    EXPECT_TRUE(loadSave(*e, target, 1));
    // The record picks up the live knob only when a save succeeds.
    EXPECT_EQ(e->presets[9].controllers[ctl::kFilterCutoff], 0.8125f);
}

TEST_F(PatchFiles, ReadOnlyFileIsNotReplaced)
{
    // Root ignores the read-only mode, so the refusal could not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const std::string target = path("locked.fxp");
    const auto old = savedPatch(target, 2);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto e = std::make_unique<Vexo>();
    e->ProcessEvent(ctl::kFilterCutoff, 0.8125f);
    const auto bankBefore = bankBytes(*e);

    // The live cutoff moved, yet a refused patch save changes neither the file nor the bank.
    EXPECT_FALSE(loadSave(*e, target, 3));
    EXPECT_TRUE(readFile(target) == old);
    EXPECT_TRUE(bankBytes(*e) == bankBefore);
    EXPECT_EQ(g_alerts, (std::vector<std::pair<std::string, std::string>>{{"Could not save (" + target + ")", "Error"}}));
}

TEST_F(PatchFiles, SaveWritesThroughLinksKeepsPermissionsAndTakesLongNames)
{
    fs::create_directories(path("real"));
    const std::string real = path("real/bank.fxb");
    writeFile(real, std::vector<uint8_t>(10, 1));
    // Mode 0600, which the save must keep on the file the link points to.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, path("link.fxb"));

    const auto saved = savedBank(path("link.fxb"));
    EXPECT_EQ(saved.size(), 1636040u);
    EXPECT_TRUE(fs::is_symlink(path("link.fxb")));
    EXPECT_TRUE(readFile(real) == saved);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The folder holds only "real" and "link.fxb".
    EXPECT_EQ(folderEntries().size(), 2u) << "no temporary file is left";

    // A file name at the length a folder allows.
    const std::string longName = path(std::string(251, 'n') + ".fxp");
    EXPECT_EQ(savedPatch(longName, 4).size(), 12880u);
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PatchFiles, NamedPipeIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    const int modes[] = {0, 2};   // bank, patch
    for (int mode : modes)
    {
        SCOPED_TRACE(mode);
        auto e = std::make_unique<Vexo>();
        std::strcpy(e->instrumentFolder, "/kept/");
        const auto before = bankBytes(*e);
        // Opening a named pipe for reading normally waits for a writer, so the load runs on
        // another thread and is given 10 seconds.
        auto loading = std::async(std::launch::async, [&] { return loadSave(*e, path("pipe"), mode); });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        {
            // Let the blocked open through, so that the test ends with the failure.
            ADD_FAILURE() << "loading a named pipe blocks";
            // Opening the pipe for writing releases a reader blocked in open, so the thread can
            // finish and get() below returns.
            const int writer = open(path("pipe").c_str(), O_WRONLY);
            if (writer >= 0)
                close(writer);
        }
        // As if the file were missing: nothing changes, nothing is said.
        EXPECT_FALSE(loading.get());
        // Unlike a foreign bank, the pipe is refused before the instrument folder is set.
        EXPECT_STREQ(e->instrumentFolder, "/kept/");
        EXPECT_TRUE(bankBytes(*e) == before);
    }
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PatchFiles, SaveThroughADanglingLinkWritesItsTarget)
{
    fs::create_directories(path("real"));
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;   // link, what it names
        const char* written;
    };
    const Case cases[] = {
        {"absolute", {{"a.fxb", path("real/a.fxb")}}, "real/a.fxb"},
        {"relative", {{"b.fxb", "real/b.fxb"}}, "real/b.fxb"},
        {"link to a dangling link", {{"c.fxb", "real/c-link.fxb"}, {"real/c-link.fxb", "c-target.fxb"}},
         "real/c-target.fxb"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& link : c.links)
            fs::create_symlink(link.second, path(link.first));
        // A save through a link whose target does not exist yet creates that target, and every
        // link stays a link.
        const auto saved = savedBank(path(c.links.front().first));
        EXPECT_EQ(saved.size(), 1636040u);
        EXPECT_TRUE(readFile(path(c.written)) == saved);
        for (const auto& link : c.links)
            EXPECT_TRUE(fs::is_symlink(path(link.first))) << link.first;
    }
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PatchFiles, SaveInAReadOnlyFolderRewritesTheFileInPlace)
{
    // The folder lets nobody add a file, so no temporary file can be made beside the
    // target; the target itself stays writable.
    fs::create_directories(path("locked"));
    const std::string target = path("locked/bank.fxb");
    writeFile(target, std::vector<uint8_t>(3000000, 0x5A));   // longer than a bank file
    // 0666 lets the unprivileged child below write the file itself.
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    ASSERT_TRUE(folder.openToOtherUsers());
    // 0555 forbids creating entries in the folder, so the save can only rewrite the existing file.
    ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);

    auto e = std::make_unique<Vexo>();
    fillDistinctBank(*e);
    select(*e, 9);
    // A separate engine with the same distinct bank and slot 9 produces the bytes the rewrite must
    // match.
    const auto expected = savedBank(path("expected.fxb"));

    // Root may write into any folder: the save then runs as an ordinary user.
    const auto save = [&] { return loadSave(*e, target, 1); };
    bool saved = false;
    if (geteuid() != 0)
    {
        saved = save();
    }
    else
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // setgid comes before setuid because the process can no longer change its group after
            // giving up root. The access check confirms that the child really cannot write into
            // the folder before it saves.
            const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && access(path("locked").c_str(), W_OK) != 0 &&
                            save();
            // _exit leaves the child without running the parent's test teardown or destructors;
            // the exit status carries the result.
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Success only when the child exited normally with status 0.
        saved = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    EXPECT_TRUE(saved);
    EXPECT_TRUE(readFile(target) == expected);
    // The folder still holds only bank.fxb, now 1636040 bytes long, where the old file had
    // 3000000.
    EXPECT_EQ(fs::directory_iterator(path("locked"))->path().filename(), "bank.fxb");
    EXPECT_EQ(std::distance(fs::directory_iterator(path("locked")), fs::directory_iterator()), 1);
    // Makes the folder writable again, so the temporary folder can be removed after the test.
    ASSERT_EQ(chmod(path("locked").c_str(), 0755), 0);
}
