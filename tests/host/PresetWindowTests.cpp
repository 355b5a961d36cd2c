#include "EditorGeometry.h"
#include "WindowFixture.h"

#include <vector>

namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
constexpr int kOutputKnob = 6;
// "Choir Arc" is the fourth factory preset.
constexpr int kChoirArcRow = 3;

// Values as the host shows them.
struct Shown
{
    const char* id;
    const char* text;
};

// A fresh instance's values and Choir Arc's: spread, humanize, mix, and the
// two copies Choir Arc adds.
const std::vector<Shown> kDefaultValues { { "spread", "100.00" }, { "humanize", "38.00" }, { "mix", "68.00" },
                                          { "voice3_active", "Off" }, { "voice4_active", "Off" }, { "voice5_active", "Off" } };
const std::vector<Shown> kChoirArcValues { { "spread", "120.00" }, { "humanize", "65.00" }, { "mix", "86.00" },
                                           { "voice3_active", "On" }, { "voice4_active", "On" }, { "voice5_active", "Off" } };
} // namespace

class PresetWindowTest : public WindowTest
{
protected:
    int width() { return editorSize().getWidth(); }
    int height() { return editorSize().getHeight(); }

    juce::Rectangle<int> undoButton() { return harness().toScreen (geometry::undoButton (width(), height())); }
    juce::Rectangle<int> redoButton() { return harness().toScreen (geometry::redoButton (width(), height())); }

    // The name of the current preset in the state the host would save now.
    juce::String savedPresetName()
    {
        const auto chunk = HostedPlugin::componentStateIn (harness().saveState());
        if (chunk.getSize() < 9 || std::memcmp (chunk.getData(), "VC2!", 4) != 0)
            return {};
        juce::MemoryInputStream in (chunk, false);
        in.skipNextBytes (4);
        const auto length = in.readInt();
        if (length <= 0 || (size_t) length > chunk.getSize() - 8)
            return {};
        const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, length));
        return xml != nullptr ? xml->getStringAttribute ("uiCurrentPresetName") : juce::String();
    }

    ::testing::AssertionResult hostShowsAll (const std::vector<Shown>& values)
    {
        juce::StringArray wrong;
        for (const auto& v : values)
            if (const auto shown = valueText (v.id); shown != v.text)
                wrong.add (juce::String (v.id) + " is " + shown + ", not " + v.text);
        if (wrong.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong.joinIntoString ("; ").toStdString();
    }

    bool hostShows (const std::vector<Shown>& values) { return static_cast<bool> (hostShowsAll (values)); }

    // Opens the Presets menu and clicks the factory preset on `row` once it
    // lights up.
    ::testing::AssertionResult pickFactoryPreset (int row, const Until& u)
    {
        const auto button = harness().toScreen (geometry::presetButton (width(), height()));
        const auto rowPoint = screenPoint (geometry::presetsMenuRow (row, width(), height()));
        const auto menuArea = juce::Rectangle<int> (button.getX(), button.getBottom(), button.getWidth(),
                                                    rowPoint.y - button.getBottom() + 40);
        const auto closed = screenLook (menuArea);
        if (! closed.isValid())
            return ::testing::AssertionFailure() << "could not look at the screen";

        if (auto opened = click (button.getCentre(),
                                 until ("the Presets menu opens", [&] { return looksDifferent (screenLook (menuArea), closed); }));
            ! opened)
            return opened;

        return clickLitMenuRow (rowPoint, { button.getX() + 4, rowPoint.y - 6, 120, 12 }, u);
    }

    // A menu bar button's icon as the screen shows it; the middle only, as
    // Undo and Redo share their edge pixels.
    juce::Image iconLook (juce::Rectangle<int> button) { return screenLook (button.reduced (button.getWidth() / 5)); }

    // Waits until the button's icon looks other than it did while disabled,
    // then clicks it.
    ::testing::AssertionResult clickOnceLit (juce::Rectangle<int> button, const juce::Image& unlit, const juce::String& name,
                                             const Until& u)
    {
        if (auto lit = waitFor (until (name + " lights up", [&] { return looksDifferent (iconLook (button), unlit); })); ! lit)
            return lit;
        return click (button.getCentre(), u);
    }
};

