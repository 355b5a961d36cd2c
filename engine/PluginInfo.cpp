/*
 * Builds the product's PluginInfo: its name, the build's version string, the maker folder and the
 * editor window's size constants.
 */
#include "engine/PluginInfo.h"

PluginInfo createPluginInfo()
{
    PluginInfo info;
    info.name = "Sorvanel";
    info.version = JucePlugin_VersionString; // project (VERSION) in CMakeLists.txt
    info.makerFolder = "KelbrinAudio";
    info.defaultHeightFraction = 0.67f;
    info.aspectRatio = 1.56f;
    info.menuBarHeightFraction = 0.1f;
    info.minWidth = 600.0f;
    info.maxWidth = 1760.0f;
    return info;
}
