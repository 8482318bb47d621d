// The bank chunk: its writer, its checks and Vexo::Load with the conversion of old records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "BankChunk.h"
#include "ControllerIds.h"
#include "Vexo.h"

namespace
{
// Raw bytes of all kBankSize records, so that two banks compare byte for byte, padding and text
// past each terminator included.
std::vector<uint8_t> bankBytes(const Vexo& e)
{
    const auto* p = reinterpret_cast<const uint8_t*>(e.presets);
    return std::vector<uint8_t>(p, p + (size_t)Vexo::kBankSize * sizeof(preset));
}

// Stores value little-endian, with byte b taking bits 8b..8b+7; the cast to uint32_t keeps the
// shift well defined for negative values. For example, 337 = 0x151 gives 0x51, 0x01, 0, 0.
void putLe(std::vector<uint8_t>& chunk, size_t offset, int32_t value)
{
    for (int b = 0; b < 4; ++b)
        chunk[offset + b] = (uint8_t)((uint32_t)value >> (8 * b));
}

preset& recordIn(std::vector<uint8_t>& chunk, int r)
{
    // Records follow the header back to back, each sizeof(preset) bytes long; the returned
    // reference points into the chunk, so tests edit records in place.
    return *reinterpret_cast<preset*>(chunk.data() + kChunkHeaderSize + (size_t)r * sizeof(preset));
}

// A chunk as a writer of the given format would produce it, holding Init Patch records.
std::vector<uint8_t> makeChunk(int records, int count, int current, uint8_t format)
{
    // Zero-filled, so every header byte not set below reads 0, as in the writer's own header.
    std::vector<uint8_t> chunk(kChunkHeaderSize + (size_t)records * sizeof(preset), 0);
    // The fields follow the writer's layout checked in BankHeaderIsLittleEndianFieldByField: 337,
    // the record count, the current program, then polyphony and the two bend ranges at offsets 12,
    // 16 and 20.
    putLe(chunk, 0, 337);
    putLe(chunk, 4, count);
    putLe(chunk, 8, current);
    putLe(chunk, 12, 12);
    putLe(chunk, 16, 2);
    putLe(chunk, 20, 2);
    // Byte 24 holds the format. The writer emits 21, and the tests below send 20 and any byte read
    // as negative through the legacy conversions.
    chunk[24] = format;
    putLe(chunk, 32, 20);
    for (int r = 0; r < records; ++r)
        std::memcpy(&recordIn(chunk, r), &initpatch, sizeof(preset));
    return chunk;
}

// A bank of distinct records so that any misplaced copy shows.
void fillDistinctBank(Vexo& e)
{
    for (int s = 0; s < Vexo::kBankSize; ++s)
    {
        preset& p = e.presets[s];
        std::snprintf(p.name, sizeof(p.name), "Patch %d", s);
        std::snprintf(p.comment, sizeof(p.comment), "comment of %d", s);
        // (s * 512 + id) % 997 gives each slot different values; for example, id 1 is 1/997 in
        // slot 0 and 513/997 in slot 1, so a record copied to the wrong slot fails.
        for (int id = 0; id < 512; ++id)
            p.controllers[id] = (float)((s * 512 + id) % 997) / 997.0f;
        std::snprintf(p.folder, sizeof(p.folder), "/samples/%d/", s);
        std::snprintf(p.fileName, sizeof(p.fileName), "inst%d.sfz", s);
    }
}
} // namespace

