#pragma once

// Real-window tests: the built Sorvanel.vst3 loaded as a host loads it, its
// editor open in a top-level window on a private 1920 x 1040 Xvfb screen
// (tests/host/run-on-xvfb.sh, which also gives each run an empty home folder
// and only the DejaVu fonts), audio running on a host audio thread, and the
// editor driven with real X pointer and key events (xdotool).
//
// A scenario:
//
//     TEST_F (WindowTest, DraggingTheMixKnobMovesMix)
//     {
//         ASSERT_TRUE (openEditor());
//         const auto before = value ("mix");
//         const auto knob = screenPoint (mixKnobCentre);      // editor coordinates
//         ASSERT_TRUE (drag (knob, knob.translated (0, -60),
//                            until ("the host sees mix rise", [&] { return value ("mix") > before; })));
//     }
//
// - Positions: work them out in the editor's own coordinates from its layout
//   and turn them into screen pixels with screenPoint(); the window has no
//   frame and stands at WindowHarness::kWindowLeft, kWindowTop.
// - Actions: moveTo, press, release, click, drag (press, moves in steps,
//   release), key ("ctrl+z", "Delete"), type ("1.5 kHz"). Each takes an
//   optional until (description, condition): after the X events went out,
//   the message loop is pumped until the condition holds, or the step fails
//   after kTimeoutMs with the description; while it waits with no button
//   held, the pointer moves a pixel and back every kNudgeAfterMs, as a
//   user's hand would. waitFor does the same alone.
//   Never sleep: wait for what the user would see or the host would get.
// - What the host sees: value (normalised 0..1), valueText (the plug-in's
//   text) and gesturesBegun/gesturesEnded, by parameter ID ("voice2_pan") or
//   display name; editorSize() is the size the host's window has.
// - The host's audio thread runs from load to unload. Count audioBlocks()
//   before an action; once the host has seen its change,
//   audioProcessedThrough (count) checks the audio thread ran through it.
// - What the user sees: screenLook (area) is the screen's picture there, and
//   looksDifferent compares two; wait on them for a control that lights up.
//   EditorGeometry.h works out where the editor's controls are.
// - Lifecycle: closeEditor, openEditor (waits until the plug-in's window is
//   mapped and drawn), reloadWithSavedState (a fresh instance restored from this one's
//   saved state, as a host reopens a project), harness() for the rest.
// - Each case starts with a fresh instance and no editor open; every case
//   runs in its own X server (one CTest test per case).

