#pragma once

#include "state/PresettableProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The menu bar's dialogs that are open, each with the instance it acts on,
// so that they close with that instance. A dialog outlives its editor (it is
// a window of its own, whose buttons then do nothing), but not its
// instance: it could act on nothing, and its modal state would keep every
// other editor of the plug-in from taking clicks and keys, even where the
// host no longer draws it. Left behind by the last instance, it would also
// keep the keyboard focus, a top-level window entry and running timers in a
// JUCE that has shut down.
class OpenDialogs
{
public:
    // Held by every processor for as long as it lives.
    class InstanceHold
    {
    public:
        explicit InstanceHold (const PresettableProcessor& instance);
        ~InstanceHold();

        InstanceHold (const InstanceHold&) = delete;
        InstanceHold& operator= (const InstanceHold&) = delete;

    private:
        const PresettableProcessor& instance;
    };

    // Message thread: a dialog from when it opens until its answer arrives,
    // with the instance whose presets it acts on.
    static void add (juce::Component& dialog, const PresettableProcessor* instance);
    static void remove (juce::Component* dialog);

private:
    // Any thread: closes the dialogs of this instance.
    static void close (const PresettableProcessor& instance);
};
