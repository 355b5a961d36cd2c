/*
 * Exercises the panel's voice actions, adding, deleting, cloning, muting, soloing and selecting
 * copies, through its buttons, keys and public methods, and checks the resulting parameters,
 * selection and undo steps. Buttons are pressed with clickButton so their posted callbacks run,
 * and keys go straight to the panel's keyPressed. expectFreshCopy holds the defaults a new copy
 * must get, and many tests end with an empty undo history to show that a refused action recorded
 * nothing.
 */
#include "StageTestFixture.h"

using namespace editortest;

namespace
{
struct CopyValues
{
    // Expected placement and level of a new copy, in the parameters' own units.
    float pan, distance, gain;
};
} // namespace

class VoiceActionTest : public StageTest
{
protected:
    // Voice knobs by index; these tests use 0 for level, 1 for note, 2 for pitch, 3 for delay, 4
    // for pan and 7 for the low-pass.
    juce::Slider& voiceKnob (int k) { return *panel().getVoiceKnobs()[static_cast<size_t> (k)]; }

    void expectFreshCopy (int copy, CopyValues v, const char* what)
    {
        const auto s = processor->getVoiceSettings (copy);
        EXPECT_TRUE (s.active) << what;
        EXPECT_NEAR (s.pan, v.pan, 0.006f) << what;
        EXPECT_NEAR (s.distance, v.distance, 0.006f) << what;
        EXPECT_NEAR (s.gain, v.gain, 0.006f) << what;
        // Every field besides placement and level must be back at its default: no delay, note or
        // pitch offset, filters at 20 and 20000, no mute or solo.
        EXPECT_EQ (s.delay, 0.0f) << what;
        EXPECT_EQ (s.note, 0) << what;
        EXPECT_EQ (s.pitch, 0.0f) << what;
        EXPECT_EQ (s.hpf, 20.0f) << what;
        EXPECT_EQ (s.lpf, 20000.0f) << what;
        EXPECT_FALSE (s.mute) << what;
        EXPECT_FALSE (s.solo) << what;
    }
};

//==============================================================================
TEST_F (VoiceActionTest, AddCopyButtonFillsTheSlotsInOrder)
{
    activateOnly ({});
    // Each new copy goes 8 distance units further back and 0.7 lower in gain, alternating sides:
    // slot 3 gets distance 18 + 3 × 8 = 42 and gain -4 - 3 × 0.7 = -6.1.
    const CopyValues expected[] = {
        { -35, 18, -4.0f }, { 35, 26, -4.7f }, { -68, 34, -5.4f }, { 68, 42, -6.1f },
        { -18, 50, -6.8f }, { 18, 58, -7.5f }, { -82, 66, -8.2f }, { 82, 74, -8.9f },
    };
    for (int slot = 0; slot < 8; ++slot)
    {
        // Stale values in the slot are all overwritten.
        set (makeVoiceParamID ("mute", slot), 1.0f);
        set (makeVoiceParamID ("note", slot), 5.0f);
        clickButton (panel().getAddCopyButton());
        const auto what = "slot " + std::to_string (slot);
        expectFreshCopy (slot, expected[slot], what.c_str());
        expectSelection ({ slot }, slot, what.c_str());
        // Each click puts exactly one Add Voice step on top.
        EXPECT_EQ (undoSteps()[0], "Add Voice") << what;
    }
    EXPECT_EQ (undoSteps().size(), 8);
    // With all eight slots active the button is disabled.
    EXPECT_FALSE (panel().getAddCopyButton().isEnabled());

    // With all eight active, adding records nothing.
    panel().addCopy (std::nullopt);
    panel().addCopy (juce::Point<float> (100.0f, 100.0f));
    EXPECT_EQ (undoSteps().size(), 8);

    // Undo of the newest step takes away only the copy added to slot 7.
    processor->undo();
    EXPECT_FALSE (processor->getVoiceSettings (7).active) << "undo removes the copy";
    EXPECT_TRUE (processor->getVoiceSettings (6).active);
}

