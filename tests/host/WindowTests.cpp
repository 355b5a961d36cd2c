#include "EditorGeometry.h"
#include "ToolProcess.h"
#include "WindowFixture.h"

#include <cmath>

namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
constexpr int kMixKnob = 5;

// How far the user drags the corner resizer: to about 1300 x 833.
const juce::Point<int> kCornerDrag { 213, 136 };
} // namespace

class EditorWindowTest : public WindowTest
{
protected:
    // The default size at 100 %: 0.67 of the usable height (the editor rounds
    // it in single precision), at the aspect 1.56, 600 to 1760 pixels wide and
    // no wider than the usable area (1087 x 697 on 1920 x 1040).
    static juce::Rectangle<int> defaultSizeFor (juce::Rectangle<int> usable)
    {
        const auto aspect = (double) 1.56f;
        const auto height = std::round (0.67f * (float) usable.getHeight());
        const auto width = juce::jlimit (600, juce::jmin (usable.getWidth(), 1760), (int) std::round (height * aspect));
        return { width, (int) std::round (width / aspect) };
    }

    // The usable area of the screen the host's window is on, as the host's
    // own windowing sees it.
    static juce::Rectangle<int> usableArea()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    }

    juce::Rectangle<int> defaultSize() { return defaultSizeFor (usableArea()); }

    juce::Point<int> mixKnob()
    {
        const auto panel = geometry::mainPanel (editorSize().getWidth(), editorSize().getHeight());
        return screenPoint (geometry::knobDialCentre (geometry::globalKnobCell (kMixKnob, panel)));
    }

    juce::Rectangle<int> undoButton()
    {
        return harness().toScreen (geometry::undoButton (editorSize().getWidth(), editorSize().getHeight()));
    }

    // Drags the corner resizer by `by` and returns the size the host's window
    // settles at.
    ::testing::AssertionResult dragCorner (juce::Point<int> by, juce::Rectangle<int>& newSize)
    {
        const auto before = editorSize();
        const auto corner = screenPoint (geometry::resizeCorner (before.getWidth(), before.getHeight()));
        auto dragged = drag (corner, corner + by, 16,
                             until ("the host's window grows",
                                    [&] { return editorSize().getWidth() > before.getWidth(); }));
        if (! dragged)
            return dragged;
        auto shown = waitFor (until ("the plug-in's window fills the host's at the new size",
                                     [&] { return harness().isPluginWindowShown(); }));
        newSize = editorSize();
        return shown;
    }
};

// A bare X server has no task bar: the whole screen is usable.
TEST_F (EditorWindowTest, OpensAtTheDefaultSizeForTheScreen)
{
    juce::String screen, error;
    ASSERT_TRUE (runTool ({ "xdotool", "getdisplaygeometry" }, screen, error, {})) << error;
    const auto screenSize = juce::StringArray::fromTokens (screen, false);
    ASSERT_EQ (usableArea(), juce::Rectangle<int> (screenSize[0].getIntValue(), screenSize[1].getIntValue()));

    ASSERT_TRUE (openEditor());
    EXPECT_EQ (editorSize(), defaultSize()) << "on a usable area of " << usableArea().toString();
}

TEST_F (EditorWindowTest, KnobDragReachesTheHostAndUndoBringsItBack)
{
    ASSERT_TRUE (openEditor());
    ASSERT_EQ (editorSize(), defaultSize());

    const auto mixBefore = valueText ("mix");
    const auto normalisedBefore = value ("mix");
    const auto gestures = gesturesEnded ("mix");
    const auto undoWhileDisabled = screenLook (undoButton());
    ASSERT_TRUE (undoWhileDisabled.isValid());

    const auto knob = mixKnob();
    ASSERT_TRUE (drag (knob, knob.translated (0, -60), 12,
                       until ("the host sees Mix rise", [&] { return value ("mix") > normalisedBefore + 0.05f; })));
    ASSERT_TRUE (waitFor (until ("the host sees the knob's gesture end",
                                 [&] { return gesturesEnded ("mix") == gestures + 1; })));
    EXPECT_EQ (gesturesBegun ("mix"), gesturesEnded ("mix"));

    // The user waits for Undo to light up, then clicks it.
    ASSERT_TRUE (waitFor (until ("Undo lights up",
                                 [&] { return looksDifferent (screenLook (undoButton()), undoWhileDisabled); })));
    const auto blocks = audioBlocks();
    ASSERT_TRUE (click (undoButton().getCentre(),
                        until ("the host sees Mix back at " + mixBefore,
                               [&] { return valueText ("mix") == mixBefore; })));
    EXPECT_TRUE (audioProcessedThrough (blocks));
}

