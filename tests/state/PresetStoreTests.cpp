// The user preset store in a temporary home folder.
#include "StateTestHelpers.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace statetest;

namespace
{
class PresetStoreTest : public StateTest
{
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, then the store gets its plugin info; a store
        // without plugin info has no base folder at all, as the last test shows, so every
        // operation here would fail without this assignment.
        StateTest::SetUp();
        store.pluginInfo = createPluginInfo();
    }

    // Asked of the store on every call rather than cached, so the tests that change HOME later see
    // the folder move or become empty along with it.
    juce::File folder() const { return store.getPresetsFolder(); }

    // Writes a file straight into the presets folder, bypassing savePreset, and creates the folder
    // first since no save may have run yet. EXPECT is used rather than ASSERT because gtest's
    // fatal assertions only compile in functions returning void.
    juce::File place (const juce::String& fileName, const juce::String& content)
    {
        folder().createDirectory();
        auto file = folder().getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (content));
        return file;
    }

    // A fresh processor with every parameter set to the helper's default value gives a non-default
    // full state tree to save.
    juce::ValueTree someState()
    {
        SorvanelAudioProcessor p;
        setEveryParameter (p);
        return p.captureFullState();
    }

    PresetStore store;
};

// Every entry of a folder, hidden ones included, sorted.
juce::StringArray entriesOf (const juce::File& folder)
{
    // findChildFiles is not recursive here, and the "*" wildcard also matches names starting with
    // a dot.
    juce::StringArray names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (entry.getFileName());
    // A case-sensitive sort by character code puts dot-prefixed names ahead of capitalised ones,
    // e.g. ".saving_Lost.tmp" before "Kept.xml", which the expected lists below rely on.
    names.sort (false);
    return names;
}

#ifndef _WIN32
// While alive, files this process writes cannot grow past a few hundred
// bytes: a write beyond that fails as it does on a full disk. The limit is
// enforced for root as well, unlike permission bits.
struct DiskFullForThisProcess
{
    // Saves the current limit before lowering it. SIGXFSZ is ignored because its default action
    // ends the process; ignored, a write past the limit instead fails with EFBIG, so the store
    // sees a short write.
    DiskFullForThisProcess()
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = saved;
        // Only the soft limit is lowered; ok records whether the kernel accepted it, and the test
        // asserts on it before relying on the limit.
        limited.rlim_cur = 512;
        ok = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    // Restores the saved limit and then the earlier handler; the test keeps this object in its own
    // block so that only the save runs under the limit.
    ~DiskFullForThisProcess()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
    bool ok = false;
};
#endif
} // namespace

// The app data folder has to lie inside the fixture's temporary home, or the other tests would
// write into the real user folder.
TEST_F (PresetStoreTest, FoldersLieInTheUsersApplicationDataFolder)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_TRUE (appData.isAChildOf (temporaryHome()));
    // The base folder nests three levels below the application data folder, its names coming from
    // the plugin info set in SetUp.
    EXPECT_EQ (store.getBaseFolder(), appData.getChildFile ("KelbrinAudio/Sorvanel/version_1.1.1"));
    EXPECT_EQ (store.getPresetsFolder(), store.getBaseFolder().getChildFile ("Presets"));
    EXPECT_EQ (store.getPresetFile ("Mix"), store.getPresetsFolder().getChildFile ("Mix.xml"));
}

