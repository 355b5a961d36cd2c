#include "EditorGeometry.h"
#include "WindowFixture.h"

namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
constexpr int kOutputKnob = 6;
// "Choir Arc" is the fourth factory preset.
constexpr int kChoirArcRow = 3;
} // namespace

class PresetWindowTest : public WindowTest
{
protected:
    int width() { return editorSize().getWidth(); }
    int height() { return editorSize().getHeight(); }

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
};

// The user opens the Presets menu and picks a factory preset: the host sees
// the preset's values.
TEST_F (PresetWindowTest, PickingAFactoryPresetFromTheMenuReachesTheHost)
{
    ASSERT_TRUE (openEditor());
    ASSERT_EQ (valueText ("spread"), "100.00");

    const auto button = harness().toScreen (geometry::presetButton (width(), height()));
    const auto row = screenPoint (geometry::presetsMenuRow (kChoirArcRow, width(), height()));
    const auto menuArea = juce::Rectangle<int> (button.getX(), button.getBottom(), button.getWidth(), row.y - button.getBottom() + 40);
    const auto closed = screenLook (menuArea);
    ASSERT_TRUE (closed.isValid());

    ASSERT_TRUE (click (button.getCentre(),
                        until ("the Presets menu opens", [&] { return looksDifferent (screenLook (menuArea), closed); })));

    // The user points at the row, sees it light up, and clicks a little
    // further right (a move to where the pointer already is never ends).
    const auto rowArea = juce::Rectangle<int> (button.getX() + 4, row.y - 6, 120, 12);
    const auto unlit = screenLook (rowArea);
    ASSERT_TRUE (moveTo (row.translated (-10, 0),
                         until ("Choir Arc lights up", [&] { return looksDifferent (screenLook (rowArea), unlit); })));
    ASSERT_TRUE (click (row, until ("the host sees Choir Arc's spread", [&] { return valueText ("spread") == "120.00"; })));

    EXPECT_EQ (valueText ("mix"), "86.00");
    EXPECT_EQ (valueText ("humanize"), "65.00");
    EXPECT_EQ (valueText ("voice4_active"), "On");
    EXPECT_EQ (valueText ("voice5_active"), "Off");
    EXPECT_EQ (savedPresetName(), "Choir Arc");
    EXPECT_TRUE (harness().audio().outputFinite());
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