// The host moves Mix and Main Pan away and back: what the window repainted
// in parts in between comes back to the first picture, pixel for pixel.
// (The main panel: the menu bar marks the preset modified meanwhile.)
TEST_F (EditorWindowTest, PictureComesBackPixelForPixelWhenTheHostMovesValuesBack)
{
    ASSERT_TRUE (openEditor());
    const auto editorArea = harness().toScreen (geometry::mainPanel (editorSize().getWidth(), editorSize().getHeight()));
    const auto first = screenLook (editorArea);
    ASSERT_TRUE (first.isValid());

    const auto mix = value ("mix"), pan = value ("mainPan");
    for (const auto [mixThen, panThen] : { std::pair { 0.1f, 0.9f }, std::pair { 0.8f, 0.3f } })
    {
        harness().parameter ("mix")->setValueNotifyingHost (mixThen);
        harness().parameter ("mainPan")->setValueNotifyingHost (panThen);
        ASSERT_TRUE (waitFor (until ("the window shows the host's change",
                                     [&] { return looksDifferent (screenLook (editorArea), first); })));
    }

    harness().parameter ("mix")->setValueNotifyingHost (mix);
    harness().parameter ("mainPan")->setValueNotifyingHost (pan);
    ASSERT_TRUE (waitFor (until ("the window shows its first picture again",
                                 [&] { return ! looksDifferent (screenLook (editorArea), first); })));

    // And keeps it while its timers tick.
    for (int look = 0; look < 10; ++look)
    {
        WindowHarness::pump (50);
        ASSERT_FALSE (looksDifferent (screenLook (editorArea), first)) << "look " << look;
    }
}

TEST_F (EditorWindowTest, ReopensAtTheSizeTheUserDraggedItTo)
{
    ASSERT_TRUE (openEditor());
    juce::Rectangle<int> resized;
    ASSERT_TRUE (dragCorner (kCornerDrag, resized));
    EXPECT_NE (resized, defaultSize());
    EXPECT_NEAR ((double) resized.getWidth() / resized.getHeight(), 1.56, 0.01) << resized.toString();

    for (int round = 0; round < 2; ++round)
    {
        closeEditor();
        ASSERT_TRUE (openEditor());
        EXPECT_EQ (editorSize(), resized) << "reopened " << round + 1 << " time(s)";
    }
}

TEST_F (EditorWindowTest, RestoredProjectOpensAtItsRememberedSize)
{
    ASSERT_TRUE (openEditor());
    juce::Rectangle<int> resized;
    ASSERT_TRUE (dragCorner (kCornerDrag, resized));

    ASSERT_TRUE (reloadWithSavedState());
    ASSERT_TRUE (openEditor());
    EXPECT_EQ (editorSize(), resized);
}

// The state that the screenshot script restores reaches the host and the
// editor opens on it.
TEST_F (WindowTest, FreshInstanceOpensItsEditorOnARestoredFullState)
{
    auto fullState = juce::parseXML (R"(<PARAMETERS><PARAM id="mix" value="25.0"/></PARAMETERS>)");
    ASSERT_NE (fullState, nullptr);
    const auto state = WindowHarness::hostStateFromFullState (*fullState);
    ASSERT_TRUE (harness().load (&state)) << harness().lastError();

    EXPECT_EQ (valueText ("mix"), "25.00");
    ASSERT_TRUE (openEditor());
}
} // namespace sorvanel_host
