// File-system access for instrument loading: paths whose case differs from the files
// on disk, opening regular files only, and folder listings in a stable order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace vexo
{
// Longest path the loaders work with; longer paths are treated as missing.
constexpr std::size_t kMaxPathLength = 1023;

// The path as written when it exists; otherwise the same path with each component
// that does not exist replaced by an entry of its folder that differs only in ASCII
// case (the first in byte order when several do). Empty when nothing matches or the
// path is longer than kMaxPathLength.
std::string findPath(const std::string& path);

// Whether the path (found as by findPath) is an existing folder.
bool isFolder(const std::string& path);

// Opens exactly this path for reading when it names a regular file. Anything else (a
// folder, a named pipe, a device) is refused without blocking on it, as if missing.
std::FILE* openRegularFile(const std::string& path);

// Opens an existing regular file for reading, found as by findPath. On success the
// path actually opened is stored in openedPath. Folders and other non-files do not
// open.
std::FILE* openFile(const std::string& path, std::string* openedPath = nullptr);

// Names of the sub-folders of a folder in byte order, without names beginning with
// '.'. Empty when the folder cannot be read.
std::vector<std::string> listSubfolders(const std::string& folder);

// The folder part of a path: everything up to and including its last '/', or an
// empty string when it holds none.
std::string folderOf(const std::string& path);
} // namespace vexo
