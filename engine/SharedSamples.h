// The sample files read during one instrument load. Each file is read once, however
// many regions name it, and every region that names it holds the same array.
#pragma once

#include <sys/types.h>

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "WavReader.h"

struct region;

namespace vexo
{
class SharedSamples
{
public:
    SharedSamples() = default;
    SharedSamples(const SharedSamples&) = delete;
    SharedSamples& operator=(const SharedSamples&) = delete;
    // Frees every array read by this table (call releaseUnused first to hand over the
    // ones that regions hold).
    ~SharedSamples();

    // The decoded file at `path`, read on first use; null when it cannot be opened.
    // A path named again, or another path to a file already read, is not read again.
    const WavContents* find(const std::string& path);

    // Frees the arrays that none of the regions holds (a region whose "sample=" was
    // replaced by a later one) and hands the others over to the regions: from then on
    // they are freed with the regions.
    void releaseUnused(const region* regions, int count);

    // Number of files read so far.
    std::size_t filesRead() const { return decoded.size(); }

private:
    std::deque<WavContents> decoded;
    std::unordered_map<std::string, const WavContents*> byPath;   // null: could not be opened
    std::map<std::pair<dev_t, ino_t>, const WavContents*> byFile;
};
} // namespace vexo
