// Loading an instrument the user chose into the current patch.
#include "InstrumentLoad.h"

#include <cstring>
#include <string>

#include "Alert.h"
#include "HandOver.h"
#include "PluginProcessor.h"

void unloadInstrument(Vexo& e)
{
    // No voice may keep pointing into the regions about to be freed.
    std::memset(static_cast<void*>(e.voices), 0, sizeof(voice) * (size_t)e.voicesSize);
    e.FreeRegions();
}

bool VelmoraAudioProcessor::loadInstrument(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t split = slash == std::string::npos ? 0 : slash + 1;
    const std::string folderText = path.substr(0, split);
    const std::string nameText = path.substr(split);
    // A folder is not an instrument; nothing to load.
    if (nameText.empty())
        return false;

    // The patch records the folder and the name in fixed fields. A longer path is
    // refused rather than cut, so that no patch names another file than the one chosen.
    if (folderText.size() >= sizeof(preset::folder) || nameText.size() >= sizeof(preset::fileName))
    {
        MessageBox(("Path too long (" + path + ")").c_str(), "Error");
        return false;
    }
    // The loader may append a '/' to the folder in place.
    char folder[sizeof(preset::folder) + 1] = {};
    char name[sizeof(preset::fileName)] = {};
    std::memcpy(folder, folderText.data(), folderText.size());
    std::memcpy(name, nameText.data(), nameText.size());

    // Unlike a program change, the engine is neither reset nor given the patch's
    // values again: only the instrument changes.
    Vexo& e = *engine;
    InstrumentHandOver handOver(e);
    if (e.regionCount != 0)
        unloadInstrument(e);
    e.ReadVelmoraFile(folder, name);
    return true;
}
