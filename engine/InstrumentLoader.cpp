// Loading the instrument a patch names: recording it in the patch, finding the file
// (also when it has moved near its old folder) and reading it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FileSearch.h"
#include "LoadScope.h"
#include "Vexo.h"

namespace
{
constexpr std::size_t kFolderField = sizeof(preset::folder);
constexpr std::size_t kNameField = sizeof(preset::fileName);
constexpr std::size_t kMaxFolderLength = sizeof(Vexo::instrumentFolder) - 1;   // with its '/'
constexpr std::size_t kRecordedNameLength = 217;
constexpr std::size_t kMaxSfzBytes = 1000000;

// Copies a text that must end within 'field' bytes. The copy is cut to field - 1
// characters and false is returned when no terminator lies within the field.
bool copyBounded(const char* text, std::size_t field, std::string& out)
{
    if (text == nullptr)
    {
        out.clear();
        return true;
    }
    const std::size_t length = strnlen(text, field);
    out.assign(text, std::min(length, field - 1));
    return length < field;
}

// Stores a text in a fixed field, cut to fit, zero-filling the rest.
void storeField(char* field, std::size_t size, const std::string& text)
{
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, size - length);
}

// Backslashes become slashes; a folder of two or more characters ends in '/'.
std::string normaliseFolder(std::string folder)
{
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.size() >= 2 && folder.back() != '/')
        folder += '/';
    return folder;
}

struct OpenedFile
{
    std::FILE* file = nullptr;
    std::string folder;   // the folder the file lies in, ending in '/'
};

// Opens a candidate whose folder fits the engine's instrument folder.
bool tryOpen(const std::string& path, OpenedFile& opened)
{
    std::string actualPath;
    std::FILE* file = vexo::openFile(path, &actualPath);
    if (file == nullptr)
        return false;
    std::string folder = vexo::folderOf(actualPath);
    if (folder.size() > kMaxFolderLength)
    {
        std::fclose(file);
        return false;
    }
    opened.file = file;
    opened.folder = std::move(folder);
    return true;
}

// The folder as given first; then, for an instrument that has moved, its parent, the
// parent's sub-folders and the grandparent.
bool findInstrument(const std::string& folder, const std::string& name, OpenedFile& opened)
{
    const std::string asGiven = folder + name;
    if (!vexo::findPath(asGiven).empty())
        return tryOpen(asGiven, opened);

    if (folder.size() < 2)
        return false;
    const std::string trimmed = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string parent = trimmed.substr(0, slash);
    if (tryOpen(parent + "/" + name, opened))
        return true;

    // The parent must exist, though not necessarily as a folder: a file there has no
    // sub-folders, and the grandparent is still looked at.
    const std::string actualParent = parent.size() < 4 ? std::string() : vexo::findPath(parent);
    if (actualParent.empty())
        return false;
    for (const std::string& sub : vexo::listSubfolders(actualParent))
        if (tryOpen(actualParent + "/" + sub + "/" + name, opened))
            return true;

    const std::size_t up = parent.rfind('/');
    if (up == std::string::npos)
        return false;
    return tryOpen(parent.substr(0, up) + "/" + name, opened);
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::string upperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// One region per "<region>": each span runs to the next one, the last to the end of
// the text; text before the first is not used.
void readSfz(Vexo& engine, std::FILE* file)
{
    std::vector<char> text(kMaxSfzBytes + 1);
    const std::size_t length = std::fread(text.data(), 1, kMaxSfzBytes, file);
    std::fclose(file);
    engine.FreeRegions();
    if (length == 0)
        return;
    text[length] = 0;

    static const char kRegion[] = "<region>";
    const std::size_t tagLength = sizeof kRegion - 1;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + tagLength <= length; ++i)
        if (std::memcmp(&text[i], kRegion, tagLength) == 0)
            starts.push_back(i);
    if (starts.empty())
        return;

    engine.regions = new region[starts.size()]();
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : length;
        engine.ExtractRegion(&text[starts[k]], static_cast<int>(end - starts[k]));
    }
}
} // namespace

void Vexo::ReadVelmoraFile(char* folderArg, char* nameArg)
{
    // Everything this load reads and every error it meets; one alert when it ends.
    vexo::LoadScope load(*this);

    // Work on bounded copies: the arguments may be the current patch's own fields,
    // which are rewritten below.
    std::string folder;
    std::string name;
    const bool folderFits = copyBounded(folderArg, kFolderField, folder);
    const bool nameFits = copyBounded(nameArg, kNameField, name);

    std::string recordedFolder;
    std::string recordedName;
    if (!folder.empty())
    {
        folder = normaliseFolder(folder);
        recordedFolder = folder;
        recordedName = name;
    }
    else
    {
        // The name is a full path.
        const std::size_t slash = name.rfind('/');
        recordedFolder = normaliseFolder(slash == std::string::npos ? std::string() : name.substr(0, slash + 1));
        recordedName = slash == std::string::npos ? name : name.substr(slash + 1);
        if (name.empty())
            recordedName = "---";
        recordedName.resize(std::min(recordedName.size(), kRecordedNameLength));
    }
    if (!folderFits || !nameFits || recordedFolder.size() > kMaxFolderLength)
    {
        load.report().missingFile(name);
        return;
    }

    storeField(instrumentFolder, sizeof instrumentFolder, recordedFolder);
    if (presets != nullptr && currentProgram >= 0 && currentProgram < kBankSize)
    {
        preset& patch = presets[currentProgram];
        storeField(patch.folder, sizeof patch.folder, recordedFolder);
        storeField(patch.fileName, sizeof patch.fileName, recordedName);
    }

    OpenedFile opened;
    if (!findInstrument(folder, name, opened))
    {
        load.report().missingFile(name);
        return;
    }
    storeField(instrumentFolder, sizeof instrumentFolder, opened.folder);

    const std::string upper = upperCase(name);
    if (contains(upper, ".REX") || contains(upper, ".RX2") || contains(upper, ".RCY"))
        ImportRex(opened.file);
    else if (contains(upper, ".SFZ"))
        readSfz(*this, opened.file);
    else
        std::fclose(opened.file);
}
