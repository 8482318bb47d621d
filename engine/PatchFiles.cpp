// FXP patch files and FXB bank files: big-endian opaque-chunk headers around a bank chunk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Alert.h"
#include "BankChunk.h"
#include "FileSearch.h"
#include "PatchFiles.h"
#include "Vexo.h"

namespace
{
enum Mode
{
    kLoadBank = 0,
    kSaveBank = 1,
    kLoadPatch = 2,
    kSavePatch = 3,
};

constexpr size_t kFxbHeaderSize = 160;
constexpr size_t kFxpHeaderSize = 60;
constexpr size_t kIdentifierOffset = 16;
constexpr size_t kFxbChunkSizeOffset = 156;
constexpr size_t kFxpChunkSizeOffset = 56;
constexpr char kIdentifier[4] = {'V', 'L', 'M', 'R'};

void putBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = (uint8_t)(value >> 24);
    at[1] = (uint8_t)(value >> 16);
    at[2] = (uint8_t)(value >> 8);
    at[3] = (uint8_t)value;
}

uint32_t readBigEndian(const uint8_t* at)
{
    return (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | (uint32_t)at[3];
}

// Header of a file whose chunk is `chunkSize` bytes; returns the header's size.
size_t buildHeader(uint8_t* header, bool patch, size_t chunkSize)
{
    const size_t size = patch ? kFxpHeaderSize : kFxbHeaderSize;
    std::memset(header, 0, size);
    std::memcpy(header, "CcnK", 4);
    putBigEndian(header + 4, (uint32_t)(chunkSize + size - 8));
    std::memcpy(header + 8, patch ? "FPCh" : "FBCh", 4);
    putBigEndian(header + 12, 1);   // format version
    std::memcpy(header + kIdentifierOffset, kIdentifier, 4);
    putBigEndian(header + 20, 1);   // plug-in version
    if (patch)
    {
        putBigEndian(header + 24, 337);   // parameters; the program name stays zero
        putBigEndian(header + kFxpChunkSizeOffset, (uint32_t)chunkSize);
    }
    else
    {
        putBigEndian(header + 24, Vexo::kBankSize);   // programs; the future bytes stay zero
        putBigEndian(header + kFxbChunkSizeOffset, (uint32_t)chunkSize);
    }
    return size;
}

// A bank's instruments are looked for in a folder named like the bank file: the path
// without its extension, with '/' separators and a trailing '/', cut so that the
// folder, its '/' and the terminator fit the field.
void setFolderFromPath(char (&folder)[254], const char* path)
{
    constexpr size_t kMaxText = sizeof(folder) - 1;
    const char* dot = std::strrchr(path, '.');
    size_t length = dot != nullptr ? (size_t)(dot - path) : std::strlen(path);
    if (length > kMaxText)
        length = kMaxText;
    std::memcpy(folder, path, length);
    folder[length] = 0;
    for (size_t i = 0; i < length; ++i)
        if (folder[i] == '\\')
            folder[i] = '/';
    if (length >= 2 && folder[length - 1] != '/')
    {
        if (length == kMaxText)
            folder[--length] = 0;
        if (folder[length - 1] != '/')
        {
            folder[length] = '/';
            folder[length + 1] = 0;
        }
    }
}

bool loadFile(Vexo& engine, const char* path, bool patch)
{
    std::FILE* file = vexo::openRegularFile(path);
    if (file == nullptr)
        return false;
    setFolderFromPath(engine.instrumentFolder, path);

    uint8_t header[kFxbHeaderSize];
    const size_t headerSize = patch ? kFxpHeaderSize : kFxbHeaderSize;
    bool ok = std::fread(header, 1, headerSize, file) == headerSize &&
              std::memcmp(header + kIdentifierOffset, kIdentifier, 4) == 0;

    // A bank's chunk is always a whole bank; a patch file declares its own, which must
    // hold at least one record and is never read beyond a bank's size.
    const size_t chunkSize = !ok ? 0 : patch ? readBigEndian(header + kFxpChunkSizeOffset) : kBankChunkSize;
    ok = ok && chunkSize >= (patch ? kPatchChunkSize : kBankChunkSize) && chunkSize <= kBankChunkSize;

    uint8_t* chunk = ok ? new (std::nothrow) uint8_t[chunkSize] : nullptr;
    ok = chunk != nullptr && std::fread(chunk, 1, chunkSize, file) == chunkSize &&
         loadBankChunk(engine, chunk, chunkSize, patch);
    delete[] chunk;
    std::fclose(file);
    return ok;
}

// The file a save replaces. Symbolic links are followed, so that the file they name is
// written and each link stays a link, also when that file does not exist yet.
std::string saveTarget(const char* path)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr)
        return std::string(resolved);

    // A dangling link: follow it by hand. A loop of links ends after as many hops as
    // the system allows; the open then fails.
    std::string target = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        const ssize_t length = readlink(target.c_str(), resolved, sizeof(resolved) - 1);
        if (length <= 0)
            break;
        const std::string next(resolved, (size_t)length);
        const size_t slash = target.find_last_of('/');
        target = next[0] == '/' || slash == std::string::npos ? next : target.substr(0, slash + 1) + next;
    }
    return target;
}