TEST(BankChunkWriter, BankHeaderIsLittleEndianFieldByField)
{
    auto e = std::make_unique<Vexo>();
    fillDistinctBank(*e);
    e->currentProgram = 7;
    e->polyphony = 20;
    e->bendRangeUp = 5;
    // 0x01020304 has four different bytes, so the expected 04 03 02 01 at offsets 20..23 proves
    // the byte order.
    e->bendRangeDown = 0x01020304;
    // The live controllers are set to match record 7, because the writer copies them into the
    // current record before saving (see LiveControllersGoIntoTheCurrentRecordOnly).
    std::memcpy(e->controllers, e->presets[7].controllers, sizeof(e->controllers));

    // 1635880 = 40 header bytes + 128 records of 12780 bytes; the patch chunk below is 40 + 12780
    // = 12820.
    ASSERT_EQ(writeBankChunk(*e, false), 1635880u);
    // In order: 337, 128 records, current program 7, polyphony 20, bend up 5, bend down, format
    // byte 21 padded with three zero bytes, a zero word, 20 and a zero word.
    const uint8_t expected[40] = {
        0x51, 0x01, 0, 0,   128, 0, 0, 0,   7, 0, 0, 0,   20, 0, 0, 0,   5, 0, 0, 0,
        0x04, 0x03, 0x02, 0x01,   21, 0, 0, 0,   0, 0, 0, 0,   20, 0, 0, 0,   0, 0, 0, 0,
    };
    // writeBankChunk writes into the buffer g_pconfig and returns the length it wrote.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(g_pconfig[i], expected[i]) << "header byte " << i;
    EXPECT_EQ(std::memcmp(g_pconfig + 40, e->presets, 128 * sizeof(preset)), 0);
}

TEST(BankChunkWriter, PatchChunkHoldsTheCurrentRecord)
{
    auto e = std::make_unique<Vexo>();
    fillDistinctBank(*e);
    e->currentProgram = 5;
    std::memcpy(e->controllers, e->presets[5].controllers, sizeof(e->controllers));

    ASSERT_EQ(writeBankChunk(*e, true), 12820u);
    EXPECT_EQ(readChunkInt(g_pconfig, 0), 337);
    // A patch chunk keeps the same header with a count of 1, and offset 8 names the slot the
    // record came from.
    EXPECT_EQ(readChunkInt(g_pconfig, 4), 1);
    EXPECT_EQ(readChunkInt(g_pconfig, 8), 5);
    EXPECT_EQ(g_pconfig[24], 21);
    EXPECT_EQ(readChunkInt(g_pconfig, 32), 20);
    EXPECT_EQ(std::memcmp(g_pconfig + 40, &e->presets[5], sizeof(preset)), 0);
}

TEST(BankChunkWriter, LiveControllersGoIntoTheCurrentRecordOnly)
{
    auto e = std::make_unique<Vexo>();
    fillDistinctBank(*e);
    // A neighbouring record is kept to show that the writer touches no slot but the current one.
    const preset other = e->presets[4];
    e->currentProgram = 3;
    std::memcpy(e->controllers, e->presets[3].controllers, sizeof(e->controllers));
    e->ProcessEvent(ctl::kFilterCutoff, 0.125f);   // a knob moved since the program change
    e->controllers[400] = 0.75f;   // entries past the patch controllers travel too

    writeBankChunk(*e, false);
    // The writer changes the engine's own record 3 as well as the saved copy.
    EXPECT_EQ(e->presets[3].controllers[ctl::kFilterCutoff], 0.125f);
    EXPECT_EQ(e->presets[3].controllers[400], 0.75f);
    EXPECT_EQ(std::memcmp(&e->presets[4], &other, sizeof(preset)), 0);
    const auto* saved = reinterpret_cast<const preset*>(g_pconfig + 40);
    EXPECT_EQ(saved[3].controllers[ctl::kFilterCutoff], 0.125f);
}

TEST(BankChunkLoad, CurrentFormatBankIsCopiedUnchanged)
{
    auto source = std::make_unique<Vexo>();
    fillDistinctBank(*source);
    source->currentProgram = 42;
    source->bendRangeUp = 12;
    source->bendRangeDown = 24;
    std::memcpy(source->controllers, source->presets[42].controllers, sizeof(source->controllers));
    writeBankChunk(*source, false);
    // The bytes are copied out of g_pconfig so the chunk stays fixed while another engine loads
    // it.
    const std::vector<uint8_t> chunk(g_pconfig, g_pconfig + kBankChunkSize);

    auto e = std::make_unique<Vexo>();
    e->currentProgram = 3;
    // With 0 the data is read as a bank; Load returns the header's current program, 42, without
    // selecting it.
    EXPECT_EQ(e->Load(chunk.data(), 0), 42);
    EXPECT_EQ(bankBytes(*e), bankBytes(*source));
    EXPECT_EQ(e->bankInstalled, 1);
    // Only the state restore selects the returned patch; the header's other fields are
    // not read back.
    EXPECT_EQ(e->currentProgram, 3);
    // Bend ranges and polyphony keep the loading engine's values (2, 2 and 12), not the source's
    // bend ranges of 12 and 24.
    EXPECT_EQ(e->bendRangeUp, 2);
    EXPECT_EQ(e->bendRangeDown, 2);
    EXPECT_EQ(e->polyphony, 12);
}