TEST_F (VoiceActionTest, AddCopyTakesTheLowestFreeSlotAndCountsTheActiveOnes)
{
    activateOnly ({ 0, 1, 3 });
    // Slot 2 is the lowest free one and takes slot 2's pan of -68, but distance and gain follow
    // the count of three active copies, giving the fourth copy's 42 and -6.1.
    panel().addCopy (std::nullopt);
    expectFreshCopy (2, { -68.0f, 42.0f, -6.1f }, "slot 2 with three active");
}

TEST_F (VoiceActionTest, AddCopyAtAStagePoint)
{
    activateOnly ({});
    const auto g = geometry();
    const auto s = g.getStage();
    // The top line sits 4 % of the stage height below the stage's top edge; points beyond the lane
    // end or the top line are clamped to pan -100 or distance 100.
    const auto top = s.getY() + 0.04f * s.getHeight();
    struct Case { juce::Point<float> point; float pan, distance; const char* what; };
    const Case cases[] = {
        { { g.getLaneLeft(), g.getBaseline() }, -100.0f, 0.0f, "baseline at the left lane end" },
        { { s.getCentreX(), top - 10.0f }, 0.0f, 100.0f, "above the top line" },
        { { 0.0f, (top + g.getBaseline()) / 2.0f }, -100.0f, 50.0f, "left of the lane, half-way up" },
    };
    for (const auto& c : cases)
    {
        activateOnly ({});
        panel().addCopy (c.point);
        ASSERT_TRUE (processor->getVoiceSettings (0).active) << c.what;
        EXPECT_NEAR (copyValue (0, "pan"), c.pan, 0.006f) << c.what;
        EXPECT_NEAR (copyValue (0, "distance"), c.distance, 0.006f) << c.what;
        // A stage point changes only the placement: the first copy still gets gain -4.
        EXPECT_NEAR (copyValue (0, "gain"), -4.0f, 0.006f) << c.what;
    }
}

TEST_F (VoiceActionTest, AddCopyWithThePowerOffDoesNothing)
{
    activateOnly ({});
    setPower (false);
    panel().addCopy (std::nullopt);
    // With the power off the add is refused.
    EXPECT_EQ (processor->countActiveCopies(), 0);
    EXPECT_FALSE (processor->canUndo());
}

//==============================================================================
TEST_F (VoiceActionTest, DeleteSelectsTheHighestRemainingCopy)
{
    activateOnly ({ 0, 1, 4, 6 });
    // Deleting copies 1 and 4 leaves 0 and 6, and the highest remaining, 6, becomes the only
    // selected and focused copy.
    select ({ 1, 4 });
    clickButton (panel().getDeleteButton());

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (processor->getVoiceSettings (i).active, i == 0 || i == 6) << i;
    expectSelection ({ 6 }, 6);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Delete Voice"));

    // Only "active" changes: the slot keeps its place and level for an undo or a later look.
    processor->undo();
    EXPECT_TRUE (processor->getVoiceSettings (1).active && processor->getVoiceSettings (4).active);
}

