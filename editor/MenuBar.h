#pragma once

#include "editor/DialogLookAndFeel.h"
#include "editor/IconButton.h"
#include "editor/MenuBarLookAndFeel.h"
#include "editor/SettingsStore.h"
#include "engine/PluginInfo.h"
#include "state/PresettableProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

// The strip across the top of the editor: Undo, Redo, the current preset,
// Save and the Display Size settings.
class MenuBar : public juce::Component,
                public juce::Timer
{
public:
    enum class GuiScalePreset
    {
        scale50,
        scale75,
        scale100,
        scale125,
        scale150
    };

    static constexpr int firstDisplaySizeItemId = 920001;
    static constexpr int makeDefaultItemId = 920007;

    MenuBar();
    ~MenuBar() override;

    void setPresettableProcessor (PresettableProcessor* newProcessor);
    void setPluginInfo (const PluginInfo& info);
    void setOnGuiScalePresetChanged (std::function<void (GuiScalePreset)> callback);
    void setGuiScalePreset (GuiScalePreset preset) noexcept { guiScalePreset = preset; }
    GuiScalePreset getGuiScalePreset() const noexcept { return guiScalePreset; }
    void showSettingsButton();
    void updateSettingsButtonVisibility();
    void updatePresetLabel();
    void updateUndoRedoButtons();

    GuiScalePreset loadDefaultGuiScalePreset();
    void showDisplaySizeMenu();
    juce::PopupMenu buildDisplaySizeMenu();
    static void handleDisplaySizeMenuResult (juce::Component::SafePointer<MenuBar> bar, int result);
    static void reopenDisplaySizeMenu (juce::Component::SafePointer<MenuBar> bar);

    //==========================================================================
    // The Presets menu. Each item's action and preset are captured by name
    // when the menu is built, so a preset file added or removed meanwhile
    // (by another instance) never turns a choice onto another preset.
    struct PresetsMenuChoice
    {
        enum class Action
        {
            loadFactory,
            loadUser,
            rename,
            remove
        };

        Action action;
        juce::String presetName;
    };

    using PresetsMenuChoices = std::map<int, PresetsMenuChoice>;

    static constexpr int firstFactoryItemId = 1000;
    static constexpr int firstLoadItemId = 2000;
    static constexpr int firstRenameItemId = 5000;
    static constexpr int firstDeleteItemId = 8000;
    // Beyond this many user presets the item IDs continue from
    // firstOverflowItemId, three to a preset, so no two ever collide.
    static constexpr int userPresetsInFirstRanges = 3000;
    static constexpr int firstOverflowItemId = 1000000;

    void showPresetsMenu();
    juce::PopupMenu buildPresetsMenu (PresetsMenuChoices& choices);
    static void handlePresetsMenuResult (juce::Component::SafePointer<MenuBar> bar, const PresetsMenuChoices& choices,
                                         int result);

    //==========================================================================
    // Preset dialogs. The callbacks take the menu bar as a safe pointer and
    // do nothing once it is gone (the editor closed while a dialog was open);
    // a name dialog's callback also finds the dialog itself gone when its
    // instance was removed, which closes it (OpenDialogs).
    void showSavePresetDialog();
    static void onSavePresetDialogClosed (juce::Component::SafePointer<MenuBar> bar,
                                          juce::Component::SafePointer<juce::AlertWindow> dialog, int result);
    bool savePresetWithOverwriteCheck (const juce::String& name);
    static void onOverwriteOnSaveConfirmed (juce::Component::SafePointer<MenuBar> bar, const juce::String& name, int result);

    void showDeletePresetDialog (const juce::String& name);
    static void onDeletePresetConfirmed (juce::Component::SafePointer<MenuBar> bar, const juce::String& name, int result);

    void showRenamePresetDialog (const juce::String& oldName);
    static void onRenamePresetDialogClosed (juce::Component::SafePointer<MenuBar> bar,
                                            juce::Component::SafePointer<juce::AlertWindow> dialog, const juce::String& oldName,
                                            int result);
    void renamePresetWithOverwriteCheck (const juce::String& oldName, const juce::String& newName);
    // Replaces `replacedName` (the listed preset a rename to newName would
    // replace) by oldName, moving it aside to a backup first.
    static void onOverwriteOnRenameConfirmed (juce::Component::SafePointer<MenuBar> bar, const juce::String& oldName,
                                              const juce::String& newName, const juce::String& replacedName, int result);

    juce::String getDefaultSavePresetName();
    juce::String makeUniquePresetName (const juce::String& base);
    bool userPresetExists (const juce::String& name);
    // The listed user preset that a save or rename under this typed name
    // would replace, or that matches it ignoring case; empty when none.
    juce::String findPresetReplacedBy (const juce::String& typedName);

    void showMessage (const juce::String& title, const juce::String& message);
    static void messageBoxFinished (juce::Component::SafePointer<juce::Component> box);
    static void closeMessageBoxLater (juce::Component::SafePointer<juce::Component> box);
    void fitDialogToEditor (juce::TopLevelWindow& dialog);

    static constexpr int messageBoxCloseDelayMs = 3000;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    IconButton& getUndoButton() noexcept { return undoButton; }
    IconButton& getRedoButton() noexcept { return redoButton; }
    IconButton& getPresetButton() noexcept { return presetButton; }
    IconButton& getSaveButton() noexcept { return saveButton; }
    IconButton& getSettingsButton() noexcept { return settingsButton; }
    SettingsStore& getSettings() noexcept { return settings; }
    MenuBarLookAndFeel& getMenuLookAndFeel() noexcept { return *menuLookAndFeel; }

private:
    // Options for a menu under `target`, its look-and-feel sized from the
    // bar's height: at least `widthInBarHeights` bar heights and
    // `minimumWidth` pixels wide.
    juce::PopupMenu::Options menuOptionsUnder (juce::Component& target, float widthInBarHeights, float minimumWidth);

    // An alert window in the dialog look-and-feel, fitted to the editor.
    // With a "presetName" field when withNameField is set. The first button
    // confirms (1, Return), a second cancels (0, Escape).
    juce::AlertWindow* createDialog (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                                     bool withNameField, const juce::String& initialName, const juce::StringArray& buttons);
    void showOverwriteQuestion (const juce::String& replacedName, std::function<void (int)> onResult);
    // Whether a dialog's answer is to be carried out: it confirmed, and the
    // menu bar and its preset interface still exist.
    static bool canCarryOut (const juce::Component::SafePointer<MenuBar>& bar, int result);
    // After a save, rename or delete: the new preset name at once, and the message.
    void confirmDone (const juce::String& message);
    void enterDialog (juce::AlertWindow& dialog, std::function<void (int)> onResult, bool deleteWhenDismissed);

    PresettableProcessor* processor = nullptr;
    SettingsStore settings;
    PluginInfo pluginInfo;
    IconButton undoButton { "Undo" };
    IconButton redoButton { "Redo" };
    IconButton presetButton { "Preset" };
    IconButton saveButton { "Save" };
    IconButton settingsButton { "Settings" };
    GuiScalePreset guiScalePreset = GuiScalePreset::scale100;
    bool settingsButtonEnabled = false;
    std::function<void (GuiScalePreset)> onGuiScalePresetChanged;
    // Shared with every open menu and dialog, so a window that closes while
    // one is open never leaves it drawing with a deleted look-and-feel.
    std::shared_ptr<MenuBarLookAndFeel> menuLookAndFeel = std::make_shared<MenuBarLookAndFeel>();
    std::shared_ptr<DialogLookAndFeel> dialogLookAndFeel = std::make_shared<DialogLookAndFeel>();
    juce::Colour backgroundColour { 0xff0a0b0c };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};

juce::String guiScalePresetToString (MenuBar::GuiScalePreset preset);
juce::String guiScalePresetToLabel (MenuBar::GuiScalePreset preset);
MenuBar::GuiScalePreset guiScalePresetFromString (const juce::String& text);
