/*
 * Opens the menu bar's modal preset dialogs (save, rename, delete, overwrite question and
 * self-closing messages) and carries out each answer on the processor's preset store. createDialog
 * builds an AlertWindow styled with the dialog look-and-feel, with an optional name field and its
 * buttons. enterDialog registers the dialog with OpenDialogs under this processor and enters the
 * modal state. Every answer goes to a static handler that holds SafePointers to the bar, and where
 * needed to the dialog, so a bar or dialog deleted in the meantime is not touched. Save and rename
 * first look up the preset the typed name would replace, and ask before overwriting it.
 */
#include "editor/MenuBar.h"

#include "editor/OpenDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Key of the name field: createDialog adds it, and the save and rename handlers read the typed
// name back through it.
constexpr const char* kNameField = "presetName";
constexpr const char* kDefaultBaseName = "MyPreset";
// Added to a replaced preset's name when it is moved aside during an overwriting rename.
constexpr const char* kBackupSuffix = "__backup";
// How many numbered suffixes makeUniquePresetName tries before it falls back to "_New".
constexpr int kMaxNumberedNames = 9999;
// Dialogs are raised to this height unless the reference component is shorter.
constexpr int kMinDialogHeight = 175;

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }
juce::String savedMessage (const juce::String& name) { return "Preset " + quoted (name) + " has been saved."; }

juce::String renamedMessage (const juce::String& oldName, const juce::String& newName)
{
    return "Preset " + quoted (oldName) + " was renamed to " + quoted (newName) + ".";
}
} // namespace

//==============================================================================
juce::AlertWindow* MenuBar::createDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                                          bool withNameField, const juce::String& initialName, const juce::StringArray& buttons)
{
    // The dialog is created with new. Its owner is either the modal state (deleteWhenDismissed
    // true) or the answer handler's unique_ptr (false).
    auto* dialog = new juce::AlertWindow (title, message, icon, nullptr);

    // Before anything is added: a text field takes its font and outline from it.
    dialog->setLookAndFeel (dialogLookAndFeel.get());

    if (withNameField)
    {
        dialog->addTextEditor (kNameField, initialName, "Preset Name:", false);
        // The framework gives its buttons the first focus order, so the
        // dialog would focus "Save" and typed text would go nowhere. With the
        // same order the field, above them, comes first: it takes the focus
        // whenever the dialog does, also once the window manager hands it over.
        dialog->getTextEditor (kNameField)->setExplicitFocusOrder (1);
    }

    // The first button returns 1 and answers Return; each other button returns 0 and answers
    // Escape. So canCarryOut's result == 1 means the first button: for { "Save", "Cancel" }, Save
    // gives 1 and Cancel gives 0.
    for (int i = 0; i < buttons.size(); ++i)
        dialog->addButton (buttons[i], i == 0 ? 1 : 0,
                           juce::KeyPress (i == 0 ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));

    fitDialogToEditor (*dialog);
    return dialog;
}

// Callers pass false when the handler must still read the name field after the modal state ends.
// That handler then deletes the dialog itself.
void MenuBar::enterDialog (juce::AlertWindow& dialog, std::function<void (int)> onResult, bool deleteWhenDismissed)
{
    OpenDialogs::add (dialog, processor);

    // The callback keeps the look-and-feel alive for as long as the dialog
    // exists, which may be longer than this menu bar.
    dialog.enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [onResult = std::move (onResult), lookAndFeel = dialogLookAndFeel,
                                 answered = juce::Component::SafePointer<juce::Component> (&dialog)] (int result)
                                {
                                    // If OpenDialogs already deleted the dialog, getComponent
                                    // gives null, and remove then only drops the entries of
                                    // deleted dialogs.
                                    OpenDialogs::remove (answered.getComponent());
                                    onResult (result);
                                }),
                            deleteWhenDismissed);
}

void MenuBar::showOverwriteQuestion (const juce::String& replacedName, std::function<void (int)> onResult)
{
    auto* dialog = createDialog ("Overwrite Preset?",
                                 "A preset named " + quoted (replacedName) + " already exists.\nDo you want to overwrite it?",
                                 juce::MessageBoxIconType::WarningIcon, false, {}, { "Overwrite", "Cancel" });
    enterDialog (*dialog, std::move (onResult), true);
}