TEST(BankChunkLoad, LegacyModulationSlotsAreConverted)
{
    struct Case { int id; float stored; float converted; };
    // Choices are stored normalised, sources over 23 and destinations over 31; 24/23 and 32/31 are
    // what an unconvertible value becomes.
    const Case cases[] = {
        // Sources: old numbering -> choice / 23.
        {128, 6.0f, 7.0f / 23}, {129, 10.0f, 24.0f / 23}, {130, 25.0f, 21.0f / 23},
        {131, -2.0f, 24.0f / 23}, {132, 5.0f, 5.0f / 23}, {133, -1.0f, 24.0f / 23},
        {134, 11.0f, 10.0f / 23}, {135, 22.0f, 23.0f / 23}, {136, 23.0f, 22.0f / 23},
        {137, 26.0f, 24.0f / 23}, {138, 7.0f, 6.0f / 23},
        // The stored value is offset by 0.001 and truncated: just below an integer counts
        // as that integer; negative sources are unknown.
        {139, 8.9995f, 9.0f / 23},
        // Destinations: engine code -> choice / 31; codes no choice uses give 32 / 31.
        {192, 3.0f, 1.0f}, {193, 7.0f, 32.0f / 31}, {194, 0.0f, 0.0f}, {195, 57.0f, 1.0f / 31},
        {196, 95.0f, 19.0f / 31}, {197, -5.0f, 32.0f / 31}, {198, 200.0f, 32.0f / 31},
        {199, 1e30f, 32.0f / 31}, {200, std::numeric_limits<float>::quiet_NaN(), 32.0f / 31},
        {201, -std::numeric_limits<float>::infinity(), 32.0f / 31},
        // Slots past the twelfth are left alone.
        {140, 6.0f, 6.0f}, {204, 3.0f, 3.0f},
        // Filter type is rescaled.
        {126, 3.0f, 0.6f},
    };
    // Format 20 marks a legacy chunk; with a count of 1, only record 0, which holds all the cases,
    // is converted.
    auto chunk = makeChunk(128, 1, 0, 20);
    for (const auto& c : cases)
        recordIn(chunk, 0).controllers[c.id] = c.stored;

    auto e = std::make_unique<Vexo>();
    e->Load(chunk.data(), 0);
    for (const auto& c : cases)
        EXPECT_EQ(e->presets[0].controllers[c.id], c.converted) << "controller " << c.id << " stored " << c.stored;
}

TEST(BankChunkLoad, LegacyArpeggiatorModes)
{
    // Stored modes 0 to 7 map to these values, and a negative mode becomes 0.
    const float converted[] = {0.801f, 0.0f, 0.601f, 0.0f, 0.401f, 1.0f, 0.201f, 0.0f};
    auto chunk = makeChunk(128, 9, 0, 20);
    for (int m = 0; m < 8; ++m)
        recordIn(chunk, m).controllers[ctl::kArpMode] = (float)m;
    // Record 8 is still inside the count of 9, so it is converted.
    recordIn(chunk, 8).controllers[ctl::kArpMode] = -3.0f;

    auto e = std::make_unique<Vexo>();
    e->Load(chunk.data(), 0);
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(e->presets[m].controllers[ctl::kArpMode], converted[m]) << "mode " << m;
    EXPECT_EQ(e->presets[8].controllers[ctl::kArpMode], 0.0f);
}