TEST_F (PresetStoreTest, SanitisesNamesToAFileNameInsideTheFolder)
{
    // Removing '/' and '!' keeps both spaces around the slash, since only the ends are trimmed:
    // "Lead / Verse!" becomes "Lead  Verse".
    EXPECT_EQ (PresetStore::sanitisePresetName ("Lead / Verse!"), "Lead  Verse");
    // Trimming happens before characters are removed: "  Mix 1.2  " trims to "Mix 1.2", then the
    // dot goes, giving "Mix 12".
    EXPECT_EQ (PresetStore::sanitisePresetName ("  Mix 1.2  "), "Mix 12");
    // A name with nothing left after cleaning, whether all symbols, all spaces or empty, falls
    // back to "Preset".
    EXPECT_EQ (PresetStore::sanitisePresetName ("****"), "Preset");
    EXPECT_EQ (PresetStore::sanitisePresetName ("   "), "Preset");
    EXPECT_EQ (PresetStore::sanitisePresetName (""), "Preset");
    // The '!' is removed after trimming, so the two spaces it exposes stay at the front.
    EXPECT_EQ (PresetStore::sanitisePresetName ("!  x"), "  x"); // not trimmed twice
    // The accented letter is dropped; in these cases only ASCII letters, digits, spaces,
    // underscores and hyphens survive.
    EXPECT_EQ (PresetStore::sanitisePresetName (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9"))), "Caf");
    EXPECT_EQ (PresetStore::sanitisePresetName ("under_score-dash 09"), "under_score-dash 09");

    // No cleaned name can leave the folder or hide itself.
    for (const char* hostile : { "../../etc/passwd", "..", ".", "/abs/path", "C:\\x", "~/x", ".hidden", "a\0b" })
    {
        // Each literal is a const char*, so "a\0b" ends at its zero byte and reaches the store as
        // just "a". Dots and slashes are removed, so ".." and "." clean to an empty name and
        // become "Preset".
        const auto file = store.getPresetFile (hostile);
        // The cleaned file must sit directly in the presets folder and must not start with a dot,
        // the mark of hidden and temporary files.
        EXPECT_EQ (file.getParentDirectory(), folder()) << hostile;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << hostile;
    }
}

TEST_F (PresetStoreTest, NoFolderListsNothingAndASaveCreatesIt)
{
    EXPECT_FALSE (folder().exists());
    // A missing folder is not an error: the list is simply empty.
    EXPECT_TRUE (store.getPresetNames().isEmpty());
    EXPECT_TRUE (store.savePreset ("First", someState()));
    EXPECT_TRUE (folder().isDirectory());
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ("First"));
}

// Files placed by hand count like saved ones. Non-.xml files, hidden files, a directory named like
// a preset and files in subfolders are all left out.
TEST_F (PresetStoreTest, ListsSortedIgnoringCaseWithHandPlacedFiles)
{
    ASSERT_TRUE (store.savePreset ("gamma", someState()));
    ASSERT_TRUE (store.savePreset ("Beta", someState()));
    place ("alpha.xml", "<PARAMETERS/>");
    place ("Mix 1.2.xml", "<PARAMETERS/>");
    place ("notes.txt", "not a preset");
    place (".hidden.xml", "<PARAMETERS/>");
    folder().getChildFile ("Folder.xml").createDirectory();
    folder().getChildFile ("Sub").getChildFile ("deep.xml").create();

    // The order ignores case (alpha, Beta, gamma), and listed names are the file names as they
    // stand: "Mix 1.2" is not cleaned to "Mix 12".
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ({ "alpha", "Beta", "gamma", "Mix 1.2" }));
}

TEST_F (PresetStoreTest, TemporaryFilesOfAnInterruptedSaveAreNotListed)
{
    ASSERT_TRUE (store.savePreset ("Kept", someState()));
    // What a save leaves behind if it is interrupted before the final move
    // (the second as an older version named them).
    place (".Lost_temp5f3a9c01.xml", "<PARAMETERS/>");
    place (".saving_Lost.tmp", "<PARAMETERS");

    EXPECT_EQ (store.getPresetNames(), juce::StringArray ("Kept"));
    juce::ValueTree tree;
    // Even a well-formed leftover cannot be loaded by its name, so a temporary file never turns
    // into a preset.
    EXPECT_FALSE (store.loadPreset (".Lost_temp5f3a9c01", tree));
    EXPECT_TRUE (PresetStore::isTemporaryFile (folder().getChildFile (".Lost_temp5f3a9c01.xml")));
    EXPECT_FALSE (PresetStore::isTemporaryFile (folder().getChildFile ("Kept.xml")));

    // A successful save leaves no temporary file.
    ASSERT_TRUE (store.savePreset ("Other", someState()));
    // The second save replaces the first, so both the create path and the replace path are
    // covered. Neither leaves a temporary file, but neither removes the older leftovers placed
    // above.
    ASSERT_TRUE (store.savePreset ("Other", someState()));
    EXPECT_EQ (entriesOf (folder()), juce::StringArray ({ ".Lost_temp5f3a9c01.xml", ".saving_Lost.tmp", "Kept.xml", "Other.xml" }));
}