TEST_F (VoiceActionTest, DeletingTheLastCopySelectsTheMainVoice)
{
    activateOnly ({ 3 });
    select ({ 3 });
    // The Delete key acts like the button; with no copy left the main voice is selected.
    EXPECT_TRUE (panel().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (processor->countActiveCopies(), 0);
    expectSelection ({}, -1);
}

// A key typed at an open value box can reach the panel: the box's label,
// modal while it is open, passes on keys sent to whatever has the focus,
// also when the focus was taken from the box's text. Backspace, Delete and
// Ctrl+A then go to the box's text and leave the copies and the selection
// alone, with the power on or off. Once the box is closed they act again.
TEST_F (VoiceActionTest, KeysTypedAtAnOpenValueBoxNeverActOnTheCopies)
{
    using K = juce::KeyPress;
    // MIX, and LEVEL of the selected copy.
    for (auto* knob : { panel().getGlobalKnobs()[5], panel().getVoiceKnobs()[0] })
    {
        for (const bool power : { true, false })
        {
            setPower (power);
            activateOnly ({ 0, 1, 4 });
            select ({ 1 });
            const auto steps = undoSteps();
            auto* box = knob->getValueBox();
            ASSERT_NE (box, nullptr);
            box->showEditor();
            auto* text = box->getCurrentTextEditor();
            ASSERT_NE (text, nullptr);
            // Seeds the box with 12 and puts the caret at the end, so Backspace has a character to
            // remove.
            text->setText ("12", false);
            text->moveCaretToEnd();

            EXPECT_TRUE (panel().keyPressed (K (K::backspaceKey))) << "Backspace";
            EXPECT_EQ (text->getText(), "1");
            // Ctrl+A selects the box's text, so the Delete that follows empties it.
            EXPECT_TRUE (panel().keyPressed (K ('a', juce::ModifierKeys::ctrlModifier, 0))) << "Ctrl+A";
            EXPECT_TRUE (panel().keyPressed (K (K::deleteKey))) << "Delete";
            EXPECT_EQ (text->getText(), "");
            EXPECT_TRUE (panel().keyPressed (K ('7', juce::ModifierKeys::noModifiers, '7'))) << "7";
            EXPECT_EQ (text->getText(), "7");

            // None of the keys deleted a copy, changed the selection or recorded a step.
            EXPECT_EQ (processor->countActiveCopies(), 3);
            expectSelection ({ 1 }, 1);
            EXPECT_EQ (undoSteps(), steps);
            box->hideEditor (true);
        }

        setPower (true);
        // With the box closed and the power on, Backspace deletes the selected copy 1, leaving two
        // active; the next knob's rounds reactivate all three.
        EXPECT_TRUE (panel().keyPressed (K (K::backspaceKey)));
        EXPECT_EQ (processor->countActiveCopies(), 2);
    }
}

TEST_F (VoiceActionTest, DeleteWithoutSelectionOrPowerDoesNothing)
{
    activateOnly ({ 0, 1 });
    panel().deleteSelectedCopies();
    select ({ 0 });
    setPower (false);
    panel().deleteSelectedCopies();
    // Neither the call before any selection nor the power-off call changes the copies or records a
    // step.
    EXPECT_EQ (processor->countActiveCopies(), 2);
    EXPECT_FALSE (processor->canUndo());
}

// A deleted copy that was soloed would go on silencing every other voice
// from its hidden slot.
TEST_F (VoiceActionTest, DeletingASoloedCopyLiftsItsSolo)
{
    activateOnly ({ 0, 1, 2 });
    set (makeVoiceParamID ("solo", 1), 1.0f);
    // Forgets the solo's own step, so the delete's step can be checked alone.
    forgetUndoHistory();
    ASSERT_FALSE (processor->isCopyAudible (0));

    select ({ 1 });
    // The delete clears the copy's solo in the same step, so copy 0 and the main voice become
    // audible again.
    panel().deleteSelectedCopies();
    EXPECT_FALSE (processor->getVoiceSettings (1).solo);
    EXPECT_FALSE (processor->isAnySoloActive());
    EXPECT_TRUE (processor->isCopyAudible (0));
    EXPECT_TRUE (processor->isMainAudible());
    EXPECT_EQ (undoSteps(), juce::StringArray ("Delete Voice"));

    processor->undo();
    EXPECT_TRUE (processor->getVoiceSettings (1).active);
    EXPECT_TRUE (processor->getVoiceSettings (1).solo) << "one step brings back both";
}

TEST_F (VoiceActionTest, DeletingKeepsMuteAndTheSoloOfAnInactiveSlot)
{
    activateOnly ({ 0, 1 });
    set (makeVoiceParamID ("mute", 1), 1.0f);
    set (makeVoiceParamID ("solo", 5), 1.0f); // a stored project's hidden solo keeps its meaning
    select ({ 1 });
    // Deleting clears only the deleted copy's solo: its mute and an inactive slot's solo stay as
    // they were.
    panel().deleteSelectedCopies();
    EXPECT_TRUE (processor->getVoiceSettings (1).mute);
    EXPECT_TRUE (processor->getVoiceSettings (5).solo);
}

//==============================================================================
TEST_F (VoiceActionTest, CloneStandsBesideItsSource)
{
    struct Case { float pan, distance; float clonePan, cloneDistance; };
    // The clone is offset by 8 pan units and 4 distance units: pan 0 and below move right,
    // positive pans move left, and distance stops at 100, so -30/98 gives -22/100 and 5/10 gives
    // -3/14.
    const Case cases[] = {
        { -30.0f, 98.0f, -22.0f, 100.0f }, { 0.0f, 10.0f, 8.0f, 14.0f },   { 5.0f, 10.0f, -3.0f, 14.0f },
        { 100.0f, 0.0f, 92.0f, 4.0f },     { -100.0f, 50.0f, -92.0f, 54.0f },
    };
    for (const auto& c : cases)
    {
        activateOnly ({ 2 });
        placeCopy (2, c.pan, c.distance);
        // Mute and solo are set on the source to show the clone leaves them off while copying
        // every other field.
        set (makeVoiceParamID ("mute", 2), 1.0f);
        set (makeVoiceParamID ("solo", 2), 1.0f);
        set (makeVoiceParamID ("delay", 2), 12.5f);
        set (makeVoiceParamID ("note", 2), -5.0f);
        set (makeVoiceParamID ("pitch", 2), 7.25f);
        set (makeVoiceParamID ("gain", 2), -9.5f);
        set (makeVoiceParamID ("hpf", 2), 150.0f);
        set (makeVoiceParamID ("lpf", 2), 8000.0f);
        forgetUndoHistory();

        // With only slot 2 active, the clone goes into slot 0, the lowest free one.
        panel().cloneCopy (2);
        const auto what = juce::String (c.pan) + "/" + juce::String (c.distance);
        const auto s = processor->getVoiceSettings (0);
        ASSERT_TRUE (s.active) << what;
        EXPECT_NEAR (s.pan, c.clonePan, 0.006f) << what;
        EXPECT_NEAR (s.distance, c.cloneDistance, 0.006f) << what;
        EXPECT_FALSE (s.mute) << what;
        EXPECT_FALSE (s.solo) << what;
        EXPECT_NEAR (s.delay, 12.5f, 0.006f) << what;
        EXPECT_EQ (s.note, -5) << what;
        EXPECT_NEAR (s.pitch, 7.25f, 0.006f) << what;
        EXPECT_NEAR (s.gain, -9.5f, 0.006f) << what;
        EXPECT_NEAR (s.hpf, 150.0f, 0.01f) << what;
        EXPECT_NEAR (s.lpf, 8000.0f, 0.01f) << what;
        expectSelection ({ 0 }, 0, what.toRawUTF8());
        EXPECT_EQ (undoSteps(), juce::StringArray ("Clone Voice")) << what;
    }
}

TEST_F (VoiceActionTest, CloneThatCannotBeMadeRecordsNothing)
{
    activateOnly ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    // A full set of slots, an inactive source and the indexes -1 and 8 outside 0 to 7 each refuse
    // the clone without recording a step.
    panel().cloneCopy (3);
    activateOnly ({ 0 });
    for (const auto source : { 1, -1, 8 })
        panel().cloneCopy (source);
    EXPECT_EQ (processor->countActiveCopies(), 1);
    EXPECT_FALSE (processor->canUndo());
}

//==============================================================================
TEST_F (VoiceActionTest, MuteAndSoloOfTheSelectedCopies)
{
    activateOnly ({ 1, 3, 4 });
    set (makeVoiceParamID ("mute", 3), 1.0f);
    select ({ 1, 3 });
    auto& mute = panel().getMuteButton();
    // The mute button shows on only when every selected copy is muted; here only copy 3 is.
    EXPECT_FALSE (mute.getToggleState()) << "not every selected copy is muted";

    // One click mutes all selected copies in a single step; copy 4, not selected, is untouched.
    clickButton (mute);
    EXPECT_TRUE (processor->getVoiceSettings (1).mute && processor->getVoiceSettings (3).mute);
    EXPECT_FALSE (processor->getVoiceSettings (4).mute);
    EXPECT_TRUE (mute.getToggleState());
    EXPECT_EQ (undoSteps()[0], "Mute Voice");

    clickButton (mute);
    EXPECT_FALSE (processor->getVoiceSettings (1).mute || processor->getVoiceSettings (3).mute);

    clickButton (panel().getSoloButton());
    EXPECT_TRUE (processor->getVoiceSettings (1).solo && processor->getVoiceSettings (3).solo);
    EXPECT_TRUE (panel().getSoloButton().getToggleState());
    // Each click is its own step, newest first.
    EXPECT_EQ (undoSteps(), juce::StringArray ("Solo Voice", "Mute Voice", "Mute Voice"));
}

TEST_F (VoiceActionTest, MuteAndSoloOfTheMainVoiceWorkWithThePowerOff)
{
    panel().selectMainVoice();
    // Mute and solo of the main voice still act with the power off, unlike the stage and copy
    // edits.
    setPower (false);
    clickButton (panel().getMuteButton());
    EXPECT_TRUE (processor->isMainMuted());
    clickButton (panel().getSoloButton());
    EXPECT_TRUE (processor->isMainSolo());
    EXPECT_EQ (undoSteps(), juce::StringArray ("Solo Main Voice", "Mute Main Voice"));

    // Two undos take back both steps.
    processor->undo();
    processor->undo();
    EXPECT_FALSE (processor->isMainMuted() || processor->isMainSolo());
}

//==============================================================================
TEST_F (VoiceActionTest, VoicePanelShowsTheFocusedCopyOrTheMainVoice)
{
    activateOnly ({ 2, 5 });
    set (makeVoiceParamID ("gain", 5), -12.0f);
    set (makeVoiceParamID ("note", 5), 7.0f);
    set (makeVoiceParamID ("lpf", 5), 5000.0f);
    set (makeVoiceParamID ("solo", 5), 1.0f);
    set (makeVoiceParamID ("solo", 2), 1.0f);
    // Focus goes to copy 5, the last listed, so the knobs show its level, note and low-pass; the
    // solo button is on since both selected copies are soloed.
    select ({ 2, 5 });
    EXPECT_NEAR (voiceKnob (0).getValue(), -12.0, 1e-4);
    EXPECT_EQ (voiceKnob (1).getValue(), 7.0);
    EXPECT_NEAR (voiceKnob (7).getValue(), 5000.0, 1e-2);
    EXPECT_TRUE (panel().getSoloButton().getToggleState());

    set ("mainPitch", -20.0f);
    set ("mainMute", 1.0f);
    panel().selectMainVoice();
    EXPECT_NEAR (voiceKnob (2).getValue(), -20.0, 1e-4);
    EXPECT_TRUE (panel().getMuteButton().getToggleState());

    // A host change shows within a timer tick.
    set ("mainDelay", 33.0f);
    // A parameter set from outside reaches the knobs on a timer, so the test polls with a timeout
    // argument of 1000.
    EXPECT_TRUE (waitUntil ([&] { return std::abs (voiceKnob (3).getValue() - 33.0) < 1e-4; }, 1000));
    EXPECT_FALSE (processor->canUndo()) << "loading the panel writes nothing";
}

TEST_F (VoiceActionTest, VoiceKnobWritesItsFieldOfEverySelectedCopy)
{
    activateOnly ({ 2, 5, 6 });
    set (makeVoiceParamID ("gain", 2), -3.0f);
    set (makeVoiceParamID ("pan", 2), -40.0f);
    set (makeVoiceParamID ("pan", 5), 40.0f);
    select ({ 2, 5 });

    // A synchronous change writes the new level to both selected copies and leaves copy 6 and
    // every other field as they were.
    voiceKnob (0).setValue (-10.0, juce::sendNotificationSync);
    EXPECT_NEAR (copyValue (2, "gain"), -10.0f, 0.006f);
    EXPECT_NEAR (copyValue (5, "gain"), -10.0f, 0.006f);
    EXPECT_NEAR (copyValue (6, "gain"), -6.4f, 0.006f) << "not selected";
    EXPECT_NEAR (copyValue (2, "pan"), -40.0f, 0.006f) << "other fields stay";
    EXPECT_NEAR (copyValue (5, "pan"), 40.0f, 0.006f) << "other fields stay";

    voiceKnob (1).setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->getVoiceSettings (2).note, 3);
    EXPECT_EQ (processor->getVoiceSettings (5).note, 3);
}

