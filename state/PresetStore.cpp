#include "state/PresetStore.h"

#include "state/FullState.h"

namespace
{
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

// What JUCE's TemporaryFile adds to the target's name for a save's hidden
// temporary file: a leading dot, "_temp" and up to eight hex digits.
constexpr int temporaryNameExtraLength = 1 + 5 + 8;

// Windows' own list, COM0 and LPT0 included; the forms with superscript
// digits and CONIN$ cannot survive the cleaning.
constexpr const char* reservedDeviceNames[] = { "CON",  "PRN",  "AUX",  "NUL",  "COM0", "COM1", "COM2", "COM3",
                                                "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "LPT0", "LPT1",
                                                "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };

// The length Windows counts a path in.
int utf16Length (const juce::String& path)
{
    return static_cast<int> (juce::CharPointer_UTF16::getBytesRequiredFor (path.getCharPointer()) / 2);
}

// The whole block or nothing: a short write (a full disk) is a failure, and
// the flush makes the data durable before the file replaces a preset.
bool writeWholeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // Unbuffered, so the one write reports how much of the block arrived.
    juce::FileOutputStream out (file, 0);
    if (! out.openedOk() || ! out.write (data.getData(), data.getSize()))
        return false;
    out.flush();
    return out.getStatus().wasOk();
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
    // A save's temporary file is hidden by its leading dot, which is a hidden
    // file on Linux and macOS only; no cleaned name starts with one.
    return file.getFileName().startsWithChar ('.');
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
    // Windows reports a device name as an existing file.
    const auto file = getPresetFile (typedName);
    return isWritablePresetFile (file) && file.exists();
}

bool PresetStore::isReservedDeviceName (const juce::String& cleanedName)
{
    const auto name = cleanedName.trim();
    for (const auto* reserved : reservedDeviceNames)
        if (name.equalsIgnoreCase (reserved))
            return true;
    return false;
}

bool PresetStore::isWritablePresetFile (const juce::File& target) const
{
    if (target == juce::File() || isReservedDeviceName (target.getFileNameWithoutExtension()))
        return false;

    const auto longestPath = static_cast<juce::int64> (utf16Length (target.getFullPathName())) + temporaryNameExtraLength;
    return longestPath <= maxPathLength;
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
    in.readIntoMemoryBlock (bytes, static_cast<juce::pointer_sized_int> (FullState::maxTextBytes + 1));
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

    const auto target = folder.getChildFile (sanitisePresetName (typedName) + fileExtension);
    if (! isWritablePresetFile (target))
        return false;

    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    // Replacing a folder would delete it if it were empty.
    if (target.isDirectory())
        return false;

    juce::MemoryBlock text;
    {
        juce::MemoryOutputStream out (text, false);
        xml->writeTo (out, juce::XmlElement::TextFormat());
    }

    // A uniquely named hidden file beside the target, which then replaces the
    // target whole; it is deleted when the save fails at any step.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    return writeWholeFile (temporary.getFile(), text) && temporary.overwriteTargetFileWithTemporary();
}

bool PresetStore::renamePresetFile (const juce::String& oldListedName, const juce::String& newTypedName) const
{
    const auto source = findListedPresetFile (oldListedName);
    if (source == juce::File() || ! source.existsAsFile())
        return false;

    if (newTypedName.trim().isEmpty())
        return false;

    const auto target = getPresetFile (newTypedName);
    if (! isWritablePresetFile (target) || target.exists())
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
