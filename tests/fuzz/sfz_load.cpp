// Arbitrary bytes as an SFZ instrument (and, from the first "RIFF" on, as one of its
// samples), loaded through Vexo::ReadVelmoraFile and played.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Alert.h"
#include "FuzzSupport.h"

namespace
{
const std::string kFolder = "sfz_load-scratch/";

int g_alerts = 0;
void countAlert(const char*, const char*) { ++g_alerts; }

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    fuzz::require(f != nullptr);
    fuzz::require(size == 0 || std::fwrite(data, 1, size, f) == size);
    fuzz::require(std::fclose(f) == 0);
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A stereo 16-bit file with a sampler loop, always there for the text to name.
std::vector<uint8_t> loopedWav()
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 2000; ++i)
        put16(data, (uint32_t)(int16_t)std::lround(12000.0 * std::sin(i * 0.05)));
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    put32(out, (uint32_t)(4 + 24 + 68 + 8 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, 44100);
    put32(out, 44100 * 4);
    put16(out, 4);
    put16(out, 16);
    out.insert(out.end(), {'s', 'm', 'p', 'l'});
    put32(out, 60);
    for (int i = 0; i < 7; ++i)
        put32(out, 0);
    put32(out, 1);   // one loop
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 100);   // start
    put32(out, 899);   // end, inclusive
    put32(out, 0);
    put32(out, 0);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, (uint32_t)data.size());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Vexo& engine()
{
    static Vexo* e = [] {
        mkdir(kFolder.c_str(), 0755);
        const std::vector<uint8_t> looped = loopedWav();
        writeFile(kFolder + "l.wav", looped.data(), looped.size());
        setAlertHandler(countAlert);
        auto* made = new Vexo();
        made->Prepare(44100.0);
        for (int id = 0; id < 337; ++id)
            made->ProcessEvent(id, initpatch.controllers[id]);
        return made;
    }();
    return *e;
}

void checkRegions(const Vexo& e)
{
    fuzz::require(e.regionCount >= 0);
    fuzz::require(e.regionCount == 0 || e.regions != nullptr);
    for (int i = 0; i < e.regionCount; ++i)
    {
        const region& r = e.regions[i];
        fuzz::require(r.frames >= 0);
        fuzz::require(r.samples != nullptr || r.frames == 0);
        fuzz::require(r.channels == 1 || r.channels == 2);
        fuzz::require(r.loopOn == 0 || (r.loopStart >= 0 && r.loopEnd <= r.frames && r.loopStart < r.loopEnd));
    }
}

void play(Vexo& e)
{
    static const int kNotes[][2] = {{0, 1}, {35, 64}, {36, 127}, {48, 100}, {60, 100}, {61, 30}, {72, 127}, {127, 90}};
    for (const auto& note : kNotes)
        e.AllocVoice((char)note[0], (char)note[1], 0, 0);
    static std::vector<float> buffers(4 * 64);
    float* main[2] = {buffers.data(), buffers.data() + 64};
    float* send[2] = {buffers.data() + 128, buffers.data() + 192};
    // The output is not checked for finite values: float samples are taken as they are,
    // and near the top of the float range the gain alone overflows.
    for (int slice = 0; slice < 24; ++slice)
        e.RenderSlice(64, main, send, slice * 64, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vexo& e = engine();
    static const uint8_t kRiff[4] = {'R', 'I', 'F', 'F'};
    size_t textSize = size;
    for (size_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(data + i, kRiff, 4) == 0)
        {
            textSize = i;
            break;
        }
    writeFile(kFolder + "i.sfz", data, textSize);
    writeFile(kFolder + "s.wav", data + textSize, size - textSize);

    // As a program change does: silence the voices, free the old instrument, load.
    e.Reset();
    e.FreeRegions();
    g_alerts = 0;
    char folder[sizeof(preset::folder) + 2] = {};
    char name[sizeof(preset::fileName) + 1] = "i.sfz";
    std::snprintf(folder, sizeof(folder), "%s", kFolder.c_str());
    e.ReadVelmoraFile(folder, name);
    fuzz::require(g_alerts <= 1);
    checkRegions(e);
    play(e);
    e.Reset();
    e.FreeRegions();
    return 0;
}
