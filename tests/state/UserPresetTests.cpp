// User presets through the processor's PresettableProcessor operations.
#include "StateTestHelpers.h"

using namespace statetest;

namespace
{
// Each test gets a fresh processor, the same object seen through its preset interface, and a store
// for the same user folder, used to inspect files directly.
class UserPresetTest : public StateTest
{
protected:
    SorvanelAudioProcessor p;
    PresettableProcessor& presets = p;
    const PresetStore store = userPresetStore();
};
} // namespace

TEST_F (UserPresetTest, SaveSetsTheStatusToTheListedName)
{
    p.loadFactoryPreset ("Wide Pair");
    p.setParameterValue ("mix", 50.0f);
    const auto steps = p.getUndoTransactions().getStepNames().size();

    // Cleaning drops the "/" and "!" but keeps both spaces, giving "Lead  Verse". That name
    // becomes the listed, current and display name, with no modified star right after the save.
    ASSERT_TRUE (presets.saveUserPreset ("Lead / Verse!"));
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Lead  Verse"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead  Verse");
    EXPECT_EQ (presets.getCurrentPresetDisplayName(), "Lead  Verse");
    EXPECT_TRUE (presets.isCurrentPresetUser());
    // Saving records no undo step and leaves the earlier steps in place.
    EXPECT_EQ (p.getUndoTransactions().getStepNames().size(), steps); // no step, history kept

    // The file holds the status from before the save.
    juce::ValueTree stored;
    ASSERT_TRUE (store.loadPreset ("Lead  Verse", stored));
    EXPECT_EQ (stored["uiCurrentPresetName"].toString(), "Wide Pair");
    EXPECT_TRUE (static_cast<bool> (stored["uiCurrentPresetModified"]));

    // ... so that a later rename or delete of it finds it.
    ASSERT_TRUE (presets.renameUserPreset (presets.getCurrentPresetName(), "Chorus"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Chorus");
    // Deleting the current user preset resets the current name to "Presets".
    ASSERT_TRUE (presets.deleteUserPreset (presets.getCurrentPresetName()));
    EXPECT_EQ (presets.getCurrentPresetName(), "Presets");
    EXPECT_TRUE (presets.getUserPresetNames().isEmpty());
}

// The expected file sits in a Presets folder under the identity folders below the user application
// data directory.
TEST_F (UserPresetTest, SavesIntoTheFolderOfItsIdentity)
{
    ASSERT_TRUE (presets.saveUserPreset ("Where"));
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_TRUE (appData.getChildFile ("KelbrinAudio/Sorvanel/version_1.1.1/Presets/Where.xml").existsAsFile());
}

TEST_F (UserPresetTest, FailedSaveLeavesTheStatus)
{
    // The last argument marks the status modified, which is why the display name checked at the
    // end carries a star.
    p.setCurrentPreset ("Before", false, true);
#ifdef _WIN32
    // A file stands where the presets folder must be.
    const auto folder = userPresetStore().getPresetsFolder();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
#else
    ::setenv ("HOME", "", 1);
#endif
    // The save must fail: on Windows a plain file occupies the presets folder's path, and
    // elsewhere HOME is set empty. clearUserData runs before the check, and the failed save leaves
    // "Before *" untouched.
    EXPECT_FALSE (presets.saveUserPreset ("x"));
    clearUserData();
    EXPECT_EQ (presets.getCurrentPresetDisplayName(), "Before *");
}

// "Sized" stores the width and the size flag, and "Unsized" has the same values with the flag
// cleared. Loading "Sized" into another instance applies every parameter and the width 820 as one
// "Load User Preset" step. Loading "Unsized" clears the flag but leaves the width at 820. Two
// undos restore the exact earlier state, "Old *" included.
TEST_F (UserPresetTest, LoadAppliesParametersAndSizeAsOneStep)
{
    setEveryParameter (p);
    p.savedWindowWidth = 820.0f;
    p.savedWindowHeight = 525.0f;
    p.savedWindowSizeSet = true;
    ASSERT_TRUE (presets.saveUserPreset ("Sized"));
    const auto savedValues = allValues (p);

    p.savedWindowSizeSet = false;
    ASSERT_TRUE (presets.saveUserPreset ("Unsized"));

    SorvanelAudioProcessor other;
    other.setCurrentPreset ("Old", false, true);
    other.savedWindowWidth = 640.0f;
    other.savedWindowSizeSet = true;
    const auto before = other.captureFullState();

    ASSERT_TRUE (other.loadUserPreset ("Sized"));
    EXPECT_EQ (allValues (other), savedValues);
    EXPECT_TRUE (other.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ (other.savedWindowWidth.load(), 820.0f);
    EXPECT_EQ (other.getCurrentPresetDisplayName(), "Sized");
    EXPECT_TRUE (other.isCurrentPresetUser());
    EXPECT_EQ (other.getUndoTransactions().getStepNames(), juce::StringArray ("Load User Preset"));

    ASSERT_TRUE (other.loadUserPreset ("Unsized"));
    EXPECT_FALSE (other.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ (other.savedWindowWidth.load(), 820.0f);

    other.undo();
    other.undo();
    EXPECT_TRUE (other.captureFullState().isEquivalentTo (before));
    EXPECT_EQ (other.getCurrentPresetDisplayName(), "Old *");
}

// There are three kinds of failure: a file removed after saving, a name never saved, and a file
// whose root is SETTINGS. None of them changes the saved chunk or records an undo step.
TEST_F (UserPresetTest, FailedLoadChangesNothing)
{
    ASSERT_TRUE (presets.saveUserPreset ("Gone"));
    p.setCurrentPreset ("Current", false, false);
    store.getPresetFile ("Gone").deleteFile();
    const auto before = saveChunk (p);

    EXPECT_FALSE (presets.loadUserPreset ("Gone"));
    EXPECT_FALSE (presets.loadUserPreset ("Never Saved"));

    store.getPresetsFolder().getChildFile ("Foreign.xml").replaceWithText ("<SETTINGS/>");
    EXPECT_FALSE (presets.loadUserPreset ("Foreign"));

    EXPECT_EQ (saveChunk (p), before);
    EXPECT_FALSE (presets.canUndo());
}

// Only "spread" has a usable value. The infinite "mix" is rejected, and every missing parameter
// keeps its current value. The NaN width leaves the width at 500 while the size flag still loads
// as set, and the state keeps one child per parameter.
TEST_F (UserPresetTest, LoadingAFileWithMissingAndNonFiniteValues)
{
    setEveryParameter (p);
    const auto before = allValues (p);
    store.getPresetsFolder().createDirectory();
    store.getPresetsFolder().getChildFile ("Partial.xml").replaceWithText (
        "<?xml version=\"1.0\"?>\n<PARAMETERS uiSavedWindowWidth=\"nan\" uiSavedWindowSizeSet=\"1\">\n"
        "  <PARAM id=\"spread\" value=\"12\"/>\n  <PARAM id=\"mix\" value=\"inf\"/>\n</PARAMETERS>\n");

    ASSERT_TRUE (presets.loadUserPreset ("Partial"));
    EXPECT_FLOAT_EQ (p.getParameterValue ("spread"), 12.0f);
    const auto ids = allParameterIDs (p);
    const auto after = allValues (p);
    // IDs and values come back in the same order, so index i pairs each value with its ID.
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != "spread")
            EXPECT_EQ (after[i], before[i]) << ids[i];
    EXPECT_TRUE (p.savedWindowSizeSet.load());
    EXPECT_FLOAT_EQ (p.savedWindowWidth.load(), 500.0f);
    EXPECT_EQ (p.captureFullState().getNumChildren(), kNumParameters);
}

// The dot in a hand-placed file name is kept, so "Mix 1.2" and "Mix 12" stay distinct. Loading and
// deleting "Mix 1.2" touches only that file, and deleting it while current resets the name to
// "Presets".
TEST_F (UserPresetTest, HandPlacedNamesWithDotsAreTheirOwnPresets)
{
    SorvanelAudioProcessor a, b;
    setEveryParameter (a, 0.11f);
    setEveryParameter (b, 0.52f);
    store.getPresetsFolder().createDirectory();
    store.getPresetsFolder().getChildFile ("Mix 1.2.xml").replaceWithText (xmlText (a.captureFullState()));
    store.getPresetsFolder().getChildFile ("Mix 12.xml").replaceWithText (xmlText (b.captureFullState()));

    ASSERT_TRUE (presets.loadUserPreset ("Mix 1.2"));
    EXPECT_EQ (allValues (p), allValues (a));
    EXPECT_EQ (presets.getCurrentPresetName(), "Mix 1.2");

    ASSERT_TRUE (presets.deleteUserPreset ("Mix 1.2"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Presets");
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Mix 12"));
}

// Renaming another preset leaves the current name alone. Renaming the current one follows it and
// cleans "Ours!" to "Ours", shown without a star despite the earlier "mix" edit. Renaming onto an
// existing name fails and changes nothing.
TEST_F (UserPresetTest, RenameFollowsOnlyTheCurrentUserPreset)
{
    ASSERT_TRUE (presets.saveUserPreset ("Other"));
    ASSERT_TRUE (presets.saveUserPreset ("Mine"));

    ASSERT_TRUE (presets.renameUserPreset ("Other", "Else"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Mine");

    p.setParameterValue ("mix", 3.0f);
    ASSERT_TRUE (presets.renameUserPreset ("Mine", "Ours!"));
    EXPECT_EQ (presets.getCurrentPresetDisplayName(), "Ours");
    EXPECT_TRUE (presets.isCurrentPresetUser());

    EXPECT_FALSE (presets.renameUserPreset ("Ours", "Else")); // onto an existing name
    EXPECT_EQ (presets.getCurrentPresetName(), "Ours");
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ({ "Else", "Ours" }));
}

// Deleting the current user preset resets the status to "Presets", not user, but every parameter
// value stays as it was. A second delete of the same name fails.
TEST_F (UserPresetTest, DeleteResetsOnlyTheCurrentUserPreset)
{
    ASSERT_TRUE (presets.saveUserPreset ("Other"));
    ASSERT_TRUE (presets.saveUserPreset ("Mine"));
    setEveryParameter (p);
    const auto values = allValues (p);

    ASSERT_TRUE (presets.deleteUserPreset ("Other"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Mine");

    ASSERT_TRUE (presets.deleteUserPreset ("Mine"));
    EXPECT_EQ (presets.getCurrentPresetDisplayName(), "Presets");
    EXPECT_FALSE (presets.isCurrentPresetUser());
    EXPECT_EQ (allValues (p), values); // the sound stays

    EXPECT_FALSE (presets.deleteUserPreset ("Mine"));
}

// With the factory "Wide Pair" current, renaming or deleting the user file of the same name leaves
// the current factory preset untouched.
TEST_F (UserPresetTest, AFactoryNameNeverMatchesAUserOperation)
{
    ASSERT_TRUE (presets.saveUserPreset ("Wide Pair"));
    p.loadFactoryPreset ("Wide Pair");
    ASSERT_TRUE (presets.renameUserPreset ("Wide Pair", "My Pair"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Wide Pair");
    EXPECT_FALSE (presets.isCurrentPresetUser());
    ASSERT_TRUE (presets.deleteUserPreset ("My Pair"));
    EXPECT_EQ (presets.getCurrentPresetName(), "Wide Pair");
}

// Both instances read the same presets folder, so an instance created after the save lists the new
// preset.
TEST_F (UserPresetTest, PresetsAreSharedBetweenInstances)
{
    ASSERT_TRUE (presets.saveUserPreset ("Shared"));
    SorvanelAudioProcessor other;
    EXPECT_EQ (other.getUserPresetNames(), juce::StringArray ("Shared"));
}
