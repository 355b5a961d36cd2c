#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace sorvanel_host
{
// Runs a command-line tool (xdotool, import) to its end within timeoutMs and
// collects what it printed. `whileWaiting` is called in between (the window
// harness pumps the JUCE message loop there, so the windows keep being
// served); without one the caller's thread just yields.
//
// Returns false with `error` filled when the tool could not be started, ran
// out of time (it is then killed) or exited with a non-zero code.
bool runTool (const juce::StringArray& command, juce::String& output, juce::String& error,
              const std::function<void()>& whileWaiting, int timeoutMs = 60000);
} // namespace sorvanel_host
