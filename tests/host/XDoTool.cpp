#include "XDoTool.h"

#include "ToolProcess.h"

namespace sorvanel_host
{
XDoTool::XDoTool (std::function<void()> waiting) : whileWaiting (std::move (waiting)) {}

bool XDoTool::moveTo (juce::Point<int> p)
{
    return run ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
}

bool XDoTool::press (int button) { return run ({ "mousedown", juce::String (button) }); }

bool XDoTool::release (int button) { return run ({ "mouseup", juce::String (button) }); }

bool XDoTool::click (int button) { return run ({ "click", juce::String (button) }); }

bool XDoTool::key (const juce::String& keys) { return run ({ "key", "--clearmodifiers", keys }); }

bool XDoTool::type (const juce::String& text)
{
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
