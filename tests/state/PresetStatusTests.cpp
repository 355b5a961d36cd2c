// The preset status and its display name.
#include "StateTestHelpers.h"

using namespace statetest;

TEST (PresetStatus, FreshProcessorShowsPresets)
{
    SorvanelAudioProcessor p;
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets");
    EXPECT_FALSE (p.isCurrentPresetUser());
    EXPECT_FALSE (p.getPresetStatus().isModified());
    // A fresh processor also has no undo or redo history.
    EXPECT_FALSE (p.canUndo());
    EXPECT_FALSE (p.canRedo());
}

TEST (PresetStatus, SetCurrentPresetStoresNamesUnchangedExceptEmpty)
{
    SorvanelAudioProcessor p;
    // Only an empty name is replaced, by Presets. The user and modified flags are still taken,
    // hence the mark.
    p.setCurrentPreset ("", true, true);
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_TRUE (p.isCurrentPresetUser());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets *");

    // Whitespace is not trimmed: a single space stays the name.
    p.setCurrentPreset (" ", false, false);
    EXPECT_EQ (p.getCurrentPresetName(), " ");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), " ");

    p.setCurrentPreset ("  Lead / Verse! ", true, false);
    EXPECT_EQ (p.getCurrentPresetName(), "  Lead / Verse! ");

    // Reset clears all three: the name, the user flag and the modified flag.
    p.resetCurrentPreset();
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_FALSE (p.isCurrentPresetUser());
    EXPECT_FALSE (p.getPresetStatus().isModified());
}

TEST (PresetStatus, DisplayNameMarksModification)
{
    SorvanelAudioProcessor p;
    p.loadFactoryPreset ("Wide Pair");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Wide Pair");

    // A single change after a load marks the preset modified and adds the star.
    p.setParameterValue ("mix", 10.0f);
    EXPECT_TRUE (p.getPresetStatus().isModified());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Wide Pair *");

    // Further changes leave it set; loading any preset clears it.
    p.setParameterValue ("mix", 11.0f);
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Wide Pair *");
    p.loadFactoryPreset ("Near Chorus");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Near Chorus");
}

TEST (PresetStatus, SuppressedChangesLeaveTheModifiedFlagAsItWas)
{
    PresetStatus status;
    // While suppressed, a parameter change neither sets nor clears the flag; set() still decides
    // it directly, as the second case shows.
    status.setModifiedFlagSuppressed (true);
    status.noteParameterChange();
    EXPECT_FALSE (status.isModified()); // false stays false

    status.set ("Mine", false, true);
    status.noteParameterChange();
    EXPECT_TRUE (status.isModified()); // true stays true

    status.setModifiedFlagSuppressed (false);
    // Once suppression is off, the same change sets the flag and the display name gains its mark.
    status.set ("Mine", false, false);
    status.noteParameterChange();
    EXPECT_TRUE (status.isModified());
    EXPECT_EQ (status.getDisplayName(), "Mine *");
}

TEST (PresetStatus, AnApplyThatKeepsTheStatusKeepsTheModifiedFlag)
{
    // A user preset load applies with the status left alone: its own
    // parameter changes neither set nor clear the flag.
    SorvanelAudioProcessor source;
    setEveryParameter (source);
    const auto state = source.captureFullState();

    SorvanelAudioProcessor p;
    p.setCurrentPreset ("Kept", false, true);
    // With false, the status stays as it was, including the modified mark, although every
    // parameter changes.
    ASSERT_TRUE (p.applyFullState (state, false));
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Kept *");

    p.setCurrentPreset ("Kept", false, false);
    setEveryParameter (source, 0.61f);
    ASSERT_TRUE (p.applyFullState (source.captureFullState(), false));
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Kept");
    // Suppression is off again once the apply returns.
    EXPECT_FALSE (p.getPresetStatus().isModifiedFlagSuppressed());
}

TEST (PresetStatus, PresetLoadsDoNotMarkModifiedThemselves)
{
    SorvanelAudioProcessor p;
    p.setParameterValue ("mix", 10.0f);
    ASSERT_TRUE (p.getPresetStatus().isModified());
    p.loadFactoryPreset ("Choir Arc");
    // Loading a factory preset clears a modified flag that was set before it and makes the preset
    // a non-user one.
    EXPECT_FALSE (p.getPresetStatus().isModified());
    EXPECT_FALSE (p.isCurrentPresetUser());
}

TEST (PresetStatus, RestoreWithoutUserFlagIsNotAUserPreset)
{
    SorvanelAudioProcessor p;
    p.setCurrentPreset ("Mine", true, false);
    auto state = p.captureFullState();
    // Without the attribute the user flag defaults to false, while the name still comes back from
    // the chunk.
    state.removeProperty ("uiCurrentPresetIsUser", nullptr);
    restoreChunk (p, makeChunk (xmlText (state)));
    EXPECT_EQ (p.getCurrentPresetName(), "Mine");
    EXPECT_FALSE (p.isCurrentPresetUser());
}