// Width is capped at the reference's width. Height is first raised to kMinDialogHeight and then
// capped. Example: a 300x120 dialog over a 500x400 editor becomes 300x175, centred on the editor,
// or on the top-level component outside one.
void MenuBar::fitDialogToEditor (juce::TopLevelWindow& dialog)
{
    juce::Component* reference = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (reference == nullptr)
        reference = getTopLevelComponent();

    const auto area = reference->getScreenBounds();
    const auto width = juce::jmin (dialog.getWidth(), area.getWidth());
    const auto height = juce::jmin (juce::jmax (dialog.getHeight(), kMinDialogHeight), area.getHeight());
    dialog.setSize (width, height);
    dialog.centreAroundComponent (reference, width, height);
}

// Requires that the bar still exists, that it still has a processor, and that the first button was
// chosen.
bool MenuBar::canCarryOut (const juce::Component::SafePointer<MenuBar>& bar, int result)
{
    return bar != nullptr && bar->processor != nullptr && result == 1;
}

// The label is refreshed before the message opens, so the bar already shows the new state behind
// it.
void MenuBar::confirmDone (const juce::String& message)
{
    updatePresetLabel();
    showMessage ("Success", message);
}

//==============================================================================
void MenuBar::showSavePresetDialog()
{
    if (processor == nullptr)
        return;

    const auto name = getDefaultSavePresetName();
    auto* dialog = createDialog ("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon, true, name, { "Save", "Cancel" });
    // Passes false because onSavePresetDialogClosed reads the typed name after the modal state has
    // ended.
    enterDialog (*dialog,
                 [bar = juce::Component::SafePointer<MenuBar> (this), safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog)] (
                     int result) { onSavePresetDialogClosed (bar, safeDialog, result); },
                 false);
}

void MenuBar::onSavePresetDialogClosed (juce::Component::SafePointer<MenuBar> bar, juce::Component::SafePointer<juce::AlertWindow> dialog,
                                        int result)
{
    // Already gone when its instance was removed.
    if (dialog == nullptr)
        return;

    // Owning the dialog here deletes it on every way out of this handler, including Cancel and a
    // bar that is gone.
    const std::unique_ptr<juce::AlertWindow> owned (dialog.getComponent());
    if (canCarryOut (bar, result))
        bar->savePresetWithOverwriteCheck (owned->getTextEditorContents (kNameField).trim());
}

// Returns true only for a direct save. It returns false on failure, on an empty name, or when the
// overwrite question is shown, since that outcome arrives later.
bool MenuBar::savePresetWithOverwriteCheck (const juce::String& name)
{
    if (processor == nullptr)
        return false;

    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return false;

    // replaced can differ from trimmed in letter case or by the store's file-name mapping, so the
    // question names the preset that actually exists.
    if (const auto replaced = findPresetReplacedBy (trimmed); replaced.isNotEmpty())
    {
        // trimmed is captured by value because this call returns before the answer arrives.
        showOverwriteQuestion (replaced, [bar = juce::Component::SafePointer<MenuBar> (this), trimmed] (int result)
                               { onOverwriteOnSaveConfirmed (bar, trimmed, result); });
        return false;
    }

    const auto saved = processor->saveUserPreset (trimmed);
    if (saved)
        confirmDone (savedMessage (trimmed));
    return saved;
}

// On Overwrite, the save uses the typed name, not the name of the preset it replaces.
void MenuBar::onOverwriteOnSaveConfirmed (juce::Component::SafePointer<MenuBar> bar, const juce::String& name, int result)
{
    if (canCarryOut (bar, result) && bar->processor->saveUserPreset (name))
        bar->confirmDone (savedMessage (name));
}

