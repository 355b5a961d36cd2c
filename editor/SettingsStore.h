#pragma once

#include "engine/PluginInfo.h"

#include <juce_data_structures/juce_data_structures.h>

// The per-user settings file of the GUI scale: whether a chosen Display Size
// becomes the default, and that default. Touches no file until it is given
// the identity record.
class SettingsStore
{
public:
    static constexpr const char* autoSaveKey = "guiScaleAutoSaveEnabled";
    static constexpr const char* defaultPresetKey = "defaultGuiScalePreset";

    void setPluginInfo (const PluginInfo& info);
    void configure();
    juce::PropertiesFile* getUserSettings();

    bool isGuiScaleAutoSaveEnabled();
    bool setGuiScaleAutoSaveEnabled (bool enabled);
    juce::String getDefaultGuiScalePreset (const juce::String& fallback);
    bool setDefaultGuiScalePreset (const juce::String& preset);

    static juce::String validateGuiScalePreset (const juce::String& text);

    // Where the settings file of this identity lives.
    static juce::File settingsFileFor (const PluginInfo& info);

private:
    static juce::String settingsFolderFor (const PluginInfo& info);

    PluginInfo pluginInfo;
    juce::ApplicationProperties properties;
    bool ready = false;
};
