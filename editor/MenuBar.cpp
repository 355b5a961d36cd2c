/*
 * Runs the editor's top strip. The constructor wires the clicks to the processor's undo and redo,
 * the presets menu, the save dialog and the Display Size menu. A timer then polls the processor,
 * so the preset caption and the Undo/Redo enabled states follow changes made from anywhere. The
 * processor may be null, and the clicks, the caption and the button states check it before use.
 * Display sizes convert between the GuiScalePreset enum, the text stored in the settings and the
 * menu label through one table indexed by the enum. Menu results arrive later in static handlers
 * that take a safe pointer, so a bar deleted while its menu is open is skipped.
 */
#include "editor/MenuBar.h"

#include "editor/Rounding.h"

#include "SorvanelResources.h"

#include <cmath>

namespace
{
// The bar polls: each tick re-reads the preset name and the undo/redo availability from the
// processor.
constexpr int kTimerPeriodMs = 125;
constexpr float kArrowIconFraction = 0.56f;
constexpr float kSettingsIconFraction = 0.5f;

struct PresetText
{
    const char* stored;
    const char* label;
};

// Rows follow the GuiScalePreset order, so an enum's integer value is its row. The stored text is
// what the settings keep; the label is what the menu shows.
constexpr PresetText kPresetTexts[] = { { "50", "50%" }, { "75", "75%" }, { "100", "100%" }, { "125", "125%" }, { "150", "150%" } };
constexpr int kNumPresets = static_cast<int> (std::size (kPresetTexts));

int presetIndex (MenuBar::GuiScalePreset preset) { return static_cast<int> (preset); }

// Guards against integers cast to the enum outside the table; both conversions below then fall
// back to 100.
bool isKnownPreset (MenuBar::GuiScalePreset preset)
{
    return presetIndex (preset) >= 0 && presetIndex (preset) < kNumPresets;
}

// "  ▾" after the name: the button opens a menu.
const juce::String& menuMark()
{
    static const auto mark = juce::String::fromUTF8 ("  \xe2\x96\xbe");
    return mark;
}

int truncated (float value) { return static_cast<int> (value); }
} // namespace

juce::String guiScalePresetToString (MenuBar::GuiScalePreset preset)
{
    return isKnownPreset (preset) ? juce::String (kPresetTexts[presetIndex (preset)].stored) : juce::String ("100");
}

juce::String guiScalePresetToLabel (MenuBar::GuiScalePreset preset)
{
    return isKnownPreset (preset) ? juce::String (kPresetTexts[presetIndex (preset)].label) : juce::String ("100%");
}

MenuBar::GuiScalePreset guiScalePresetFromString (const juce::String& text)
{
    // Only the exact stored digits match after trimming. For example, " 125 " gives scale125,
    // while "125%", "" or "200" give scale100.
    const auto cleaned = text.trim().toLowerCase();
    for (int i = 0; i < kNumPresets; ++i)
        if (cleaned == kPresetTexts[i].stored)
            return static_cast<MenuBar::GuiScalePreset> (i);
    return MenuBar::GuiScalePreset::scale100;
}

//==============================================================================
MenuBar::MenuBar()
{
    // Opaque is valid because paint fills the whole bar.
    setOpaque (true);
    undoButton.setDrawHoverBackground (false);
    redoButton.setDrawHoverBackground (false);
    undoButton.setIconKind (IconButton::IconKind::undo);
    redoButton.setIconKind (IconButton::IconKind::redo);

    presetButton.setText ("Presets" + menuMark());
    saveButton.setText ("Save");

    // Uses the embedded SVG icon when it parses; otherwise the button draws its built-in gear.
    const juce::String svg (SorvanelResources::settings_svg, static_cast<size_t> (SorvanelResources::settings_svgSize));
    if (auto xml = juce::XmlDocument::parse (svg))
        settingsButton.setIcon (juce::Drawable::createFromSVG (*xml));
    else
        settingsButton.setIconKind (IconButton::IconKind::gear);

    for (auto* button : { &undoButton, &redoButton, &presetButton, &saveButton, &settingsButton })
        addAndMakeVisible (*button);
    // Hidden until showSettingsButton is called or a scale callback is set
    // (updateSettingsButtonVisibility).
    settingsButton.setVisible (false);

    undoButton.onClick = [this]
    {
        // The processor may be attached after construction or detached later, so each click checks
        // it.
        if (processor != nullptr)
            processor->undo();
    };
    redoButton.onClick = [this]
    {
        if (processor != nullptr)
            processor->redo();
    };
    presetButton.onClick = [this] { showPresetsMenu(); };
    saveButton.onClick = [this] { showSavePresetDialog(); };
    settingsButton.onClick = [this] { showDisplaySizeMenu(); };

    // Disabled until there is a processor to undo on.
    updateUndoRedoButtons();
    startTimer (kTimerPeriodMs);
}