TEST_F (PresetStoreTest, SavedFileIsTheFullStateWithCrlf)
{
    const auto state = someState();
    // The stored file name is the cleaned name, "Lead  Verse" with two spaces.
    ASSERT_TRUE (store.savePreset ("Lead / Verse!", state));
    const auto file = folder().getChildFile ("Lead  Verse.xml");
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    // The declaration is followed by an empty line, and both breaks are CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS "));
    EXPECT_TRUE (text.contains ("\r\n"));
    // With every CRLF removed no '\n' remains, so no line ends in a bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    juce::ValueTree loaded;
    ASSERT_TRUE (store.loadPreset ("Lead  Verse", loaded));
    // The expected side goes through the same XML text round trip, so both trees hold property
    // values in the form read back from text.
    EXPECT_TRUE (loaded.isEquivalentTo (juce::ValueTree::fromXml (xmlText (state))));
}

TEST_F (PresetStoreTest, SavingOverAnExistingPresetReplacesIt)
{
    ASSERT_TRUE (store.savePreset ("Same", someState()));
    EXPECT_TRUE (store.wouldReplaceExistingPreset ("Same"));
    // "  Same! " cleans to "Same", so the check sees the existing file.
    EXPECT_TRUE (store.wouldReplaceExistingPreset ("  Same! "));
    EXPECT_FALSE (store.wouldReplaceExistingPreset ("Different"));

    juce::ValueTree other ("PARAMETERS");
    other.setProperty ("marker", 1, nullptr);
    // A minimal tree with a marker property makes it visible that the old content was replaced
    // rather than kept.
    ASSERT_TRUE (store.savePreset ("Same", other));
    juce::ValueTree loaded;
    ASSERT_TRUE (store.loadPreset ("Same", loaded));
    EXPECT_TRUE (loaded.hasProperty ("marker"));
    // A replacing save adds no second entry.
    EXPECT_EQ (store.getPresetNames().size(), 1);
}

TEST_F (PresetStoreTest, WouldReplaceUsesTheCleanedName)
{
    place ("Mix 12.xml", "<PARAMETERS/>");
    // "Mix 1.2" cleans to "Mix 12", whose file already exists, so a save under that name would
    // replace it.
    EXPECT_TRUE (store.wouldReplaceExistingPreset ("Mix 1.2"));
    place ("Preset.xml", "<PARAMETERS/>");
    // "***" cleans to the fallback "Preset".
    EXPECT_TRUE (store.wouldReplaceExistingPreset ("***"));
}

// Load, delete and rename take the listed name verbatim and do not clean it, unlike save and
// wouldReplaceExistingPreset, so "Mix 1.2" and "Mix 12" reach two different files.
TEST_F (PresetStoreTest, OperationsActOnExactlyTheListedFile)
{
    place ("Mix 12.xml", "<PARAMETERS uiCurrentPresetName=\"twelve\"/>");
    place ("Mix 1.2.xml", "<PARAMETERS uiCurrentPresetName=\"one point two\"/>");

    juce::ValueTree loaded;
    ASSERT_TRUE (store.loadPreset ("Mix 1.2", loaded));
    EXPECT_EQ (loaded["uiCurrentPresetName"].toString(), "one point two");
    ASSERT_TRUE (store.loadPreset ("Mix 12", loaded));
    EXPECT_EQ (loaded["uiCurrentPresetName"].toString(), "twelve");

    // Deleting "Mix 1.2" must leave "Mix 12.xml", the file its cleaned form would name.
    ASSERT_TRUE (store.deletePresetFile ("Mix 1.2"));
    EXPECT_TRUE (folder().getChildFile ("Mix 12.xml").existsAsFile());
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ("Mix 12"));

    place ("Mix 1.2.xml", "<PARAMETERS/>");
    ASSERT_TRUE (store.renamePresetFile ("Mix 1.2", "Renamed"));
    EXPECT_TRUE (folder().getChildFile ("Mix 12.xml").existsAsFile());
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ({ "Mix 12", "Renamed" }));

    // Names that list no file do nothing.
    EXPECT_FALSE (store.loadPreset ("Mix 1.2", loaded));
    EXPECT_FALSE (store.deletePresetFile ("Mix 1.2"));
    EXPECT_FALSE (store.renamePresetFile ("Mix 1.2", "X"));
    if (juce::File::areFileNamesCaseSensitive()) // elsewhere it names that same file
        EXPECT_FALSE (store.deletePresetFile ("mix 12"));
    // A name with a path in it is refused even though it resolves to a file that does exist.
    EXPECT_FALSE (store.deletePresetFile ("../Presets/Mix 12"));
    EXPECT_FALSE (store.deletePresetFile (""));
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ({ "Mix 12", "Renamed" }));
}

