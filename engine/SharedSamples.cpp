/*
 * Maps sample paths to decoded WAV contents for one load, reading each file once. A path is first
 * looked up by name, then by device and inode so another path to the same file shares its array.
 * Decoded contents live in a deque, whose growth keeps the pointers handed out valid.
 * releaseUnused must come before destruction to pass held arrays to the regions.
 */
#include "SharedSamples.h"

#include <sys/stat.h>

#include <unordered_set>

#include "FileSearch.h"
#include "Vexo.h"

namespace vexo
{
SharedSamples::~SharedSamples()
{
    for (WavContents& contents : decoded)
        delete[] contents.samples;
}

const WavContents* SharedSamples::find(const std::string& path)
{
    // Failed opens are cached too, so a missing file is tried only once per path.
    const auto known = byPath.find(path);
    if (known != byPath.end())
        return known->second;

    const WavContents* result = nullptr;
    if (std::FILE* file = openFile(path))
    {
        struct stat info;
        const bool identified = ::fstat(::fileno(file), &info) == 0;
        const auto key = std::make_pair(identified ? info.st_dev : dev_t(), identified ? info.st_ino : ino_t());
        const auto same = identified ? byFile.find(key) : byFile.end();
        if (same != byFile.end())
        {
            std::fclose(file);
            result = same->second;
        }
        else
        {
            decoded.push_back(decodeWavFile(file));
            result = &decoded.back();
            if (identified)
                byFile.emplace(key, result);
        }
    }
    // Null is recorded for a path that could not be opened.
    byPath.emplace(path, result);
    return result;
}

void SharedSamples::releaseUnused(const region* regions, int count)
{
    std::unordered_set<const float*> held;
    for (int i = 0; regions != nullptr && i < count; ++i)
        held.insert(regions[i].samples);
    for (WavContents& contents : decoded)
    {
        if (held.count(contents.samples) == 0)
            delete[] contents.samples;
        // Cleared even when a region holds it, so the destructor frees nothing handed over.
        contents.samples = nullptr;
    }
}
} // namespace vexo
