#include "editor/OpenDialogs.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
std::atomic<int> liveInstances { 0 };
// How many dialogs the list holds; read by the thread that removes the last
// instance, which may not be the message thread.
std::atomic<int> listed { 0 };

std::vector<juce::Component::SafePointer<juce::Component>>& dialogs()
{
    static std::vector<juce::Component::SafePointer<juce::Component>> open;
    return open;
}

// Drops the dialogs already deleted and, if given, this one.
void forget (juce::Component* dialog)
{
    auto& open = dialogs();
    open.erase (std::remove_if (open.begin(), open.end(),
                                [dialog] (const auto& d) { return d.getComponent() == nullptr || d.getComponent() == dialog; }),
                open.end());
    listed = static_cast<int> (open.size());
}
} // namespace

OpenDialogs::InstanceHold::InstanceHold() { ++liveInstances; }

OpenDialogs::InstanceHold::~InstanceHold()
{
    if (--liveInstances == 0)
        closeAll();
}

void OpenDialogs::add (juce::Component& dialog)
{
    forget (nullptr);
    dialogs().emplace_back (&dialog);
    listed = static_cast<int> (dialogs().size());
}

void OpenDialogs::remove (juce::Component* dialog)
{
    forget (dialog);
}

void OpenDialogs::closeAll()
{
    if (listed == 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The host may remove the instance on a thread of its own while JUCE's
    // message thread runs elsewhere (on Linux, the plug-in's own thread once
    // no editor is left): the dialogs go with that thread held, the way
    // JUCE's wrapper deletes an editor.
    const juce::MessageManagerLock lock;
    auto open = std::move (dialogs());
    dialogs().clear();
    listed = 0;
    for (auto& dialog : open)
        delete dialog.getComponent();
}
