#pragma once

#include "engine/PluginInfo.h"

// The user preset files in the user's application-data folder.
class PresetStore
{
public:
    PresetStore() = default;

    PluginInfo pluginInfo;
};
