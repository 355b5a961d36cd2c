#include "editor/OpenDialogs.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
struct OpenDialog
{
    const PresettableProcessor* instance;
    juce::Component::SafePointer<juce::Component> dialog;
};

// The list is changed on the message thread but read by the thread that
// removes an instance, which may be another one.
std::mutex& listLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<OpenDialog>& dialogs()
{
    static std::vector<OpenDialog> open;
    return open;
}

// Message thread, list locked: drops the dialogs already deleted and, if
// given, this one.
void forget (juce::Component* dialog)
{
    auto& open = dialogs();
    open.erase (std::remove_if (open.begin(), open.end(),
                                [dialog] (const OpenDialog& d)
                                { return d.dialog.getComponent() == nullptr || d.dialog.getComponent() == dialog; }),
                open.end());
}
} // namespace

OpenDialogs::InstanceHold::InstanceHold (const PresettableProcessor& owner) : instance (owner) {}

OpenDialogs::InstanceHold::~InstanceHold() { close (instance); }

void OpenDialogs::add (juce::Component& dialog, const PresettableProcessor* instance)
{
    const std::lock_guard<std::mutex> locked (listLock());
    forget (nullptr);
    dialogs().push_back ({ instance, &dialog });
}

void OpenDialogs::remove (juce::Component* dialog)
{
    const std::lock_guard<std::mutex> locked (listLock());
    forget (dialog);
}

void OpenDialogs::close (const PresettableProcessor& instance)
{
    const auto belongs = [&instance] (const OpenDialog& d) { return d.instance == &instance; };
    const auto anyToClose = [&belongs]
    {
        const std::lock_guard<std::mutex> locked (listLock());
        return std::any_of (dialogs().begin(), dialogs().end(), belongs);
    };
    if (! anyToClose() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The host may remove the instance on a thread of its own while JUCE's
    // message thread runs elsewhere (on Linux, the plug-in's own thread once
    // no editor is left): the dialogs go with that thread held, the way
    // JUCE's wrapper deletes an editor.
    const juce::MessageManagerLock messageThread;
    std::vector<OpenDialog> closing;
    {
        const std::lock_guard<std::mutex> locked (listLock());
        auto& open = dialogs();
        const auto kept = std::stable_partition (open.begin(), open.end(), [&belongs] (const OpenDialog& d) { return ! belongs (d); });
        closing.assign (std::make_move_iterator (kept), std::make_move_iterator (open.end()));
        open.erase (kept, open.end());
    }

    // Deleted outside the list's lock. A dialog's answer still on its way
    // then finds it gone, or its menu bar gone, and does nothing.
    for (auto& d : closing)
        delete d.dialog.getComponent();
}
