#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>

struct _XDisplay;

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
    ~XDoTool();
    XDoTool (const XDoTool&) = delete;
    XDoTool& operator= (const XDoTool&) = delete;

    // Screen coordinates in pixels; returns once the pointer is there (at
    // once when it already is).
    bool moveTo (juce::Point<int> screenPoint);
    // Where the X server has the pointer now, if it can be asked.
    std::optional<juce::Point<int>> pointerPosition();
    bool press (int button = 1);
    bool release (int button = 1);
    bool click (int button = 1);
    // Key names as xdotool takes them: "ctrl+z", "Delete", "Return".
    bool key (const juce::String& keys);
    bool type (const juce::String& text);

    const juce::String& lastError() const noexcept { return error; }

private:
    static constexpr int kMoveTimeoutMs = 10000;

    bool run (const juce::StringArray& arguments);

    std::function<void()> whileWaiting;
    juce::String error;
    // This object's own connection to the X server, for pointer queries.
    _XDisplay* display = nullptr;
};
} // namespace sorvanel_host
