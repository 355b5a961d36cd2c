#pragma once

#include "EditorTestSupport.h"

#include "editor/StageView.h"

#include <initializer_list>

namespace editortest
{
// The editor at 1087 x 697, whose stage view is 607 x 291, with the voices
// set up through their parameters and the stage driven through its own
// mouse handlers.
class StageTest : public EditorTest
{
protected:
    SorvanelGUI& panel();
    SorvanelGUI::StageView& stage() { return *panel().getStageView(); }
    StageGeometry geometry() { return stage().getGeometry(); }

    void set (const juce::String& id, float value) { processor->setParameterValue (id, value); }
    float get (const juce::String& id) const { return processor->getParameterValue (id); }
    float copyValue (int copy, const char* field) const { return get (makeVoiceParamID (field, copy)); }
    void setPower (bool on) { set ("power", on ? 1.0f : 0.0f); }

    // Exactly these copies active (the defaults have two).
    void activateOnly (std::initializer_list<int> copies);
    void placeCopy (int copy, float pan, float distance);
    void placeMain (float pan, float distance);

    juce::Point<float> copyPosition (int copy);
    juce::Point<float> mainPosition();

    void expectSelection (std::initializer_list<int> copies, int focused, const char* what = "");
    void select (std::initializer_list<int> copies);

    // Mouse on the stage, as JUCE delivers it: press, drags relative to the
    // press, release.
    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void dragTo (juce::Point<float> p);
    void release();
    void click (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void dragFromTo (juce::Point<float> from, juce::Point<float> to,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    // The undo history as names, newest first.
    juce::StringArray undoSteps() const;

    // Empties the undo history the way a host restore does (the state
    // restored is the current one, so nothing else changes).
    void forgetUndoHistory();

    // The open pop-up menu picks `result`, as a user's choice does.
    void chooseFromOpenMenu (int result);
    // A click on a button, delivered as JUCE delivers it (a posted call).
    void clickButton (juce::Button& button);

private:
    juce::Point<float> downPosition, lastPosition;
    juce::ModifierKeys downMods;
};
} // namespace editortest
