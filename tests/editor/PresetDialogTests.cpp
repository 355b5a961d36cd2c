#include "PresetTestSupport.h"

using namespace editortest;

namespace
{
const juce::String kSuccess ("Success");

juce::String overwriteQuestion (const juce::String& name)
{
    return "A preset named \"" + name + "\" already exists.\nDo you want to overwrite it?";
}
} // namespace

class PresetDialogTest : public PresetTest
{
protected:
    // Opens the save dialog with the Save button, as the user does.
    juce::AlertWindow* openSaveDialog()
    {
        bar().getSaveButton().triggerClick();
        return waitForDialog ("Save Preset");
    }

    // Opens the rename dialog the Presets menu opens for this preset.
    juce::AlertWindow* openRenameDialog (const juce::String& name)
    {
        bar().showRenamePresetDialog (name);
        return waitForDialog ("Rename Preset");
    }

    // Saves under the typed name through the save dialog.
    void saveAs (const juce::String& typed)
    {
        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        typeName (*dialog, typed);
        ASSERT_TRUE (clickButton (*dialog, "Save"));
        ASSERT_TRUE (waitUntilDialogGone ("Save Preset"));
    }

    void renameTo (const juce::String& from, const juce::String& typed)
    {
        auto* dialog = openRenameDialog (from);
        ASSERT_NE (dialog, nullptr);
        typeName (*dialog, typed);
        ASSERT_TRUE (clickButton (*dialog, "Rename"));
        ASSERT_TRUE (waitUntilDialogGone ("Rename Preset"));
    }

    // The open "Success" box's message, after closing it; empty when none opened.
    juce::String takeSuccessMessage()
    {
        auto* box = waitForDialog (kSuccess, 1000);
        if (box == nullptr)
            return {};
        const auto message = messageOf (*box);
        clickButton (*box, "OK");
        waitUntilDialogGone (kSuccess);
        return message;
    }

    // Whether a dialog with this title is open once the posted calls are
    // delivered: each dialog opens in the result of the one before, which
    // JUCE hands over in a posted call.
    bool opens (const juce::String& title)
    {
        deliverPostedCalls();
        return waitForDialog (title, 0) != nullptr;
    }
};

TEST_F (PresetDialogTest, SaveDialogOffersAFreeDefaultName)
{
    struct Case { juce::StringArray files; const char* offered; };
    const Case cases[] = {
        { {}, "MyPreset" },
        { { "MyPreset" }, "MyPreset1" },
        { { "MyPreset", "mypreset1" }, "MyPreset2" },
        { { "mypreset", "MyPreset1", "MyPreset2", "Other" }, "MyPreset3" },
    };
    for (const auto& c : cases)
    {
        clearUserData();
        for (const auto& f : c.files)
            writePreset (f, 10.0f);

        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("presetName"), c.offered);
        clickButton (*dialog, "Cancel");
        ASSERT_TRUE (waitUntilDialogGone ("Save Preset"));
    }
    EXPECT_EQ (userPresets().size(), 4);
}

TEST_F (PresetDialogTest, SaveDialogTextsAndLook)
{
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (messageOf (*dialog), "Enter a name:");
    EXPECT_EQ (buttonTextsOf (*dialog), juce::StringArray ({ "Save", "Cancel" }));
    ASSERT_NE (dialog->getTextEditor ("presetName"), nullptr);
    EXPECT_EQ (dialog->getTextEditor ("presetName")->getPasswordCharacter(), 0);
    EXPECT_NE (dynamic_cast<DialogLookAndFeel*> (&dialog->getLookAndFeel()), nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());

    // Return and Escape act while the user types, as the buttons do.
    pressKey (*dialog, juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntilDialogGone ("Save Preset"));
    EXPECT_TRUE (userPresets().isEmpty());

    dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    typeName (*dialog, "Keys");
    pressKey (*dialog, juce::KeyPress::returnKey);
    ASSERT_TRUE (waitUntilDialogGone ("Save Preset"));
    EXPECT_EQ (userPresets(), juce::StringArray ("Keys"));
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Keys\" has been saved.");
}

