/*
 * Window tests that drive the open editor with real pointer input and check what the host reads
 * back: dragging the main voice, adding copies, and undoing each step. The fixture helpers turn
 * editor geometry into screen points from the editor's current size on every call, so they follow
 * any resize between calls. Each test opens the editor, records the host's values and the disabled
 * Undo button's look, acts, and then waits on a condition rather than a fixed delay.
 */
#include "EditorGeometry.h"
#include "WindowFixture.h"

namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
// The parameters' defaults: the main voice at the front centre, "depth" 25 m,
// copies 1 and 2 active.
constexpr float kDefaultDepth = 25.0f;
} // namespace

class StageWindowTest : public WindowTest
{
protected:
    // Recomputed from editorSize() on each call, so every derived position matches the window as
    // it is now.
    juce::Rectangle<float> panel() { return geometry::mainPanel (editorSize().getWidth(), editorSize().getHeight()); }

    juce::Point<int> mainVoiceMarker()
    {
        // The zeros and kDefaultDepth place the marker where the parameter defaults put the main
        // voice; if those defaults changed, the drag would start off the marker.
        return screenPoint (geometry::voiceOnStage (geometry::stageView (panel()), 0.0f, 0.0f, kDefaultDepth));
    }

    juce::Point<int> addCopyButton() { return screenPoint (geometry::addCopyButton (panel()).getCentre()); }

    juce::Rectangle<int> undoButton()
    {
        // The button's rectangle is in editor coordinates, and the harness maps it to the screen.
        return harness().toScreen (geometry::undoButton (editorSize().getWidth(), editorSize().getHeight()));
    }
};

TEST_F (StageWindowTest, DraggingTheMainVoiceMovesItOnTheHostsParameters)
{
    ASSERT_TRUE (openEditor());
    const auto pan = value ("Main Pan");
    const auto distance = value ("Main Distance");
    ASSERT_EQ (distance, 0.0f);
    // The disabled button's pixels are the baseline; Undo "lighting up" is any later difference
    // from them.
    const auto undoWhileDisabled = screenLook (undoButton());
    ASSERT_TRUE (undoWhileDisabled.isValid());

    // Right and up into the stage.
    const auto marker = mainVoiceMarker();
    // Moves by (60, -50) in 12 steps; it passes once Main Pan has risen by more than 0.05 and Main
    // Distance is above 0.1.
    ASSERT_TRUE (drag (marker, marker.translated (60, -50), 12,
                       until ("the host sees Main Pan and Main Distance move",
                              [&] { return value ("Main Pan") > pan + 0.05f && value ("Main Distance") > 0.1f; })));
    // The drag must not drive the audio output to non-finite samples.
    EXPECT_TRUE (harness().audio().outputFinite());

    // The whole drag is one step.
    ASSERT_TRUE (waitFor (until ("Undo lights up",
                                 [&] { return looksDifferent (screenLook (undoButton()), undoWhileDisabled); })));
    // Exact float equality after one click is what shows that the whole drag was a single undo
    // step.
    ASSERT_TRUE (click (undoButton().getCentre(),
                        until ("the host sees the main voice back at the front centre",
                               [&] { return value ("Main Pan") == pan && value ("Main Distance") == distance; })));
}

TEST_F (StageWindowTest, AddCopyThenUndoRemovesIt)
{
    ASSERT_TRUE (openEditor());
    // The third copy starts off, so turning it on is a change that the host can see.
    ASSERT_EQ (valueText ("voice3_active"), "Off");
    const auto undoWhileDisabled = screenLook (undoButton());
    ASSERT_TRUE (undoWhileDisabled.isValid());

    ASSERT_TRUE (click (addCopyButton(), until ("the host sees a third copy become active",
                                                [&] { return valueText ("voice3_active") == "On"; })));

    ASSERT_TRUE (waitFor (until ("Undo lights up",
                                 [&] { return looksDifferent (screenLook (undoButton()), undoWhileDisabled); })));
    ASSERT_TRUE (click (undoButton().getCentre(), until ("the host sees the third copy gone",
                                                         [&] { return valueText ("voice3_active") == "Off"; })));
    // Undo removes only the added copy; copies 1 and 2 stay on.
    EXPECT_EQ (valueText ("voice1_active"), "On");
    EXPECT_EQ (valueText ("voice2_active"), "On");
}

// The pointer already stands on the button for the second click.
TEST_F (StageWindowTest, TwoClicksInOnePlaceAddTwoCopies)
{
    ASSERT_TRUE (openEditor());
    ASSERT_TRUE (click (addCopyButton(), until ("the host sees a third copy become active",
                                                [&] { return valueText ("voice3_active") == "On"; })));
    // The pointer must still be on the button, so the second click comes with no movement before
    // it.
    ASSERT_EQ (harness().input().pointerPosition(), addCopyButton());
    ASSERT_TRUE (click (addCopyButton(), until ("the host sees a fourth copy become active",
                                                [&] { return valueText ("voice4_active") == "On"; })));
}
} // namespace sorvanel_host