//==============================================================================
void MenuBar::showDeletePresetDialog (const juce::String& name)
{
    if (processor == nullptr)
        return;

    auto* dialog = createDialog ("Delete Preset?", "Are you sure you want to delete " + quoted (name) + "?",
                                 juce::MessageBoxIconType::WarningIcon, false, {}, { "Delete", "Cancel" });
    // Passes true because there is no field to read: the modal state deletes the dialog.
    enterDialog (*dialog, [bar = juce::Component::SafePointer<MenuBar> (this), name] (int result)
                 { onDeletePresetConfirmed (bar, name, result); },
                 true);
}

void MenuBar::onDeletePresetConfirmed (juce::Component::SafePointer<MenuBar> bar, const juce::String& name, int result)
{
    // The confirmation appears only when the store reports the deletion; a failed deletion shows
    // nothing.
    if (canCarryOut (bar, result) && bar->processor->deleteUserPreset (name))
        bar->confirmDone ("Preset " + quoted (name) + " has been deleted.");
}

//==============================================================================
void MenuBar::showRenamePresetDialog (const juce::String& oldName)
{
    if (processor == nullptr)
        return;

    auto* dialog = createDialog ("Rename Preset", "Enter a new name:", juce::MessageBoxIconType::NoIcon, true, oldName,
                                 { "Rename", "Cancel" });
    enterDialog (*dialog,
                 [bar = juce::Component::SafePointer<MenuBar> (this), safeDialog = juce::Component::SafePointer<juce::AlertWindow> (dialog),
                  oldName] (int result) { onRenamePresetDialogClosed (bar, safeDialog, oldName, result); },
                 false);
}

void MenuBar::onRenamePresetDialogClosed (juce::Component::SafePointer<MenuBar> bar, juce::Component::SafePointer<juce::AlertWindow> dialog,
                                          const juce::String& oldName, int result)
{
    // Already gone when its instance was removed.
    if (dialog == nullptr)
        return;

    // Same ownership as the save handler, so the dialog is deleted whatever the answer.
    const std::unique_ptr<juce::AlertWindow> owned (dialog.getComponent());
    if (canCarryOut (bar, result))
        bar->renamePresetWithOverwriteCheck (oldName, owned->getTextEditorContents (kNameField).trim());
}

void MenuBar::renamePresetWithOverwriteCheck (const juce::String& oldName, const juce::String& newName)
{
    if (processor == nullptr)
        return;

    const auto from = oldName.trim();
    const auto to = newName.trim();
    // A rename that changes only letter case stops here. For example, "pad" to "Pad" leaves
    // everything as it was.
    if (from.isEmpty() || to.isEmpty() || from.equalsIgnoreCase (to))
        return;

    const auto replaced = findPresetReplacedBy (to);
    // The new name only cleans up to the old one's file: nothing to move.
    if (replaced == from)
        return;

    if (replaced.isNotEmpty())
    {
        showOverwriteQuestion (replaced, [bar = juce::Component::SafePointer<MenuBar> (this), from, to, replaced] (int result)
                               { onOverwriteOnRenameConfirmed (bar, from, to, replaced, result); });
        return;
    }

    // With no clash, this is a plain rename.
    if (processor->renameUserPreset (from, to))
        confirmDone (renamedMessage (from, to));
}

void MenuBar::onOverwriteOnRenameConfirmed (juce::Component::SafePointer<MenuBar> bar, const juce::String& oldName,
                                            const juce::String& newName, const juce::String& replacedName, int result)
{
    if (! canCarryOut (bar, result))
        return;

    auto& presets = *bar->processor;

    // A rename onto an existing preset fails, so that one moves aside first,
    // to a name no preset has or would be saved over.
    const auto base = replacedName + kBackupSuffix;
    // Candidates are "Lead__backup", then "Lead__backup1", "Lead__backup2", and so on, until
    // findPresetReplacedBy matches no preset. That also rules out clashes by letter case or file
    // name.
    auto backup = base;
    for (int k = 1; bar->findPresetReplacedBy (backup).isNotEmpty(); ++k)
        backup = base + juce::String (k);

    // If the move aside fails, nothing has changed yet, so it returns without a message.
    if (! presets.renameUserPreset (replacedName, backup))
        return;

    // The name the backup is listed under, should the store have cleaned it.
    auto listedBackup = bar->findPresetReplacedBy (backup);
    if (listedBackup.isEmpty())
        listedBackup = backup;

    // If the real rename fails, the backup goes back to its old name, leaving the presets as they
    // were.
    if (! presets.renameUserPreset (oldName, newName))
    {
        presets.renameUserPreset (listedBackup, replacedName);
        return;
    }

    // The deletion's result is not checked; the rename has already succeeded.
    presets.deleteUserPreset (listedBackup);
    bar->confirmDone (renamedMessage (oldName, newName));
}

