// The calling interface of the REX run-time library: the records it fills, its
// result codes and the types of the entry points looked up by name. Both the loader
// and any library that stands in for the real one build against these declarations.
#pragma once

#include <cstdint>

// Result of every call that reports one; 1 means success.
using REXError = int32_t;

enum : REXError
{
    kREXErrorNoError = 1,
    kREXErrorOperationAbortedByUser = 2,
    kREXErrorNoCreatorInfoAvailable = 3,
    kREXErrorDLLNotFound = 101,      // also a damaged library, a missing entry point, a refusing "Open"
    kREXErrorDLLTooOld = 102,
    kREXErrorDLLTooNew = 104,
    kREXErrorFileCorrupt = 106,
    kREXErrorDLLAlreadyLoaded = 201,
    kREXErrorInvalidHandle = 202,
    kREXErrorInvalidSize = 203,
    kREXErrorInvalidArgument = 204,
    kREXErrorInvalidSlice = 205,
    kREXErrorInvalidSampleRate = 206,
    kREXErrorBufferTooSmall = 207,
    kREXErrorUndefined = 666,
};

// Opaque object the library creates for one loop.
using REXHandle = void*;

// File information: nine 32-bit fields. The import reads four of them.
struct REXInfo
{
    int32_t channels;       // 1 = mono, 2 = stereo
    int32_t sampleRate;     // Hz
    int32_t sliceCount;
    int32_t otherA[2];
    int32_t ppqLength;      // loop length in PPQ units
    int32_t otherB[3];
};
static_assert(sizeof(REXInfo) == 36, "REXInfo is passed by size to the library");

// One slice: where it starts in the loop and how long its audio is.
struct REXSliceInfo
{
    int32_t ppqPosition;    // PPQ units from the loop start
    int32_t sampleLength;   // frames at the current output sample rate
};
static_assert(sizeof(REXSliceInfo) == 8, "REXSliceInfo is passed by size to the library");

// Progress callback of REXCreate; the import passes none.
using REXCreateCallback = int32_t (*)(int32_t percentFinished, void* userData);

using RexOpenFn = bool (*)();
using RexCloseFn = void (*)();
using REXCreateFn = REXError (*)(REXHandle* handle, const char* buffer, int32_t size,
                                 REXCreateCallback callback, void* userData);
using REXDeleteFn = void (*)(REXHandle* handle);
using REXGetInfoFn = REXError (*)(REXHandle handle, int32_t infoSize, REXInfo* info);
using REXGetInfoFromBufferFn = REXError (*)(int32_t bufferSize, const char* buffer,
                                            int32_t infoSize, REXInfo* info);
using REXGetCreatorInfoFn = REXError (*)(REXHandle handle, int32_t bufferSize, void* buffer);
using REXGetSliceInfoFn = REXError (*)(REXHandle handle, int32_t sliceIndex, int32_t infoSize,
                                       REXSliceInfo* info);
using REXSetOutputSampleRateFn = REXError (*)(REXHandle handle, int32_t sampleRate);
// buffers: left and right output; the right one is null for a mono loop.
using REXRenderSliceFn = REXError (*)(REXHandle handle, int32_t sliceIndex, int32_t frames,
                                      float* buffers[2]);
using REXStartPreviewFn = REXError (*)(REXHandle handle);
using REXStopPreviewFn = REXError (*)(REXHandle handle);
using REXRenderPreviewBatchFn = REXError (*)(REXHandle handle, int32_t frames, float* buffers[2]);
using REXSetPreviewTempoFn = REXError (*)(REXHandle handle, int32_t tempo);

// The library's version: major in the top byte, minor in bits 20..23, fix in bits 16..19.
using RexVersionFn = uint32_t (*)();

// Exported name of the version function; a library without it counts as version 0.
constexpr const char* kRexVersionEntry = "REXLibraryVersion";

constexpr uint32_t rexPackVersion(uint32_t major, uint32_t minor, uint32_t fix)
{
    return (major << 24) | ((minor & 15u) << 20) | ((fix & 15u) << 16);
}
