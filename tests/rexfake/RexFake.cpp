// The stand-in REX run-time library (see RexFake.h). Builds without one entry point
// or without the version function come from REXFAKE_WITHOUT_PREVIEW_TEMPO and
// REXFAKE_WITHOUT_VERSION.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

#include "RexApi.h"
#include "RexFake.h"

// Exported entry points get C linkage and default visibility, so a dlsym lookup by their plain
// names finds them.
#define REXFAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// One created loop: the parsed fixture plus the output rate that REXSetOutputSampleRate sets,
// which starts at 44100 whatever the file's own rate is.
struct Loop
{
    RexFakeLoop data;
    int32_t outputRate = 44100;
};

// Replaced wholesale by RexFakeSetControl; until then the version reads rexPackVersion(1, 7, 0),
// and no failure rule can match because every zero-initialized rule has an empty name.
RexFakeControl control = {rexPackVersion(1, 7, 0), {}};
// Calls so far per entry point, for the occurrence of failure rules.
struct CallCount
{
    char call[32];
    int count;
};
// Sixteen slots, each claimed by the first entry point name that reaches it; once all are taken, a
// new name finds no slot, its n stays 0, and only occurrence-0 rules can fire for it.
CallCount callCounts[16];
// Every handle REXCreate has handed out and REXDelete has not yet freed; live() checks handles
// against this set, so an unknown pointer is never dereferenced.
std::set<Loop*> liveLoops;
std::string callLog;
// Set by a successful Open and cleared by Close or a failed Open; REXCreate returns 200 while it
// is false.
bool opened = false;

void logCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logCall(const char* format, ...)
{
    // vsnprintf cuts any line longer than 199 characters, and the log keeps the cut text.
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    callLog += line;
    callLog += '\n';
}

// The failure rule that applies to this call of `call`, or null when it goes through.
const RexFakeFailure* injectedFailure(const char* call)
{
    int n = 0;
    // Counting comes before rule matching: the slot already holding this name, or else the first
    // empty one, is bumped, so the nth call yields n. For example, the second REXCreate gives n =
    // 2 and fires a rule with occurrence 2.
    for (CallCount& c : callCounts)
        if (c.call[0] == 0 || std::strcmp(c.call, call) == 0)
        {
            std::snprintf(c.call, sizeof(c.call), "%s", call);
            n = ++c.count;
            break;
        }
    // The first matching rule of the four wins; occurrence 0 matches every call.
    for (const RexFakeFailure& rule : control.failures)
        if (rule.call[0] != 0 && std::strcmp(rule.call, call) == 0
            && (rule.occurrence == 0 || rule.occurrence == n))
            return &rule;
    return nullptr;
}

// Bytes are assembled little-endian, each cast through uint8_t first so a byte above 0x7f is not
// sign-extended into the upper bits.
int32_t readInt(const char* p)
{
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= (uint32_t)(uint8_t)p[b] << (8 * b);
    return (int32_t)v;
}

bool parseFixture(const char* buffer, int32_t size, RexFakeLoop& loop)
{
    // The header is 8 magic bytes plus four 32-bit numbers, 24 bytes in all; anything shorter is
    // rejected.
    if (buffer == nullptr || size < 24 || std::memcmp(buffer, kRexFakeMagic, 8) != 0)
        return false;
    loop.channels = readInt(buffer + 8);
    loop.sampleRate = readInt(buffer + 12);
    loop.sliceCount = readInt(buffer + 16);
    loop.ppqLength = readInt(buffer + 20);
    loop.slices.clear();
    // Only whole 8-byte pairs after the header become slices, and sliceCount is kept as stated.
    // For example, size 44 yields pairs at 24 and 32, and bytes 40 to 43 are ignored.
    for (int32_t at = 24; at + 8 <= size; at += 8)
        loop.slices.push_back({readInt(buffer + at), readInt(buffer + at + 4)});
    return true;
}

Loop* live(REXHandle handle)
{
    Loop* loop = static_cast<Loop*>(handle);
    return liveLoops.count(loop) != 0 ? loop : nullptr;
}

// A slice's length at the current output rate.
int32_t outputFrames(const Loop& loop, const RexFakeSlice& slice)
{
    // A non-positive file rate skips the division. Example: 1000 frames at 48000 rendered at 44100
    // gives llround(918.75) = 919.
    if (loop.outputRate == loop.data.sampleRate || loop.data.sampleRate <= 0)
        return slice.frames;
    return (int32_t)std::llround((double)slice.frames * loop.outputRate / loop.data.sampleRate);
}

