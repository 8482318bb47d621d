/*
 * Resolves paths whose letter case differs from what is on disk, one component at a time, and
 * builds file opening and folder listing on top of that. findPath keeps each component that exists
 * as written and replaces any other with the first case-insensitive match from a sorted listing of
 * its folder. isFolder and openFile both go through findPath. openRegularFile refuses anything but
 * a regular file before a read could block, and listings are sorted so the chosen match does not
 * depend on file-system order.
 */
#include "FileSearch.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo
{
namespace
{
bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool statIsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every entry of a folder but "." and "..", in byte order, so that nothing depends
// on the order the file system keeps them in.
std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    // An empty folder stands for the current directory, which is where a relative path starts
    // from.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// Resolves one component inside 'parent' (empty, or ending in '/'). A component that
// leads further down must be a folder.
bool matchComponent(const std::string& parent, const std::string& component, bool needFolder,
                    std::string& match)
{
    // The first match in byte order wins: for "kick.wav", a folder holding both "KICK.WAV" and
    // "Kick.wav" gives "KICK.WAV", since uppercase letters sort before lowercase.
    for (const std::string& name : listFolder(parent))
    {
        if (!equalIgnoringCase(name, component))
            continue;
        if (needFolder && !statIsFolder(parent + name))
            continue;
        match = name;
        return true;
    }
    return false;
}
} // namespace

std::string findPath(const std::string& path)
{
    if (path.empty() || path.size() > kMaxPathLength)
        return {};
    if (exists(path))
        return path;

    std::string resolved;
    std::size_t start = 0;
    // The loop runs one step past the last slash, so a trailing '/' gives an empty final
    // component; a leading '/' gives an empty first one, which keeps the result absolute.
    while (start <= path.size())
    {
        std::size_t slash = path.find('/', start);
        const bool last = slash == std::string::npos;
        if (last)
            slash = path.size();
        const std::string component = path.substr(start, slash - start);

        // Empty, "." and ".." components are appended as written, and so is any component that
        // already exists with exactly this case.
        if (component.empty() || component == "." || component == ".." ||
            exists(resolved + component))
        {
            resolved += component;
        }
        else
        {
            std::string match;
            if (!matchComponent(resolved, component, !last, match))
                return {};
            resolved += match;
        }
        if (last)
            break;
        resolved += '/';
        start = slash + 1;
    }
    // Components appended verbatim were never checked, so the whole result is checked once here.
    return exists(resolved) ? resolved : std::string();
}

bool isFolder(const std::string& path)
{
    const std::string found = findPath(path);
    return !found.empty() && statIsFolder(found);
}

std::FILE* openRegularFile(const std::string& path)
{
    // Opening without blocking and asking the open file what it is: a named pipe put in
    // place of a file would otherwise hold the thread until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // Non-blocking mode is cleared only after the file has proved to be regular, so later reads on
    // it block as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    // On success the FILE owns the descriptor, and fclose closes it; on failure it is closed here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

std::FILE* openFile(const std::string& path, std::string* openedPath)
{
    const std::string found = findPath(path);
    if (found.empty())
        return nullptr;
    std::FILE* file = openRegularFile(found);
    if (file != nullptr && openedPath != nullptr)
        *openedPath = found;
    return file;
}

std::vector<std::string> listSubfolders(const std::string& folder)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    std::vector<std::string> folders;
    for (const std::string& name : listFolder(base))
        if (name[0] != '.' && statIsFolder(base + name))
            folders.push_back(name);
    return folders;
}

std::string folderOf(const std::string& path)
{
    // "a/b/c.sfz" gives "a/b/"; "c.sfz" gives an empty string.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace vexo
