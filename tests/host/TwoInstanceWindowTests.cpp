#include "EditorGeometry.h"
#include "TypingSteps.h"

#include <vector>

namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
// The second instance's window stands right of the first one's stage and
// menu bar buttons, inside the 1920-pixel screen.
constexpr int kRightWindowLeft = 800;

constexpr const char* kUserPreset = "Old Take";

// Under Wine with no window manager, X has no window focused to ask about.
#if JUCE_WINDOWS
constexpr bool kDialogsTakeXFocus = false;
#else
constexpr bool kDialogsTakeXFocus = true;
#endif

enum class Removed
{
    right,
    left
};

// The preset dialog the removed instance has open when it goes.
enum class OpenDialog
{
    none,
    save,
    rename,
    remove
};

struct RemovalCase
{
    Removed removed;
    OpenDialog dialog;
    bool windowManager;
};

const char* dialogTitle (OpenDialog dialog)
{
    return dialog == OpenDialog::save ? "Save Preset" : dialog == OpenDialog::rename ? "Rename Preset" : "Delete Preset?";
}

std::vector<RemovalCase> removalCases()
{
    std::vector<RemovalCase> cases;
    for (const auto windowManager : { false, true })
        for (const auto dialog : { OpenDialog::none, OpenDialog::save, OpenDialog::rename, OpenDialog::remove })
            for (const auto removed : { Removed::right, Removed::left })
                cases.push_back ({ removed, dialog, windowManager });
    return cases;
}

std::string caseName (const ::testing::TestParamInfo<RemovalCase>& info)
{
    const auto& c = info.param;
    std::string name = c.removed == Removed::right ? "RightOneRemoved" : "LeftOneRemoved";
    // In the order of OpenDialog.
    constexpr const char* dialogs[] = { "_NoDialog", "_SaveOpen", "_RenameOpen", "_DeleteOpen" };
    name += dialogs[static_cast<int> (c.dialog)];
    return name + (c.windowManager ? "_Openbox" : "_NoWindowManager");
}

// The case's name in test listings, in place of its bytes.
void PrintTo (const RemovalCase& c, std::ostream* out)
{
    *out << caseName ({ c, 0 });
}
} // namespace

// Two instances of the plug-in in one host, both editors open side by side:
// the fixture's own on the left, a second one on the right. JUCE's VST3 host
// hands both views the same run loop, as Ardour does.
class TwoInstanceWindowTest : public TypingSteps
{
protected:
    void SetUp() override
    {
        TypingSteps::SetUp();
        ASSERT_TRUE (right.load()) << right.lastError().toStdString();
    }

    void TearDown() override
    {
        right.unload();
        TypingSteps::TearDown();
    }

    WindowHarness& left() noexcept { return harness(); }

    ::testing::AssertionResult openBothEditors()
    {
        for (auto* instance : { &left(), &right })
            if (! instance->openEditor())
                return ::testing::AssertionFailure() << "opening an editor failed: " << instance->lastError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Closes the instance's editor, then releases the instance, as a host
    // does when the user deletes the plug-in.
    static void remove (WindowHarness& instance)
    {
        instance.closeEditor();
        instance.unload();
    }

    // A real click on the instance's "+ Add Copy" turns a third copy on at
    // the host.
    ::testing::AssertionResult addsACopy (WindowHarness& instance)
    {
        const auto size = instance.editorSize();
        const auto panel = geometry::mainPanel (size.getWidth(), size.getHeight());
        return click (instance.toScreen (geometry::addCopyButton (panel).getCentre()),
                      until ("the host sees a third copy of the remaining instance become active",
                             [&] { return instance.valueText ("voice3_active") == "On"; }));
    }

    // Opens the dialog in the instance's editor as a user does: Save on the
    // menu bar, Rename or Delete in the user preset's submenu, by keys.
    // Where X's focus can be asked about, the dialog also takes it.
    ::testing::AssertionResult opensDialog (WindowHarness& instance, OpenDialog dialog)
    {
        const auto size = instance.editorSize();
        const auto title = dialogTitle (dialog);
        const auto opened = kDialogsTakeXFocus ? windowTakesFocus (title) : windowOpens (title);
        if (dialog == OpenDialog::save)
            return click (instance.toScreen (geometry::saveButton (size.getWidth(), size.getHeight())).getCentre(), opened);

        if (auto menu = openMenu (instance, geometry::presetButton (size.getWidth(), size.getHeight())); ! menu)
            return menu;
        // Up lights the last item, the user preset; Right opens its Load,
        // Rename, Delete, and each Down lights the next.
        juce::StringArray keys { "Up", "Right", "Down" };
        if (dialog == OpenDialog::remove)
            keys.add ("Down");
        if (auto moved = pressKeys (keys); ! moved)
            return moved;
        return key ("Return", opened);
    }

    // The user preset files in the home folder (a private one under run-on-xvfb.sh).
    static juce::Array<juce::File> userPresetFiles()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("KelbrinAudio")
            .findChildFiles (juce::File::findFiles, true, "*.xml");
    }