MenuBar::~MenuBar() = default;

void MenuBar::setPresettableProcessor (PresettableProcessor* newProcessor)
{
    // A null processor resets the caption to "Presets" and disables Undo and Redo at once, without
    // waiting for the timer.
    processor = newProcessor;
    updatePresetLabel();
    updateUndoRedoButtons();
}

void MenuBar::setPluginInfo (const PluginInfo& info)
{
    pluginInfo = info;
    // The settings receive the plugin info before the default scale is read from them.
    settings.setPluginInfo (pluginInfo);
    guiScalePreset = loadDefaultGuiScalePreset();
    updateSettingsButtonVisibility();
}

void MenuBar::setOnGuiScalePresetChanged (std::function<void (GuiScalePreset)> callback)
{
    onGuiScalePresetChanged = std::move (callback);
    updateSettingsButtonVisibility();
}

void MenuBar::showSettingsButton()
{
    settingsButtonEnabled = true;
    settingsButton.setVisible (true);
    resized();
    repaint();
}

void MenuBar::updateSettingsButtonVisibility()
{
    // Without the callback, showDisplaySizeMenu returns at once, so the gear would do nothing.
    settingsButton.setVisible (settingsButtonEnabled || onGuiScalePresetChanged != nullptr);
}

void MenuBar::updatePresetLabel()
{
    // For example, "  Warm Pad " from the processor becomes the caption "Warm Pad" followed by the
    // menu mark.
    juce::String name ("Presets");
    if (processor != nullptr)
        name = processor->getCurrentPresetDisplayName().trim();

    // "Preset" alone would read like the button's own caption.
    if (name.isEmpty() || name == "Preset")
        name = "Presets";

    // The button repaints itself when its text changes; an unchanged name costs nothing.
    if (presetButton.getText() != name + menuMark())
        presetButton.setText (name + menuMark());
}

void MenuBar::updateUndoRedoButtons()
{
    undoButton.setVisible (true);
    redoButton.setVisible (true);
    // canUndo and canRedo are queried only while a processor is attached.
    undoButton.setEnabled (processor != nullptr && processor->canUndo());
    redoButton.setEnabled (processor != nullptr && processor->canRedo());
}

void MenuBar::timerCallback()
{
    updatePresetLabel();
    updateUndoRedoButtons();
}

void MenuBar::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void MenuBar::resized()
{
    // Worked example with w = 800, h = 40. margin = 6, d = 24, side = 24, top = 8, and Undo sits
    // at x = 14. redoGap = 4, so Redo sits at x = 34. The preset button is 192 wide at x = 246.
    // Save sits at x = 446 and is 72 wide. The gear is a 32-pixel square at (720, 4).
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto onePercentOfWidth = static_cast<float> (0.01 * static_cast<double> (w));

    // Menu and item sizes follow the bar height, so menus opened after a resize match it.
    menuLookAndFeel->setSizesFromBarHeight (h);

    const auto margin = juce::jmax (0.12f * h, 6.0f);
    const auto d = juce::jmax (0.9f * h - 2.0f * margin, 18.0f);
    const auto side = roundHalfAway (d);
    const auto top = roundHalfAway ((h - static_cast<float> (side)) * 0.5f);
    const auto textTop = roundHalfAway (margin);

    undoButton.setBounds (roundHalfAway (onePercentOfWidth + margin), top, side, side);

    // Redo leaves out the 1 % of width Undo has, so it overlaps Undo's last pixels.
    const auto redoGap = truncated (juce::jmax (1.0f, static_cast<float> (0.2 * static_cast<double> (d))));
    redoButton.setBounds (roundHalfAway (margin) + side + redoGap, top, side, side);

    const auto presetWidth = roundHalfAway (0.24f * w);
    // The preset button's left edge lies 0.8 of its width left of the centre, so most of it sits
    // left of centre and Save follows it after a 1 % gap.
    const auto presetLeft = 0.5f * w - 0.8f * static_cast<float> (presetWidth);
    presetButton.setBounds (roundHalfAway (presetLeft), textTop, presetWidth, side);

    saveButton.setBounds (roundHalfAway (static_cast<float> (presetWidth) + presetLeft + onePercentOfWidth), textTop,
                          roundHalfAway (1.8f * h), side);

    const auto gearSide = static_cast<float> (0.8 * static_cast<double> (h));
    settingsButton.setBounds (roundHalfAway (0.9f * w), truncated ((h - gearSide) * 0.5f), truncated (gearSide), truncated (gearSide));

    const auto arrowIcon = static_cast<float> (static_cast<double> (kArrowIconFraction) * static_cast<double> (gearSide));
    const auto settingsIcon = static_cast<float> (static_cast<double> (kSettingsIconFraction) * static_cast<double> (gearSide));
    undoButton.setFixedIconSize (arrowIcon, arrowIcon);
    redoButton.setFixedIconSize (arrowIcon, arrowIcon);
    settingsButton.setFixedIconSize (settingsIcon, settingsIcon);
}

