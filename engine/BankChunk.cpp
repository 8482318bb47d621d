// Writing the bank chunk, and installing one into the bank with the conversion of
// records saved by older versions.
#include "BankChunk.h"

#include <cstring>

#include "ControllerIds.h"

uint8_t g_pconfig[kBankChunkSize];

namespace
{
void putInt(uint8_t* chunk, size_t offset, int32_t value)
{
    const auto v = (uint32_t)value;
    chunk[offset] = (uint8_t)v;
    chunk[offset + 1] = (uint8_t)(v >> 8);
    chunk[offset + 2] = (uint8_t)(v >> 16);
    chunk[offset + 3] = (uint8_t)(v >> 24);
}

// Older versions numbered the modulation sources differently: old index -> choice index.
// Old indexes past the end of the table, and negative ones, become 24.
constexpr int kLegacySourceRemap[26] = {
    0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 24, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 22, 24, 21,
};
constexpr int kLegacySourceUnknown = 24;

// Older arpeggiator modes 0..6 -> today's normalised "Arp Mode" value; others give 0.
constexpr float kLegacyArpMode[7] = {0.801f, 0.0f, 0.601f, 0.0f, 0.401f, 1.0f, 0.201f};

using ctl::kArpMode;
using ctl::kFilterType;
constexpr int kModSrc = ctl::kModSources;
constexpr int kModDst = ctl::kModDests;
constexpr int kLegacyModSlots = 12;

// The integer an older version stored as a float choice (value + epsilon, truncated).
// Values that no int holds (huge, infinite, NaN) give -1, which no table uses.
int storedChoice(float value, double epsilon)
{
    const double v = (double)value + epsilon;
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return -1;
    return (int)v;
}

void convertModulationSlots(preset& p)
{
    for (int slot = 0; slot < kLegacyModSlots; ++slot)
    {
        float& dest = p.controllers[kModDst + slot];
        dest = (float)Vexo::mmDestFrom(storedChoice(dest, 0.001)) / 31.0f;

        float& source = p.controllers[kModSrc + slot];
        // A negative old source (-1 was "none") counts as negative, not as source 0.
        const int old = source < 0 ? -1 : storedChoice(source, 0.001);
        const int choice = old >= 0 && old < 26 ? kLegacySourceRemap[old] : kLegacySourceUnknown;
        source = (float)choice / 23.0f;
    }
}

void convertArpModeAndFilterType(preset& p)
{
    float& mode = p.controllers[kArpMode];
    const int m = storedChoice(mode, 0.0001);
    mode = m >= 0 && m < 7 ? kLegacyArpMode[m] : 0.0f;

    p.controllers[kFilterType] = p.controllers[kFilterType] / 5;
}

// Older banks kept a full path in the file name; the instrument is now looked for in
// the folder named like the bank file.
void rewriteFolder(preset& p, const char* instrumentFolder)
{
    if (p.fileName[0] == 0)
        return;
    const char* slash = std::strrchr(p.fileName, '/');
    if (slash != nullptr)
    {
        const size_t length = std::strlen(slash + 1);
        std::memmove(p.fileName, slash + 1, length);
        std::memset(p.fileName + length, 0, sizeof(p.fileName) - length);
    }
    const size_t folderLength = strnlen(instrumentFolder, sizeof(Vexo::instrumentFolder) - 1);
    std::memset(p.folder, 0, sizeof(p.folder));
    std::memcpy(p.folder, instrumentFolder, folderLength);
}

// Text fields from outside need not be terminated; everything that reads them
// expects C strings within their fields.
void terminateTexts(preset& p)
{
    p.name[sizeof(p.name) - 1] = 0;
    p.comment[sizeof(p.comment) - 1] = 0;
    p.folder[sizeof(p.folder) - 1] = 0;
    p.fileName[sizeof(p.fileName) - 1] = 0;
}

bool insideBank(int32_t index)
{
    return index >= 0 && index < Vexo::kBankSize;
}
} // namespace

int32_t readChunkInt(const uint8_t* chunk, size_t offset)
{
    const uint32_t v = (uint32_t)chunk[offset] | (uint32_t)chunk[offset + 1] << 8 |
                       (uint32_t)chunk[offset + 2] << 16 | (uint32_t)chunk[offset + 3] << 24;
    return (int32_t)v;
}