void fillInfo(const RexFakeLoop& data, REXInfo* info)
{
    *info = REXInfo{};
    info->channels = data.channels;
    info->sampleRate = data.sampleRate;
    info->sliceCount = data.sliceCount;
    info->otherA[0] = info->otherA[1] = 120000;
    info->ppqLength = data.ppqLength;
    info->otherB[0] = info->otherB[1] = 4;
    info->otherB[2] = 16;
}
} // namespace

REXFAKE_EXPORT void RexFakeSetControl(const RexFakeControl* next)
{
    // A new control also zeroes every call count and clears the log, so occurrences count again
    // from 1.
    control = *next;
    std::memset(callCounts, 0, sizeof(callCounts));
    callLog.clear();
}

REXFAKE_EXPORT const char* RexFakeCallLog()
{
    return callLog.c_str();
}

#ifndef REXFAKE_WITHOUT_VERSION
REXFAKE_EXPORT uint32_t REXLibraryVersion()
{
    return control.version;
}
#endif

REXFAKE_EXPORT bool Open()
{
    logCall("Open");
    // Any matching rule makes Open return false; the rule's code is never used here.
    opened = injectedFailure("Open") == nullptr;
    return opened;
}

REXFAKE_EXPORT void Close()
{
    logCall("Close");
    opened = false;
}

REXFAKE_EXPORT REXError REXCreate(REXHandle* handle, const char* buffer, int32_t size,
                                  REXCreateCallback callback, void* userData)
{
    logCall("REXCreate %d %s %s", size, callback != nullptr ? "callback" : "null",
            userData != nullptr ? "data" : "null");
    // The injected failure is checked before the open state and the arguments, so its code comes
    // back even for bad input; the call is still logged and counted.
    if (const RexFakeFailure* failure = injectedFailure("REXCreate"))
        return failure->code;
    if (!opened)
        return 200;
    if (handle == nullptr)
        return kREXErrorInvalidArgument;
    // Allocated before parsing and deleted if parsing fails, so only parsed loops ever join
    // liveLoops.
    Loop* loop = new Loop;
    if (!parseFixture(buffer, size, loop->data))
    {
        delete loop;
        return kREXErrorFileCorrupt;
    }
    liveLoops.insert(loop);
    *handle = loop;
    return kREXErrorNoError;
}

REXFAKE_EXPORT void REXDelete(REXHandle* handle)
{
    logCall("REXDelete");
    if (handle == nullptr)
        return;
    // An unknown handle is left unfreed, but the caller's pointer is still set to null.
    if (Loop* loop = live(*handle))
    {
        liveLoops.erase(loop);
        delete loop;
    }
    *handle = nullptr;
}