// The name is saved trimmed, and the message quotes it as typed (trimmed),
// not the file name the store makes of it.
TEST_F (PresetDialogTest, SaveWritesTheTrimmedNameAndConfirms)
{
    saveAs ("  Lead Vox  ");
    EXPECT_EQ (userPresets(), juce::StringArray ("Lead Vox"));
    EXPECT_EQ (presetLabel(), "Lead Vox" + kMenuMark); // at once, not at the next tick
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Lead Vox\" has been saved.");

    saveAs ("Take 2!");
    EXPECT_TRUE (userPresets().contains ("Take 2"));
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Take 2!\" has been saved.");
}

TEST_F (PresetDialogTest, BlankNameSavesNothing)
{
    saveAs ("   ");
    EXPECT_FALSE (opens ("Overwrite Preset?"));
    EXPECT_FALSE (opens (kSuccess));
    EXPECT_TRUE (userPresets().isEmpty());
}

// A name no save may write (Windows reports the device as an existing file):
// no question, no confirmation, nothing written.
TEST_F (PresetDialogTest, DeviceNamesAreNeitherSavedNorConfirmed)
{
    writePreset ("Pad", 10.0f);
    for (const auto* typed : { "CON", "nul", "Com1!" })
    {
        saveAs (typed);
        EXPECT_FALSE (opens ("Overwrite Preset?")) << typed;
        EXPECT_FALSE (opens (kSuccess)) << typed;

        renameTo ("Pad", typed);
        EXPECT_FALSE (opens ("Overwrite Preset?")) << typed;
        EXPECT_FALSE (opens (kSuccess)) << typed;
        EXPECT_EQ (userPresets(), juce::StringArray ("Pad")) << typed;
    }
}

TEST_F (PresetDialogTest, LoadedUserPresetIsOfferedAndReplacedOnlyWhenConfirmed)
{
    ASSERT_TRUE (processor->saveUserPreset ("Vox"));
    processor->setParameterValue ("mix", 31.0f); // now "Vox *"

    for (const auto* choice : { "Cancel", "Overwrite" })
    {
        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getTextEditorContents ("presetName"), "Vox");
        clickButton (*dialog, "Save");

        auto* question = waitForDialog ("Overwrite Preset?");
        ASSERT_NE (question, nullptr) << choice;
        EXPECT_EQ (messageOf (*question), overwriteQuestion ("Vox"));
        EXPECT_EQ (buttonTextsOf (*question), juce::StringArray ({ "Overwrite", "Cancel" }));
        EXPECT_FLOAT_EQ (mixIn ("Vox"), 68.0f) << "nothing is written before the answer";

        clickButton (*question, choice);
        ASSERT_TRUE (waitUntilDialogGone ("Overwrite Preset?"));
    }
    EXPECT_FLOAT_EQ (mixIn ("Vox"), 31.0f);
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Vox\" has been saved.");
    EXPECT_EQ (presetLabel(), "Vox" + kMenuMark);
}

// The question comes whenever the save would replace a file, also when the
// typed name only cleans up to an existing one, and it names that preset.
TEST_F (PresetDialogTest, OverwriteQuestionNamesThePresetThatWouldBeReplaced)
{
    writePreset ("Vox", 20.0f);
    writePreset ("Lead", 30.0f);

    struct Case { const char* typed; const char* replaced; };
    const Case cases[] = { { "Vox", "Vox" }, { "Vox?", "Vox" }, { " Vox. ", "Vox" }, { "lead", "Lead" } };
    for (const auto& c : cases)
    {
        saveAs (c.typed);
        auto* question = waitForDialog ("Overwrite Preset?");
        ASSERT_NE (question, nullptr) << c.typed;
        EXPECT_EQ (messageOf (*question), overwriteQuestion (c.replaced)) << c.typed;
        pressKey (*question, juce::KeyPress::escapeKey);
        ASSERT_TRUE (waitUntilDialogGone ("Overwrite Preset?"));
    }
    EXPECT_EQ (userPresets(), juce::StringArray ({ "Lead", "Vox" }));
    EXPECT_FLOAT_EQ (mixIn ("Vox"), 20.0f);

    processor->setParameterValue ("mix", 44.0f);
    saveAs ("Vox?");
    auto* question = waitForDialog ("Overwrite Preset?");
    ASSERT_NE (question, nullptr);
    clickButton (*question, "Overwrite");
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Vox?\" has been saved.");
    EXPECT_FLOAT_EQ (mixIn ("Vox"), 44.0f);
    EXPECT_EQ (userPresets(), juce::StringArray ({ "Lead", "Vox" }));
}

