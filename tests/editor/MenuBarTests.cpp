/*
 * Tests the menu bar both alone and inside an opened editor: its button layout at two heights, the
 * preset label built from the processor's display name, undo and redo buttons that follow the
 * processor's state, when the settings button shows, and the display-size menu's items and its
 * behaviour once its editor has closed. FakePresets stands in for the preset interface: a test
 * sets its display name and undo and redo flags directly and reads how often undo and redo were
 * called. Because the fake tells the bar nothing when its state changes, the bar must notice
 * changes by itself, and the tests wait up to 1000 ms for that.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// A preset interface whose current display name and undo state the test sets.
struct FakePresets : PresettableProcessor
{
    // The preset list and the load, save, delete and rename calls do nothing. Only the display
    // name, the undo and redo flags and the two counters matter to these tests.
    juce::StringArray getFactoryPresetNames() override { return {}; }
    juce::StringArray getUserPresetNames() override { return {}; }
    void loadFactoryPreset (const juce::String&) override {}
    bool saveUserPreset (const juce::String&) override { return false; }
    bool loadUserPreset (const juce::String&) override { return false; }
    bool deleteUserPreset (const juce::String&) override { return false; }
    bool renameUserPreset (const juce::String&, const juce::String&) override { return false; }
    juce::String findUserPresetReplacedBy (const juce::String&) override { return {}; }
    // Both the current name and the display name return the same test-set text.
    juce::String getCurrentPresetName() override { return displayName; }
    juce::String getCurrentPresetDisplayName() override { return displayName; }
    bool isCurrentPresetUser() override { return false; }
    bool canUndo() override { return undoable; }
    bool canRedo() override { return redoable; }
    void undo() override { ++undos; }
    void redo() override { ++redos; }

    juce::String displayName { "Presets" };
    bool undoable = false, redoable = false;
    int undos = 0, redos = 0;
};

// The suffix the bar adds to every preset label; each expected label is built as text + kMark.
const juce::String kMark = juce::String::fromUTF8 ("  \xe2\x96\xbe");
} // namespace

TEST (MenuBarTest, LayoutOfA1000By64Bar)
{
    MenuBar bar;
    // The settings button is shown before setSize, so the layout leaves room for it.
    bar.showSettingsButton();
    bar.setSize (1000, 64);

    // The undo and redo squares overlap by 2 px: 18 + 42 = 60, past redo's x of 58.
    EXPECT_EQ (bar.getUndoButton().getBounds(), juce::Rectangle<int> (18, 11, 42, 42));
    EXPECT_EQ (bar.getRedoButton().getBounds(), juce::Rectangle<int> (58, 11, 42, 42));
    EXPECT_EQ (bar.getPresetButton().getBounds(), juce::Rectangle<int> (308, 8, 240, 42));
    EXPECT_EQ (bar.getSaveButton().getBounds(), juce::Rectangle<int> (558, 8, 115, 42));
    EXPECT_EQ (bar.getSettingsButton().getBounds(), juce::Rectangle<int> (900, 6, 51, 51));

    // The expected sizes are fixed fractions of the 64 px bar height: 28.672 = 0.448 × 64, 25.6 =
    // 0.4 × 64, 17.92 = 0.28 × 64 and 20.48 = 0.32 × 64.
    EXPECT_FLOAT_EQ (bar.getUndoButton().getFixedIconSize().x, 28.672f);
    EXPECT_FLOAT_EQ (bar.getRedoButton().getFixedIconSize().y, 28.672f);
    EXPECT_FLOAT_EQ (bar.getSettingsButton().getFixedIconSize().x, 25.6f);

    EXPECT_FLOAT_EQ (bar.getMenuLookAndFeel().getItemFontHeight(), 17.92f);
    EXPECT_FLOAT_EQ (bar.getMenuLookAndFeel().getHeaderFontHeight(), 20.48f);
    EXPECT_EQ (bar.getMenuLookAndFeel().getItemHeight(), 21);
}

TEST (MenuBarTest, LowBarUsesTheFloors)
{
    MenuBar bar;
    // At 20 px high, the undo button stays 18 x 18 and the preset button sits at y 6. These are
    // minimums, not values taken in proportion to the height.
    bar.setSize (400, 20);
    EXPECT_EQ (bar.getUndoButton().getWidth(), 18);
    EXPECT_EQ (bar.getUndoButton().getHeight(), 18);
    EXPECT_EQ (bar.getPresetButton().getY(), 6);
}

TEST (MenuBarTest, PresetLabelFromTheDisplayName)
{
    struct Case { juce::String displayName; juce::String label; };
    // Names are trimmed and then shown as given. A blank name, or exactly "Preset", falls back to
    // "Presets". The match is case-sensitive, so "preset" is kept, and the modified "Preset *" is
    // kept too.
    const Case cases[] = {
        { "Wide Pair", "Wide Pair" },
        { "Wide Pair *", "Wide Pair *" },
        { "Preset", "Presets" },    // the button's own caption alone
        { "Preset *", "Preset *" }, // the same preset once modified
        { "preset", "preset" },
        { "   ", "Presets" },
        { "", "Presets" },
        { "  Far Wash *  ", "Far Wash *" },
    };
    FakePresets presets;
    MenuBar bar;
    // Before any processor is attached, the label shows "Presets".
    EXPECT_EQ (bar.getPresetButton().getText(), "Presets" + kMark);

    bar.setPresettableProcessor (&presets);
    for (const auto& c : cases)
    {
        presets.displayName = c.displayName;
        // Called directly, so each case is checked at once without waiting for the bar to notice.
        bar.updatePresetLabel();
        EXPECT_EQ (bar.getPresetButton().getText(), c.label + kMark) << "'" << c.displayName << "'";
    }
}

TEST (MenuBarTest, UndoAndRedoFollowTheProcessor)
{
    FakePresets presets;
    MenuBar bar;
    EXPECT_FALSE (bar.getUndoButton().isEnabled());
    EXPECT_FALSE (bar.getRedoButton().isEnabled());
    // Calls onClick directly, bypassing the disabled state; with no processor attached, this must
    // do nothing.
    bar.getUndoButton().onClick(); // nothing to call yet

    bar.setPresettableProcessor (&presets);
    EXPECT_FALSE (bar.getUndoButton().isEnabled());

    presets.undoable = true;
    presets.displayName = "Tight Slap *";
    // Nothing tells the bar about the change. It must enable undo and pick up the new label by
    // itself within 1000 ms.
    EXPECT_TRUE (waitUntil ([&] { return bar.getUndoButton().isEnabled(); }, 1000));
    EXPECT_EQ (bar.getPresetButton().getText(), "Tight Slap *" + kMark);
    EXPECT_FALSE (bar.getRedoButton().isEnabled());

    // triggerClick runs the click through the message loop, so the undo count is waited for rather
    // than read at once.
    bar.getUndoButton().triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return presets.undos == 1; }));
    presets.redoable = true;
    EXPECT_TRUE (waitUntil ([&] { return bar.getRedoButton().isEnabled(); }, 1000));
    bar.getRedoButton().triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return presets.redos == 1; }));
}

TEST (MenuBarTest, SettingsButtonHiddenUntilTheEditorAsks)
{
    MenuBar bar;
    // The settings button shows while a GUI-scale callback is set and hides when the callback is
    // cleared. showSettingsButton shows it regardless of any callback.
    EXPECT_FALSE (bar.getSettingsButton().isVisible());
    bar.setOnGuiScalePresetChanged ([] (MenuBar::GuiScalePreset) {});
    EXPECT_TRUE (bar.getSettingsButton().isVisible());
    bar.setOnGuiScalePresetChanged (nullptr);
    EXPECT_FALSE (bar.getSettingsButton().isVisible());
    bar.showSettingsButton();
    EXPECT_TRUE (bar.getSettingsButton().isVisible());
}

TEST (MenuBarTest, SettingsIconIsTheEmbeddedGear)
{
    MenuBar bar;
    EXPECT_TRUE (bar.getSettingsButton().hasIcon());
}

TEST (MenuBarTest, SettingsClickWithoutAHandlerOpensNothing)
{
    MenuBar bar;
    bar.showSettingsButton();
    // With no scale handler set, asking for the menu opens nothing, even after posted calls have
    // run.
    bar.showDisplaySizeMenu();
    deliverPostedCalls();
    EXPECT_FALSE (isAnyMenuOpen());
}

class MenuBarEditorTest : public EditorTest
{
};

TEST_F (MenuBarEditorTest, UndoButtonUndoesAKnobDrag)
{
    auto& e = openEditor();
    auto& bar = e.getMenuBar();
    EXPECT_EQ (bar.getPresetButton().getText(), "Presets" + kMark);

    processor->loadFactoryPreset ("Wide Pair");
    // Loading a factory preset relabels the button. The knob drag that follows must add " *" to
    // mark the preset as changed.
    EXPECT_TRUE (waitUntil ([&] { return bar.getPresetButton().getText() == "Wide Pair" + kMark; }, 1000));

    const auto mix = processor->getParameterValue ("mix");
    // Global knob 5 is mix.
    dragKnob (*e.getMainPanel().getGlobalKnobs()[5], 40.0f);
    ASSERT_NE (processor->getParameterValue ("mix"), mix);
    EXPECT_TRUE (waitUntil ([&] { return bar.getPresetButton().getText() == "Wide Pair *" + kMark; }, 1000));

    bar.getUndoButton().triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return processor->getParameterValue ("mix") == mix; }));
    EXPECT_TRUE (waitUntil ([&] { return bar.getRedoButton().isEnabled(); }, 1000));

    bar.getRedoButton().triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return processor->getParameterValue ("mix") != mix; }));
}

TEST_F (MenuBarEditorTest, DisplaySizeMenuShowsThePresetsAndMakeDefault)
{
    auto& bar = openEditor().getMenuBar();
    // Builds the menu without showing it, so its items can be read.
    auto menu = bar.buildDisplaySizeMenu();

    struct Item { int id; juce::String text; bool ticked; bool header; };
    std::vector<Item> items;
    // Separators are skipped. The seven remaining items are the header, five sizes and Make
    // Default.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader });
    }

    ASSERT_EQ (items.size(), 7u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "Display Size");
    const char* const labels[] = { "50%", "75%", "100%", "125%", "150%" };
    for (int i = 0; i < 5; ++i)
    {
        // The size items take consecutive ids starting at 920001. In a newly opened editor, only
        // 100% (i == 2) is ticked.
        EXPECT_EQ (items[static_cast<size_t> (i + 1)].id, 920001 + i);
        EXPECT_EQ (items[static_cast<size_t> (i + 1)].text, labels[i]);
        EXPECT_EQ (items[static_cast<size_t> (i + 1)].ticked, i == 2);
    }
    EXPECT_EQ (items[6].id, 920007);
    EXPECT_EQ (items[6].text, "Make Default");
    EXPECT_FALSE (items[6].ticked);
}

TEST_F (MenuBarEditorTest, SettingsButtonOpensTheDisplaySizeMenu)
{
    auto& bar = openEditor().getMenuBar();
    ASSERT_TRUE (holdKeyboardFocus());
    bar.getSettingsButton().triggerClick();
    EXPECT_TRUE (waitUntil ([] { return isAnyMenuOpen(); }));
}

// A window closed while its menu is open: the menu keeps drawing with the
// bar's look-and-feel until it goes, and its choice then does nothing. The
// menu may also dismiss itself once it notices its button has gone (on a
// timer of its own), so it is held by a safe pointer and chosen from before
// any message is delivered.
TEST_F (MenuBarEditorTest, MenuOutlivesItsEditor)
{
    auto& bar = openEditor().getMenuBar();
    bar.showDisplaySizeMenu();
    ASSERT_TRUE (waitUntil ([] { return isAnyMenuOpen(); }));
    // Records the remembered width before closing, so it can be compared after the menu's choice.
    const auto widthBefore = processor->savedWindowWidth.load();
    closeEditor();

    // The open menu is the top modal component. The safe pointer becomes null once that window is
    // deleted.
    juce::Component::SafePointer<juce::Component> menuWindow (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (menuWindow, nullptr);
    // The menu still uses the bar's look-and-feel, and taking a snapshot shows it can still paint
    // after the bar is gone.
    EXPECT_NE (dynamic_cast<MenuBarLookAndFeel*> (&menuWindow->getLookAndFeel()), nullptr);
    const auto drawn = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds());
    EXPECT_TRUE (drawn.isValid());

    // The 150 % item: carried out, it would resize and remember a new size.
    menuWindow->exitModalState (MenuBar::firstDisplaySizeItemId + 4);
    // The id is the fifth size item, 150%. Choosing it must not reach the closed editor: the
    // window is deleted and the remembered width does not change.
    EXPECT_TRUE (waitUntil ([] { return ! isAnyMenuOpen(); }));
    deliverPostedCalls();
    EXPECT_EQ (menuWindow, nullptr);
    EXPECT_EQ (processor->savedWindowWidth.load(), widthBefore);
}
