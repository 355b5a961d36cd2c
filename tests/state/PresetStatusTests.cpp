// The preset status and its display name.
#include "StateTestHelpers.h"

using namespace statetest;

TEST (PresetStatus, FreshProcessorShowsPresets)
{
    SorvanelAudioProcessor p;
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets");
    EXPECT_FALSE (p.isCurrentPresetUser());
    EXPECT_FALSE (p.currentPresetModified.load());
    EXPECT_FALSE (p.canUndo());
    EXPECT_FALSE (p.canRedo());
}

TEST (PresetStatus, SetCurrentPresetStoresNamesUnchangedExceptEmpty)
{
    SorvanelAudioProcessor p;
    p.setCurrentPreset ("", true, true);
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_TRUE (p.isCurrentPresetUser());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Presets *");

    p.setCurrentPreset (" ", false, false);
    EXPECT_EQ (p.getCurrentPresetName(), " ");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), " ");

    p.setCurrentPreset ("  Lead / Verse! ", true, false);
    EXPECT_EQ (p.getCurrentPresetName(), "  Lead / Verse! ");

    p.resetCurrentPreset();
    EXPECT_EQ (p.getCurrentPresetName(), "Presets");
    EXPECT_FALSE (p.isCurrentPresetUser());
    EXPECT_FALSE (p.currentPresetModified.load());
}

TEST (PresetStatus, DisplayNameMarksModification)
{
    SorvanelAudioProcessor p;
    p.loadFactoryPreset ("Wide Pair");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Wide Pair");

    p.setParameterValue ("mix", 10.0f);
    EXPECT_TRUE (p.currentPresetModified.load());
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Wide Pair *");

    // Further changes leave it set; loading any preset clears it.
    p.setParameterValue ("mix", 11.0f);
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Wide Pair *");
    p.loadFactoryPreset ("Near Chorus");
    EXPECT_EQ (p.getCurrentPresetDisplayName(), "Near Chorus");
}

TEST (PresetStatus, SuppressedChangesDoNotMarkModified)
{
    SorvanelAudioProcessor p;
    p.suppressModifiedFlag = true;
    p.setParameterValue ("mix", 10.0f);
    EXPECT_FALSE (p.currentPresetModified.load());

    p.currentPresetModified = true;
    p.setParameterValue ("mix", 20.0f);
    EXPECT_TRUE (p.currentPresetModified.load()); // true stays true
    p.suppressModifiedFlag = false;
}

TEST (PresetStatus, PresetLoadsDoNotMarkModifiedThemselves)
{
    SorvanelAudioProcessor p;
    p.setParameterValue ("mix", 10.0f);
    ASSERT_TRUE (p.currentPresetModified.load());
    p.loadFactoryPreset ("Choir Arc");
    EXPECT_FALSE (p.currentPresetModified.load());
    EXPECT_FALSE (p.isCurrentPresetUser());
}

TEST (PresetStatus, RestoreWithoutUserFlagIsNotAUserPreset)
{
    SorvanelAudioProcessor p;
    p.setCurrentPreset ("Mine", true, false);
    auto state = p.captureFullState();
    state.removeProperty ("uiCurrentPresetIsUser", nullptr);
    restoreChunk (p, makeChunk (xmlText (state)));
    EXPECT_EQ (p.getCurrentPresetName(), "Mine");
    EXPECT_FALSE (p.isCurrentPresetUser());
}