TEST_F (PresetDialogTest, RenameWithItsChecks)
{
    writePreset ("Pad", 10.0f);
    auto* dialog = openRenameDialog ("Pad");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (messageOf (*dialog), "Enter a new name:");
    EXPECT_EQ (dialog->getTextEditorContents ("presetName"), "Pad");
    EXPECT_EQ (buttonTextsOf (*dialog), juce::StringArray ({ "Rename", "Cancel" }));
    pressKey (*dialog, juce::KeyPress::escapeKey);
    ASSERT_TRUE (waitUntilDialogGone ("Rename Preset"));

    // Nothing happens for these, and nothing is shown.
    for (const auto* typed : { "PAD", " pad ", "", "   ", "Pad" })
    {
        renameTo ("Pad", typed);
        EXPECT_FALSE (opens (kSuccess)) << "'" << typed << "'";
        EXPECT_FALSE (opens ("Overwrite Preset?")) << "'" << typed << "'";
        EXPECT_EQ (userPresets(), juce::StringArray ("Pad")) << "'" << typed << "'";
    }

    processor->loadUserPreset ("Pad");
    renameTo ("Pad", "  Keys ");
    EXPECT_EQ (userPresets(), juce::StringArray ("Keys"));
    EXPECT_EQ (presetLabel(), "Keys" + kMenuMark);
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Pad\" was renamed to \"Keys\".");
}

// Whatever hands a name dialog the keyboard focus (entering it, or the
// window manager once it shows the window), its name field takes it, so a
// name typed at once replaces the offered one; Tab goes on to the buttons.
TEST_F (PresetDialogTest, NameFieldTakesTheDialogsFocus)
{
    writePreset ("Pad", 10.0f);
    for (const auto* title : { "Save Preset", "Rename Preset" })
    {
        auto* dialog = juce::String (title) == "Save Preset" ? openSaveDialog() : openRenameDialog ("Pad");
        ASSERT_NE (dialog, nullptr) << title;
        auto* field = dialog->getTextEditor ("presetName");
        ASSERT_NE (field, nullptr) << title;

        const auto traverser = dialog->createKeyboardFocusTraverser();
        EXPECT_EQ (traverser->getDefaultComponent (dialog), field) << title;
        auto* next = traverser->getNextComponent (field);
        ASSERT_NE (dynamic_cast<juce::TextButton*> (next), nullptr) << title;
        EXPECT_NE (dynamic_cast<juce::TextButton*> (next)->getButtonText(), "Cancel") << title;

        pressKey (*dialog, juce::KeyPress::escapeKey);
        ASSERT_TRUE (waitUntilDialogGone (title));
    }
}

// A rename onto an existing preset (also through a name that cleans up to
// it) moves that one to a free backup name first, then removes the backup.
TEST_F (PresetDialogTest, RenameOntoAnExistingPresetReplacesIt)
{
    struct Case { const char* typed; bool backupTaken; juce::StringArray after; };
    const Case cases[] = {
        { "B", false, { "B" } },
        { "B", true, { "B", "B__backup" } }, // B__backup1 is used, and goes
        { "B?", false, { "B" } },
    };
    for (const auto& c : cases)
    {
        clearUserData();
        writePreset ("A", 10.0f);
        writePreset ("B", 20.0f);
        if (c.backupTaken)
            writePreset ("B__backup", 30.0f);

        renameTo ("A", c.typed);
        auto* question = waitForDialog ("Overwrite Preset?");
        ASSERT_NE (question, nullptr) << c.typed;
        EXPECT_EQ (messageOf (*question), overwriteQuestion ("B")) << c.typed;
        clickButton (*question, "Overwrite");

        EXPECT_EQ (takeSuccessMessage(), "Preset \"A\" was renamed to \"" + juce::String (c.typed) + "\".");
        EXPECT_EQ (userPresets(), c.after) << c.typed;
        EXPECT_FLOAT_EQ (mixIn ("B"), 10.0f) << c.typed;
        if (c.backupTaken)
            EXPECT_FLOAT_EQ (mixIn ("B__backup"), 30.0f);
    }
}

