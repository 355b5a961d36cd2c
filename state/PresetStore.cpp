#include "state/PresetStore.h"

#include "state/FullState.h"

namespace
{
constexpr const char* kTempPrefix = ".saving_";
constexpr const char* kTempSuffix = ".tmp";

// The user's application-data folder, or File() when it would put the
// presets at or next to the file-system root.
juce::File findApplicationDataFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto path = folder.getFullPathName();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || folder.isRoot() || folder.getParentDirectory().isRoot())
        return {};

    return folder;
}
} // namespace

juce::File PresetStore::getBaseFolder() const
{
    if (pluginInfo.name.isEmpty() || pluginInfo.version.isEmpty() || pluginInfo.makerFolder.isEmpty())
        return {};

    const auto appData = findApplicationDataFolder();
    if (appData == juce::File())
        return {};

    return appData.getChildFile (pluginInfo.makerFolder)
        .getChildFile (pluginInfo.name)
        .getChildFile ("version_" + pluginInfo.version);
}

juce::File PresetStore::getPresetsFolder() const
{
    const auto base = getBaseFolder();
    return base == juce::File() ? juce::File() : base.getChildFile ("Presets");
}

juce::String PresetStore::sanitisePresetName (const juce::String& name)
{
    const auto cleaned = name.trim().retainCharacters (
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-");
    return cleaned.isEmpty() ? juce::String ("Preset") : cleaned;
}

juce::File PresetStore::getPresetFile (const juce::String& name) const
{
    const auto folder = getPresetsFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile (sanitisePresetName (name) + fileExtension);
}

bool PresetStore::isTemporaryFile (const juce::File& file)
{
    const auto fileName = file.getFileName();
    return fileName.startsWith (kTempPrefix) || fileName.endsWith (kTempSuffix);
}

juce::Array<juce::File> PresetStore::findPresetFiles() const
{
    juce::Array<juce::File> files;
    const auto folder = getPresetsFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                   juce::String ("*") + fileExtension))
        if (! isTemporaryFile (file))
            files.add (file);

    return files;
}

juce::StringArray PresetStore::getPresetNames() const
{
    juce::StringArray names;
    for (const auto& file : findPresetFiles())
        names.add (file.getFileNameWithoutExtension());
    names.sort (true);
    return names;
}

juce::File PresetStore::findListedPresetFile (const juce::String& listedName) const
{
    if (listedName.isEmpty())
        return {};

    // Exact match first; where the file system ignores case, a name that
    // differs only in case names the same file.
    juce::File caseInsensitiveMatch;
    for (const auto& file : findPresetFiles())
    {
        const auto name = file.getFileNameWithoutExtension();
        if (name == listedName)
            return file;
        if (caseInsensitiveMatch == juce::File() && namesMatch (name, listedName))
            caseInsensitiveMatch = file;
    }
    return caseInsensitiveMatch;
}

bool PresetStore::wouldReplaceExistingPreset (const juce::String& typedName) const
{
    const auto file = getPresetFile (typedName);
    return file != juce::File() && file.exists();
}

bool PresetStore::loadPreset (const juce::String& listedName, juce::ValueTree& state) const
{
    const auto file = findListedPresetFile (listedName);
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto size = file.getSize();
    if (size <= 0 || static_cast<juce::uint64> (size) > FullState::maxTextBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // Read at most one byte past the cap, in case the file grew since.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (FullState::maxTextBytes + 1));
    if (bytes.getSize() > FullState::maxTextBytes)
        return false;

    auto loaded = FullState::fromUtf8Bytes (bytes.getData(), bytes.getSize());
    if (! loaded.isValid())
        return false;

    state = loaded;
    return true;
}

bool PresetStore::savePreset (const juce::String& typedName, const juce::ValueTree& state) const
{
    const auto folder = getPresetsFolder();
    if (folder == juce::File() || ! state.isValid())
        return false;

    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    const auto cleaned = sanitisePresetName (typedName);
    const auto target = folder.getChildFile (cleaned + fileExtension);
    if (target.isDirectory())
        return false;

    // Hidden and not "*.xml": never listed, even if the save is interrupted.
    const auto temp = folder.getNonexistentChildFile (kTempPrefix + cleaned, kTempSuffix, false);
    bool written = false;
    {
        juce::FileOutputStream out (temp);
        if (out.openedOk())
        {
            xml->writeTo (out, juce::XmlElement::TextFormat());
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (! written)
    {
        temp.deleteFile();
        return false;
    }

    if (! temp.replaceFileIn (target))
    {
        temp.deleteFile();
        return false;
    }
    return true;
}

bool PresetStore::renamePresetFile (const juce::String& oldListedName, const juce::String& newTypedName) const
{
    const auto source = findListedPresetFile (oldListedName);
    if (source == juce::File() || ! source.existsAsFile())
        return false;

    if (newTypedName.trim().isEmpty())
        return false;

    const auto target = getPresetFile (newTypedName);
    if (target == juce::File() || target.exists())
        return false;

    return source.moveFileTo (target);
}

bool PresetStore::deletePresetFile (const juce::String& listedName) const
{
    const auto file = findListedPresetFile (listedName);
    return file != juce::File() && file.existsAsFile() && file.deleteFile();
}

bool PresetStore::namesMatch (const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}