TEST(BankChunkLoad, LegacyFolderRewrite)
{
    // A count of 4 converts only records 0 to 3, which is why record 4 keeps its path.
    auto chunk = makeChunk(128, 4, 0, 20);
    std::strcpy(recordIn(chunk, 0).fileName, "Old/Library/Cello.sfz");
    std::strcpy(recordIn(chunk, 0).folder, "C:/Elsewhere/");
    std::strcpy(recordIn(chunk, 1).fileName, "Harp.sfz");
    std::strcpy(recordIn(chunk, 2).folder, "Keep/");   // no file name: folder stays
    std::strcpy(recordIn(chunk, 3).fileName, "Dir/");  // nothing after the last '/'
    std::strcpy(recordIn(chunk, 4).fileName, "a/Beyond.sfz");   // past the record count

    auto e = std::make_unique<Vexo>();
    // Records with a file name get this folder and keep only the text after the last '/' of the
    // name.
    std::strcpy(e->instrumentFolder, "/banks/Strings/");
    e->Load(chunk.data(), 0);
    EXPECT_STREQ(e->presets[0].fileName, "Cello.sfz");
    EXPECT_STREQ(e->presets[0].folder, "/banks/Strings/");
    EXPECT_STREQ(e->presets[1].fileName, "Harp.sfz");
    EXPECT_STREQ(e->presets[1].folder, "/banks/Strings/");
    EXPECT_STREQ(e->presets[2].fileName, "");
    EXPECT_STREQ(e->presets[2].folder, "Keep/");
    EXPECT_STREQ(e->presets[3].fileName, "");
    EXPECT_STREQ(e->presets[4].fileName, "a/Beyond.sfz");
    // The rest of the rewritten fields is cleared, not left holding the old path.
    for (size_t i = std::strlen("Cello.sfz"); i < sizeof(preset::fileName); ++i)
        EXPECT_EQ(e->presets[0].fileName[i], 0) << i;
}

TEST(BankChunkLoad, FormatByteIsSignedAndCountIsBounded)
{
    // The format byte is read as signed, so 0x80 and 0xFF are legacy like 20, while 21, 22 and 127
    // are not; the count is clamped to 0..128.
    struct Case { uint8_t format; int count; int convertedRecords; };
    const Case cases[] = {
        {21, 128, 0}, {22, 128, 0}, {127, 128, 0},
        {20, 128, 128}, {0, 3, 3}, {0x80, 5, 5}, {0xFF, 2, 2},   // 0x80 and 0xFF read as negative
        {20, 0, 0}, {20, -7, 0}, {20, 129, 128}, {20, 0x7FFFFFFF, 128},
    };
    for (const auto& c : cases)
    {
        auto chunk = makeChunk(128, c.count, 0, c.format);
        // Conversion divides the filter type by 5 here (as 3 became 0.6 above), so a 1 marks each
        // converted record.
        for (int r = 0; r < 128; ++r)
            recordIn(chunk, r).controllers[ctl::kFilterType] = 5.0f;
        auto e = std::make_unique<Vexo>();
        e->Load(chunk.data(), 0);
        int converted = 0;
        for (int r = 0; r < 128; ++r)
            converted += e->presets[r].controllers[ctl::kFilterType] == 1.0f;
        EXPECT_EQ(converted, c.convertedRecords) << "format " << (int)c.format << " count " << c.count;
        // Only the first count records convert: the last one inside the count changes and the next
        // one does not.
        if (c.convertedRecords > 0 && c.convertedRecords < 128)
        {
            EXPECT_EQ(e->presets[c.convertedRecords - 1].controllers[ctl::kFilterType], 1.0f);
            EXPECT_EQ(e->presets[c.convertedRecords].controllers[ctl::kFilterType], 5.0f);
        }
    }
}

TEST(BankChunkLoad, SinglePatchGoesIntoItsSlotAndBecomesCurrent)
{
    auto source = std::make_unique<Vexo>();
    fillDistinctBank(*source);
    source->currentProgram = 5;
    std::memcpy(source->controllers, source->presets[5].controllers, sizeof(source->controllers));
    writeBankChunk(*source, true);
    const std::vector<uint8_t> chunk(g_pconfig, g_pconfig + kPatchChunkSize);

    auto e = std::make_unique<Vexo>();
    const auto before = bankBytes(*e);
    // With 1 the data is one patch. It lands in the slot named at offset 8, and unlike a bank
    // load, that slot becomes current.
    EXPECT_EQ(e->Load(chunk.data(), 1), 5);
    EXPECT_EQ(e->currentProgram, 5);
    EXPECT_EQ(e->bankInstalled, 1);
    EXPECT_EQ(std::memcmp(&e->presets[5], &source->presets[5], sizeof(preset)), 0);
    auto after = bankBytes(*e);
    // Slot 5 is put back to its earlier bytes, so the comparison covers every other slot.
    std::memcpy(after.data() + 5 * sizeof(preset), before.data() + 5 * sizeof(preset), sizeof(preset));
    EXPECT_EQ(after, before) << "only slot 5 changes";
}

