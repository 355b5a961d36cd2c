#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace sorvanel_host
{
// Real X input through the xdotool program: what it sends arrives in the
// plug-in's window as the X server's own pointer and key events.
//
// Every call returns false and leaves a message in lastError() when xdotool
// could not be started, failed or did not finish in time. While it runs,
// `whileWaiting` is called (see runTool).
class XDoTool
{
public:
    explicit XDoTool (std::function<void()> whileWaiting);

    // Screen coordinates in pixels; returns once the pointer is there.
    bool moveTo (juce::Point<int> screenPoint);
    bool press (int button = 1);
    bool release (int button = 1);
    bool click (int button = 1);
    // Key names as xdotool takes them: "ctrl+z", "Delete", "Return".
    bool key (const juce::String& keys);
    bool type (const juce::String& text);

    const juce::String& lastError() const noexcept { return error; }

private:
    bool run (const juce::StringArray& arguments);

    std::function<void()> whileWaiting;
    juce::String error;
};
} // namespace sorvanel_host
