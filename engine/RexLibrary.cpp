// Finding, loading and releasing the REX run-time library.
#include "RexLibrary.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

// Tried in this order, each name in every folder before the next name, so a "Debugging" build
// anywhere in the search folders wins over a plain build.
const char* const kRexLibraryNames[3] = {
    "REX Shared Library Debugging.so",
    "REX Shared Library Testing.so",
    "REX Shared Library.so",
};

namespace
{
// Non-null exactly while a library is loaded and opened; RexLibrary() hands out entryPoints only
// then.
void* library = nullptr;
// Counts successful loads plus every LoadRexLibrary call that found the library already loaded, so
// each such call needs its own UnloadRexLibrary.
int loadCount = 0;
RexEntryPoints entryPoints{};
std::vector<std::string> searchOverride;

// For example 1.7.0 packs to 1,007,000 and is the lowest value checkVersion accepts.
constexpr uint32_t kOldestAccepted = 1007000;   // 1.7.0 as major x 1,000,000 + minor x 1,000 + fix

std::string executableFolder()
{
    char path[4096];
    // readlink does not add a terminator, so the length n builds the string; one byte is kept
    // free.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, (size_t)n);
    const size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the password entry's home folder.
    if (home != nullptr && home[0] != 0)
        return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

bool isFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);   // follows links
}

// The first existing candidate: names in order, for each name every folder,
// in each folder the "Rex" sub-folder before the folder itself.
std::string findLibrary()
{
    const std::vector<std::string> folders = RexSearchFolders();
    for (const char* name : kRexLibraryNames)
        for (const std::string& folder : folders)
            for (const char* sub : {"/Rex/", "/"})
            {
                const std::string path = folder + sub + name;
                if (isFile(path))
                    return path;
            }
    return {};
}

// Codes 102 and 104, or kREXErrorNoError for an acceptable version.
REXError checkVersion(uint32_t packed)
{
    // Major is the top byte, minor and fix four bits each; 0x01700000 gives 1, 7, 0, which is
    // 1,007,000 and accepted, while 0x01600000 gives 1,006,000 and is too old.
    const uint32_t major = packed >> 24;
    const uint32_t minor = (packed >> 20) & 15u;
    const uint32_t fix = (packed >> 16) & 15u;
    if (major == 0)
        return kREXErrorDLLTooOld;
    if (major != 1)
        return kREXErrorDLLTooNew;
    if (major * 1000000u + minor * 1000u + fix < kOldestAccepted)
        return kREXErrorDLLTooOld;
    return kREXErrorNoError;
}

// The slot is written even when the name is missing, so a failed lookup leaves it null.
template <typename Fn>
bool lookUp(Fn& slot, const char* name)
{
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    return slot != nullptr;
}

bool lookUpEntryPoints()
{
    RexEntryPoints& e = entryPoints;
    // Every lookup runs, so that all of them are either set or forgotten together.
    bool ok = true;
    ok &= lookUp(e.Open, "Open");
    ok &= lookUp(e.Close, "Close");
    ok &= lookUp(e.REXCreate, "REXCreate");
    ok &= lookUp(e.REXDelete, "REXDelete");
    ok &= lookUp(e.REXGetInfo, "REXGetInfo");
    ok &= lookUp(e.REXGetInfoFromBuffer, "REXGetInfoFromBuffer");
    ok &= lookUp(e.REXGetCreatorInfo, "REXGetCreatorInfo");
    ok &= lookUp(e.REXGetSliceInfo, "REXGetSliceInfo");
    ok &= lookUp(e.REXSetOutputSampleRate, "REXSetOutputSampleRate");
    ok &= lookUp(e.REXRenderSlice, "REXRenderSlice");
    ok &= lookUp(e.REXStartPreview, "REXStartPreview");
    ok &= lookUp(e.REXStopPreview, "REXStopPreview");
    ok &= lookUp(e.REXRenderPreviewBatch, "REXRenderPreviewBatch");
    ok &= lookUp(e.REXSetPreviewTempo, "REXSetPreviewTempo");
    return ok;
}

void forgetLibrary()
{
    // Entry points are cleared before the handle is closed so no pointer into the released library
    // survives.
    entryPoints = RexEntryPoints{};
    if (library != nullptr)
        dlclose(library);
    library = nullptr;
}
} // namespace

std::vector<std::string> RexSearchFolders()
{
    // A non-empty override replaces the default folders entirely.
    if (!searchOverride.empty())
        return searchOverride;
    std::vector<std::string> folders;
    const std::string exe = executableFolder();
    if (!exe.empty())
        folders.push_back(exe);
    const std::string home = homeFolder();
    if (!home.empty())
        folders.push_back(home + "/.local/share/REX");
    folders.push_back("/usr/local/lib");
    folders.push_back("/usr/lib");
    return folders;
}

void SetRexSearchFolders(std::vector<std::string> folders)
{
    searchOverride = std::move(folders);
}

REXError LoadRexLibrary()
{
    // A second load does not search or open again; it only raises the count and reports 201.
    if (library != nullptr)
    {
        ++loadCount;
        return kREXErrorDLLAlreadyLoaded;
    }

    const std::string path = findLibrary();
    if (path.empty())
        return kREXErrorDLLNotFound;
    // RTLD_NOW resolves every symbol now, so a library with unresolved dependencies fails here as
    // "not found".
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return kREXErrorDLLNotFound;

    const auto version = reinterpret_cast<RexVersionFn>(dlsym(library, kRexVersionEntry));
    // A library without the version entry counts as version 0 and is refused as too old.
    const REXError versionCheck = checkVersion(version != nullptr ? version() : 0);
    if (versionCheck != kREXErrorNoError)
    {
        forgetLibrary();
        return versionCheck;
    }

    // The count is set before "Open" runs; the failure path below resets it to 0.
    loadCount = 1;
    if (!lookUpEntryPoints() || !entryPoints.Open())
    {
        // "Close" belongs to a successful "Open" only.
        loadCount = 0;
        forgetLibrary();
        return kREXErrorDLLNotFound;
    }
    return kREXErrorNoError;
}

void UnloadRexLibrary()
{
    // Unloading with nothing loaded leaves the count at 0 and changes nothing.
    if (loadCount > 0)
        --loadCount;
    if (loadCount == 0 && library != nullptr)
    {
        // "Close" runs only when the last load is released and before the handle is closed.
        entryPoints.Close();
        forgetLibrary();
    }
}

const RexEntryPoints* RexLibrary()
{
    return library != nullptr ? &entryPoints : nullptr;
}

int RexLoadCount()
{
    return loadCount;
}