REXFAKE_EXPORT REXError REXGetInfo(REXHandle handle, int32_t infoSize, REXInfo* info)
{
    logCall("REXGetInfo %d", infoSize);
    if (const RexFakeFailure* failure = injectedFailure("REXGetInfo"))
        return failure->code;
    const Loop* loop = live(handle);
    if (loop == nullptr)
        return kREXErrorInvalidHandle;
    // The size must equal sizeof(REXInfo) exactly and is checked only after the handle.
    if (infoSize != (int32_t)sizeof(REXInfo) || info == nullptr)
        return kREXErrorInvalidSize;
    fillInfo(loop->data, info);
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXGetInfoFromBuffer(int32_t bufferSize, const char* buffer, int32_t infoSize,
                                             REXInfo* info)
{
    logCall("REXGetInfoFromBuffer %d %d", bufferSize, infoSize);
    if (const RexFakeFailure* failure = injectedFailure("REXGetInfoFromBuffer"))
        return failure->code;
    RexFakeLoop data;
    // Here the buffer is parsed before the size is checked, so a corrupt buffer reports
    // kREXErrorFileCorrupt even when infoSize is also wrong.
    if (!parseFixture(buffer, bufferSize, data))
        return kREXErrorFileCorrupt;
    if (infoSize != (int32_t)sizeof(REXInfo) || info == nullptr)
        return kREXErrorInvalidSize;
    fillInfo(data, info);
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXGetCreatorInfo(REXHandle handle, int32_t bufferSize, void* buffer)
{
    logCall("REXGetCreatorInfo %d", bufferSize);
    if (const RexFakeFailure* failure = injectedFailure("REXGetCreatorInfo"))
        return failure->code;
    if (live(handle) == nullptr)
        return kREXErrorInvalidHandle;
    if (buffer == nullptr || bufferSize < 1)
        return kREXErrorInvalidSize;
    // The whole buffer is zeroed, then snprintf keeps at most bufferSize - 1 characters plus the
    // terminator.
    std::memset(buffer, 0, (size_t)bufferSize);
    std::snprintf(static_cast<char*>(buffer), (size_t)bufferSize, "made for the tests");
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXGetSliceInfo(REXHandle handle, int32_t sliceIndex, int32_t infoSize,
                                        REXSliceInfo* info)
{
    logCall("REXGetSliceInfo %d %d", sliceIndex, infoSize);
    if (const RexFakeFailure* failure = injectedFailure("REXGetSliceInfo"))
        return failure->code;
    const Loop* loop = live(handle);
    if (loop == nullptr)
        return kREXErrorInvalidHandle;
    if (infoSize != (int32_t)sizeof(REXSliceInfo) || info == nullptr)
        return kREXErrorInvalidSize;
    // The index is bounded by the slices actually parsed, not by sliceCount, so slices claimed but
    // absent are invalid.
    if (sliceIndex < 0 || sliceIndex >= (int32_t)loop->data.slices.size())
        return kREXErrorInvalidSlice;
    const RexFakeSlice& slice = loop->data.slices[(size_t)sliceIndex];
    info->ppqPosition = slice.ppqPosition;
    info->sampleLength = outputFrames(*loop, slice);
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXSetOutputSampleRate(REXHandle handle, int32_t sampleRate)
{
    logCall("REXSetOutputSampleRate %d", sampleRate);
    if (const RexFakeFailure* failure = injectedFailure("REXSetOutputSampleRate"))
        return failure->code;
    Loop* loop = live(handle);
    if (loop == nullptr)
        return kREXErrorInvalidHandle;
    // Both bounds are inclusive; on rejection the loop keeps its previous output rate.
    if (sampleRate < 11025 || sampleRate > 1000000)
        return kREXErrorInvalidSampleRate;
    loop->outputRate = sampleRate;
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXRenderSlice(REXHandle handle, int32_t sliceIndex, int32_t frames,
                                       float* buffers[2])
{
    logCall("REXRenderSlice %d %d %s", sliceIndex, frames,
            buffers != nullptr && buffers[1] != nullptr ? "stereo" : "mono");
    if (const RexFakeFailure* failure = injectedFailure("REXRenderSlice"))
        return failure->code;
    const Loop* loop = live(handle);
    if (loop == nullptr)
        return kREXErrorInvalidHandle;
    if (sliceIndex < 0 || sliceIndex >= (int32_t)loop->data.slices.size())
        return kREXErrorInvalidSlice;
    // Only exactly two channels counts as stereo; any other count fills buffers[0] alone.
    const bool stereo = loop->data.channels == 2;
    if (buffers == nullptr || buffers[0] == nullptr || (stereo && buffers[1] == nullptr))
        return kREXErrorInvalidArgument;
    // The frame count must equal the slice's length at the current output rate; a count too large
    // or too small both give kREXErrorBufferTooSmall.
    if (frames != outputFrames(*loop, loop->data.slices[(size_t)sliceIndex]))
        return kREXErrorBufferTooSmall;
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
        for (int32_t k = 0; k < frames; ++k)
            buffers[c][k] = rexFakeSample(sliceIndex, k, c);
    return kREXErrorNoError;
}

// The preview calls only log: they are not counted, take no injected failure and check no handle.
REXFAKE_EXPORT REXError REXStartPreview(REXHandle)
{
    logCall("REXStartPreview");
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXStopPreview(REXHandle)
{
    logCall("REXStopPreview");
    return kREXErrorNoError;
}

REXFAKE_EXPORT REXError REXRenderPreviewBatch(REXHandle, int32_t frames, float* buffers[2])
{
    logCall("REXRenderPreviewBatch %d", frames);
    return kREXErrorNoError;
}

#ifndef REXFAKE_WITHOUT_PREVIEW_TEMPO
REXFAKE_EXPORT REXError REXSetPreviewTempo(REXHandle, int32_t tempo)
{
    logCall("REXSetPreviewTempo %d", tempo);
    return kREXErrorNoError;
}
#endif