// The user opens the Presets menu and picks a factory preset: the host sees
// the preset's values, while its audio thread keeps processing.
TEST_F (PresetWindowTest, PickingAFactoryPresetFromTheMenuReachesTheHost)
{
    ASSERT_TRUE (openEditor());
    ASSERT_TRUE (hostShowsAll (kDefaultValues));

    const auto blocks = audioBlocks();
    ASSERT_TRUE (pickFactoryPreset (kChoirArcRow, until ("the host sees Choir Arc's values", [&] { return hostShows (kChoirArcValues); })));
    EXPECT_TRUE (audioProcessedThrough (blocks));
    EXPECT_EQ (savedPresetName(), "Choir Arc");
}

// Undo on the menu bar takes a picked factory preset back and Redo brings
// it again: three whole-state changes on the message thread, each while the
// host's audio thread processes.
TEST_F (PresetWindowTest, UndoAndRedoOnTheMenuBarTakeAFactoryPresetBackAndBringItAgain)
{
    ASSERT_TRUE (openEditor());
    ASSERT_TRUE (hostShowsAll (kDefaultValues));
    const auto nameBefore = savedPresetName();
    ASSERT_NE (nameBefore, "Choir Arc");
    const auto undoUnlit = iconLook (undoButton());
    const auto redoUnlit = iconLook (redoButton());
    ASSERT_TRUE (undoUnlit.isValid() && redoUnlit.isValid());

    auto blocks = audioBlocks();
    ASSERT_TRUE (pickFactoryPreset (kChoirArcRow, until ("the host sees Choir Arc's values", [&] { return hostShows (kChoirArcValues); })));
    EXPECT_TRUE (audioProcessedThrough (blocks));

    blocks = audioBlocks();
    ASSERT_TRUE (clickOnceLit (undoButton(), undoUnlit, "Undo",
                               until ("the host sees the values from before the preset", [&] { return hostShows (kDefaultValues); })));
    EXPECT_TRUE (audioProcessedThrough (blocks));
    EXPECT_EQ (savedPresetName(), nameBefore);

    blocks = audioBlocks();
    ASSERT_TRUE (clickOnceLit (redoButton(), redoUnlit, "Redo",
                               until ("the host sees Choir Arc's values again", [&] { return hostShows (kChoirArcValues); })));
    EXPECT_TRUE (audioProcessedThrough (blocks));
    EXPECT_EQ (savedPresetName(), "Choir Arc");
}

// The user clicks the OUTPUT knob's value box, types a level and presses
// Return: the host sees it.
TEST_F (PresetWindowTest, TypedKnobValueReachesTheHost)
{
    ASSERT_TRUE (openEditor());
    ASSERT_EQ (valueText ("output"), "0.00");
    const auto gestures = gesturesEnded ("output");

    const auto panel = geometry::mainPanel (width(), height());
    const auto box = screenPoint (geometry::knobValueBoxCentre (geometry::globalKnobCell (kOutputKnob, panel)));
    const auto boxArea = juce::Rectangle<int> (box.x - 30, box.y - 8, 60, 16);
    const auto shown = screenLook (boxArea);

    ASSERT_TRUE (click (box, until ("the value box opens for typing", [&] { return looksDifferent (screenLook (boxArea), shown); })));
    ASSERT_TRUE (key ("ctrl+a"));
    ASSERT_TRUE (type ("-4.5 dB"));
    ASSERT_TRUE (key ("Return", until ("the host sees Output at -4.5 dB", [&] { return valueText ("output") == "-4.50"; })));
    ASSERT_TRUE (waitFor (until ("the host sees the typed change as one gesture",
                                 [&] { return gesturesEnded ("output") == gestures + 1; })));
    EXPECT_EQ (gesturesBegun ("output"), gesturesEnded ("output"));
}
} // namespace sorvanel_host
