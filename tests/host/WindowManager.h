#pragma once

#include <juce_events/juce_events.h>

#include <functional>

struct _XDisplay;

namespace sorvanel_host
{
// A window manager (openbox) on the test's X screen, for cases that must
// see what a desktop's window manager does to focus: it frames, places and
// focuses the host's windows and the plug-in's dialogs. Stopped when this
// object goes. Message thread only.
class WindowManager : private juce::Timer
{
public:
    WindowManager() = default;
    ~WindowManager() override;
    WindowManager (const WindowManager&) = delete;
    WindowManager& operator= (const WindowManager&) = delete;

    // Starts openbox and waits until it manages windows: a probe window
    // gets its state from it. `whileWaiting` pumps the caller's loop.
    bool start (const std::function<void()>& whileWaiting, int timeoutMs);

    const juce::String& lastError() const noexcept { return error; }

private:
    void timerCallback() override;
    void poke();

    juce::ChildProcess process;
    bool started = false;
    _XDisplay* display = nullptr;
    unsigned long tick = 0;
    juce::String error;
};
} // namespace sorvanel_host
