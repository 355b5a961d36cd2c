/*
 * Tests reading and writing the editor's settings file: text forms of the GUI scale presets, where
 * the file lives, how missing or hand-edited values read, and how Display Size menu results change
 * the stored default. Helpers read the file with an XML parser, as any program could, so the
 * checks see only what reached the disk. Tests that write use writeSettingsFile before opening an
 * editor, then drive the menu through MenuBar::handleDisplaySizeMenuResult.
 */
#include "EditorTestSupport.h"

using namespace editortest;
using Preset = MenuBar::GuiScalePreset;

namespace
{
// The settings file as another program would read it now.
std::unique_ptr<juce::XmlElement> readSettingsFile() { return juce::parseXML (settingsFile()); }

// Returns the val attribute of the first VALUE element named key, or "<missing>" when the file is
// unreadable or has no such entry, so an absent key never matches a stored value.
juce::String storedValue (const juce::String& key)
{
    if (auto xml = readSettingsFile())
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");
    return "<missing>";
}

// Writes the two keys the store uses in its PROPERTIES and VALUE form, with the values exactly as
// given, so tests can feed untrimmed or invalid text.
void writeSettingsFile (const juce::String& autoSave, const juce::String& preset)
{
    juce::XmlElement root ("PROPERTIES");
    for (auto [key, val] : { std::pair { "guiScaleAutoSaveEnabled", autoSave }, std::pair { "defaultGuiScalePreset", preset } })
    {
        auto* v = root.createNewChildElement ("VALUE");
        v->setAttribute ("name", key);
        v->setAttribute ("val", val);
    }
    // The folder is created first, as a fresh test folder may not have it.
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (root.writeTo (settingsFile()));
}

class SettingsTest : public EditorTest
{
};
} // namespace