preset& chunkCurrentRecord(Vexo& engine)
{
    return engine.presets[insideBank(engine.currentProgram) ? engine.currentProgram : 0];
}

ChunkHeaderValues engineHeaderValues(const Vexo& engine)
{
    return {engine.polyphony, engine.bendRangeUp, engine.bendRangeDown};
}

size_t writeBankChunk(Vexo& engine, bool singlePatch)
{
    return writeBankChunk(engine, singlePatch, engineHeaderValues(engine));
}

size_t writeBankChunk(Vexo& engine, bool singlePatch, const ChunkHeaderValues& header)
{
    preset& record = chunkCurrentRecord(engine);
    const int current = (int)(&record - engine.presets);
    // The file and the state hold what is heard, also controls moved since the last
    // program change.
    std::memcpy(record.controllers, engine.controllers, sizeof(record.controllers));

    const size_t size = singlePatch ? kPatchChunkSize : kBankChunkSize;
    std::memset(g_pconfig, 0, size);
    putInt(g_pconfig, kChunkControllerCount, kChunkControllers);
    putInt(g_pconfig, kChunkRecordCount, singlePatch ? 1 : Vexo::kBankSize);
    putInt(g_pconfig, kChunkCurrentPatch, current);
    putInt(g_pconfig, kChunkPolyphony, header.polyphony);
    putInt(g_pconfig, kChunkBendUp, header.bendRangeUp);
    putInt(g_pconfig, kChunkBendDown, header.bendRangeDown);
    g_pconfig[kChunkFormat] = kChunkFormatWritten;
    putInt(g_pconfig, kChunkPatchVersion, engine.patchVersion);

    if (singlePatch)
        std::memcpy(g_pconfig + kChunkHeaderSize, &record, sizeof(preset));
    else
        std::memcpy(g_pconfig + kChunkHeaderSize, engine.presets, (size_t)Vexo::kBankSize * sizeof(preset));
    return size;
}

bool bankChunkAcceptable(const void* chunk, size_t size, bool singlePatch)
{
    if (chunk == nullptr)
        return false;
    if (!singlePatch)
        return size >= kBankChunkSize;
    return size >= kPatchChunkSize &&
           insideBank(readChunkInt(static_cast<const uint8_t*>(chunk), kChunkCurrentPatch));
}

bool loadBankChunk(Vexo& engine, const void* chunk, size_t size, bool singlePatch)
{
    if (!bankChunkAcceptable(chunk, size, singlePatch))
        return false;
    engine.Load(chunk, singlePatch ? 1u : 0u);
    return true;
}

int restoreBankState(Vexo& engine, const void* data, size_t size)
{
    if (!bankChunkAcceptable(data, size, false))
        return -1;
    const int current = engine.Load(data, 0);
    if (insideBank(current))
        engine.currentProgram = current;
    return engine.currentProgram;
}

// The caller guarantees a full chunk: a whole bank for program 0, one record otherwise.
// Returns the chunk's current patch index; a single patch naming a slot outside the bank
// is not installed and gives -1.
int Vexo::Load(const void* chunk, unsigned program)
{
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    const int32_t current = readChunkInt(bytes, kChunkCurrentPatch);
    const bool legacy = (int8_t)bytes[kChunkFormat] <= kChunkLastLegacyFormat;

    if (program == 0)
    {
        std::memcpy(presets, bytes + kChunkHeaderSize, (size_t)kBankSize * sizeof(preset));
        for (int s = 0; s < kBankSize; ++s)
            terminateTexts(presets[s]);
        if (legacy)
        {
            int32_t count = readChunkInt(bytes, kChunkRecordCount);
            if (count > kBankSize)
                count = kBankSize;
            for (int r = 0; r < count; ++r)
                rewriteFolder(presets[r], instrumentFolder);
            for (int r = 0; r < count; ++r)
            {
                convertModulationSlots(presets[r]);
                convertArpModeAndFilterType(presets[r]);
            }
        }
        bankInstalled = 1;
        return current;
    }

    if (!insideBank(current))
        return -1;
    preset& record = presets[current];
    std::memcpy(&record, bytes + kChunkHeaderSize, sizeof(preset));
    terminateTexts(record);
    if (legacy)
        convertModulationSlots(record);
    currentProgram = current;
    bankInstalled = 1;
    return current;
}
