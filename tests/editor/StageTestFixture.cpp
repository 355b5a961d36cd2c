/*
 * Implements the stage fixture. The editor opens lazily at a fixed size, voices are arranged by
 * writing their parameters, and the selection is read and written straight through the panel's
 * public fields. press records the press position and modifiers so later drag and release events
 * can carry them. The menu and button helpers deliver posted calls so their callbacks have run
 * before a test checks results.
 */
#include "StageTestFixture.h"

namespace editortest
{
SorvanelGUI& StageTest::panel()
{
    // The first call opens the editor; every helper that reaches the stage goes through here.
    if (editor == nullptr)
        openEditor().setSize (1087, 697);
    return editor->getMainPanel();
}

void StageTest::activateOnly (std::initializer_list<int> copies)
{
    // Clears all eight slots before activating the listed ones, so the default active copies go
    // away; refreshVoicePanel then brings the panel in line.
    for (int i = 0; i < 8; ++i)
        set (makeVoiceParamID ("active", i), 0.0f);
    for (const auto i : copies)
        set (makeVoiceParamID ("active", i), 1.0f);
    panel().refreshVoicePanel();
}

void StageTest::placeCopy (int copy, float pan, float distance)
{
    // Activates the slot as well, so a placed copy always appears on the stage.
    set (makeVoiceParamID ("active", copy), 1.0f);
    set (makeVoiceParamID ("pan", copy), pan);
    set (makeVoiceParamID ("distance", copy), distance);
}

void StageTest::placeMain (float pan, float distance)
{
    set ("mainPan", pan);
    set ("mainDistance", distance);
}

juce::Point<float> StageTest::copyPosition (int copy)
{
    // Converts the copy's current parameters to a stage point, so presses land on the marker
    // wherever earlier steps moved it.
    return geometry().voicePosition (copyValue (copy, "pan"), copyValue (copy, "distance"));
}

juce::Point<float> StageTest::mainPosition() { return geometry().voicePosition (get ("mainPan"), get ("mainDistance")); }

void StageTest::expectSelection (std::initializer_list<int> copies, int focused, const char* what)
{
    auto& p = panel();
    EXPECT_EQ (p.selectedCopies, juce::Array<int> (copies)) << what;
    EXPECT_EQ (p.focusedCopy, focused) << what;
    // The main voice must be selected exactly when the copy list is empty.
    EXPECT_EQ (p.isMainVoiceSelected, copies.size() == 0) << what;
}

void StageTest::select (std::initializer_list<int> copies)
{
    auto& p = panel();
    p.selectedCopies = juce::Array<int> (copies);
    // Focus goes to the last listed copy, or to -1 with the main voice selected when the list is
    // empty, which matches what expectSelection checks.
    p.focusedCopy = p.selectedCopies.isEmpty() ? -1 : p.selectedCopies.getLast();
    p.isMainVoiceSelected = p.selectedCopies.isEmpty();
    p.refreshVoicePanel();
}

void StageTest::press (juce::Point<float> p, juce::ModifierKeys mods)
{
    downPosition = lastPosition = p;
    downMods = mods;
    // Each event's mouse-down position is the press point, which the stage measures drags against.
    stage().mouseDown (mouseEvent (stage(), p, p, mods));
}

void StageTest::dragTo (juce::Point<float> p)
{
    lastPosition = p;
    // Uses the press's modifiers rather than new ones, since a held mouse keeps them.
    stage().mouseDrag (mouseEvent (stage(), p, downPosition, downMods));
}

// Released where the last drag ended.
void StageTest::release() { stage().mouseUp (mouseEvent (stage(), lastPosition, downPosition, downMods)); }

void StageTest::click (juce::Point<float> p, juce::ModifierKeys mods)
{
    press (p, mods);
    release();
}

void StageTest::dragFromTo (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
{
    press (from, mods);
    // The midpoint event makes every drag at least two events, so behaviour tied to the first drag
    // event is covered as well.
    dragTo (from + (to - from) * 0.5f);
    dragTo (to);
    release();
}

juce::StringArray StageTest::undoSteps() const { return processor->getUndoTransactions().getStepNames(); }

void StageTest::forgetUndoHistory()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // Restoring the same state drops the undo history without changing any parameter.
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void StageTest::chooseFromOpenMenu (int result)
{
    // The menu may open after the mouse event returns, hence the wait.
    ASSERT_TRUE (waitUntil ([] { return isAnyMenuOpen(); })) << "no menu opened";
    // Ends the topmost modal component, the open menu, with the given id, as a pick would.
    juce::ModalComponentManager::getInstance()->getModalComponent (0)->exitModalState (result);
    ASSERT_TRUE (waitUntil ([] { return ! isAnyMenuOpen(); })) << "the menu stayed open";
    // Runs the menu's result callback, which arrives as a posted call.
    deliverPostedCalls();
}

void StageTest::clickButton (juce::Button& button)
{
    // triggerClick posts the click, so the posted calls are delivered before returning.
    button.triggerClick();
    deliverPostedCalls();
}
} // namespace editortest