// Only the knob that moved writes: a main parameter the host changed since
// the last refresh keeps the host's value.
TEST_F (VoiceActionTest, MainVoiceKnobWritesOnlyItsOwnParameter)
{
    panel().selectMainVoice();
    set ("mainDistance", 60.0f); // the host, between two timer ticks
    set ("dryLevel", -6.0f);

    // Moving the pan knob to 25 must not write back the older distance or dry level values the
    // knobs were loaded with.
    voiceKnob (4).setValue (25.0, juce::sendNotificationSync);
    EXPECT_NEAR (get ("mainPan"), 25.0f, 0.006f);
    EXPECT_NEAR (get ("mainDistance"), 60.0f, 0.006f);
    EXPECT_NEAR (get ("dryLevel"), -6.0f, 0.006f);
}

TEST_F (VoiceActionTest, VoiceKnobDragIsOneEditStep)
{
    activateOnly ({ 1 });
    select ({ 1 });
    const auto before = copyValue (1, "delay");
    // The whole gesture becomes one named step, and a single undo restores the delay read before
    // it.
    dragKnob (voiceKnob (3), 40.0f);
    EXPECT_GT (copyValue (1, "delay"), before);
    EXPECT_EQ (undoSteps(), juce::StringArray ("Edit Sorvanel"));
    processor->undo();
    EXPECT_FLOAT_EQ (copyValue (1, "delay"), before);
}