//==============================================================================
MenuBar::GuiScalePreset MenuBar::loadDefaultGuiScalePreset()
{
    // "100" is used when nothing is stored; any unrecognised stored text also gives scale100.
    return guiScalePresetFromString (settings.getDefaultGuiScalePreset ("100"));
}

juce::PopupMenu MenuBar::buildDisplaySizeMenu()
{
    const auto autoSave = settings.isGuiScaleAutoSaveEnabled();

    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLookAndFeel.get());
    menu.addSectionHeader ("Display Size");
    for (int i = 0; i < kNumPresets; ++i)
    {
        const auto preset = static_cast<GuiScalePreset> (i);
        // Item IDs are the first ID plus the table index, so the handler recovers the preset by
        // subtraction. The current preset shows ticked.
        menu.addItem (firstDisplaySizeItemId + i, guiScalePresetToLabel (preset), true, preset == guiScalePreset);
    }
    menu.addSeparator();
    // The tick mirrors whether auto-save of the chosen scale is on.
    menu.addItem (makeDefaultItemId, "Make Default", true, autoSave);
    return menu;
}

juce::PopupMenu::Options MenuBar::menuOptionsUnder (juce::Component& target, float widthInBarHeights, float minimumWidth)
{
    const auto h = static_cast<float> (getHeight());
    menuLookAndFeel->setSizesFromBarHeight (h);
    // For example, with h = 40 and 2.8 bar heights, 112 pixels is below 130, so the menu is at
    // least 130 wide.
    return juce::PopupMenu::Options()
        .withTargetComponent (&target)
        .withMinimumWidth (roundHalfAway (juce::jmax (widthInBarHeights * h, minimumWidth)))
        .withStandardItemHeight (menuLookAndFeel->getItemHeight());
}

void MenuBar::showDisplaySizeMenu()
{
    if (onGuiScalePresetChanged == nullptr)
        return;

    const auto options = menuOptionsUnder (settingsButton, 2.8f, 130.0f);
    auto menu = buildDisplaySizeMenu();

    // The callback keeps the look-and-feel alive for as long as the menu can draw.
    menu.showMenuAsync (options, [bar = juce::Component::SafePointer<MenuBar> (this), lookAndFeel = menuLookAndFeel] (int result)
                        { handleDisplaySizeMenuResult (bar, result); });
}

void MenuBar::handleDisplaySizeMenuResult (juce::Component::SafePointer<MenuBar> bar, int result)
{
    // A result of 0 means the menu was dismissed without a choice.
    if (bar == nullptr || result == 0)
        return;

    if (result >= firstDisplaySizeItemId && result < firstDisplaySizeItemId + kNumPresets)
    {
        const auto preset = static_cast<GuiScalePreset> (result - firstDisplaySizeItemId);
        // The new preset is stored before the callback runs, so getGuiScalePreset already returns
        // it inside the callback. It is saved as the default only while auto-save is on.
        bar->guiScalePreset = preset;
        if (bar->settings.isGuiScaleAutoSaveEnabled())
            bar->settings.setDefaultGuiScalePreset (guiScalePresetToString (preset));
        if (bar->onGuiScalePresetChanged != nullptr)
            bar->onGuiScalePresetChanged (preset);
        return;
    }

    if (result == makeDefaultItemId)
    {
        const auto wasOn = bar->settings.isGuiScaleAutoSaveEnabled();
        bar->settings.setGuiScaleAutoSaveEnabled (! wasOn);
        // Turning auto-save on also stores the current scale at once, so the saved default matches
        // what is shown. Turning it off leaves the stored default as it was.
        if (! wasOn)
            bar->settings.setDefaultGuiScalePreset (guiScalePresetToString (bar->guiScalePreset));

        // The menu is shown again on a later message-loop turn with its tick updated. The safe
        // pointer is checked again then.
        juce::MessageManager::callAsync ([bar] { reopenDisplaySizeMenu (bar); });
    }
}

void MenuBar::reopenDisplaySizeMenu (juce::Component::SafePointer<MenuBar> bar)
{
    if (bar != nullptr)
        bar->showDisplaySizeMenu();
}
