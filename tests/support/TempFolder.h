// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes out of scope.
//
// It lies two levels inside a private folder of its own: the search for a moved
// instrument looks in the parent folder, its sub-folders and the grandparent, and a
// folder made directly in the system's temporary folder would see every other
// program's files there (a test expecting a file to be missing could find one).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        privateRoot = pattern;
        std::error_code failed;
        const std::string nested = privateRoot + "/parent/folder";
        if (std::filesystem::create_directories(nested, failed))
            root = nested;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!privateRoot.empty())
            std::filesystem::remove_all(privateRoot, ignored);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing '/'.
    const std::string& path() const { return root; }

    // Full path of a file or folder given relative to the temporary folder.
    std::string operator/(const std::string& relative) const { return root + "/" + relative; }

    // Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        const std::string full = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return full;
    }
    std::string write(const std::string& relative, const std::string& text) const
    {
        return write(relative, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // Lets other users reach the folder (a test that drops privileges): the folder and
    // the private folders above it become 0755.
    bool openToOtherUsers() const
    {
        if (root.empty())
            return false;
        for (const std::string& folder : {privateRoot, privateRoot + "/parent", root})
            if (::chmod(folder.c_str(), 0755) != 0)
                return false;
        return true;
    }

    // Creates a folder (and its parents) and returns its full path.
    std::string makeFolder(const std::string& relative) const
    {
        const std::string full = *this / relative;
        std::filesystem::create_directories(full);
        return full;
    }

private:
    std::string privateRoot;   // what is removed
    std::string root;
};
