/*
 * Keeps the per-user GUI scale settings in a JUCE PropertiesFile reached through
 * ApplicationProperties. setPluginInfo stores the identity record, points the storage options at
 * its folder and only then marks the store ready. Until then getUserSettings returns null, so the
 * getters fall back and the setters return false without touching a file. Presets go through
 * validateGuiScalePreset both when written and when read, so even a hand-edited file yields one of
 * the five known values.
 */
#include "editor/SettingsStore.h"

namespace
{
// Changes are written after this many milliseconds without further changes; the setters below also
// call saveIfNeeded, so their values reach the disk at once.
constexpr int kSaveDelayMs = 3000;

juce::String relativeSettingsFolder (const PluginInfo& info)
{
    // The version is part of the path, so each version of the plug-in reads and writes its own
    // folder.
    return info.makerFolder + "/" + info.name + "/" + "version_" + info.version;
}
} // namespace

juce::String SettingsStore::settingsFolderFor (const PluginInfo& info)
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE 7 puts a relative folder straight into the home folder here; the
    // settings belong in the user's application-data folder, as elsewhere.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (relativeSettingsFolder (info))
        .getFullPathName();
   #else
    // Elsewhere the relative path goes to the options as it is, and PropertiesFile places it under
    // the platform's per-user folder.
    return relativeSettingsFolder (info);
   #endif
}

juce::File SettingsStore::settingsFileFor (const PluginInfo& info)
{
    // Built from the identity alone, so it works without a configured store; the file name is the
    // plug-in name plus the same suffix that configure sets.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (relativeSettingsFolder (info))
        .getChildFile (info.name + ".settings");
}

void SettingsStore::setPluginInfo (const PluginInfo& info)
{
    pluginInfo = info;
    // configure runs before ready is set, so getUserSettings never hands out a file built from
    // default options.
    configure();
    ready = true;
}

void SettingsStore::configure()
{
    juce::PropertiesFile::Options options;
    options.applicationName = pluginInfo.name;
    options.filenameSuffix = ".settings";
    options.folderName = settingsFolderFor (pluginInfo);
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    // Key names are case-sensitive, so autoSaveKey and defaultPresetKey must be spelled exactly as
    // the header gives them.
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = kSaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    properties.setStorageParameters (options);
}

juce::PropertiesFile* SettingsStore::getUserSettings()
{
    // Null until setPluginInfo has run; each caller treats null as having no settings rather than
    // as an error.
    return ready ? properties.getUserSettings() : nullptr;
}

bool SettingsStore::isGuiScaleAutoSaveEnabled()
{
    auto* file = getUserSettings();
    // A missing key reads as 0, so auto-save stays off until it has been switched on once.
    return file != nullptr && file->getIntValue (autoSaveKey, 0) != 0;
}

bool SettingsStore::setGuiScaleAutoSaveEnabled (bool enabled)
{
    auto* file = getUserSettings();
    if (file == nullptr)
        return false;

    file->setValue (autoSaveKey, enabled);
    // Saved straight away instead of waiting out kSaveDelayMs.
    file->saveIfNeeded();
    return true;
}

juce::String SettingsStore::getDefaultGuiScalePreset (const juce::String& fallback)
{
    // The fallback is cleaned as well, so " 125 " gives "125" and "200" gives "100" even when no
    // file is open.
    const auto validFallback = validateGuiScalePreset (fallback);
    auto* file = getUserSettings();
    if (file == nullptr)
        return validFallback;

    // A stored value outside the known set becomes "100", not the fallback.
    return validateGuiScalePreset (file->getValue (defaultPresetKey, validFallback));
}

bool SettingsStore::setDefaultGuiScalePreset (const juce::String& preset)
{
    auto* file = getUserSettings();
    if (file == nullptr)
        return false;

    file->setValue (defaultPresetKey, validateGuiScalePreset (preset));
    file->saveIfNeeded();
    return true;
}

juce::String SettingsStore::validateGuiScalePreset (const juce::String& text)
{
    const auto cleaned = text.trim().toLowerCase();
    // The match is exact after trimming and lower-casing, so "100%" or "1.0" both fall through to
    // "100".
    for (const auto* known : { "50", "75", "100", "125", "150" })
        if (cleaned == known)
            return cleaned;
    return "100";
}
