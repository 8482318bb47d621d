// Importing a REX, RX2 or RCY loop as slice regions through the REX run-time library.
// Slice i plays on key 36 + i; one more record on key 35 stands for the whole loop
// and plays the slices one after another in tempo.
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "LoadScope.h"
#include "RexLibrary.h"
#include "Vexo.h"

namespace
{
constexpr int kFirstSliceKey = 36;
constexpr uint8_t kWholeLoopKey = 35;
constexpr uint8_t kUnreachableKey = 255;     // above every MIDI note
constexpr int32_t kInfoSampleRate = 44100;   // output rate while the file is inspected
constexpr int32_t kCreatorInfoBytes = 1280;
constexpr int32_t kMaxSlices = 4096;
constexpr int32_t kMaxSliceFrames = 1 << 23;  // about three minutes at 44.1 kHz
// All slices together: 2^27 frames, a gigabyte of stereo floats, far beyond any real loop.
constexpr int64_t kMaxLoopFrames = int64_t(1) << 27;
constexpr int32_t kRenderSlack = 1000;       // zeroed floats after a rendered slice
constexpr int32_t kZeroFrames = 256;         // silent frames after an interleaved slice

// Releases the library on every way out of an import that loaded it.
struct LibraryUse
{
    ~LibraryUse() { UnloadRexLibrary(); }
};

// Deletes the library's loop object on every way out once it exists.
struct LoopObject
{
    const RexEntryPoints& rex;
    REXHandle handle = nullptr;
    bool created = false;
    ~LoopObject()
    {
        if (created)
            rex.REXDelete(&handle);
    }
};

// The whole file in memory, or null on a seek, size, allocation or read failure.
// Closes the file either way.
std::unique_ptr<char[]> readImage(std::FILE* file, int32_t& size)
{
    std::unique_ptr<char[]> image;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    // The library takes the length as a 32-bit number.
    if (length >= 0 && length <= INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0)
    {
        image.reset(new (std::nothrow) char[length > 0 ? (size_t)length : 1]);
        if (image != nullptr && std::fread(image.get(), 1, (size_t)length, file) != (size_t)length)
            image.reset();
    }
    std::fclose(file);
    size = (int32_t)length;
    return image;
}

uint8_t sliceKey(int32_t slice)
{
    // Slices past the top of the keyboard stay reachable only through the whole loop.
    const int32_t key = kFirstSliceKey + slice;
    return key <= 127 ? (uint8_t)key : kUnreachableKey;
}

// The slices' positions and lengths, asked for before anything is allocated. The list
// ends at the first slice the library fails on or whose length cannot be a slice; the
// conversion stops there.
std::vector<REXSliceInfo> sliceInfos(const RexEntryPoints& rex, REXHandle handle, int32_t count)
{
    std::vector<REXSliceInfo> slices;
    slices.reserve((size_t)count);
    for (int32_t i = 0; i < count; ++i)
    {
        REXSliceInfo slice{};
        if (rex.REXGetSliceInfo(handle, i, (int32_t)sizeof(REXSliceInfo), &slice) != kREXErrorNoError)
            break;
        if (slice.sampleLength < 0 || slice.sampleLength > kMaxSliceFrames)
            break;
        slices.push_back(slice);
    }
    return slices;
}

// Renders slice `index` into `r`. False when the library fails.
bool convertSlice(const RexEntryPoints& rex, REXHandle handle, int32_t index, const REXSliceInfo& slice,
                  int32_t channels, region& r)
{
    const int32_t frames = slice.sampleLength;
    std::unique_ptr<float[]> left(new float[(size_t)frames + kRenderSlack]());
    std::unique_ptr<float[]> right(channels == 2 ? new float[(size_t)frames + kRenderSlack]() : nullptr);
    float* buffers[2] = {left.get(), right.get()};
    if (rex.REXRenderSlice(handle, index, frames, buffers) != kREXErrorNoError)
        return false;

    if (channels == 1)
    {
        r.samples = left.release();
    }
    else
    {
        // Interleaved, with the zero frames after the slice carried along.
        const size_t total = (size_t)frames + kZeroFrames;
        float* interleaved = new float[2 * total];
        for (size_t k = 0; k < total; ++k)
        {
            interleaved[2 * k] = left[k];
            interleaved[2 * k + 1] = right[k];
        }
        r.samples = interleaved;
    }
    r.ppqPosition = slice.ppqPosition;
    r.channels = channels;
    r.frames = frames;
    r.sampleWidth = 32;
    return true;
}
} // namespace