TEST(BankChunkLoad, LegacySinglePatchConvertsOnlyItsModulationSlots)
{
    auto chunk = makeChunk(1, 1, 9, 20);
    preset& r = recordIn(chunk, 0);
    r.controllers[ctl::kModSources] = 6.0f;
    r.controllers[ctl::kModDests] = 3.0f;
    r.controllers[ctl::kArpMode] = 5.0f;
    r.controllers[ctl::kFilterType] = 3.0f;
    std::strcpy(r.fileName, "Old/Cello.sfz");
    std::strcpy(r.folder, "Old/");

    auto e = std::make_unique<Vexo>();
    std::strcpy(e->instrumentFolder, "/banks/");
    EXPECT_EQ(e->Load(chunk.data(), 1), 9);
    const preset& p = e->presets[9];
    // A legacy single patch converts only its modulation slots; arp mode, filter type and paths
    // are left as stored.
    EXPECT_EQ(p.controllers[ctl::kModSources], 7.0f / 23);
    EXPECT_EQ(p.controllers[ctl::kModDests], 1.0f);
    EXPECT_EQ(p.controllers[ctl::kArpMode], 5.0f);
    EXPECT_EQ(p.controllers[ctl::kFilterType], 3.0f);
    EXPECT_STREQ(p.fileName, "Old/Cello.sfz");
    EXPECT_STREQ(p.folder, "Old/");
}

TEST(BankChunkLoad, UnterminatedTextFieldsAreTerminated)
{
    // Format 21 skips conversion, so only termination is tested; memset leaves each field without
    // a terminator.
    auto chunk = makeChunk(128, 128, 0, 21);
    preset& r = recordIn(chunk, 0);
    std::memset(r.name, 'N', sizeof(r.name));
    std::memset(r.comment, 'C', sizeof(r.comment));
    std::memset(r.folder, 'F', sizeof(r.folder));
    std::memset(r.fileName, 'X', sizeof(r.fileName));

    auto e = std::make_unique<Vexo>();
    e->Load(chunk.data(), 0);
    const preset& p = e->presets[0];
    // The loader writes a terminator into the last byte of each text field, so each field reads as
    // its full length minus one.
    EXPECT_EQ(std::strlen(p.name), sizeof(p.name) - 1);
    EXPECT_EQ(std::strlen(p.comment), sizeof(p.comment) - 1);
    EXPECT_EQ(std::strlen(p.folder), sizeof(p.folder) - 1);
    EXPECT_EQ(std::strlen(p.fileName), sizeof(p.fileName) - 1);
}

TEST(BankChunkLoad, RefusedChunksLeaveTheBankUntouched)
{
    // Each case is too short for its kind, a patch chunk passed as a bank, or a patch whose slot
    // lies outside 0..127.
    struct Case { const char* what; size_t size; bool singlePatch; int current; };
    const Case cases[] = {
        {"empty", 0, false, 0},
        {"100 bytes", 100, false, 0},
        {"bank one byte short", kBankChunkSize - 1, false, 0},
        {"a patch chunk given as a bank", kPatchChunkSize, false, 0},
        {"patch one byte short", kPatchChunkSize - 1, true, 0},
        {"patch header only", kChunkHeaderSize, true, 0},
        {"patch slot -1", kPatchChunkSize, true, -1},
        {"patch slot 128", kPatchChunkSize, true, 128},
        {"patch slot far outside", kPatchChunkSize, true, 0x40000000},
    };
    for (const auto& c : cases)
    {
        auto chunk = makeChunk(128, 128, c.current, 21);
        recordIn(chunk, 0).controllers[ctl::kFilterCutoff] = 0.25f;
        auto e = std::make_unique<Vexo>();
        e->currentProgram = 17;
        const auto before = bankBytes(*e);
        // A refused chunk changes nothing: no record, no current program and no bankInstalled.
        EXPECT_FALSE(loadBankChunk(*e, chunk.data(), c.size, c.singlePatch)) << c.what;
        EXPECT_EQ(bankBytes(*e) == before, true) << c.what;
        EXPECT_EQ(e->currentProgram, 17) << c.what;
        EXPECT_EQ(e->bankInstalled, 0) << c.what;
    }
    auto e = std::make_unique<Vexo>();
    // Null data is refused even with a full bank size.
    EXPECT_FALSE(loadBankChunk(*e, nullptr, kBankChunkSize, false));
}

