// Preset names no save or rename may write: device names Windows reserves,
// and names that take a path past the longest the system allows. Each fails
// like any other failed save or rename, and writes nothing.
#include "StateTestHelpers.h"

using namespace statetest;

namespace
{
class UnwritableNameTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        store.pluginInfo = createPluginInfo();
        ASSERT_TRUE (store.savePreset ("Kept", someState()));
        kept = keptFile().loadFileAsString();
    }

    juce::File folder() const { return store.getPresetsFolder(); }
    juce::File keptFile() const { return folder().getChildFile ("Kept.xml"); }

    static juce::ValueTree someState()
    {
        SorvanelAudioProcessor p;
        setEveryParameter (p);
        return p.captureFullState();
    }

    // Every entry of the folder, hidden ones included, as "a|b|c".
    juce::String entries() const
    {
        juce::StringArray names;
        for (const auto& entry : folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (entry.getFileName());
        names.sort (false);
        return names.joinIntoString ("|");
    }

    // Saves and renames "Kept" to the typed name, expecting both to be
    // written or both refused; puts things back afterwards.
    void expectWritable (const juce::String& typed, bool writable)
    {
        const auto file = store.getPresetFile (typed);
        EXPECT_EQ (store.isWritablePresetFile (file), writable);

        // Windows reports a device as an existing file; no question may
        // come of it.
        EXPECT_FALSE (store.wouldReplaceExistingPreset (typed));
        EXPECT_EQ (store.savePreset (typed, someState()), writable);
        if (writable)
        {
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_TRUE (store.wouldReplaceExistingPreset (typed));
            EXPECT_TRUE (store.deletePresetFile (file.getFileNameWithoutExtension()));
        }
        EXPECT_EQ (entries(), "Kept.xml");

        EXPECT_EQ (store.renamePresetFile ("Kept", typed), writable);
        if (writable)
            EXPECT_TRUE (store.renamePresetFile (file.getFileNameWithoutExtension(), "Kept"));
        EXPECT_EQ (entries(), "Kept.xml");
        EXPECT_EQ (keptFile().loadFileAsString(), kept);
    }

    PresetStore store;
    juce::String kept;
};
} // namespace

TEST_F (UnwritableNameTest, ReservedDeviceNamesAreNeverWritten)
{
    struct Case { const char* typed; bool reserved; };
    const Case cases[] = {
        { "CON", true },   { "con", true },      { "Prn", true },  { "aux", true },
        { "NUL", true },   { "COM1", true },     { "com9", true }, { "LPT1", true },
        { "lPt9", true },  { "COM0", true },     { "LPT0", true },
        { " NUL ", true },                       // trimmed
        { "CON!", true },                        // cleans to CON
        { "!  aux", true },                      // cleans to "  aux", a device all the same
        { "CON.xml", false },                    // the dot goes: CONxml
        { "CONSOLE", false }, { "COM10", false }, { "LPT", false }, { "COM", false },
        { "NULL", false },    { "AUX 2", false }, { "Lead CON", false }, { "C-O-N", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (PresetStore::isReservedDeviceName (PresetStore::sanitisePresetName (c.typed)), c.reserved);
        expectWritable (c.typed, ! c.reserved);
    }
}

// A save writes, beside the preset, a temporary file whose name is 14
// characters longer: both must fit. On Windows the limit is MAX_PATH, which
// the test keeps; elsewhere it stands in for it at a length of this folder.
TEST_F (UnwritableNameTest, NamesTooLongForThePathAreNeverWritten)
{
#if ! JUCE_WINDOWS
    EXPECT_EQ (store.maxPathLength, std::numeric_limits<int>::max());
    store.maxPathLength = folder().getFullPathName().length() + 80;
#else
    EXPECT_EQ (store.maxPathLength, 259);
#endif
    const auto separatorAndExtension = 1 + 4;
    const auto temporaryExtra = 14;
    const auto room = store.maxPathLength - folder().getFullPathName().length() - separatorAndExtension - temporaryExtra;
    ASSERT_GT (room, 20);

    const auto nameOf = [] (int length) { return juce::String::repeatedString ("Ab-9_", length).substring (0, length); };
    struct Case { int length; bool writable; };
    for (const auto& c : { Case { 1, true }, Case { room, true }, Case { room + 1, false }, Case { room + 200, false } })
    {
        SCOPED_TRACE (c.length);
        expectWritable (nameOf (c.length), c.writable);
    }

    // Cleaning comes first: what counts is the name the file gets.
    expectWritable (nameOf (room) + "!!!", true);
}

#if ! JUCE_WINDOWS
// Such a file placed by hand (or saved by an older version) stays a preset
// that lists, loads, renames away and deletes; only writing to it is refused.
TEST_F (UnwritableNameTest, AnExistingFileOfAReservedNameStaysUsable)
{
    ASSERT_TRUE (folder().getChildFile ("con.xml").replaceWithText (kept));
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ({ "con", "Kept" }));
    EXPECT_FALSE (store.wouldReplaceExistingPreset ("con"));
    EXPECT_FALSE (store.savePreset ("con", juce::ValueTree ("PARAMETERS")));
    EXPECT_EQ (folder().getChildFile ("con.xml").loadFileAsString(), kept);

    juce::ValueTree loaded;
    EXPECT_TRUE (store.loadPreset ("con", loaded));
    EXPECT_TRUE (store.renamePresetFile ("con", "Console"));
    EXPECT_FALSE (store.renamePresetFile ("Console", "con"));
    EXPECT_TRUE (store.deletePresetFile ("Console"));
    EXPECT_EQ (entries(), "Kept.xml");
}
#endif

// Through the processor: the refused save or rename reports failure and the
// preset status stays as it was.
TEST_F (UnwritableNameTest, RefusedOperationsLeaveThePresetStatus)
{
    SorvanelAudioProcessor p;
    PresettableProcessor& presets = p;
    ASSERT_TRUE (presets.loadUserPreset ("Kept"));
    p.setParameterValue ("mix", 12.0f);
    const auto shown = presets.getCurrentPresetDisplayName();
    ASSERT_EQ (shown, "Kept *");

    for (const auto* typed : { "CON", "lpt3", "COM1!" })
    {
        SCOPED_TRACE (typed);
        EXPECT_FALSE (presets.saveUserPreset (typed));
        EXPECT_FALSE (presets.renameUserPreset ("Kept", typed));
        EXPECT_EQ (presets.getCurrentPresetDisplayName(), shown);
        EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Kept"));
    }
}