TEST_F (PresetStoreTest, RenameRules)
{
    ASSERT_TRUE (store.savePreset ("One", someState()));
    ASSERT_TRUE (store.savePreset ("Two", someState()));

    // A rename fails when the cleaned new name is taken or equals the old one, when the new name
    // cleans to nothing, or when the source is missing, and none of these failures changes the
    // listed files.
    EXPECT_FALSE (store.renamePresetFile ("One", "Two"));   // onto an existing name
    EXPECT_FALSE (store.renamePresetFile ("One", "Two!"));  // cleans to an existing name
    EXPECT_FALSE (store.renamePresetFile ("One", "One"));   // onto itself
    EXPECT_FALSE (store.renamePresetFile ("One", "   "));   // blank
    EXPECT_FALSE (store.renamePresetFile ("Missing", "Three"));
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ({ "One", "Two" }));

    // The new name is cleaned: " Three/3 " becomes "Three3".
    EXPECT_TRUE (store.renamePresetFile ("One", " Three/3 "));
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ({ "Three3", "Two" }));
}

TEST_F (PresetStoreTest, DeleteRemovesOnlyThatFile)
{
    ASSERT_TRUE (store.savePreset ("One", someState()));
    ASSERT_TRUE (store.savePreset ("Two", someState()));
    EXPECT_TRUE (store.deletePresetFile ("One"));
    // A second delete of the same preset fails because the file is gone.
    EXPECT_FALSE (store.deletePresetFile ("One"));
    EXPECT_EQ (store.getPresetNames(), juce::StringArray ("Two"));
}

TEST_F (PresetStoreTest, MalformedFilesLoadAsFailures)
{
    juce::ValueTree untouched ("UNTOUCHED");
    auto check = [&] (const juce::String& name) {
        // Copies of a juce::ValueTree share one underlying object, and == tests for that identity,
        // so the check below shows that loadPreset did not reassign its output on failure.
        auto tree = untouched;
        EXPECT_FALSE (store.loadPreset (name, tree)) << name;
        EXPECT_TRUE (tree == untouched) << name;
    };

    place ("Empty.xml", "");
    place ("Text.xml", "just some words");
    // Cut off in the middle of a child element, with no closing root tag.
    place ("Truncated.xml", "<?xml version=\"1.0\"?>\r\n<PARAMETERS uiCurrentPresetName=\"x\">\r\n<PARAM id=\"mix\"");
    place ("Foreign.xml", "<?xml version=\"1.0\"?>\r\n<SETTINGS><PARAM id=\"mix\" value=\"5\"/></SETTINGS>");
    // The DOCTYPE points at Other.xml, which exists and is valid, so the refusal comes from the
    // DOCTYPE itself and not from a missing target.
    place ("Doctype.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE PARAMETERS SYSTEM \"Other.xml\">\n<PARAMETERS/>");
    place ("Entity.xml", "<!DOCTYPE PARAMETERS [<!ENTITY a \"aaaaaaaaaa\">]><PARAMETERS x=\"&a;&a;\"/>");
    place ("Other.xml", "<PARAMETERS/>");
    place ("Hang.xml", "<?xml version=\"1.0\"?>\r\n<PARAMETERS>\r\n<?x?>r</PARAMETERS>"); // would hang the parser

    {
        // Written as raw bytes, since text would go through juce::String; the two high bytes are
        // not valid UTF-8.
        juce::MemoryBlock badUtf8 ("<PARAMETERS x=\"\xff\xfe\"/>", 21);
        folder().getChildFile ("BadUtf8.xml").replaceWithData (badUtf8.getData(), badUtf8.getSize());
    }

    {
        // Just over the cap: valid XML padded with a comment.
        juce::String big ("<PARAMETERS/><!--");
        // maxTextBytes of comment text alone already reaches the cap, so the wrapped file is still
        // well-formed XML yet over the size limit.
        big += juce::String::repeatedString ("x", static_cast<int> (FullState::maxTextBytes));
        big += "-->";
        place ("Huge.xml", big);
    }

    for (const char* name : { "Empty", "Text", "Truncated", "Foreign", "Doctype", "Entity", "BadUtf8", "Huge", "Hang" })
        check (name);

    juce::ValueTree fine;
    // The valid file still loads, so the failures above come from the files' content and not from
    // the folder.
    EXPECT_TRUE (store.loadPreset ("Other", fine));
}