// The stored form is the bare number and the label adds a percent sign; a value outside the five
// presets, such as 7 cast to the enum, falls back to the 100 forms.
TEST (GuiScalePresetTextTest, TextFormsOfEachPreset)
{
    struct Case { Preset preset; const char* stored; const char* label; };
    const Case cases[] = { { Preset::scale50, "50", "50%" }, { Preset::scale75, "75", "75%" }, { Preset::scale100, "100", "100%" },
                           { Preset::scale125, "125", "125%" }, { Preset::scale150, "150", "150%" },
                           { static_cast<Preset> (7), "100", "100%" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (guiScalePresetToString (c.preset), c.stored);
        EXPECT_EQ (guiScalePresetToLabel (c.preset), c.label);
    }
}

// Surrounding whitespace is ignored (" 125 ", "150\n"), while anything else that is not one of the
// five numbers, such as "200", "" or "125%", reads as 100.
TEST (GuiScalePresetTextTest, ReadingStoredTexts)
{
    struct Case { const char* text; Preset preset; const char* validated; };
    const Case cases[] = { { "50", Preset::scale50, "50" },     { "75", Preset::scale75, "75" },
                           { " 125 ", Preset::scale125, "125" }, { "150\n", Preset::scale150, "150" },
                           { "100", Preset::scale100, "100" },   { "200", Preset::scale100, "100" },
                           { "", Preset::scale100, "100" },      { "125%", Preset::scale100, "100" },
                           { "abc", Preset::scale100, "100" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (guiScalePresetFromString (c.text), c.preset) << "'" << c.text << "'";
        EXPECT_EQ (SettingsStore::validateGuiScalePreset (c.text), c.validated) << "'" << c.text << "'";
    }
}

TEST_F (SettingsTest, FileLivesInTheUserApplicationDataFolder)
{
    SettingsStore store;
    store.setPluginInfo (createPluginInfo());
    ASSERT_TRUE (store.setGuiScaleAutoSaveEnabled (true));

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (settingsFile(), home.getChildFile (".config/KelbrinAudio/Sorvanel/version_1.1.1/Sorvanel.settings"));
    EXPECT_EQ (SettingsStore::settingsFileFor (createPluginInfo()), settingsFile());
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_FALSE (home.getChildFile ("KelbrinAudio").exists());

    auto xml = readSettingsFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    EXPECT_EQ (storedValue ("guiScaleAutoSaveEnabled"), "1");
}

// Without plugin info the store has no file: setters return false and write nothing, yet the
// getter still validates its fallback, so " 150 " gives "150" and "7" gives "100".
TEST_F (SettingsTest, StoreTouchesNoFileUntilItKnowsTheProduct)
{
    SettingsStore store;
    EXPECT_EQ (store.getUserSettings(), nullptr);
    EXPECT_FALSE (store.isGuiScaleAutoSaveEnabled());
    EXPECT_FALSE (store.setGuiScaleAutoSaveEnabled (true));
    EXPECT_FALSE (store.setDefaultGuiScalePreset ("75"));
    EXPECT_EQ (store.getDefaultGuiScalePreset (" 150 "), "150");
    EXPECT_EQ (store.getDefaultGuiScalePreset ("7"), "100");
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("KelbrinAudio").exists());
}

// With no file, auto-save reads as off and the getter returns the fallback passed in.
TEST_F (SettingsTest, MissingFileReadsAsDefaults)
{
    SettingsStore store;
    store.setPluginInfo (createPluginInfo());
    EXPECT_FALSE (store.isGuiScaleAutoSaveEnabled());
    EXPECT_EQ (store.getDefaultGuiScalePreset ("100"), "100");
    EXPECT_EQ (store.getDefaultGuiScalePreset ("75"), "75");
}

TEST_F (SettingsTest, HandEditedValuesAreRead)
{
    // Auto-save reads as on for "1" and "2" but off for "true", "0" and "", so only a nonzero
    // number turns it on; the preset text is validated as in the tests above.
    struct Case { const char* autoSave; const char* preset; bool autoSaveOn; const char* presetRead; };
    const Case cases[] = { { "1", " 125 ", true, "125" }, { "true", "200", false, "100" }, { "0", "", false, "100" },
                           { "2", "75", true, "75" },      { "", "150", false, "150" } };
    for (const auto& c : cases)
    {
        writeSettingsFile (c.autoSave, c.preset);
        SettingsStore store;
    store.setPluginInfo (createPluginInfo());
        EXPECT_EQ (store.isGuiScaleAutoSaveEnabled(), c.autoSaveOn) << c.autoSave;
        EXPECT_EQ (store.getDefaultGuiScalePreset ("100"), c.presetRead) << c.preset;
    }
}

TEST_F (SettingsTest, FreshUserChoosesASizeAndNothingIsWritten)
{
    auto& e = openEditor();
    auto& bar = e.getMenuBar();
    EXPECT_EQ (bar.getGuiScalePreset(), Preset::scale100);

    // Offset 4 from the first size item picks the fifth size, 150%.
    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::firstDisplaySizeItemId + 4);
    EXPECT_EQ (e.getWidth(), SorvanelAudioProcessorEditor::defaultSizeFor (e.getDisplayUserArea(), createPluginInfo(), Preset::scale150).getWidth());
    // With auto-save off, a size choice resizes the editor but creates no file.
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsTest, MakeDefaultWritesAtOnceAndReopensTheMenu)
{
    auto& bar = openEditor().getMenuBar();
    // Make Default reopens the menu, so this process needs the keyboard focus for the menu to be
    // seen open.
    ASSERT_TRUE (holdKeyboardFocus());
    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::firstDisplaySizeItemId + 1);

    // Make Default turns auto-save on and stores the current choice (75%, from offset 1) at once,
    // before any further size is picked.
    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::makeDefaultItemId);
    EXPECT_EQ (storedValue ("guiScaleAutoSaveEnabled"), "1");
    EXPECT_EQ (storedValue ("defaultGuiScalePreset"), "75");
    EXPECT_TRUE (waitUntil ([] { return isAnyMenuOpen(); }));

    // The menu is closed and the close awaited before a fresh menu is built to check its tick.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (waitUntil ([] { return ! isAnyMenuOpen(); }));
    auto menu = bar.buildDisplaySizeMenu();
    bool makeDefaultTicked = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == MenuBar::makeDefaultItemId)
            makeDefaultTicked = it.getItem().isTicked;
    EXPECT_TRUE (makeDefaultTicked);
}