//==============================================================================
TEST_F (VoiceActionTest, SelectionFollowsCopiesDeactivatedFromOutside)
{
    activateOnly ({ 0, 3, 5 });
    select ({ 0, 3, 5 });
    set (makeVoiceParamID ("active", 5), 0.0f); // undo, a preset or the host
    // The panel notices the change on a timer, so the test waits until focus moves to 3, the
    // highest copy still selected.
    EXPECT_TRUE (waitUntil ([&] { return panel().focusedCopy == 3; }, 1000));
    expectSelection ({ 0, 3 }, 3);

    set (makeVoiceParamID ("active", 0), 0.0f);
    set (makeVoiceParamID ("active", 3), 0.0f);
    // Once every selected copy is gone, the selection falls back to the main voice.
    EXPECT_TRUE (waitUntil ([&] { return panel().isMainVoiceSelected; }, 1000));
    expectSelection ({}, -1);
}

TEST_F (VoiceActionTest, SelectAllAndSelectCopy)
{
    activateOnly ({ 1, 4, 7 });
    // Ctrl+A selects every active copy and focuses the highest, 7.
    EXPECT_TRUE (panel().keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0)));
    expectSelection ({ 1, 4, 7 }, 7);
    EXPECT_TRUE (panel().getDeleteButton().isEnabled());

    panel().selectCopy (2); // inactive: nothing
    expectSelection ({ 1, 4, 7 }, 7);
    // Selecting an active copy replaces the whole selection with it.
    panel().selectCopy (4);
    expectSelection ({ 4 }, 4);

    activateOnly ({});
    // With no active copies, select all leaves the main voice selected and the delete button
    // disabled.
    panel().selectAllCopies();
    expectSelection ({}, -1);
    EXPECT_FALSE (panel().getDeleteButton().isEnabled());
}