// A save that fails leaves every existing preset as it was and no temporary
// file behind. Each failure here happens for root too (CI runs as root, where
// a folder without write permission is written all the same).
TEST_F (PresetStoreTest, FailedSavesKeepTheOldPresetAndLeaveNoTemporaryFile)
{
    ASSERT_TRUE (store.savePreset ("Kept", someState()));
    // The old file's text and the listed names are kept so every failure case below can be
    // compared against them.
    const auto kept = folder().getChildFile ("Kept.xml").loadFileAsString();
    const auto listed = store.getPresetNames();

    // The target is a folder: replacing it would delete it, were it empty.
    for (const bool empty : { true, false })
    {
        SCOPED_TRACE (empty ? "empty folder" : "folder with a file");
        const auto target = folder().getChildFile ("Taken.xml");
        // Both cases matter: an empty folder could be removed and replaced, while a full one shows
        // its content survives.
        ASSERT_TRUE (target.createDirectory().wasOk());
        if (! empty)
            ASSERT_TRUE (target.getChildFile ("inside.txt").replaceWithText ("mine"));

        // The save must fail instead of deleting or replacing the folder.
        EXPECT_FALSE (store.savePreset ("Taken", someState()));
        EXPECT_TRUE (target.isDirectory());
        EXPECT_EQ (entriesOf (target).size(), empty ? 0 : 1);
        EXPECT_EQ (entriesOf (folder()), juce::StringArray ({ "Kept.xml", "Taken.xml" }));
        // Removed so the next iteration starts with no entry under this name.
        ASSERT_TRUE (target.deleteRecursively());
    }

#ifndef _WIN32
    // The disk fills up while the file is written: the write falls short.
    {
        SCOPED_TRACE ("disk full");
        bool saved = true;
        {
            // Scoped so the limit covers only this save; an ASSERT leaving the block still runs
            // the destructor and lifts the limit.
            DiskFullForThisProcess full;
            ASSERT_TRUE (full.ok);
            // This relies on the full state being longer than the 512 bytes the limit allows, so
            // the write falls short.
            saved = store.savePreset ("Kept", someState());
        }
        EXPECT_FALSE (saved);
        // The old preset is unchanged, and the folder holds no temporary file.
        EXPECT_EQ (folder().getChildFile ("Kept.xml").loadFileAsString(), kept);
        EXPECT_EQ (entriesOf (folder()), juce::StringArray ("Kept.xml"));
        EXPECT_EQ (store.getPresetNames(), listed);
    }
#endif

    // A file stands where the presets folder must be.
    {
        SCOPED_TRACE ("file in place of the folder");
        ASSERT_TRUE (folder().deleteRecursively());
        // The presets folder path is now a plain file, so the store cannot create the folder
        // there.
        ASSERT_TRUE (folder().replaceWithText ("not a folder"));
        EXPECT_FALSE (store.savePreset ("Kept", someState()));
        EXPECT_TRUE (folder().existsAsFile());
        EXPECT_EQ (folder().loadFileAsString(), "not a folder");
        // The parent holds only the blocking file: nothing was written beside it.
        EXPECT_EQ (entriesOf (folder().getParentDirectory()), juce::StringArray ("Presets"));
    }

#ifndef _WIN32
    // The folder lies on a file system where nothing can be created: /proc.
    {
        SCOPED_TRACE ("read-only file system");
        ::setenv ("HOME", "/proc/self/sorvanel-home", 1);
        // A non-empty folder makes sure the failure comes from the file system and not from the
        // empty-folder path tested further down.
        ASSERT_NE (store.getPresetsFolder(), juce::File());
        EXPECT_FALSE (store.savePreset ("Kept", someState()));
        EXPECT_FALSE (juce::File ("/proc/self/sorvanel-home").exists());
        // Restores HOME so the rest of the test and later tests use the temporary home again.
        clearUserData(); // puts HOME back
    }
#endif
}

