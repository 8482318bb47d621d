// Test helpers around the stand-in REX library: a scratch folder the loader searches,
// copies of the stand-in placed in it under the names the loader looks for, a handle
// on each copy to steer it and read its call log, an alert recorder, and a FILE that
// reports whether it was closed.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Alert.h"
#include "RexFake.h"
#include "RexLibrary.h"

namespace rexfake
{
namespace fs = std::filesystem;

// Alert texts the tests expect, by code.
inline const char* expectedText(int code)
{
    switch (code)
    {
    case 101: return "Couldn't load the REX DLL. The DLL file may be corrupt. Please re-install REX, then try again. If it still doesn't work after that, call tech support.";
    case 102: return "Couldn't load the REX DLL because it is too old. Please update the DLL, then try again.";
    case 104: return "The REX DLL could not be used because it is newer than this application is expecting. Please update the application, or install an older version of the REX DLL.";
    case 105: return "The operation could not be completed because there is too little free memory. Quit some other application, then try again.";
    case 106: return "The format of this file is unknown or the file is corrupt.";
    case 201: return "The REX DLL is already loaded. You may not nest calls to REXLoadDLL().";
    case 206: return "Invalid sample rate. The sample rate must be in the range 11025 Hz - 1000000 Hz, inclusive.";
    case 666: return "Undefined error. If this happens, you've found a bug in the REX DLL.";
    default: return "";
    }
}

// Records alerts instead of showing them, for the life of the object.
class AlertLog
{
public:
    AlertLog() { previous = setAlertHandler(&AlertLog::record); entries().clear(); }
    ~AlertLog() { setAlertHandler(previous); }
    const std::vector<std::pair<std::string, std::string>>& all() const { return entries(); }

private:
    static std::vector<std::pair<std::string, std::string>>& entries()
    {
        static std::vector<std::pair<std::string, std::string>> list;
        return list;
    }
    static void record(const char* message, const char* informative) { entries().emplace_back(message, informative); }
    AlertHandler previous = nullptr;
};

// A scratch folder, removed with its contents at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "rexfake-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// One copy of the stand-in library, opened by the test as well so that its state
// (control and call log) lives across the loader's loading and unloading.
class FakeCopy
{
public:
    FakeCopy(const std::string& built, const std::string& destination) : path(destination)
    {
        // Copied aside and renamed into place: a new file, never one still mapped.
        fs::create_directories(fs::path(destination).parent_path());
        fs::copy_file(built, destination + ".part", fs::copy_options::overwrite_existing);
        fs::rename(destination + ".part", destination);
        handle = dlopen(destination.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            ADD_FAILURE() << "cannot open " << destination << ": " << dlerror();
        apply();
    }
    ~FakeCopy()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    FakeCopy(const FakeCopy&) = delete;
    FakeCopy& operator=(const FakeCopy&) = delete;

    void setVersion(uint32_t packed)
    {
        control.version = packed;
        apply();
    }

    // Fails the `occurrence`-th call (0 = every call) of `call` with `code`.
    void fail(const char* call, int occurrence, int code)
    {
        for (RexFakeFailure& rule : control.failures)
            if (rule.call[0] == 0)
            {
                std::strncpy(rule.call, call, sizeof(rule.call) - 1);
                rule.occurrence = occurrence;
                rule.code = code;
                break;
            }
        apply();
    }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        if (handle == nullptr)
            return lines;
        const auto log = reinterpret_cast<RexFakeCallLogFn>(dlsym(handle, "RexFakeCallLog"));
        std::istringstream text(log());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    std::string path;

private:
    void apply()
    {
        if (handle == nullptr)
            return;
        const auto set = reinterpret_cast<RexFakeSetControlFn>(dlsym(handle, "RexFakeSetControl"));
        set(&control);
    }

    void* handle = nullptr;
    RexFakeControl control = {rexPackVersion(1, 7, 0), {}};
};

// An in-memory FILE that remembers whether it was closed; it can be told to fail seeks.
class TrackedFile
{
public:
    explicit TrackedFile(std::vector<char> bytes, bool failSeeks = false)
        : data(std::move(bytes)), seekFails(failSeeks)
    {
    }

    std::FILE* open()
    {
        cookie_io_functions_t io{};
        io.read = &TrackedFile::read;
        io.seek = &TrackedFile::seek;
        io.close = &TrackedFile::close;
        return fopencookie(this, "rb", io);
    }

    bool closed = false;

private:
    static ssize_t read(void* cookie, char* buffer, size_t size)
    {
        auto* f = static_cast<TrackedFile*>(cookie);
        const size_t n = std::min(size, f->data.size() - f->position);
        std::memcpy(buffer, f->data.data() + f->position, n);
        f->position += n;
        return (ssize_t)n;
    }
    static int seek(void* cookie, off64_t* offset, int whence)
    {
        auto* f = static_cast<TrackedFile*>(cookie);
        if (f->seekFails)
            return -1;
        const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (off64_t)f->position : (off64_t)f->data.size();
        const off64_t to = base + *offset;
        if (to < 0 || to > (off64_t)f->data.size())
            return -1;
        f->position = (size_t)to;
        *offset = to;
        return 0;
    }
    static int close(void* cookie)
    {
        static_cast<TrackedFile*>(cookie)->closed = true;
        return 0;
    }

    std::vector<char> data;
    size_t position = 0;
    bool seekFails;
};

// A loop of `count` slices a sixteenth note (3,840 PPQ units) apart, of different lengths.
inline RexFakeLoop makeLoop(int channels, int count, int sampleRate = 48000)
{
    RexFakeLoop loop;
    loop.channels = channels;
    loop.sampleRate = sampleRate;
    loop.sliceCount = count;
    loop.ppqLength = count * 3840;
    for (int i = 0; i < count; ++i)
        loop.slices.push_back({i * 3840, 1000 + 37 * i});
    return loop;
}

inline const std::string kPlainName = "REX Shared Library.so";
} // namespace rexfake
