#include "editor/OpenDialogs.h"

#include <algorithm>
#include <atomic>
#include <functional>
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

void keepOnly (const std::function<bool (juce::Component*)>& keep)
{
    auto& open = dialogs();
    open.erase (std::remove_if (open.begin(), open.end(), [&] (const auto& d) { return ! keep (d.getComponent()); }),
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
    keepOnly ([] (juce::Component* d) { return d != nullptr; });
    dialogs().emplace_back (&dialog);
    listed = static_cast<int> (dialogs().size());
}

void OpenDialogs::remove (juce::Component* dialog)
{
    keepOnly ([dialog] (juce::Component* d) { return d != nullptr && d != dialog; });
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
