/*
 * Checks that the editor's incremental repainting matches a full redraw. After each change, a tick
 * drives both timers and captures the frame, and a fresh editor with the same size and selection
 * is drawn whole for comparison. A second test wraps the editor's RepaintBuffer in a counting
 * cache to show that idle ticks invalidate nothing. Each test runs at scale 1 and at scale 2.
 */
#include "StageTestFixture.h"

#include "editor/RepaintBuffer.h"

using namespace editortest;

// The editor after a series of changes, each followed by the frame a host
// shows, against a fresh editor of the same state drawn whole; on a display
// of standard resolution and on one scaled up twice.
class EditorRepaintTest : public StageTest,
                          public ::testing::WithParamInterface<float>
{
protected:
    // The display scale of this run, 1.0 or 2.0, from the suite's instantiation.
    float scale() const { return GetParam(); }

    // One tick of both timers, then the frame.
    juce::Image tick (WindowContent& window)
    {
        editor->getMainPanel().timerCallback();
        editor->getMenuBar().timerCallback();
        return window.frame (scale());
    }

    void automate (const char* id, float normalised)
    {
        processor->parameters.getParameter (id)->setValueNotifyingHost (normalised);
    }

    // A fresh editor on the same processor, with the same size and
    // selection, drawn whole.
    juce::Image freshPicture()
    {
        // Built on the same processor, so the processor's state is shared; only the editor's own
        // size and selection need copying.
        SorvanelAudioProcessorEditor fresh (*processor);
        fresh.setSize (editor->getWidth(), editor->getHeight());
        auto& p = fresh.getMainPanel();
        p.selectedCopies = panel().selectedCopies;
        p.focusedCopy = panel().focusedCopy;
        p.isMainVoiceSelected = panel().isMainVoiceSelected;
        p.timerCallback();
        fresh.getMenuBar().timerCallback();
        WindowContent window (fresh);
        return window.frame (scale());
    }
};

TEST_P (EditorRepaintTest, PictureAfterEachChangeIsTheFullRepaintOfTheSameState)
{
    panel();
    WindowContent window (*editor);
    // An initial frame, so that every step below is drawn over an earlier picture rather than from
    // nothing.
    tick (window);

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "the host automates Mix and Main Pan", [this] { automate ("mix", 0.2f); automate ("mainPan", 0.6f); } },
        { "and again", [this] { automate ("mix", 0.7f); automate ("mainPan", 0.35f); } },
        { "a copy selected on the stage", [this] { click (copyPosition (1)); } },
        { "the copy dragged", [this] { dragFromTo (copyPosition (1), copyPosition (1).translated (-40.0f, -25.0f)); } },
        { "another copy muted", [this] { set (makeVoiceParamID ("mute", 0), 1.0f); } },
        { "a lasso drawn over both copies and let go", [this, &window]
          {
              // The tick during the drag draws the lasso before release, so the comparison after
              // release checks that the lasso's area is cleared.
              press ({ 5.0f, 5.0f });
              dragTo ({ 600.0f, 280.0f });
              tick (window);
              release();
          } },
        { "the power off", [this] { setPower (false); } },
        { "the host automates with the power off", [this] { automate ("mix", 0.4f); automate ("mainPan", 0.8f); } },
        { "the power on", [this] { setPower (true); } },
        { "a larger window", [this] { editor->setSize (1200, 769); } },
        { "the main voice selected", [this] { click (mainPosition()); } },
        { "the host automates again", [this] { automate ("mix", 0.33f); automate ("mainPan", 0.1f); } },
        { "the spread automated", [this] { automate ("spread", 0.8f); } },
    };

    for (const auto& step : steps)
    {
        step.change();
        const auto picture = tick (window);
        const auto whole = freshPicture();
        // describeDifference turns a mismatch into text, so the failure names the step and what
        // differs.
        EXPECT_TRUE (sameImage (picture, whole)) << "after " << step.what << ": " << describeDifference (picture, whole);
    }
}

// Nothing changing, a tick repaints nothing.
TEST_P (EditorRepaintTest, IdleTickRepaintsNothing)
{
    panel();
    WindowContent window (*editor);
    tick (window);
    // Two ticks before the counter goes in, so whatever opening left pending is drawn and not
    // counted.
    tick (window);

    // Counts what reaches the editor's buffer as repainted.
    auto& buffered = *editor;
    int drawn = 0;
    struct Counting : juce::CachedComponentImage
    {
        int& count;
        std::unique_ptr<RepaintBuffer> inner;
        Counting (juce::Component& c, int& n) : count (n), inner (std::make_unique<RepaintBuffer> (c)) {}
        void paint (juce::Graphics& g) override { inner->paint (g); }
        bool invalidateAll() override { ++count; return inner->invalidateAll(); }
        bool invalidate (const juce::Rectangle<int>& area) override { ++count; return inner->invalidate (area); }
        void releaseResources() override { inner->releaseResources(); }
    };
    // The component takes ownership of the cached image. The wrapper forwards every call to a real
    // RepaintBuffer, so drawing is unchanged and only invalidations are counted.
    buffered.setCachedComponentImage (new Counting (buffered, drawn));
    window.frame (scale());
    // Installing the image and drawing the frame may invalidate too, so zeroing here counts only
    // what the idle ticks cause.
    drawn = 0;

    for (int i = 0; i < 5; ++i)
        tick (window);
    EXPECT_EQ (drawn, 0);

    // A change is repainted.
    automate ("mainPan", 0.9f);
    tick (window);
    EXPECT_GT (drawn, 0);
}

// Names the two runs "x1" and "x2" after the rounded scale.
INSTANTIATE_TEST_SUITE_P (Scales, EditorRepaintTest, ::testing::Values (1.0f, 2.0f),
                          [] (const ::testing::TestParamInfo<float>& info) { return "x" + std::to_string (juce::roundToInt (info.param)); });
