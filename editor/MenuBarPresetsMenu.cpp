/*
 * Builds the Presets pop-up menu and acts on the item chosen. While adding items, buildPresetsMenu
 * fills a map from item id to an action and a preset name. Each factory preset gets one item,
 * ticked when it is current, and each user preset gets a submenu with Load, Rename and Delete.
 * showPresetsMenu opens the menu asynchronously and moves the map into the callback.
 * handlePresetsMenuResult looks up the chosen id, checks that the preset still exists, and then
 * loads it or opens the rename or delete dialog.
 */
#include "editor/MenuBar.h"

#include "editor/Rounding.h"

namespace
{
using Action = MenuBar::PresetsMenuChoice::Action;

struct UserItemIds
{
    int load, rename, remove;
};

// The first userPresetsInFirstRanges presets take their ids from three parallel ranges. Later ones
// take consecutive triples from firstOverflowItemId: index userPresetsInFirstRanges + 2 gives
// firstOverflowItemId + 6, + 7 and + 8.
UserItemIds userItemIds (int index)
{
    if (index < MenuBar::userPresetsInFirstRanges)
        return { MenuBar::firstLoadItemId + index, MenuBar::firstRenameItemId + index, MenuBar::firstDeleteItemId + index };

    const auto first = MenuBar::firstOverflowItemId + 3 * (index - MenuBar::userPresetsInFirstRanges);
    return { first, first + 1, first + 2 };
}
} // namespace

juce::PopupMenu MenuBar::buildPresetsMenu (PresetsMenuChoices& choices)
{
    // Cleared first, so no id from an earlier build maps to a stale choice.
    choices.clear();
    juce::PopupMenu menu;
    menu.setLookAndFeel (menuLookAndFeel.get());
    if (processor == nullptr)
        return menu;

    const auto current = processor->getCurrentPresetName();
    const auto currentIsUser = processor->isCurrentPresetUser();

    menu.addSectionHeader ("Factory Presets");
    const auto factoryNames = processor->getFactoryPresetNames();
    for (int i = 0; i < factoryNames.size(); ++i)
    {
        const auto id = firstFactoryItemId + i;
        // A factory item is ticked only when the current preset is not a user preset, so a user
        // preset sharing a factory name does not tick it.
        menu.addItem (id, factoryNames[i], true, ! currentIsUser && factoryNames[i] == current);
        choices[id] = { Action::loadFactory, factoryNames[i] };
    }

    const auto userNames = processor->getUserPresetNames();
    // With no user presets there is no separator and no header.
    if (userNames.isEmpty())
        return menu;

    menu.addSeparator();
    menu.addSectionHeader ("User Presets");
    for (int i = 0; i < userNames.size(); ++i)
    {
        const auto ids = userItemIds (i);
        juce::PopupMenu presetMenu;
        presetMenu.setLookAndFeel (menuLookAndFeel.get());
        presetMenu.addItem (ids.load, "Load");
        presetMenu.addItem (ids.rename, "Rename");
        presetMenu.addItem (ids.remove, "Delete");
        menu.addSubMenu (userNames[i], presetMenu);

        choices[ids.load] = { Action::loadUser, userNames[i] };
        choices[ids.rename] = { Action::rename, userNames[i] };
        choices[ids.remove] = { Action::remove, userNames[i] };
    }
    return menu;
}

void MenuBar::showPresetsMenu()
{
    if (processor == nullptr)
        return;

    const auto options = menuOptionsUnder (presetButton, 4.0f, 180.0f);
    PresetsMenuChoices choices;
    auto menu = buildPresetsMenu (choices);

    // The callback keeps the look-and-feel alive for as long as the menu can draw.
    menu.showMenuAsync (options, [bar = juce::Component::SafePointer<MenuBar> (this), choices = std::move (choices),
                                  lookAndFeel = menuLookAndFeel] (int result)
                        { handlePresetsMenuResult (bar, choices, result); });
}

void MenuBar::handlePresetsMenuResult (juce::Component::SafePointer<MenuBar> bar, const PresetsMenuChoices& choices, int result)
{
    // Result 0 means the menu closed without a choice.
    if (bar == nullptr || bar->processor == nullptr || result == 0)
        return;

    const auto chosen = choices.find (result);
    if (chosen == choices.end())
        return;

    auto& presets = *bar->processor;
    const auto& name = chosen->second.presetName;

    // A preset that is gone since the menu opened is left alone.
    if (chosen->second.action == Action::loadFactory)
    {
        // Factory names are matched with StringArray::contains' default, which is case-sensitive.
        if (presets.getFactoryPresetNames().contains (name))
        {
            presets.loadFactoryPreset (name);
            bar->updatePresetLabel();
        }
        return;
    }

    if (! presets.getUserPresetNames().contains (name))
        return;

    switch (chosen->second.action)
    {
        case Action::loadUser:
            if (presets.loadUserPreset (name))
                bar->updatePresetLabel();
            break;
        case Action::rename:
            bar->showRenamePresetDialog (name);
            break;
        case Action::remove:
            bar->showDeletePresetDialog (name);
            break;
        // Factory loads returned above. This case only makes the switch cover every action.
        case Action::loadFactory:
            break;
    }
}
