// Shared by the fuzz targets: one engine for the whole run, a valid bank to lay short
// inputs over, and the checks every input must pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BankChunk.h"
#include "Vexo.h"

namespace fuzz
{
inline Vexo& engine()
{
    static Vexo* e = [] {
        auto* made = new Vexo();
        // The longest folder the engine holds, so that the legacy rewrite copies it all.
        std::memset(made->instrumentFolder, 'f', sizeof(made->instrumentFolder) - 2);
        made->instrumentFolder[sizeof(made->instrumentFolder) - 2] = '/';
        made->instrumentFolder[sizeof(made->instrumentFolder) - 1] = 0;
        return made;
    }();
    return *e;
}

// A whole bank chunk as a fresh engine writes it.
inline const std::vector<uint8_t>& validBankChunk()
{
    static const std::vector<uint8_t> chunk = [] {
        Vexo fresh;
        const size_t size = writeBankChunk(fresh, false);
        return std::vector<uint8_t>(g_pconfig, g_pconfig + size);
    }();
    return chunk;
}

// The input laid over the start of `base`, so that short inputs still make a whole chunk
// or file and reach what lies behind the size checks. The buffer is reused from input to
// input: fresh megabyte allocations would dominate the run time.
inline const std::vector<uint8_t>& overlay(const std::vector<uint8_t>& base, const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> out;
    out.resize(base.size());
    std::memcpy(out.data(), base.data(), base.size());
    std::memcpy(out.data(), data, std::min(size, out.size()));
    return out;
}

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The bank and the current program before an input, to check that a refusal touched
// neither. One buffer for the whole run.
class BankSnapshot
{
public:
    explicit BankSnapshot(const Vexo& e) : currentProgram(e.currentProgram)
    {
        std::memcpy(bytes(), e.presets, kBytes);
    }

    bool same(const Vexo& e) const
    {
        return e.currentProgram == currentProgram && std::memcmp(bytes(), e.presets, kBytes) == 0;
    }

private:
    static constexpr size_t kBytes = (size_t)Vexo::kBankSize * sizeof(preset);

    static uint8_t* bytes()
    {
        static std::vector<uint8_t> buffer(kBytes);
        return buffer.data();
    }

    int32_t currentProgram;
};

// What must hold after any input, accepted or not.
inline void checkEngine(const Vexo& e)
{
    require(e.currentProgram >= 0 && e.currentProgram < Vexo::kBankSize);
    require(std::memchr(e.instrumentFolder, 0, sizeof(e.instrumentFolder)) != nullptr);
    for (int s = 0; s < Vexo::kBankSize; ++s)
    {
        const preset& p = e.presets[s];
        require(std::memchr(p.name, 0, sizeof(p.name)) != nullptr);
        require(std::memchr(p.comment, 0, sizeof(p.comment)) != nullptr);
        require(std::memchr(p.folder, 0, sizeof(p.folder)) != nullptr);
        require(std::memchr(p.fileName, 0, sizeof(p.fileName)) != nullptr);
    }
}
} // namespace fuzz
