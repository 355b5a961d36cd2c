#include "PresetTestSupport.h"

#include "state/FactoryPresets.h"

#include <set>

using namespace editortest;

namespace
{
struct MenuLine
{
    juce::String text;
    int id = 0;
    bool ticked = false, header = false, separator = false;
    juce::StringArray subItems;
    std::vector<int> subIds;
};

std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuLine line { item.text, item.itemID, item.isTicked, item.isSectionHeader, item.isSeparator, {}, {} };
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                line.subItems.add (sub.getItem().text);
                line.subIds.push_back (sub.getItem().itemID);
            }
        lines.push_back (line);
    }
    return lines;
}

// A preset interface with any number of user presets and no files.
struct ManyPresets : PresettableProcessor
{
    juce::StringArray getFactoryPresetNames() override { return FactoryPresets::getNames(); }
    juce::StringArray getUserPresetNames() override { return userNames; }
    void loadFactoryPreset (const juce::String&) override {}
    bool saveUserPreset (const juce::String&) override { return false; }
    bool loadUserPreset (const juce::String& name) override { loaded.add (name); return true; }
    bool deleteUserPreset (const juce::String&) override { return false; }
    bool renameUserPreset (const juce::String&, const juce::String&) override { return false; }
    juce::String findUserPresetReplacedBy (const juce::String&) override { return {}; }
    juce::String getCurrentPresetName() override { return "Presets"; }
    juce::String getCurrentPresetDisplayName() override { return "Presets"; }
    bool isCurrentPresetUser() override { return false; }
    bool canUndo() override { return false; }
    bool canRedo() override { return false; }
    void undo() override {}
    void redo() override {}

    juce::StringArray userNames, loaded;
};
} // namespace

class PresetsMenuTest : public PresetTest
{
protected:
    std::vector<MenuLine> menuLines()
    {
        MenuBar::PresetsMenuChoices choices;
        return linesOf (bar().buildPresetsMenu (choices));
    }

    juce::StringArray tickedItems()
    {
        juce::StringArray ticked;
        for (const auto& line : menuLines())
            if (line.ticked)
                ticked.add (line.text);
        return ticked;
    }

    // Opens the menu with the Preset button, as the user does. The click
    // arrives in a posted message, and the menu stays open only while this
    // process has the keyboard focus (again after a dialog had it).
    juce::Component* openMenu()
    {
        if (! holdKeyboardFocus())
        {
            ADD_FAILURE() << "this process never got the keyboard focus";
            return nullptr;
        }
        bar().getPresetButton().triggerClick();
        if (! waitUntil ([] { return openMenuWindow() != nullptr; }))
            ADD_FAILURE() << "the Presets menu did not open";
        return openMenuWindow();
    }

    // The user picks the item with this ID in the open menu.
    void pick (int itemId)
    {
        auto* menu = openMenuWindow();
        ASSERT_NE (menu, nullptr);
        menu->exitModalState (itemId);
        ASSERT_TRUE (waitUntil ([] { return openMenuWindow() == nullptr; }));
        deliverPostedCalls();
    }

    static int factoryId (const juce::String& name) { return MenuBar::firstFactoryItemId + FactoryPresets::getNames().indexOf (name); }
};