void Vexo::ImportRex(std::FILE* file)
{
    if (file == nullptr)
        return;
    // Errors wait for the end of the import, or of the load it is part of.
    vexo::LoadScope load(*this);

    const REXError loaded = LoadRexLibrary();
    if (loaded != kREXErrorNoError)
    {
        ShowRexError(loaded);
        std::fclose(file);
        return;
    }
    LibraryUse libraryUse;
    const RexEntryPoints& rex = *RexLibrary();

    int32_t imageSize = 0;
    const std::unique_ptr<char[]> image = readImage(file, imageSize);
    if (image == nullptr)
        return;

    LoopObject loop{rex};
    const REXError created = rex.REXCreate(&loop.handle, image.get(), imageSize, nullptr, nullptr);
    if (created != kREXErrorNoError)
    {
        ShowRexError(created);
        return;
    }
    loop.created = true;

    REXInfo info{};
    REXError result = rex.REXSetOutputSampleRate(loop.handle, kInfoSampleRate);
    if (result == kREXErrorNoError)
        result = rex.REXGetInfo(loop.handle, (int32_t)sizeof(REXInfo), &info);
    if (result != kREXErrorNoError)
    {
        ShowRexError(result);
        return;
    }

    // Read and dropped; a file without it is fine.
    char creatorInfo[kCreatorInfoBytes];
    result = rex.REXGetCreatorInfo(loop.handle, kCreatorInfoBytes, creatorInfo);
    if (result != kREXErrorNoError && result != kREXErrorNoCreatorInfoAvailable)
        ShowRexError(result);

    // Slices are rendered at the file's own rate; when the library refuses it they
    // come at the rate set above and are recorded at that rate.
    double sliceRate = info.sampleRate;
    result = rex.REXSetOutputSampleRate(loop.handle, info.sampleRate);
    if (result != kREXErrorNoError)
    {
        ShowRexError(result);
        sliceRate = kInfoSampleRate;
    }

    const int32_t sliceCount = info.sliceCount;
    const int32_t channels = info.channels;
    if (sliceCount < 1 || sliceCount > kMaxSlices || (channels != 1 && channels != 2))
    {
        rexSliceCount = 0;
        return;
    }

    const std::vector<REXSliceInfo> slices = sliceInfos(rex, loop.handle, sliceCount);
    int64_t totalFrames = 0;
    for (const REXSliceInfo& slice : slices)
        totalFrames += slice.sampleLength;
    if (totalFrames > kMaxLoopFrames)
    {
        rexSliceCount = 0;
        ShowRexError(kREXErrorFileCorrupt);
        return;
    }

    FreeRegions();
    regions = new region[(size_t)sliceCount + 1];
    regionCount = 0;

    for (int32_t i = 0; i < sliceCount; ++i)
    {
        region& r = regions[i];
        regionCount = i + 1;
        r.loKey = r.hiKey = r.keyCenter = sliceKey(i);
        r.sampleRate = sliceRate;
        r.channels = channels;
        r.sampleWidth = 32;
        // A failing slice ends the conversion: the loop is incomplete, so no
        // whole-loop record is added, but the slices so far stay playable.
        if ((size_t)i >= slices.size() || !convertSlice(rex, loop.handle, i, slices[(size_t)i], channels, r))
            return;
    }

    rexSliceCount = regionCount;
    region& whole = regions[rexSliceCount];
    whole.loKey = whole.hiKey = whole.keyCenter = kWholeLoopKey;
    whole.wholeLoop = 1;
    whole.ppqPosition = info.ppqLength;
    whole.sampleRate = sliceRate;
    whole.channels = channels;
    whole.sampleWidth = 32;
    ++regionCount;
}