// The preset being renamed went away (another instance deleted it) while
// the question was open: the replaced one comes back from its backup.
TEST_F (PresetDialogTest, FailedReplaceByRenamePutsThePresetBack)
{
    writePreset ("A", 10.0f);
    writePreset ("B", 20.0f);

    renameTo ("A", "B");
    auto* question = waitForDialog ("Overwrite Preset?");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (files().deletePresetFile ("A"));
    clickButton (*question, "Overwrite");
    ASSERT_TRUE (waitUntilDialogGone ("Overwrite Preset?"));

    EXPECT_FALSE (opens (kSuccess));
    EXPECT_EQ (userPresets(), juce::StringArray ("B"));
    EXPECT_FLOAT_EQ (mixIn ("B"), 20.0f);
}

TEST_F (PresetDialogTest, DeleteAsksFirst)
{
    writePreset ("Pad", 10.0f);
    ASSERT_TRUE (processor->loadUserPreset ("Pad"));

    for (const auto* choice : { "Cancel", "Delete" })
    {
        bar().showDeletePresetDialog ("Pad");
        auto* question = waitForDialog ("Delete Preset?");
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (messageOf (*question), "Are you sure you want to delete \"Pad\"?");
        EXPECT_EQ (buttonTextsOf (*question), juce::StringArray ({ "Delete", "Cancel" }));
        EXPECT_EQ (userPresets(), juce::StringArray ("Pad"));
        clickButton (*question, choice);
        ASSERT_TRUE (waitUntilDialogGone ("Delete Preset?"));
    }
    EXPECT_TRUE (userPresets().isEmpty());
    EXPECT_EQ (presetLabel(), "Presets" + kMenuMark);
    EXPECT_EQ (takeSuccessMessage(), "Preset \"Pad\" has been deleted.");
}

TEST_F (PresetDialogTest, SuccessBoxClosesItselfAfterThreeSeconds)
{
    const auto opened = juce::Time::getMillisecondCounter();
    bar().showMessage (kSuccess, "Preset \"X\" has been saved.");
    auto* box = waitForDialog (kSuccess, 0);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (buttonTextsOf (*box), juce::StringArray ("OK"));

    ASSERT_TRUE (waitUntilDialogGone (kSuccess, 15000));
    // JUCE's timer thread charges a timer started mid-cycle with the whole
    // cycle, up to the 300 ms it waits for a busy message thread, so the box
    // may close that much (and a loaded machine's little more) before 3 s.
    EXPECT_GE (juce::Time::getMillisecondCounter() - opened, 2600u);

    // OK (or Return) closes it before that; its own close then finds it gone.
    bar().showMessage (kSuccess, "second");
    box = waitForDialog (kSuccess, 0);
    ASSERT_NE (box, nullptr);
    pressKey (*box, juce::KeyPress::returnKey);
    EXPECT_TRUE (waitUntilDialogGone (kSuccess, 1000));
}

TEST_F (PresetDialogTest, DialogIsCentredOnTheEditorAndNoWiderThanIt)
{
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    const auto editorArea = editor->getScreenBounds();
    const auto area = dialog->getScreenBounds();
    EXPECT_LE (area.getWidth(), editorArea.getWidth());
    EXPECT_GE (area.getHeight(), 175);
    EXPECT_NEAR (area.getCentreX(), editorArea.getCentreX(), 1);
    EXPECT_NEAR (area.getCentreY(), editorArea.getCentreY(), 1);
}