TEST_F (PresetStoreTest, UnreadableAndVanishedFilesLoadAsFailures)
{
    ASSERT_TRUE (store.savePreset ("Gone", someState()));
    // The file is removed behind the store's back after a successful save.
    ASSERT_TRUE (folder().getChildFile ("Gone.xml").deleteFile());
    juce::ValueTree tree;
    EXPECT_FALSE (store.loadPreset ("Gone", tree));

#ifndef _WIN32
    // A dangling link is no preset.
    ASSERT_EQ (::symlink ("/nonexistent/target.xml", folder().getChildFile ("Dangling.xml").getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (store.loadPreset ("Dangling", tree));

    // A file that refuses to be read, by root too (who reads through
    // permission bits): a write-only attribute of the kernel's sysfs. It is
    // listed and a page in size, so the open is what fails.
    const char* writeOnly = "/sys/bus/platform/drivers_probe";
    // Checks the precondition: the attribute must refuse to open here; the descriptor is closed if
    // it did open, and the test stops.
    const auto fd = ::open (writeOnly, O_RDONLY);
    if (fd >= 0)
        ::close (fd);
    ASSERT_LT (fd, 0) << writeOnly << " opens for reading here";
    // A non-zero size means the store cannot reject the file as empty, so only the open can fail.
    ASSERT_GT (juce::File (writeOnly).getSize(), 0);
    ASSERT_EQ (::symlink (writeOnly, folder().getChildFile ("Locked.xml").getFullPathName().toRawUTF8()), 0);
    // The link is listed, so the failure comes from reading and not from the lookup.
    ASSERT_TRUE (store.getPresetNames().contains ("Locked"));
    EXPECT_FALSE (store.loadPreset ("Locked", tree));
#endif
    // None of the failed loads assigned tree, so it is still the default, invalid tree.
    EXPECT_FALSE (tree.isValid());
}

TEST_F (PresetStoreTest, AnUnusableApplicationDataFolderFailsCleanly)
{
#ifndef _WIN32 // Windows takes the folder from the user's profile, not from $HOME
    // An empty HOME and the root folder both leave the store with no usable base folder.
    for (const char* home : { "", "/" })
    {
        SCOPED_TRACE (std::string ("HOME=\"") + home + "\"");
        ::setenv ("HOME", home, 1);

        // Every folder query returns an empty juce::File, and every operation fails rather than
        // using a path derived from it.
        EXPECT_EQ (store.getBaseFolder(), juce::File());
        EXPECT_EQ (store.getPresetsFolder(), juce::File());
        EXPECT_EQ (store.getPresetFile ("x"), juce::File());
        EXPECT_TRUE (store.getPresetNames().isEmpty());
        EXPECT_FALSE (store.savePreset ("x", someState()));
        EXPECT_FALSE (store.wouldReplaceExistingPreset ("x"));
        juce::ValueTree tree;
        EXPECT_FALSE (store.loadPreset ("x", tree));
        EXPECT_FALSE (store.renamePresetFile ("x", "y"));
        EXPECT_FALSE (store.deletePresetFile ("x"));
    }
    clearUserData(); // puts HOME back
    // Confirms that nothing was created under the root folder's config path while HOME was "/".
    EXPECT_FALSE (juce::File ("/.config/KelbrinAudio").exists());
#endif

    // Without plugin info the store has no base folder even under a valid HOME, and saves fail.
    PresetStore unset; // identity never handed over
    EXPECT_EQ (unset.getBaseFolder(), juce::File());
    EXPECT_FALSE (unset.savePreset ("x", someState()));
}
