// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes out of scope.
#pragma once

#include <cstdint>
#include <cstdlib>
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
        if (::mkdtemp(pattern.data()) != nullptr)
            root = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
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

    // Creates a folder (and its parents) and returns its full path.
    std::string makeFolder(const std::string& relative) const
    {
        const std::string full = *this / relative;
        std::filesystem::create_directories(full);
        return full;
    }

private:
    std::string root;
};
