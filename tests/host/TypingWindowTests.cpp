#include "TypingSteps.h"

#include <vector>

// Typing into the editor after what moves the keyboard focus around: a menu
// bar menu opened and closed, a window manager handing the focus between
// windows, a preset dialog opening.
namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
// "Choir Arc", the fourth factory preset, and "100 %", the third size.
constexpr int kChoirArcRow = 3;
constexpr int kSize100Row = 2;

enum class Menu
{
    presets,
    gear,
    none
};

enum class Closing
{
    escape,
    pickByMouse,
    pickByKeys,
    clickOutside
};

struct TypingCase
{
    Menu menu;
    Closing closing;
    bool windowManager;
};

std::vector<TypingCase> typingCases()
{
    std::vector<TypingCase> cases;
    for (const auto windowManager : { false, true })
    {
        cases.push_back ({ Menu::none, Closing::escape, windowManager });
        for (const auto menu : { Menu::presets, Menu::gear })
            for (const auto closing : { Closing::escape, Closing::pickByMouse, Closing::pickByKeys, Closing::clickOutside })
                cases.push_back ({ menu, closing, windowManager });
    }
    return cases;
}

std::string caseName (const ::testing::TestParamInfo<TypingCase>& info)
{
    const auto& c = info.param;
    std::string name = c.menu == Menu::presets ? "PresetsMenu" : c.menu == Menu::gear ? "GearMenu" : "NoMenu";
    if (c.menu != Menu::none)
        name += c.closing == Closing::escape        ? "_Escape"
              : c.closing == Closing::pickByMouse   ? "_PickByMouse"
              : c.closing == Closing::pickByKeys    ? "_PickByKeys"
                                                    : "_ClickOutside";
    return name + (c.windowManager ? "_Openbox" : "_NoWindowManager");
}

// The case's name in test listings, in place of its bytes.
void PrintTo (const TypingCase& c, std::ostream* out)
{
    *out << caseName ({ c, 0 });
}

std::string windowManagerName (const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Openbox" : "NoWindowManager";
}
} // namespace

// The menu cases' own steps.
class TypingWindowTest : public TypingSteps
{
protected:
    juce::Rectangle<float> menuButton (Menu menu)
    {
        return menu == Menu::presets ? geometry::presetButton (width(), height()) : geometry::settingsButton (width(), height());
    }

    // Opens the menu, closes it the case's way and waits until the closing
    // took effect: a picked factory preset reaches the host; a picked size is
    // the one the editor already has, so nothing else moves.
    ::testing::AssertionResult openAndClose (Menu menu, Closing closing)
    {
        if (auto opened = openMenu (harness(), menuButton (menu)); ! opened)
            return opened;

        const auto presetPicked = until ("the host sees Choir Arc's values",
                                         [this] { return valueText ("mix") == "86.00" && valueText ("voice3_active") == "On"; });
        const auto picked = menu == Menu::presets ? presetPicked : windowCloses ("menu");

        switch (closing)
        {
            case Closing::escape:
                return key ("Escape", windowCloses ("menu"));

            case Closing::pickByMouse:
            {
                const auto row = menu == Menu::presets ? geometry::presetsMenuRow (kChoirArcRow, width(), height())
                                                       : geometry::displaySizeMenuRow (kSize100Row, width(), height());
                const auto rowPoint = screenPoint (row);
                return clickLitMenuRow (rowPoint, { rowPoint.x - 36, rowPoint.y - 6, 120, 12 }, picked);
            }

            case Closing::pickByKeys:
            {
                // The first Down lights the first item.
                juce::StringArray keys;
                for (int i = 0; i <= (menu == Menu::presets ? kChoirArcRow : kSize100Row); ++i)
                    keys.add ("Down");
                if (auto pressed = pressKeys (keys); ! pressed)
                    return pressed;
                return key ("Return", picked);
            }

            case Closing::clickOutside:
            {
                // The top of the main panel, right of the Presets menu and left of the gear's.
                const auto panel = geometry::mainPanel (width(), height());
                const auto outside = juce::Point<float> (0.7f * (float) width(), panel.getY() + 0.04f * panel.getHeight());
                return click (screenPoint (outside), windowCloses ("menu"));
            }
        }
        return ::testing::AssertionFailure() << "unknown way of closing";
    }
};

//==============================================================================
class TypingAfterMenuTest : public TypingWindowTest,
                            public ::testing::WithParamInterface<TypingCase>
{
};

// After a menu bar menu closed, however it closed, a click on a value box
// opens it for typing, and what is typed there reaches the box, not the
// panel: Ctrl+A selects the box's text (not every copy) and the value
// reaches the host.
TEST_P (TypingAfterMenuTest, TypedValueReachesTheHost)
{
    const auto& c = GetParam();
    if (c.windowManager)
        ASSERT_TRUE (startWindowManager());
    ASSERT_TRUE (openEditorForTyping (c.windowManager));
    ASSERT_EQ (valueText ("voice1_active"), "On");
    ASSERT_EQ (valueText ("voice2_active"), "On");

    if (c.menu != Menu::none)
        ASSERT_TRUE (openAndClose (c.menu, c.closing));

    ASSERT_TRUE (typeIntoMixBox (harness(), "37", "37.00"));
    EXPECT_EQ (valueText ("voice1_active"), "On");
    EXPECT_EQ (valueText ("voice2_active"), "On");
}

