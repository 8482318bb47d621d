// The bank chunk: a 40-byte little-endian header followed by preset records. It is
// the plug-in state and the payload of patch (FXP) and bank (FXB) files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Vexo.h"

constexpr size_t kChunkHeaderSize = 40;
constexpr size_t kBankChunkSize = kChunkHeaderSize + (size_t)Vexo::kBankSize * sizeof(preset);
constexpr size_t kPatchChunkSize = kChunkHeaderSize + sizeof(preset);
static_assert(kBankChunkSize == 1635880, "bank chunk size is part of the file format");
static_assert(kPatchChunkSize == 12820, "patch chunk size is part of the file format");

// Header fields, by byte offset.
constexpr size_t kChunkControllerCount = 0;
constexpr size_t kChunkRecordCount = 4;
constexpr size_t kChunkCurrentPatch = 8;
constexpr size_t kChunkPolyphony = 12;
constexpr size_t kChunkBendUp = 16;
constexpr size_t kChunkBendDown = 20;
constexpr size_t kChunkFormat = 24;
constexpr size_t kChunkPatchVersion = 32;

constexpr int32_t kChunkControllers = 337;
constexpr uint8_t kChunkFormatWritten = 21;
// Records of this format and below are converted on loading.
constexpr int kChunkLastLegacyFormat = 20;

// Staging buffer shared by the state writer and the file writer (message thread only).
extern uint8_t g_pconfig[kBankChunkSize];

// The record that the writer names current and fills with the live controllers.
preset& chunkCurrentRecord(Vexo& engine);

// The header's engine values. They are written but never read back.
struct ChunkHeaderValues
{
    int32_t polyphony;
    int32_t bendRangeUp;
    int32_t bendRangeDown;
};

// The engine's own fields: for a writer on the thread that owns the engine.
ChunkHeaderValues engineHeaderValues(const Vexo& engine);

// Copies the live controllers into the current record, then builds the chunk of the
// whole bank (or of the current record alone) in g_pconfig, with the header values
// given (or the engine's own). Returns its size.
size_t writeBankChunk(Vexo& engine, bool singlePatch, const ChunkHeaderValues& header);
size_t writeBankChunk(Vexo& engine, bool singlePatch);

int32_t readChunkInt(const uint8_t* chunk, size_t offset);

// Whether `size` bytes at `chunk` can be installed: long enough for a bank (or for one
// record), and for a single patch a slot index inside the bank.
bool bankChunkAcceptable(const void* chunk, size_t size, bool singlePatch);

// Checks the chunk, then installs it with Vexo::Load. Returns false when the chunk is
// refused and nothing was touched.
bool loadBankChunk(Vexo& engine, const void* chunk, size_t size, bool singlePatch);

// The engine's half of a state restore: installs a whole bank from the blob and makes
// its current patch the engine's current program when that index lies inside the bank
// (otherwise the program stays). Returns the program to select, or -1 when the blob is
// refused and nothing was touched.
int restoreBankState(Vexo& engine, const void* data, size_t size);
