#include "WindowManager.h"

#if JUCE_WINDOWS
namespace sorvanel_host
{
// A Windows build under Wine has no X connection of its own to watch a
// window manager with; the cases under one run on Linux.
WindowManager::~WindowManager() = default;

bool WindowManager::start (const std::function<void()>&, int)
{
    error = "no window manager for a Windows build under Wine";
    return false;
}

void WindowManager::timerCallback() {}

void WindowManager::poke() {}
} // namespace sorvanel_host
#else
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>

namespace sorvanel_host
{
namespace
{
constexpr int kPokeIntervalMs = 200;

bool hasProperty (Display* display, Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const auto atom = XInternAtom (display, name, False);
    const auto ok = XGetWindowProperty (display, w, atom, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data)
                        == Success
                    && type != None;
    if (data != nullptr)
        XFree (data);
    return ok;
}
} // namespace

WindowManager::~WindowManager()
{
    stopTimer();
    if (started)
        process.kill();
    if (display != nullptr)
        XCloseDisplay (display);
}

bool WindowManager::start (const std::function<void()>& whileWaiting, int timeoutMs)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "no X display";
        return false;
    }

    // No session manager on a bare test screen.
    if (! process.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
    {
        error = "could not start openbox (is it installed?)";
        return false;
    }
    started = true;
    startTimer (kPokeIntervalMs);

    // A window manager marks every window it manages with WM_STATE.
    const auto probe = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow (display, probe);
    XFlush (display);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto managed = false;
    while (! (managed = hasProperty (display, probe, "WM_STATE")))
    {
        if (! process.isRunning() || juce::Time::getMillisecondCounter() > deadline)
            break;
        whileWaiting();
    }
    XDestroyWindow (display, probe);
    XFlush (display);

    if (! managed)
        error = process.isRunning() ? "openbox did not manage a window within " + juce::String (timeoutMs) + " ms"
                                    : "openbox ended at once (exit code " + juce::String (process.getExitCode()) + ")";
    return managed;
}

// openbox, like the plug-in (see WindowFixture.h), can leave X events it has
// already read unhandled until the next one arrives; a desktop always sends
// a next one soon. Here a property on the root window, which openbox
// watches, changes every few hundred milliseconds.
void WindowManager::timerCallback() { poke(); }

void WindowManager::poke()
{
    if (display == nullptr)
        return;
    ++tick;
    const auto atom = XInternAtom (display, "_SORVANEL_TEST_TICK", False);
    XChangeProperty (display, DefaultRootWindow (display), atom, XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&tick), 1);
    XFlush (display);
}
} // namespace sorvanel_host
#endif
