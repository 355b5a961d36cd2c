#pragma once

#include <juce_core/juce_core.h>

// The product's identity and the editor's window constants. Every holder
// assigns createPluginInfo() before reading it.
struct PluginInfo
{
    juce::String name;
    juce::String version;
    juce::String makerFolder;
    float defaultHeightFraction = 0.0f;
    float aspectRatio = 1.0f;
    float menuBarHeightFraction = 0.0f;
    float minWidth = 0.0f;
    float maxWidth = 0.0f;
};

PluginInfo createPluginInfo();