INSTANTIATE_TEST_SUITE_P (Menus, TypingAfterMenuTest, ::testing::ValuesIn (typingCases()), caseName);

// After a menu, Tab from an open value box commits it and opens the next
// knob's box for typing, as without the menu.
TEST_F (TypingWindowTest, TabGoesOnToTheNextValueBoxAfterAMenu)
{
    ASSERT_TRUE (openEditorForTyping (false));
    ASSERT_TRUE (openAndClose (Menu::presets, Closing::escape));

    const auto panel = geometry::mainPanel (width(), height());
    const auto box = screenPoint (geometry::knobValueBoxCentre (geometry::globalKnobCell (kMixKnob, panel)));
    const auto nextBox = screenPoint (geometry::knobValueBoxCentre (geometry::globalKnobCell (kMixKnob + 1, panel)));
    const auto boxArea = juce::Rectangle<int> (box.x - 30, box.y - 8, 60, 16);
    const auto nextArea = juce::Rectangle<int> (nextBox.x - 30, nextBox.y - 8, 60, 16);
    const auto shown = screenLook (boxArea);
    const auto nextShown = screenLook (nextArea);

    ASSERT_TRUE (click (box, until ("the Mix box opens for typing", [&] { return looksDifferent (screenLook (boxArea), shown); })));
    ASSERT_TRUE (key ("ctrl+a"));
    ASSERT_TRUE (type ("41"));
    ASSERT_TRUE (key ("Tab", until ("the host sees Mix at 41", [&] { return valueText ("mix") == "41.00"; })));
    ASSERT_TRUE (waitFor (until ("the Output box opens for typing", [&] { return looksDifferent (screenLook (nextArea), nextShown); })));
    ASSERT_TRUE (key ("ctrl+a"));
    ASSERT_TRUE (type ("-3"));
    ASSERT_TRUE (key ("Return", until ("the host sees Output at -3 dB", [&] { return valueText ("output") == "-3.00"; })));
    EXPECT_EQ (valueText ("voice1_active"), "On");
    EXPECT_EQ (valueText ("voice2_active"), "On");
}

//==============================================================================
class PresetDialogTypingTest : public TypingWindowTest,
                               public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        TypingWindowTest::SetUp();
        if (GetParam())
            ASSERT_TRUE (startWindowManager());
    }

    // After a confirmed dialog the "Success" box closes itself; the case ends
    // once it has, so no window of the plug-in outlives it.
    ::testing::AssertionResult successBoxCloses() { return waitFor (windowCloses ("Success")); }
};

// "Save Preset" opens with the name field focused: a name typed at once
// replaces the offered one, and Return saves under it.
TEST_P (PresetDialogTypingTest, SaveTakesANameTypedAtOnce)
{
    ASSERT_TRUE (openEditorForTyping (GetParam()));
    ASSERT_EQ (presetFiles(), "");


    ASSERT_TRUE (click (harness().toScreen (geometry::saveButton (width(), height())).getCentre(), windowTakesFocus ("Save Preset")));
    ASSERT_TRUE (type ("Lead Vox"));
    ASSERT_TRUE (key ("Return", until ("a preset file is written", [&] { return ! presetFiles().empty(); })));
    EXPECT_EQ (presetFiles(), "Lead Vox.xml");
    EXPECT_TRUE (successBoxCloses());
}

// "Rename Preset", reached from the Presets menu by keys, opens with the
// name field focused: a name typed at once renames the preset.
TEST_P (PresetDialogTypingTest, RenameTakesANameTypedAtOnce)
{
    ASSERT_TRUE (writeUserPreset ("Old Take"));
    ASSERT_TRUE (openEditorForTyping (GetParam()));

    ASSERT_TRUE (openMenu (harness(), geometry::presetButton (width(), height())));
    // Up lights the last item, the user preset; Right opens its Load, Rename, Delete.
    ASSERT_TRUE (pressKeys ({ "Up", "Right", "Down" }));
    ASSERT_TRUE (key ("Return", windowTakesFocus ("Rename Preset")));
    ASSERT_TRUE (type ("New Take"));
    ASSERT_TRUE (key ("Return", windowCloses ("Rename Preset")));
    EXPECT_TRUE (waitFor (until ("the rename reaches the folder", [&] { return presetFiles() == "New Take.xml"; }), 5000))
        << "the preset files are " << presetFiles();
    EXPECT_TRUE (successBoxCloses());
}

INSTANTIATE_TEST_SUITE_P (WindowManagers, PresetDialogTypingTest, ::testing::Bool(), windowManagerName);
} // namespace sorvanel_host