#include "WindowHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvanel_host
{
class WindowTest : public ::testing::Test
{
protected:
    static constexpr int kTimeoutMs = WindowHarness::kDefaultTimeoutMs;
    static constexpr int kBlocksAfterAChange = 3;

    struct Until
    {
        juce::String what;
        std::function<bool()> holds;
    };

    static Until until (const juce::String& what, std::function<bool()> holds) { return { what, std::move (holds) }; }

    void SetUp() override { ASSERT_TRUE (h.load()) << h.lastError().toStdString(); }
    void TearDown() override { h.unload(); }

    WindowHarness& harness() noexcept { return h; }

    //==========================================================================
    ::testing::AssertionResult openEditor() { return result (h.openEditor(), "opening the editor"); }
    void closeEditor() { h.closeEditor(); }

    ::testing::AssertionResult reloadWithSavedState()
    {
        const auto state = h.saveState();
        if (state.isEmpty())
            return ::testing::AssertionFailure() << "the plug-in saved no state";
        return result (h.load (&state), "reloading with the saved state");
    }

    juce::Point<int> screenPoint (juce::Point<float> editorPoint) const { return h.toScreen (editorPoint); }
    juce::Rectangle<int> editorSize() { return h.editorSize(); }

    //==========================================================================
    ::testing::AssertionResult moveTo (juce::Point<int> screen, const Until& u = {})
    {
        return step (h.input().moveTo (screen), "moving to " + screen.toString(), u);
    }

    ::testing::AssertionResult press (const Until& u = {})
    {
        buttonHeld = true;
        return step (h.input().press(), "pressing", u);
    }

    ::testing::AssertionResult release (const Until& u = {})
    {
        buttonHeld = false;
        return step (h.input().release(), "releasing", u);
    }

    ::testing::AssertionResult click (juce::Point<int> screen, const Until& u = {})
    {
        if (auto moved = moveTo (screen); ! moved)
            return moved;
        return step (h.input().click(), "clicking at " + screen.toString(), u);
    }

    // Press at `from`, move to `to` in `steps` equal steps, release.
    ::testing::AssertionResult drag (juce::Point<int> from, juce::Point<int> to, int steps = 10, const Until& u = {})
    {
        if (auto moved = moveTo (from); ! moved)
            return moved;
        if (auto pressed = press(); ! pressed)
            return pressed;
        for (int i = 1; i <= steps; ++i)
        {
            const auto t = (float) i / (float) steps;
            const auto p = from.toFloat() + (to - from).toFloat() * t;
            if (auto moved = moveTo (p.roundToInt()); ! moved)
                return moved;
        }
        return release (u);
    }

    ::testing::AssertionResult drag (juce::Point<int> from, juce::Point<int> to, const Until& u)
    {
        return drag (from, to, 10, u);
    }

    ::testing::AssertionResult key (const juce::String& keys, const Until& u = {})
    {
        return step (h.input().key (keys), "pressing " + keys, u);
    }

    ::testing::AssertionResult type (const juce::String& text, const Until& u = {})
    {
        return step (h.input().type (text), "typing \"" + text + "\"", u);
    }

    // The plug-in's X events can end up in its Xlib queue while the socket
    // is already empty (a paint's completion check reads everything there),
    // and then nothing wakes the host's loop for them until the next event
    // arrives. A user's hand on the mouse always sends that next event; so,
    // with no button held, the pointer moves a pixel and back whenever a
    // wait has gone on for a while.
    ::testing::AssertionResult waitFor (const Until& u, int timeoutMs = kTimeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            const auto left = now < deadline ? (int) (deadline - now) : 0;
            if (h.waitUntil (u.holds, juce::jmin (kNudgeAfterMs, left)))
                return ::testing::AssertionSuccess();
            if (juce::Time::getMillisecondCounter() >= deadline)
                return ::testing::AssertionFailure() << "gave up after " << timeoutMs << " ms waiting until "
                                                     << u.what.toStdString();
            if (! buttonHeld)
                nudgePointer();
        }
    }

    //==========================================================================
    juce::Image screenLook (juce::Rectangle<int> screenArea) { return h.screenImage (screenArea); }

    static bool looksDifferent (const juce::Image& a, const juce::Image& b) { return ! WindowHarness::sameImage (a, b); }

    // Points at a menu row until it lights up (rowArea, on the screen), then
    // clicks it a little further right: a move to where the pointer already
    // is never ends.
    ::testing::AssertionResult clickLitMenuRow (juce::Point<int> row, juce::Rectangle<int> rowArea, const Until& u)
    {
        const auto unlit = screenLook (rowArea);
        if (auto lit = moveTo (row.translated (-10, 0),
                               until ("the menu row lights up", [&] { return looksDifferent (screenLook (rowArea), unlit); }));
            ! lit)
            return lit;
        return click (row, u);
    }

    // Blocks the host's audio thread has processed so far.
    std::int64_t audioBlocks() { return h.audio().blocksProcessed(); }

    // Right after a change the host has seen: the host's audio thread had
    // processed blocks before the change began (`blocksBefore`, counted just
    // before the user acted) and goes on processing after it, every sample
    // finite. So the change met a running audio thread, and a change that
    // stalls it or breaks its output fails here.
    ::testing::AssertionResult audioProcessedThrough (std::int64_t blocksBefore)
    {
        if (blocksBefore < 1)
            return ::testing::AssertionFailure() << "the audio thread had processed no block before the change";
        const auto afterChange = audioBlocks();
        if (auto goesOn = waitFor (until ("the audio thread processes blocks after the change",
                                          [&] { return audioBlocks() > afterChange + kBlocksAfterAChange; }));
            ! goesOn)
            return goesOn;
        if (! h.audio().outputFinite())
            return ::testing::AssertionFailure() << "the audio thread's output was not finite";
        return ::testing::AssertionSuccess();
    }

    float value (const juce::String& idOrName) { return h.normalisedValue (idOrName); }
    juce::String valueText (const juce::String& idOrName) { return h.valueText (idOrName); }
    int gesturesBegun (const juce::String& idOrName) { return h.gesturesBegun (idOrName); }
    int gesturesEnded (const juce::String& idOrName) { return h.gesturesEnded (idOrName); }

private:
    ::testing::AssertionResult result (bool ok, const juce::String& what)
    {
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << what.toStdString() << " failed: " << h.lastError().toStdString();
    }

    // After an action: its own failure, else the wait for its condition (or
    // one turn of the message loop, so the plug-in sees the event soon).
    ::testing::AssertionResult step (bool sent, const juce::String& what, const Until& u)
    {
        if (! sent)
            return ::testing::AssertionFailure() << what.toStdString() << " failed: "
                                                 << h.input().lastError().toStdString();
        if (! u.holds)
        {
            WindowHarness::pump (1);
            return ::testing::AssertionSuccess();
        }
        auto waited = waitFor (u);
        if (! waited)
            waited << " (after " << what.toStdString() << ")";
        return waited;
    }

    void nudgePointer()
    {
        auto& input = h.input();
        if (const auto at = input.pointerPosition())
            if (input.moveTo (*at + juce::Point<int> (at->x > 0 ? -1 : 1, 0)))
                input.moveTo (*at);
    }

    static constexpr int kNudgeAfterMs = 2000;
    bool buttonHeld = false;

    WindowHarness h;
};
} // namespace sorvanel_host