// Whether the target may be replaced: a new file, or a plain file that could be opened
// for writing. A read-only file, a folder or a device is refused. `mode` receives the
// permissions of an existing file, -1 for a new one.
bool targetWritable(const std::string& target, int& mode)
{
    mode = -1;
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode))
        return false;
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    mode = (int)(info.st_mode & 07777);
    return true;
}

// Writes the header and the chunk to an open file and closes it; false when any write,
// the flush to disk or the close fails.
bool writeAndClose(std::FILE* file, const uint8_t* header, size_t headerSize, const uint8_t* chunk,
                   size_t chunkSize)
{
    bool ok = std::fwrite(header, 1, headerSize, file) == headerSize &&
              std::fwrite(chunk, 1, chunkSize, file) == chunkSize && std::fflush(file) == 0 &&
              fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && ok;
}

// Where no new file can be made beside the target (a folder without write permission),
// the target itself is rewritten. Only a plain file is written, never a pipe or device.
bool writeInPlace(const std::string& target, const uint8_t* header, size_t headerSize, const uint8_t* chunk,
                  size_t chunkSize)
{
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 &&
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ftruncate(fd, 0) == 0)
        file = fdopen(fd, "wb");
    if (file == nullptr)
    {
        close(fd);
        return false;
    }
    return writeAndClose(file, header, headerSize, chunk, chunkSize);
}

// Writes into a new file beside the target and renames it over the target only once
// every byte is on disk, so a failed save leaves the old file as it was.
bool writeFileAtomically(const char* path, const uint8_t* header, size_t headerSize, const uint8_t* chunk,
                         size_t chunkSize)
{
    const std::string target = saveTarget(path);
    int mode = -1;
    if (!targetWritable(target, mode))
        return false;

    // A short name of its own, so that a long target name cannot make it too long.
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    static unsigned serial = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = folder + ".velmora-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return writeInPlace(target, header, headerSize, chunk, chunkSize);

    // The replaced file keeps its permissions.
    std::FILE* file = mode >= 0 && fchmod(fd, (mode_t)mode) != 0 ? nullptr : fdopen(fd, "wb");
    if (file == nullptr)
    {
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    bool ok = writeAndClose(file, header, headerSize, chunk, chunkSize);
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

} // namespace

// A failed save changes neither the old file nor the bank: the current record keeps
// the live controllers only when the file was written.
bool saveBankFile(Vexo& engine, const char* path, bool patch, const ChunkHeaderValues& values)
{
    preset& record = chunkCurrentRecord(engine);
    float stored[sizeof(record.controllers) / sizeof(float)];
    std::memcpy(stored, record.controllers, sizeof(stored));

    const size_t chunkSize = writeBankChunk(engine, patch, values);
    uint8_t header[kFxbHeaderSize];
    const size_t headerSize = buildHeader(header, patch, chunkSize);
    if (writeFileAtomically(path, header, headerSize, g_pconfig, chunkSize))
        return true;
    std::memcpy(record.controllers, stored, sizeof(stored));
    MessageBox(("Could not save (" + std::string(path) + ")").c_str(), "Error");
    return false;
}

// Modes: 0 load a bank, 1 save the bank, 2 load a patch, 3 save the current patch; any
// other mode loads a bank. Returns whether the file was read and installed, or written.
bool Vexo::LoadSave(char* path, int mode)
{
    if (path == nullptr)
        return false;
    switch (mode)
    {
    case kSaveBank:
        return saveBankFile(*this, path, false, engineHeaderValues(*this));
    case kSavePatch:
        return saveBankFile(*this, path, true, engineHeaderValues(*this));
    case kLoadPatch:
        return loadFile(*this, path, true);
    default:
        return loadFile(*this, path, false);
    }
}
