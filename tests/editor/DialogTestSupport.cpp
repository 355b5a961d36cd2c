/*
 * Finds and drives the alert windows and pop-up menus the editor opens during tests, by searching
 * the desktop's components and the modal stack rather than holding references of its own. Waits go
 * through waitUntil with a timeout, and each lookup by title searches afresh.
 */
#include "DialogTestSupport.h"

namespace editortest
{
juce::Array<juce::AlertWindow*> alertWindowsOnDesktop()
{
    juce::Array<juce::AlertWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            windows.add (window);
    return windows;
}

juce::Array<juce::AlertWindow*> openDialogs()
{
    auto dialogs = alertWindowsOnDesktop();
    // With false, a dialog counts as modal at any depth of the modal stack, not only when it is
    // the foremost.
    dialogs.removeIf ([] (juce::AlertWindow* dialog) { return ! dialog->isCurrentlyModal (false); });
    return dialogs;
}

namespace
{
juce::AlertWindow* findDialog (const juce::String& title)
{
    for (auto* dialog : openDialogs())
        if (dialog->getName() == title)
            return dialog;
    return nullptr;
}
} // namespace

juce::AlertWindow* waitForDialog (const juce::String& title, int timeoutMs)
{
    // The search repeats after the wait, so a dialog that never came, or closed at once, yields
    // null.
    waitUntil ([&] { return findDialog (title) != nullptr; }, timeoutMs);
    return findDialog (title);
}

bool waitUntilDialogGone (const juce::String& title, int timeoutMs)
{
    return waitUntil ([&] { return findDialog (title) == nullptr; }, timeoutMs);
}

juce::StringArray buttonTextsOf (juce::AlertWindow& dialog)
{
    juce::StringArray texts;
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

void typeName (juce::AlertWindow& dialog, const juce::String& text)
{
    if (auto* field = dialog.getTextEditor ("presetName"))
        field->setText (text, true);
}

bool clickButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
            {
                button->triggerClick();
                return true;
            }
    return false;
}

void pressKey (juce::AlertWindow& dialog, int keyCode)
{
    // Called through Component, whose keyPressed is public, so the dialog's own override runs by
    // virtual dispatch.
    static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (keyCode));
}

juce::String messageOf (const juce::AlertWindow& dialog)
{
    // The window describes itself to screen readers as "title. message".
    return dialog.getDescription().fromFirstOccurrenceOf (dialog.getName() + ". ", false, false);
}

void dismissEverything()
{
    juce::PopupMenu::dismissAllActiveMenus();
    for (auto* dialog : openDialogs())
        dialog->exitModalState (0);
    // Waits up to three seconds until no modal dialog and no menu remains.
    waitUntil ([] { return openDialogs().isEmpty() && ! isAnyMenuOpen(); }, 3000);
}

juce::Component* openMenuWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* c = modal.getModalComponent (i); c != nullptr && dynamic_cast<juce::AlertWindow*> (c) == nullptr)
            return c;
    return nullptr;
}
} // namespace editortest