TEST (DialogFitTest, DialogHeightFollowsAShortReference)
{
    struct Case { int width, height; int expectedHeight; };
    for (const Case c : { Case { 300, 150, 150 }, Case { 1200, 800, 175 }, Case { 200, 100, 100 } })
    {
        juce::Component window;
        window.setSize (c.width, c.height);
        MenuBar bar;
        window.addAndMakeVisible (bar);

        juce::AlertWindow dialog ("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
        dialog.addButton ("Save", 1);
        dialog.setSize (360, 120);
        bar.fitDialogToEditor (dialog);
        EXPECT_EQ (dialog.getHeight(), c.expectedHeight) << c.width << " x " << c.height;
        EXPECT_EQ (dialog.getWidth(), std::min (360, c.width)) << c.width << " x " << c.height;
    }
}

// The editor closed while a dialog was open: the dialog stays until it is
// answered, keeps its look, and then does nothing.
TEST_F (PresetDialogTest, DialogsOutliveTheEditorAndThenDoNothing)
{
    writePreset ("Pad", 10.0f);
    auto* save = openSaveDialog();
    ASSERT_NE (save, nullptr);
    bar().showRenamePresetDialog ("Pad");
    ASSERT_NE (waitForDialog ("Rename Preset"), nullptr);
    bar().showDeletePresetDialog ("Pad");
    ASSERT_NE (waitForDialog ("Delete Preset?"), nullptr);
    bar().showMessage (kSuccess, "still here");
    ASSERT_NE (waitForDialog (kSuccess), nullptr);

    closeEditor();

    for (auto* dialog : openDialogs())
    {
        EXPECT_NE (dynamic_cast<DialogLookAndFeel*> (&dialog->getLookAndFeel()), nullptr) << dialog->getName();
        dialog->repaint();
    }
    deliverPostedCalls();

    auto* remove = waitForDialog ("Delete Preset?", 0);
    ASSERT_NE (remove, nullptr);
    clickButton (*remove, "Delete");
    auto* rename = waitForDialog ("Rename Preset", 0);
    ASSERT_NE (rename, nullptr);
    typeName (*rename, "Moved");
    clickButton (*rename, "Rename");
    save = waitForDialog ("Save Preset", 0);
    ASSERT_NE (save, nullptr);
    typeName (*save, "Written");
    clickButton (*save, "Save");

    ASSERT_TRUE (waitUntilDialogGone ("Save Preset"));
    ASSERT_TRUE (waitUntilDialogGone ("Rename Preset"));
    ASSERT_TRUE (waitUntilDialogGone ("Delete Preset?"));
    EXPECT_EQ (userPresets(), juce::StringArray ("Pad"));
    EXPECT_TRUE (waitUntilDialogGone (kSuccess, 15000));
    EXPECT_TRUE (openDialogs().isEmpty());
}

// A second instance of the plug-in with its editor in a window of its own,
// as a host shows it beside the fixture's.
class OtherInstance
{
public:
    OtherInstance()
    {
        editor.reset (dynamic_cast<SorvanelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        editor->setSize (1087, 697);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~OtherInstance()
    {
        editor.reset();
        processor.reset();
    }

    MenuBar& bar() { return editor->getMenuBar(); }
    juce::Button& addCopyButton() { return editor->getMainPanel().getAddCopyButton(); }

    std::unique_ptr<SorvanelAudioProcessor> processor = std::make_unique<SorvanelAudioProcessor>();
    std::unique_ptr<SorvanelAudioProcessorEditor> editor;
};

// A click as the window system hands one over, through the window's peer,
// where JUCE keeps out what a modal dialog blocks.
void clickThroughWindow (juce::Component& target)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto send = [peer, at] (juce::ModifierKeys buttons, juce::int64 time)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    };
    const auto now = juce::Time::currentTimeMillis();
    send (juce::ModifierKeys::leftButtonModifier, now);
    send (juce::ModifierKeys(), now + 50);
}

// The instance is removed (its editor closed first, as a host does) with one
// of its preset dialogs open, a name typed where it has a field: the dialog
// goes at once, acts on no preset, and leaves no modal state behind, so the
// other instance's editor takes a click at once.
TEST_F (PresetDialogTest, RemovedInstanceTakesItsDialogAlongAndFreesTheOtherEditor)
{
    struct Case
    {
        const char* what;
        std::function<void()> open;
        const char* title;
    };
    const Case cases[] = {
        { "Save", [this] { typeName (*openSaveDialog(), "Written"); }, "Save Preset" },
        { "Rename", [this] { typeName (*openRenameDialog ("Pad"), "Moved"); }, "Rename Preset" },
        { "Delete", [this] { bar().showDeletePresetDialog ("Pad"); }, "Delete Preset?" },
        { "Overwrite on save", [this] { bar().savePresetWithOverwriteCheck ("Pad"); }, "Overwrite Preset?" },
        { "Overwrite on rename", [this] { bar().renamePresetWithOverwriteCheck ("Other", "Pad"); }, "Overwrite Preset?" },
        { "Success", [this] { bar().showMessage (kSuccess, "still here"); }, "Success" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearUserData();
        if (! processor)
        {
            processor = std::make_unique<SorvanelAudioProcessor>();
            openEditor().setSize (1087, 697);
        }
        writePreset ("Pad", 10.0f);
        writePreset ("Other", 20.0f);
        OtherInstance other;

        c.open();
        ASSERT_NE (waitForDialog (c.title), nullptr);
        ASSERT_TRUE (other.addCopyButton().isCurrentlyBlockedByAnotherModalComponent());

        closeEditor();
        processor.reset();

        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (alertWindowsOnDesktop().isEmpty());
        deliverPostedCalls();
        EXPECT_EQ (files().getPresetNames(), juce::StringArray ({ "Other", "Pad" }));
        juce::ValueTree pad;
        ASSERT_TRUE (files().loadPreset ("Pad", pad));
        EXPECT_EQ (static_cast<float> (pad.getChildWithProperty (FullState::idAttribute, "mix").getProperty (FullState::valueAttribute)), 10.0f);

        const auto copiesBefore = other.processor->countActiveCopies();
        clickThroughWindow (other.addCopyButton());
        EXPECT_EQ (other.processor->countActiveCopies(), copiesBefore + 1);
    }
}

// Only the removed instance's dialogs go: another instance's dialog stays
// open and still saves when answered.
TEST_F (PresetDialogTest, RemovedInstanceLeavesTheOtherInstancesDialogsOpen)
{
    OtherInstance other;
    other.bar().showSavePresetDialog();
    auto* kept = waitForDialog ("Save Preset");
    ASSERT_NE (kept, nullptr);
    bar().getSaveButton().triggerClick();
    ASSERT_TRUE (waitUntil ([] { return openDialogs().size() == 2; }));

    closeEditor();
    processor.reset();

    ASSERT_EQ (openDialogs().size(), 1);
    EXPECT_EQ (openDialogs()[0], kept);
    typeName (*kept, "Kept");
    ASSERT_TRUE (clickButton (*kept, "Save"));
    ASSERT_TRUE (waitUntilDialogGone ("Save Preset"));
    EXPECT_EQ (files().getPresetNames(), juce::StringArray ("Kept"));
    EXPECT_EQ (other.processor->getCurrentPresetName(), "Kept");
}

// The last instance goes with its dialogs open, two of them answered but
// their answers not yet delivered: every dialog goes with it, before JUCE
// inside the plug-in shuts down, and the answers then find their dialog gone
// and do nothing.
TEST_F (PresetDialogTest, DialogsCloseWithTheLastInstanceAlsoWithAnAnswerOnItsWay)
{
    writePreset ("Pad", 10.0f);
    auto* save = openSaveDialog();
    ASSERT_NE (save, nullptr);
    auto* rename = openRenameDialog ("Pad");
    ASSERT_NE (rename, nullptr);
    bar().showDeletePresetDialog ("Pad");
    ASSERT_NE (waitForDialog ("Delete Preset?"), nullptr);
    bar().showMessage (kSuccess, "still here");
    ASSERT_NE (waitForDialog (kSuccess), nullptr);

    typeName (*save, "Written");
    ASSERT_TRUE (clickButton (*save, "Save"));
    typeName (*rename, "Moved");
    ASSERT_TRUE (clickButton (*rename, "Rename"));
    closeEditor();
    processor.reset();

    EXPECT_TRUE (alertWindowsOnDesktop().isEmpty());
    deliverPostedCalls();
    EXPECT_EQ (files().getPresetNames(), juce::StringArray ("Pad"));
}