    WindowHarness right { { kRightWindowLeft, WindowHarness::kWindowTop } };
};

class RemovingOneOfTwoInstancesTest : public TwoInstanceWindowTest,
                                      public ::testing::WithParamInterface<RemovalCase>
{
protected:
    WindowHarness& removed() noexcept { return GetParam().removed == Removed::right ? right : left(); }
    WindowHarness& remaining() noexcept { return GetParam().removed == Removed::right ? left() : right; }

};

// One instance's editor closes and the instance goes, with one of its preset
// dialogs open (a name typed into it) or none. Its dialog goes with it at
// once, answered by nobody and acting on no preset, and the other editor
// takes a real click and a typed value right after, with nothing dismissed
// first: a dialog left behind kept every other editor from taking either,
// also where the host no longer drew it.
TEST_P (RemovingOneOfTwoInstancesTest, ItsDialogGoesWithItAndTheOtherEditorTakesClicksAndKeys)
{
    const auto& c = GetParam();
    if (c.windowManager)
        ASSERT_TRUE (startWindowManager());
    ASSERT_TRUE (writeUserPreset (kUserPreset));
    ASSERT_TRUE (openBothEditors());
    if (c.windowManager)
        ASSERT_TRUE (clickIntoEditor (removed()));

    const auto presetsBefore = userPresetFiles();
    if (c.dialog != OpenDialog::none)
    {
        ASSERT_TRUE (opensDialog (removed(), c.dialog));
        if (c.dialog != OpenDialog::remove && kDialogsTakeXFocus)
            ASSERT_TRUE (type ("Left Behind"));
    }

    remove (removed());

    if (c.dialog != OpenDialog::none)
        EXPECT_TRUE (waitFor (windowCloses (dialogTitle (c.dialog))));
    EXPECT_TRUE (addsACopy (remaining()));
    EXPECT_TRUE (typeIntoMixBox (remaining(), "37", "37.00"));
    EXPECT_TRUE (userPresetFiles() == presetsBefore) << "a dialog of a removed instance acted on the presets";
}

INSTANTIATE_TEST_SUITE_P (WindowTests, RemovingOneOfTwoInstancesTest, ::testing::ValuesIn (removalCases()), caseName);

// One editor closed, the other instance removed, then the first editor
// opened again: it is served and takes a real click.
TEST_F (TwoInstanceWindowTest, AnEditorReopenedAfterTheOtherInstanceWentTakesClicks)
{
    ASSERT_TRUE (openBothEditors());
    left().closeEditor();
    remove (right);
    ASSERT_TRUE (left().openEditor()) << left().lastError().toStdString();
    EXPECT_TRUE (addsACopy (left()));
}

// The last instance goes while its Save dialog is open: the dialog goes with
// it, and a new instance's editor works and goes cleanly in turn (a dialog
// left behind kept JUCE's focus and timers past its shut-down, and the next
// instance's removal crashed the host).
TEST_F (TwoInstanceWindowTest, RemovingTheLastInstanceTakesItsOpenSaveDialogAlong)
{
    ASSERT_TRUE (openBothEditors());
    const auto presetsBefore = userPresetFiles();
    ASSERT_TRUE (opensDialog (right, OpenDialog::save));
    remove (left());
    remove (right);

    EXPECT_TRUE (waitFor (windowCloses (dialogTitle (OpenDialog::save))));
    EXPECT_TRUE (userPresetFiles() == presetsBefore);

    ASSERT_TRUE (left().load()) << left().lastError().toStdString();
    ASSERT_TRUE (left().openEditor()) << left().lastError().toStdString();
    EXPECT_TRUE (addsACopy (left()));
    remove (left());
}
} // namespace sorvanel_host