TEST(BankChunkLoad, PatchSlotOutsideTheBankIsNotInstalledByLoad)
{
    // -2147483647 - 1 spells INT_MIN, because the literal 2147483648 does not fit an int.
    for (int slot : {-1, 128, -2147483647 - 1})
    {
        auto chunk = makeChunk(1, 1, slot, 21);
        auto e = std::make_unique<Vexo>();
        const auto before = bankBytes(*e);
        // Load returns -1 for a slot outside the bank and installs nothing.
        EXPECT_EQ(e->Load(chunk.data(), 1), -1) << slot;
        EXPECT_TRUE(bankBytes(*e) == before) << slot;
        EXPECT_EQ(e->currentProgram, 0);
        EXPECT_EQ(e->bankInstalled, 0);
    }
}

TEST(BankChunkLoad, AcceptedChunksMayBeLonger)
{
    auto chunk = makeChunk(128, 128, 0, 21);
    // Bytes past the chunk size are ignored.
    chunk.resize(kBankChunkSize + 1000, 0xAB);
    auto e = std::make_unique<Vexo>();
    EXPECT_TRUE(loadBankChunk(*e, chunk.data(), chunk.size(), false));
    // The same bank buffer is also long enough to be read as a patch for slot 0, so it is accepted
    // that way too.
    EXPECT_TRUE(loadBankChunk(*e, chunk.data(), chunk.size(), true));
    EXPECT_EQ(e->currentProgram, 0);
}

TEST(StateRestore, SelectsTheSavedPatchOnlyInsideTheBank)
{
    struct Case { int32_t saved; int selected; };
    // Saved slots 0..127 become current; any other value keeps the previous program, 17.
    const Case cases[] = {{0, 0}, {77, 77}, {127, 127}, {128, 17}, {-1, 17}, {1 << 30, 17}};
    for (const auto& c : cases)
    {
        auto chunk = makeChunk(128, 128, c.saved, 21);
        std::strcpy(recordIn(chunk, 1).name, "Restored");
        auto e = std::make_unique<Vexo>();
        e->currentProgram = 17;
        // restoreBankState returns the program it leaves selected.
        EXPECT_EQ(restoreBankState(*e, chunk.data(), chunk.size()), c.selected) << c.saved;
        EXPECT_EQ(e->currentProgram, c.selected) << c.saved;
        // The bank itself is installed either way.
        EXPECT_STREQ(e->presets[1].name, "Restored");
        EXPECT_EQ(e->bankInstalled, 1);
    }
}

TEST(StateRestore, ShortBlobIsRefused)
{
    auto chunk = makeChunk(128, 128, 3, 21);
    std::strcpy(recordIn(chunk, 1).name, "Restored");
    auto e = std::make_unique<Vexo>();
    const auto before = bankBytes(*e);
    // Every size below a full bank is refused, including a patch chunk's size, and returns -1 with
    // the bank unchanged.
    for (size_t size : {(size_t)0, (size_t)100, kPatchChunkSize, kBankChunkSize - 1})
    {
        EXPECT_EQ(restoreBankState(*e, chunk.data(), size), -1) << size;
        EXPECT_TRUE(bankBytes(*e) == before) << size;
        EXPECT_EQ(e->currentProgram, 0);
        EXPECT_EQ(e->bankInstalled, 0);
    }
}
