#include "EditorGeometry.h"
#include "WindowFixture.h"

namespace sorvanel_host
{
namespace geometry = editor_geometry;

namespace
{
// The second instance's window stands right of the first one's stage and
// menu bar buttons, inside the 1920-pixel screen.
constexpr int kRightWindowLeft = 800;

constexpr const char* kSaveDialogTitle = "Save Preset";

enum class Removed
{
    right,
    left
};
} // namespace

// Two instances of the plug-in in one host, both editors open side by side:
// the fixture's own on the left, a second one on the right. JUCE's VST3 host
// hands both views the same run loop, as Ardour does.
class TwoInstanceWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE (right.load()) << right.lastError().toStdString();
    }

    void TearDown() override
    {
        right.unload();
        WindowTest::TearDown();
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

    ::testing::AssertionResult opensSaveDialog (WindowHarness& instance)
    {
        const auto size = instance.editorSize();
        return click (instance.toScreen (geometry::saveButton (size.getWidth(), size.getHeight())).getCentre(),
                      until ("the Save Preset dialog shows", [] { return saveDialog().has_value(); }));
    }

    static std::optional<juce::Rectangle<int>> saveDialog() { return WindowHarness::shownWindowTitled (kSaveDialogTitle); }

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
                                      public ::testing::WithParamInterface<Removed>
{
protected:
    WindowHarness& removed() noexcept { return GetParam() == Removed::right ? right : left(); }
    WindowHarness& remaining() noexcept { return GetParam() == Removed::right ? left() : right; }
};

// Removing one instance takes away only its own hold on the shared run
// loop: the other editor is still served and takes a real click.
TEST_P (RemovingOneOfTwoInstancesTest, TheOtherEditorStillTakesClicks)
{
    ASSERT_TRUE (openBothEditors());
    remove (removed());
    EXPECT_TRUE (addsACopy (remaining()));
}

// The removed instance's Save dialog was open: it stays, answers "Save" by
// closing without saving anything, and then the other editor takes clicks.
TEST_P (RemovingOneOfTwoInstancesTest, ItsOpenSaveDialogClosesWithoutSavingAndTheOtherEditorStillTakesClicks)
{
    ASSERT_TRUE (openBothEditors());
    const auto presetsBefore = userPresetFiles();
    ASSERT_TRUE (opensSaveDialog (removed()));
    remove (removed());

    const auto dialog = saveDialog();
    ASSERT_TRUE (dialog.has_value()) << "the Save dialog went with its instance";
    SCOPED_TRACE ("the Save dialog stands at " + dialog->toString().toStdString());
    const auto saveButton = dialog->getPosition() + geometry::dialogButtonCentre (0, dialog->getWidth(), dialog->getHeight()).roundToInt();
    ASSERT_TRUE (click (saveButton, until ("the Save dialog closes", [] { return ! saveDialog().has_value(); })));
    EXPECT_TRUE (userPresetFiles() == presetsBefore) << "a dialog of a removed instance saved a preset";

    EXPECT_TRUE (addsACopy (remaining()));
}

INSTANTIATE_TEST_SUITE_P (WindowTests, RemovingOneOfTwoInstancesTest, ::testing::Values (Removed::right, Removed::left),
                          [] (const ::testing::TestParamInfo<Removed>& info)
                          { return info.param == Removed::right ? "RightOneRemoved" : "LeftOneRemoved"; });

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
    ASSERT_TRUE (opensSaveDialog (right));
    remove (left());
    remove (right);

    EXPECT_TRUE (waitFor (until ("the Save dialog is gone", [] { return ! saveDialog().has_value(); })));
    EXPECT_TRUE (userPresetFiles() == presetsBefore);

    ASSERT_TRUE (left().load()) << left().lastError().toStdString();
    ASSERT_TRUE (left().openEditor()) << left().lastError().toStdString();
    EXPECT_TRUE (addsACopy (left()));
    remove (left());
}
} // namespace sorvanel_host