TEST_F (SettingsTest, WithMakeDefaultOnAChoiceIsStoredBeforeTheEditorResizes)
{
    writeSettingsFile ("1", "100");
    auto& bar = openEditor().getMenuBar();

    juce::String storedWhenResized;
    // The callback reads the file at the moment of the change, proving the new default was written
    // before the editor resized.
    bar.setOnGuiScalePresetChanged ([&] (Preset) { storedWhenResized = storedValue ("defaultGuiScalePreset"); });
    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::firstDisplaySizeItemId + 3);
    EXPECT_EQ (storedWhenResized, "125");
    closeEditor();

    // A fresh processor and editor show that the stored 125% sets both the scale and the opening
    // size.
    processor = std::make_unique<SorvanelAudioProcessor>();
    auto& next = openEditor();
    EXPECT_EQ (next.getGuiScalePreset(), Preset::scale125);
    EXPECT_EQ (next.getMenuBar().getGuiScalePreset(), Preset::scale125);
    const auto expected = SorvanelAudioProcessorEditor::defaultSizeFor (next.getDisplayUserArea(), createPluginInfo(), Preset::scale125);
    EXPECT_EQ (next.getWidth(), expected.getWidth());
    EXPECT_EQ (next.getHeight(), expected.getHeight());
}

TEST_F (SettingsTest, UntickingMakeDefaultKeepsTheStoredDefault)
{
    writeSettingsFile ("1", "150");
    auto& bar = openEditor().getMenuBar();
    EXPECT_EQ (bar.getGuiScalePreset(), Preset::scale150);

    // Unticking stores "0" but leaves the stored preset alone, and later choices no longer write
    // it: picking 50% keeps "150".
    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::makeDefaultItemId);
    EXPECT_EQ (storedValue ("guiScaleAutoSaveEnabled"), "0");
    EXPECT_EQ (storedValue ("defaultGuiScalePreset"), "150");

    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::firstDisplaySizeItemId);
    EXPECT_EQ (storedValue ("defaultGuiScalePreset"), "150");
}

TEST_F (SettingsTest, DismissedMenuChangesNothing)
{
    auto& e = openEditor();
    e.setSize (1300, 833);
    // Neither result 0 nor 920006 resizes the editor or creates the file.
    MenuBar::handleDisplaySizeMenuResult (&e.getMenuBar(), 0);
    MenuBar::handleDisplaySizeMenuResult (&e.getMenuBar(), 920006);
    EXPECT_EQ (e.getWidth(), 1300);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsTest, ReopeningAfterTheEditorClosedDoesNothing)
{
    auto& bar = openEditor().getMenuBar();
    // This turns auto-save on and posts the menu's reopening, which runs only after the editor is
    // closed.
    MenuBar::handleDisplaySizeMenuResult (&bar, MenuBar::makeDefaultItemId);
    closeEditor();

    // The menu reopens in a posted call, which finds the bar gone.
    deliverPostedCalls();
    EXPECT_FALSE (isAnyMenuOpen());
}

TEST_F (SettingsTest, ChoiceArrivingAfterTheEditorClosedDoesNothing)
{
    writeSettingsFile ("1", "100");
    // The SafePointer turns null once the bar is deleted, so both results below reach the handler
    // with a null bar and must leave the file as written.
    juce::Component::SafePointer<MenuBar> bar (&openEditor().getMenuBar());
    closeEditor();

    MenuBar::handleDisplaySizeMenuResult (bar, MenuBar::firstDisplaySizeItemId);
    MenuBar::handleDisplaySizeMenuResult (bar, MenuBar::makeDefaultItemId);
    EXPECT_EQ (storedValue ("defaultGuiScalePreset"), "100");
    EXPECT_EQ (storedValue ("guiScaleAutoSaveEnabled"), "1");
}
