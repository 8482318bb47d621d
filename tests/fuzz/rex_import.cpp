// Arbitrary bytes as a REX loop imported through the stand-in REX library. The first
// four bytes steer the library: which entry point fails (0 = none), on which call, and
// with which code; the rest is the loop file.
#include <dlfcn.h>
#include <stdio.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "Alert.h"
#include "FuzzSupport.h"
#include "RexFake.h"
#include "RexLibrary.h"

namespace
{
namespace fs = std::filesystem;

int g_alerts = 0;
void countAlert(const char*, const char*) { ++g_alerts; }

const char* const kCalls[] = {"Open", "REXCreate", "REXSetOutputSampleRate", "REXGetInfo",
                              "REXGetCreatorInfo", "REXGetSliceInfo", "REXRenderSlice"};

// The stand-in, placed where the loader looks and held open so that its steering
// survives the loader's loading and unloading.
RexFakeSetControlFn library()
{
    static RexFakeSetControlFn set = [] {
        const fs::path folder = fs::absolute("rex_import-library");
        fs::create_directories(folder / "Rex");
        const fs::path placed = folder / "Rex" / "REX Shared Library.so";
        fs::copy_file(REXFAKE_PATH, placed, fs::copy_options::overwrite_existing);
        SetRexSearchFolders({folder.string()});
        setAlertHandler(countAlert);
        void* handle = dlopen(placed.c_str(), RTLD_NOW | RTLD_LOCAL);
        fuzz::require(handle != nullptr);
        return reinterpret_cast<RexFakeSetControlFn>(dlsym(handle, "RexFakeSetControl"));
    }();
    return set;
}

int32_t readInt(const uint8_t* p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// Frames the loop asks for at a given output rate, counted as the stand-in reports them,
// up to the first slice the import stops at.
double askedFrames(const uint8_t* file, size_t size, double outputRate)
{
    if (size < 24 || std::memcmp(file, kRexFakeMagic, 8) != 0)
        return 0;
    const int32_t rate = readInt(file + 12);
    const int32_t count = readInt(file + 16);
    double total = 0;
    for (size_t at = 24, i = 0; at + 8 <= size && (int32_t)i < count; at += 8, ++i)
    {
        double frames = readInt(file + at + 4);
        if (rate > 0 && outputRate != rate)
            frames = std::llround(frames * outputRate / rate);
        if (frames < 0 || frames > (1 << 23))
            break;
        total += frames;
    }
    return total;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t* file = data + 4;
    const size_t fileSize = size - 4;
    // Loops that pass the import's limit but take long to render are left out; loops past
    // it are tried, as they must be refused before anything is rendered.
    constexpr double kLimit = double(1 << 27);
    constexpr double kAffordable = double(1 << 20);
    const uint8_t* header = fileSize >= 16 ? file : nullptr;
    const double rate = header != nullptr ? readInt(header + 12) : 44100;
    for (double outputRate : {44100.0, rate})
    {
        const double asked = askedFrames(file, fileSize, outputRate);
        if (asked > kAffordable && asked <= kLimit)
            return 0;
    }

    RexFakeControl control = {rexPackVersion(1, 7, 0), {}};
    if (data[0] != 0)
    {
        std::snprintf(control.failures[0].call, sizeof(control.failures[0].call), "%s",
                      kCalls[data[0] % (sizeof(kCalls) / sizeof(kCalls[0]))]);
        control.failures[0].occurrence = data[1] % 8;
        control.failures[0].code = (int32_t)(data[2] | data[3] << 8);
    }
    library()(&control);

    static Vexo* e = new Vexo();
    e->FreeRegions();
    g_alerts = 0;
    std::FILE* f = fmemopen(const_cast<uint8_t*>(file), fileSize, "rb");
    fuzz::require(f != nullptr || fileSize == 0);
    if (f == nullptr)
        return 0;
    e->ImportRex(f);

    fuzz::require(g_alerts <= 1);
    fuzz::require(RexLoadCount() == 0 && RexLibrary() == nullptr);
    fuzz::require(e->regionCount >= 0 && e->regionCount <= 4097);
    fuzz::require(e->regionCount == 0 || e->regions != nullptr);
    int64_t frames = 0;
    for (int i = 0; i < e->regionCount; ++i)
    {
        const region& r = e->regions[i];
        fuzz::require(r.frames >= 0 && (r.samples != nullptr || r.frames == 0));
        frames += r.frames;
        if (r.wholeLoop != 0)
            fuzz::require(i == e->rexSliceCount && i == e->regionCount - 1);
    }
    fuzz::require(frames <= (int64_t(1) << 27));
    e->FreeRegions();
    return 0;
}
