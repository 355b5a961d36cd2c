#pragma once

#include <juce_core/juce_core.h>

namespace sorvanel_host
{
// The screenshot mode of the window test binary (scripts/screenshot.sh):
//
//     SorvanelWindowTests --screenshot OUT.png [--state FILE] [--set ID=VALUE]...
//
// Loads the plug-in as the window tests do, restores FILE (a full state: a
// user preset file, or any "PARAMETERS" XML) when given, sets each parameter
// from its plain value text ("voice3_active=On", "voice3_pan=-40"), opens the
// editor and writes the window's picture, cropped to the editor, once it has
// finished drawing. Returns the process exit code.
int runScreenshot (const juce::StringArray& arguments);
} // namespace sorvanel_host
