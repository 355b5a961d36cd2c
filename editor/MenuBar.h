#pragma once

#include "editor/DialogLookAndFeel.h"
#include "editor/IconButton.h"
#include "editor/MenuBarLookAndFeel.h"
#include "editor/SettingsStore.h"
#include "engine/PluginInfo.h"
#include "state/PresettableProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

    // Opened by the Preset and Save buttons; their menu and dialog come later.
    void showPresetsMenu();
    void showSavePresetDialog();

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
    DialogLookAndFeel& getDialogLookAndFeel() noexcept { return *dialogLookAndFeel; }

private:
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
