// Arbitrary bytes as a patch file and as a bank file, read through Vexo::LoadSave.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"

namespace
{
// One scratch file in the working directory, rewritten for every input.
const std::string& scratchPath()
{
    static const std::string path = "patch_files-scratch.fxb";
    return path;
}

void writeScratch(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
    fuzz::require(f != nullptr);
    fuzz::require(std::fwrite(data, 1, size, f) == size);
    fuzz::require(std::fclose(f) == 0);
}

// A whole bank file as the engine saves it.
const std::vector<uint8_t>& validBankFile()
{
    static const std::vector<uint8_t> file = [] {
        Vexo fresh;
        std::string path = scratchPath();
        fuzz::require(fresh.LoadSave(path.data(), 1));
        std::vector<uint8_t> bytes;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        fuzz::require(f != nullptr);
        uint8_t buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(f);
        return bytes;
    }();
    return file;
}

void load(const uint8_t* data, size_t size, int mode)
{
    writeScratch(data, size);
    Vexo& e = fuzz::engine();
    const fuzz::BankSnapshot before(e);
    std::string path = scratchPath();
    if (!e.LoadSave(path.data(), mode))
        fuzz::require(before.same(e));
    fuzz::checkEngine(e);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    load(data, size, 2);
    load(data, size, 0);
    const auto& file = fuzz::overlay(validBankFile(), data, size);
    load(file.data(), file.size(), 0);
    return 0;
}
