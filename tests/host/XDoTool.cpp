/*
 * Drives the pointer and keyboard through the xdotool command, and reads the pointer position to
 * confirm moves. Each command goes through run, which puts the program name first and records
 * failure text in error. whileWaiting is handed to the tool runner and called while polling, so
 * the caller's loop keeps running. In a Windows build the position comes from xdotool's shell
 * output; otherwise it comes from an X display opened directly and kept for the object's life.
 */
#include "XDoTool.h"

#include "ToolProcess.h"

#if ! JUCE_WINDOWS
 #include <X11/Xlib.h>
#endif

namespace sorvanel_host
{
// The callback may be empty; moveTo then yields the thread between polls.
XDoTool::XDoTool (std::function<void()> waiting) : whileWaiting (std::move (waiting)) {}

#if JUCE_WINDOWS
// Under Wine, through the relay: a Windows program has no X connection.
XDoTool::~XDoTool() = default;

std::optional<juce::Point<int>> XDoTool::pointerPosition()
{
    juce::String output, ignored;
    if (! runTool ({ "xdotool", "getmouselocation", "--shell" }, output, ignored, whileWaiting))
        return std::nullopt;

    // One "NAME=value" a line: X, Y, SCREEN, WINDOW.
    std::optional<int> x, y;
    // Lines other than X= and Y= are ignored; if either is missing, there is no position.
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.startsWith ("X="))
            x = line.substring (2).getIntValue();
        else if (line.startsWith ("Y="))
            y = line.substring (2).getIntValue();
    }
    if (! x || ! y)
        return std::nullopt;
    return juce::Point<int> (*x, *y);
}
#else
XDoTool::~XDoTool()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

std::optional<juce::Point<int>> XDoTool::pointerPosition()
{
    // The display is opened on first use and reused; a failed open is retried on the next call.
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (! XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return std::nullopt;
    // Returns root-window coordinates, the same screen coordinates that moveTo is given.
    return juce::Point<int> (rootX, rootY);
}
#endif

// xdotool's own --sync waits for the pointer to move, for seconds when it
// already stands there; so the move goes out plain and the pointer is polled.
bool XDoTool::moveTo (juce::Point<int> p)
{
    // A pointer already at p needs no command.
    if (pointerPosition() == p)
        return true;
    if (! run ({ "mousemove", juce::String (p.x), juce::String (p.y) }))
        return false;

    // Polls until the reported position equals p exactly, bounded by kMoveTimeoutMs. The error
    // then says where the pointer stood, or that no display could be read.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kMoveTimeoutMs;
    for (;;)
    {
        const auto now = pointerPosition();
        if (now == p)
            return true;
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            error = "the pointer did not reach " + p.toString() + " within " + juce::String (kMoveTimeoutMs) + " ms"
                  + (now.has_value() ? " (it stands at " + now->toString() + ")" : juce::String (" (no X display)"));
            return false;
        }
        if (whileWaiting)
            whileWaiting();
        else
            juce::Thread::yield();
    }
}

bool XDoTool::press (int button) { return run ({ "mousedown", juce::String (button) }); }

bool XDoTool::release (int button) { return run ({ "mouseup", juce::String (button) }); }

bool XDoTool::click (int button) { return run ({ "click", juce::String (button) }); }

// --clearmodifiers lifts modifier keys held at the time, so they do not alter the keys sent.
bool XDoTool::key (const juce::String& keys) { return run ({ "key", "--clearmodifiers", keys }); }

bool XDoTool::type (const juce::String& text)
{
    // "--" ends the options, so text starting with "-" is typed rather than parsed; keys are sent
    // 20 ms apart.
    return run ({ "type", "--clearmodifiers", "--delay", "20", "--", text });
}

bool XDoTool::run (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::String output;
    return runTool (command, output, error, whileWaiting);
}
} // namespace sorvanel_host
