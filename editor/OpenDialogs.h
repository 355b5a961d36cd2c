#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The menu bar's dialogs that are open, so that they close with the plug-in's
// last instance. A dialog outlives its editor and its instance (it is a
// window of its own whose buttons then do nothing), but JUCE inside the
// plug-in shuts down once the last instance is gone: a dialog left over then
// would keep the keyboard focus, a top-level window entry and running timers
// in a JUCE that no longer exists, and the next instance's JUCE trips over
// them.
class OpenDialogs
{
public:
    // Held by every processor; the last one to go closes every open dialog.
    class InstanceHold
    {
    public:
        InstanceHold();
        ~InstanceHold();

        InstanceHold (const InstanceHold&) = delete;
        InstanceHold& operator= (const InstanceHold&) = delete;
    };

    // Message thread: a dialog from when it opens until its answer arrives.
    static void add (juce::Component& dialog);
    static void remove (juce::Component* dialog);

private:
    static void closeAll();
};