TEST_F (PresetsMenuTest, WithoutUserPresetsOnlyTheFactoryPresets)
{
    const auto lines = menuLines();
    ASSERT_EQ (lines.size(), 13u);
    EXPECT_TRUE (lines[0].header);
    EXPECT_EQ (lines[0].text, "Factory Presets");
    const auto names = FactoryPresets::getNames();
    ASSERT_EQ (names.size(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto& line = lines[static_cast<size_t> (i + 1)];
        EXPECT_EQ (line.text, names[i]);
        EXPECT_EQ (line.id, 1000 + i);
        EXPECT_FALSE (line.separator || line.header || line.ticked);
    }
}

TEST_F (PresetsMenuTest, EachUserPresetHasLoadRenameAndDelete)
{
    writePreset ("b take", 10.0f);
    writePreset ("A Take", 20.0f);

    const auto lines = menuLines();
    ASSERT_EQ (lines.size(), 17u);
    EXPECT_TRUE (lines[13].separator);
    EXPECT_TRUE (lines[14].header);
    EXPECT_EQ (lines[14].text, "User Presets");
    const char* const sorted[] = { "A Take", "b take" };
    for (int i = 0; i < 2; ++i)
    {
        const auto& line = lines[static_cast<size_t> (15 + i)];
        EXPECT_EQ (line.text, sorted[i]);
        EXPECT_FALSE (line.ticked);
        EXPECT_EQ (line.subItems, juce::StringArray ({ "Load", "Rename", "Delete" }));
        EXPECT_EQ (line.subIds, (std::vector<int> { 2000 + i, 5000 + i, 8000 + i }));
    }
}

TEST_F (PresetsMenuTest, TickShowsTheCurrentFactoryPreset)
{
    EXPECT_TRUE (tickedItems().isEmpty());

    processor->loadFactoryPreset ("Wide Pair");
    EXPECT_EQ (tickedItems(), juce::StringArray ("Wide Pair"));

    // A change marks the preset modified; the menu still ticks it.
    processor->setParameterValue ("mix", 12.0f);
    EXPECT_EQ (tickedItems(), juce::StringArray ("Wide Pair"));

    // A user preset of the same name is no factory preset.
    ASSERT_TRUE (processor->saveUserPreset ("Wide Pair"));
    EXPECT_TRUE (tickedItems().isEmpty());

    // Letter case counts.
    processor->loadFactoryPreset ("wide pair");
    EXPECT_TRUE (tickedItems().isEmpty());
}

TEST_F (PresetsMenuTest, PickingAFactoryPresetLoadsIt)
{
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // At least four bar heights wide (the bar is 70 high).
    EXPECT_GE (menu->getWidth(), 280);
    EXPECT_NE (dynamic_cast<MenuBarLookAndFeel*> (&menu->getLookAndFeel()), nullptr);

    pick (factoryId ("Choir Arc"));
    EXPECT_EQ (processor->getCurrentPresetName(), "Choir Arc");
    EXPECT_FALSE (processor->isCurrentPresetUser());
    EXPECT_EQ (presetLabel(), "Choir Arc" + kMenuMark);
    EXPECT_TRUE (processor->canUndo());

    // Dismissed: nothing.
    openMenu();
    pick (0);
    EXPECT_EQ (processor->getCurrentPresetName(), "Choir Arc");
}

TEST_F (PresetsMenuTest, UserPresetLoadRenameAndDelete)
{
    writePreset ("Pad", 10.0f);
    writePreset ("Vox", 20.0f);

    openMenu();
    pick (2001);
    EXPECT_EQ (processor->getCurrentPresetName(), "Vox");
    EXPECT_TRUE (processor->isCurrentPresetUser());
    EXPECT_FLOAT_EQ (processor->getParameterValue ("mix"), 20.0f);
    EXPECT_EQ (presetLabel(), "Vox" + kMenuMark);

    openMenu();
    pick (5000);
    auto* rename = waitForDialog ("Rename Preset");
    ASSERT_NE (rename, nullptr);
    EXPECT_EQ (rename->getTextEditorContents ("presetName"), "Pad");
    pressKey (*rename, juce::KeyPress::escapeKey);

    openMenu();
    pick (8001);
    auto* remove = waitForDialog ("Delete Preset?");
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (messageOf (*remove), "Are you sure you want to delete \"Vox\"?");
}

// Another instance adds or removes a preset file while the menu is open: the
// choice still acts on the preset the user clicked, and on nothing if it is gone.
TEST_F (PresetsMenuTest, ChoiceActsOnTheClickedPresetAfterTheListChanged)
{
    writePreset ("B", 20.0f);
    writePreset ("C", 30.0f);
    SorvanelAudioProcessor otherInstance;

    openMenu();
    ASSERT_TRUE (otherInstance.saveUserPreset ("A")); // now A, B, C
    pick (2001);                                     // "Load" of C
    EXPECT_EQ (processor->getCurrentPresetName(), "C");
    EXPECT_FLOAT_EQ (processor->getParameterValue ("mix"), 30.0f);

    openMenu();
    ASSERT_TRUE (otherInstance.deleteUserPreset ("A"));
    ASSERT_TRUE (otherInstance.saveUserPreset ("0 First"));
    pick (8002); // "Delete" of C, third in the menu
    auto* remove = waitForDialog ("Delete Preset?");
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (messageOf (*remove), "Are you sure you want to delete \"C\"?");
    pressKey (*remove, juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntilDialogGone ("Delete Preset?"));

    // The clicked preset is gone by the time the choice arrives.
    const auto steps = processor->canUndo();
    openMenu();
    ASSERT_TRUE (otherInstance.deleteUserPreset ("B"));
    pick (2001); // "Load" of B
    EXPECT_EQ (processor->getCurrentPresetName(), "C");
    EXPECT_EQ (processor->canUndo(), steps);

    openMenu();
    ASSERT_TRUE (otherInstance.deleteUserPreset ("0 First"));
    pick (5000); // "Rename" of 0 First
    EXPECT_TRUE (openDialogs().isEmpty());
}

TEST_F (PresetsMenuTest, ChoiceArrivingAfterTheEditorClosedDoesNothing)
{
    openMenu();
    closeEditor();
    pick (factoryId ("Far Wash"));
    EXPECT_EQ (processor->getCurrentPresetName(), "Presets");
    EXPECT_FALSE (processor->canUndo());
}

TEST (PresetsMenuIdTest, ItemIdsNeverCollide)
{
    ManyPresets presets;
    for (int i = 0; i < 3005; ++i)
        presets.userNames.add ("Preset " + juce::String (i).paddedLeft ('0', 4));

    MenuBar bar;
    bar.setPresettableProcessor (&presets);
    MenuBar::PresetsMenuChoices choices;
    const auto lines = linesOf (bar.buildPresetsMenu (choices));

    std::set<int> ids;
    size_t count = 0;
    for (const auto& line : lines)
    {
        if (line.id != 0)
            ids.insert (line.id), ++count;
        for (auto id : line.subIds)
            ids.insert (id), ++count;
    }
    EXPECT_EQ (count, 12u + 3u * 3005u);
    EXPECT_EQ (ids.size(), count);
    EXPECT_EQ (choices.size(), count);

    // The last preset's "Load" loads that preset.
    const auto& last = lines.back();
    ASSERT_EQ (last.text, "Preset 3004");
    MenuBar::handlePresetsMenuResult (&bar, choices, last.subIds[0]);
    EXPECT_EQ (presets.loaded, juce::StringArray ("Preset 3004"));
    // Below 3000 presets the IDs are the usual ones.
    EXPECT_EQ (lines[15].subIds, (std::vector<int> { 2000, 5000, 8000 }));
}

// The Preset button's "▾" comes from UTF-8 and the test face has a glyph
// for it (not the empty box of a missing one).
TEST (PresetButtonTextTest, MenuMarkHasAGlyphInTheFace)
{
    const juce::Font font (20.0f, juce::Font::bold);
    ASSERT_EQ (font.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ (kMenuMark.length(), 3);
    EXPECT_EQ (kMenuMark.getLastCharacter(), static_cast<juce::juce_wchar> (0x25be));

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (kMenuMark.getLastCharacters (1), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    EXPECT_NE (glyphs[0], 0);

    juce::Path outline;
    font.getTypefacePtr()->getOutlineForGlyph (glyphs[0], outline);
    const auto box = outline.getBounds();
    EXPECT_FALSE (box.isEmpty());
    // A small triangle pointing down: wider at its top than at its bottom.
    EXPECT_TRUE (outline.contains (box.getCentreX(), box.getY() + 0.1f * box.getHeight()));
    EXPECT_FALSE (outline.contains (box.getX() + 0.1f * box.getWidth(), box.getBottom() - 0.1f * box.getHeight()));
}