//==============================================================================
juce::String MenuBar::getDefaultSavePresetName()
{
    if (processor == nullptr)
        return kDefaultBaseName;

    // The current user preset's own name is offered, so Save overwrites it after the question. A
    // factory preset or a blank name falls through to a fresh numbered name.
    if (processor->isCurrentPresetUser())
        if (const auto current = processor->getCurrentPresetName().trim(); current.isNotEmpty())
            return current;

    return makeUniquePresetName (kDefaultBaseName);
}

// The check ignores case. With { "MyPreset", "mypreset1" } listed, "MyPreset" gives "MyPreset2".
juce::String MenuBar::makeUniquePresetName (const juce::String& base)
{
    if (processor == nullptr)
        return base;

    const auto names = processor->getUserPresetNames();
    auto trimmed = base.trim();
    if (trimmed.isEmpty())
        trimmed = kDefaultBaseName;

    const auto isTaken = [&names] (const juce::String& candidate) { return names.contains (candidate, true); };
    if (! isTaken (trimmed))
        return trimmed;

    // If "MyPreset1" through "MyPreset9999" are all taken, the result is "MyPreset_New", which is
    // not checked.
    for (int k = 1; k <= kMaxNumberedNames; ++k)
        if (const auto candidate = trimmed + juce::String (k); ! isTaken (candidate))
            return candidate;

    return trimmed + "_New";
}

// The membership test is made after trimming and ignores case. It is false without a processor.
bool MenuBar::userPresetExists (const juce::String& name)
{
    return processor != nullptr && processor->getUserPresetNames().contains (name.trim(), true);
}

juce::String MenuBar::findPresetReplacedBy (const juce::String& typedName)
{
    const auto trimmed = typedName.trim();
    if (processor == nullptr || trimmed.isEmpty())
        return {};

    // The store's own answer, from the file name it makes of the typed one
    // ("Vox?" saves over "Vox"), and else a listed name that differs only in
    // letter case.
    if (auto replaced = processor->findUserPresetReplacedBy (trimmed); replaced.isNotEmpty())
        return replaced;

    // The listed spelling is returned. Typing "vox" with "Vox" listed gives "Vox".
    const auto names = processor->getUserPresetNames();
    const auto index = names.indexOf (trimmed, true);
    return index >= 0 ? names[index] : juce::String();
}

//==============================================================================
void MenuBar::showMessage (const juce::String& title, const juce::String& message)
{
    // A single OK button, which returns 1 and answers Return.
    auto* box = createDialog (title, message, juce::MessageBoxIconType::NoIcon, false, {}, { "OK" });
    const juce::Component::SafePointer<juce::Component> safeBox (box);
    // The result is ignored; each way out only ends the modal state.
    enterDialog (*box, [safeBox] (int) { messageBoxFinished (safeBox); }, true);

    // Each box closes itself; one the user closed first is already gone.
    juce::Timer::callAfterDelay (messageBoxCloseDelayMs, [safeBox] { closeMessageBoxLater (safeBox); });
}

void MenuBar::messageBoxFinished (juce::Component::SafePointer<juce::Component> box)
{
    if (box != nullptr)
        box->exitModalState (0);
}

// Runs messageBoxCloseDelayMs after opening. Ending the modal state with 0 runs the modal
// callback, and since deleteWhenDismissed is true, the box is deleted.
void MenuBar::closeMessageBoxLater (juce::Component::SafePointer<juce::Component> box)
{
    if (box != nullptr)
        box->exitModalState (0);
}
