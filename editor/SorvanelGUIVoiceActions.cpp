/*
 * Keeps track of which voices the voice panel edits and carries out the actions that add, delete,
 * clone, mute and solo copies. The selection is three fields together: selectedCopies, focusedCopy
 * and isMainVoiceSelected. pruneSelection() brings them back into line with which copy slots are
 * active. refreshVoicePanel() then shows the main voice's parameters or the focused copy's fields.
 * voiceKnobChanged() writes a knob's value either to the main voice's parameter or to the same
 * field of every selected copy. Each action wraps its writes in one undo transaction, and the
 * context menus deliver their results later through a pointer that is checked first.
 */
#include "editor/SorvanelGUI.h"

#include "editor/StageView.h"

#include <cmath>

namespace
{
// Voice knobs by number.
enum VoiceKnob { level, note, pitch, delay, pan, distance, hpf, lpf };

// What each voice knob edits: the main voice's parameter, or the copies' field.
struct VoiceKnobTarget
{
    const char* mainParameterID;
    const char* copyField;
};

// Indexed by VoiceKnob. For the main voice, LEVEL drives dryLevel, the same parameter as the
// global knob captioned MAIN.
constexpr VoiceKnobTarget kVoiceKnobTargets[] = {
    { "dryLevel", "gain" }, { "mainNote", "note" },         { "mainPitch", "pitch" }, { "mainDelay", "delay" },
    { "mainPan", "pan" },   { "mainDistance", "distance" }, { "mainHpf", "hpf" },     { "mainLpf", "lpf" },
};

// A knob number outside the eight gives 0.
float copyFieldValue (const VoiceSettings& s, int knob)
{
    switch (knob)
    {
        case level: return s.gain;
        case note: return static_cast<float> (s.note);
        case pitch: return s.pitch;
        case delay: return s.delay;
        case pan: return s.pan;
        case distance: return s.distance;
        case hpf: return s.hpf;
        case lpf: return s.lpf;
        default: return 0.0f;
    }
}

// A copy added with the button stands further back and plays softer the more copies there are.
constexpr float kAddedDistanceBase = 18.0f, kAddedDistanceStep = 8.0f;
// For example, with two copies already active, the new copy gets distance 34 and gain -5.4.
constexpr float kAddedGainBase = -4.0f, kAddedGainStep = -0.7f;
// A clone stands beside its source and a little further back.
constexpr float kClonePanOffset = 8.0f, kCloneDistanceOffset = 4.0f;

// Anchors the menu to a 1 by 1 pixel area at the click point.
juce::PopupMenu::Options menuOptionsAt (juce::Point<int> screenPosition)
{
    return juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });
}
} // namespace

// Returns -1 when every slot is active, and callers treat that as no room left.
int SorvanelGUI::lowestInactiveCopy() const
{
    for (int i = 0; i < engine::kNumCopies; ++i)
        if (! audioProcessor.getVoiceSettings (i).active)
            return i;
    return -1;
}

void SorvanelGUI::writeCopyField (int copyIndex, const char* field, float value)
{
    audioProcessor.setParameterValue (makeVoiceParamID (field, copyIndex), value);
}

void SorvanelGUI::pruneSelection()
{
    // Walks backward so that removing an entry does not skip the one after it.
    for (int n = selectedCopies.size(); --n >= 0;)
        if (! audioProcessor.getVoiceSettings (selectedCopies.getUnchecked (n)).active)
            selectedCopies.remove (n);

    // With no copies left, the selection falls back to the main voice.
    if (selectedCopies.isEmpty())
    {
        focusedCopy = -1;
        isMainVoiceSelected = true;
    }
    else if (! selectedCopies.contains (focusedCopy))
    {
        // If the focused copy was removed, focus moves to the last remaining copy, which is also
        // the most recently added one.
        focusedCopy = selectedCopies.getLast();
        isMainVoiceSelected = false;
    }
}

void SorvanelGUI::selectMainVoice()
{
    selectedCopies.clearQuick();
    focusedCopy = -1;
    isMainVoiceSelected = true;
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::selectCopy (int copyIndex)
{
    // Inactive slots cannot be selected, so the selection is left as it was.
    if (! audioProcessor.getVoiceSettings (copyIndex).active)
        return;

    selectedCopies.clearQuick();
    selectedCopies.add (copyIndex);
    focusedCopy = copyIndex;
    isMainVoiceSelected = false;
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::selectAllCopies()
{
    selectedCopies.clearQuick();
    for (int i = 0; i < engine::kNumCopies; ++i)
        if (audioProcessor.getVoiceSettings (i).active)
            selectedCopies.add (i);

    // With no active copies, this selects the main voice instead.
    focusedCopy = selectedCopies.isEmpty() ? -1 : selectedCopies.getLast();
    isMainVoiceSelected = selectedCopies.isEmpty();
    refreshVoicePanel();
    repaintChanges();
}

void SorvanelGUI::refreshVoicePanel()
{
    // Pruning first means the rest of this method never reads a deleted slot.
    pruneSelection();

    const auto numSelected = selectedCopies.size();
    const auto editingMain = isEditingMainVoice();
    const auto panelEnabled = editingMain || numSelected > 0;
    const auto power = audioProcessor.isPowerOn();

    // Adding and deleting copies need the power on. Add also needs a free slot.
    deleteButton.setEnabled (power && numSelected > 0);
    addCopyButton.setEnabled (power && audioProcessor.countActiveCopies() < engine::kNumCopies);

    // Mute, solo and the knobs stay usable with the power off.
    const auto voiceKnobs = getVoiceKnobs();
    // The panel is enabled when editing the main voice or when any copy is selected.
    muteButton.setEnabled (panelEnabled);
    soloButton.setEnabled (panelEnabled);
    for (auto* knob : voiceKnobs)
        knob->setEnabled (panelEnabled);

    if (! panelEnabled)
        return;

    // While this flag is set, voiceKnobChanged ignores changes so the displayed values are not
    // written back to the processor.
    const juce::ScopedValueSetter<bool> updating (isUpdatingVoicePanel, true);

    if (editingMain)
    {
        muteButton.setToggleState (audioProcessor.isMainMuted(), juce::dontSendNotification);
        soloButton.setToggleState (audioProcessor.isMainSolo(), juce::dontSendNotification);
        for (size_t k = 0; k < voiceKnobs.size(); ++k)
            voiceKnobs[k]->setValue (audioProcessor.readParameter (kVoiceKnobTargets[k].mainParameterID),
                                     juce::dontSendNotification);
        return;
    }

    // With several copies selected, a toggle shows as on only when every one of them has that flag
    // set.
    auto allMuted = true, allSoloed = true;
    for (const auto i : selectedCopies)
    {
        const auto s = audioProcessor.getVoiceSettings (i);
        allMuted = allMuted && s.mute;
        allSoloed = allSoloed && s.solo;
    }
    muteButton.setToggleState (allMuted, juce::dontSendNotification);
    soloButton.setToggleState (allSoloed, juce::dontSendNotification);

    // The knobs show the focused copy's values, even when more copies are selected.
    const auto focused = audioProcessor.getVoiceSettings (focusedCopy);
    for (size_t k = 0; k < voiceKnobs.size(); ++k)
        voiceKnobs[k]->setValue (copyFieldValue (focused, static_cast<int> (k)), juce::dontSendNotification);
}

void SorvanelGUI::voiceKnobChanged (int knob)
{
    // Changes made while refreshVoicePanel updates the knobs are ignored, as are out-of-range knob
    // numbers.
    if (isUpdatingVoicePanel || knob < 0 || knob >= numVoiceKnobs)
        return;

    const auto k = static_cast<size_t> (knob);
    auto value = static_cast<float> (getVoiceKnobs()[k]->getValue());
    // NOTE takes whole values only; 2.6 is written as 3.
    if (knob == note)
        value = std::round (value);

    if (isEditingMainVoice())
    {
        // Only the knob that moved: the others may hold values from before the
        // host or an undo changed their parameters since the last refresh.
        audioProcessor.setParameterValue (kVoiceKnobTargets[k].mainParameterID, value);
        repaintChanges();
        return;
    }

    if (selectedCopies.isEmpty())
        return;

    // Every selected copy receives the same value, so moving a knob makes the selected copies
    // agree on that field.
    for (const auto i : selectedCopies)
        writeCopyField (i, kVoiceKnobTargets[k].copyField, value);
    repaintChanges();
}

//==============================================================================
void SorvanelGUI::addCopy (std::optional<juce::Point<float>> stagePoint)
{
    const auto slot = lowestInactiveCopy();
    // A refused add still calls repaintChanges, so the panel and stage are brought up to date.
    if (! audioProcessor.isPowerOn() || slot < 0)
    {
        repaintChanges();
        return;
    }

    audioProcessor.beginUndoTransaction ("Add Voice");

    // n is counted before the new slot is activated, so the first copy added gets distance 18 and
    // gain -4.
    const auto n = static_cast<float> (audioProcessor.countActiveCopies());
    StageGeometry::Placement place { defaultCopyPans[static_cast<size_t> (slot)],
                                     juce::jlimit (0.0f, 100.0f, kAddedDistanceBase + kAddedDistanceStep * n) };
    // A stage with no room to map the point onto keeps the button's placement.
    if (stagePoint.has_value() && stageView != nullptr)
        if (const auto atPoint = stageView->getGeometry().placementAt (*stagePoint))
            place = *atPoint;

    // Every field is written, so nothing left over from the slot's earlier use carries into the
    // new copy.
    writeCopyField (slot, "active", 1.0f);
    writeCopyField (slot, "mute", 0.0f);
    writeCopyField (slot, "solo", 0.0f);
    writeCopyField (slot, "pan", place.pan);
    writeCopyField (slot, "distance", place.distance);
    writeCopyField (slot, "delay", 0.0f);
    writeCopyField (slot, "note", 0.0f);
    writeCopyField (slot, "pitch", 0.0f);
    writeCopyField (slot, "gain", kAddedGainBase + kAddedGainStep * n);
    writeCopyField (slot, "hpf", 20.0f);
    writeCopyField (slot, "lpf", 20000.0f);

    // Selecting inside the transaction keeps the panel in step with the new copy before the undo
    // step closes.
    selectCopy (slot);

    audioProcessor.endUndoTransaction();
}

void SorvanelGUI::deleteSelectedCopies()
{
    if (! audioProcessor.isPowerOn() || selectedCopies.isEmpty())
        return;

    audioProcessor.beginUndoTransaction ("Delete Voice");

    // A fixed copy of the selection drives both the deletion loop and the search below, whatever
    // happens to the selection during the writes.
    const auto deleted = selectedCopies;
    for (const auto i : deleted)
    {
        // A hidden slot left soloed would silence every other voice, with
        // nothing on the stage to show why.
        const auto wasSoloed = audioProcessor.getVoiceSettings (i).solo;
        writeCopyField (i, "active", 0.0f);
        if (wasSoloed)
            writeCopyField (i, "solo", 0.0f);
    }

    auto next = -1;
    // The highest-numbered active copy that was not deleted becomes the new selection.
    for (int i = engine::kNumCopies; --i >= 0;)
    {
        if (audioProcessor.getVoiceSettings (i).active && ! deleted.contains (i))
        {
            next = i;
            break;
        }
    }

    if (next >= 0)
        selectCopy (next);
    else
        selectMainVoice();

    // Runs again after the selection change so the panel and buttons reflect the slots' final
    // state.
    refreshVoicePanel();
    repaintChanges();

    audioProcessor.endUndoTransaction();
}

void SorvanelGUI::cloneCopy (int sourceCopy)
{
    const auto s = audioProcessor.getVoiceSettings (sourceCopy);
    const auto slot = lowestInactiveCopy();
    if (! s.active || slot < 0)
        return;

    audioProcessor.beginUndoTransaction ("Clone Voice");

    writeCopyField (slot, "active", 1.0f);
    writeCopyField (slot, "mute", 0.0f);
    writeCopyField (slot, "solo", 0.0f);
    writeCopyField (slot, "gain", s.gain);
    writeCopyField (slot, "note", static_cast<float> (s.note));
    writeCopyField (slot, "pitch", s.pitch);
    writeCopyField (slot, "delay", s.delay);
    // The clone's pan moves 8 toward the other side: -35 becomes -27, 35 becomes 27, and 0 becomes
    // 8. The result is kept within -100 to 100.
    writeCopyField (slot, "pan", juce::jlimit (-100.0f, 100.0f, s.pan + (s.pan <= 0.0f ? kClonePanOffset : -kClonePanOffset)));
    writeCopyField (slot, "distance", juce::jlimit (0.0f, 100.0f, s.distance + kCloneDistanceOffset));
    writeCopyField (slot, "hpf", s.hpf);
    writeCopyField (slot, "lpf", s.lpf);

    selectCopy (slot);

    audioProcessor.endUndoTransaction();
}

void SorvanelGUI::setMute (bool on) { setVoiceFlag (on, "mainMute", "mute", "Mute Main Voice", "Mute Voice"); }

void SorvanelGUI::setSolo (bool on) { setVoiceFlag (on, "mainSolo", "solo", "Solo Main Voice", "Solo Voice"); }

void SorvanelGUI::setVoiceFlag (bool on, const char* mainParameterID, const char* copyField, const char* mainStepName,
                                const char* copyStepName)
{
    const auto value = on ? 1.0f : 0.0f;

    if (isEditingMainVoice())
    {
        audioProcessor.beginUndoTransaction (mainStepName);
        audioProcessor.setParameterValue (mainParameterID, value);
    }
    else if (selectedCopies.isEmpty())
    {
        // With nothing to edit, no undo step is opened, so there is none to end.
        return;
    }
    else
    {
        audioProcessor.beginUndoTransaction (copyStepName);
        for (const auto i : selectedCopies)
            writeCopyField (i, copyField, value);
    }

    audioProcessor.endUndoTransaction();
    // Refreshing afterwards keeps the buttons' all-or-nothing display consistent with the new
    // flags.
    refreshVoicePanel();
    repaintChanges();
}

// Passes the button's current toggle state as the value to set.
void SorvanelGUI::onMuteButtonClicked() { setMute (muteButton.getToggleState()); }

void SorvanelGUI::onSoloButtonClicked() { setSolo (soloButton.getToggleState()); }

//==============================================================================
juce::PopupMenu SorvanelGUI::buildCopyMenu()
{
    juce::PopupMenu menu;
    menu.addItem (cloneItem, "Clone");
    menu.addSeparator();
    menu.addItem (deleteItem, "Delete");
    return menu;
}

juce::PopupMenu SorvanelGUI::buildStageMenu (bool canAdd)
{
    juce::PopupMenu menu;
    menu.addItem (addCopyItem, "Add Copy", canAdd);
    return menu;
}

void SorvanelGUI::showCopyMenu (int copyIndex, juce::Point<int> screenPosition)
{
    if (! audioProcessor.isPowerOn())
        return;

    // The menu result arrives after this call returns, when the panel may already be gone; the
    // lambda acts only if it still exists.
    juce::Component::SafePointer<SorvanelGUI> panel (this);
    buildCopyMenu().showMenuAsync (menuOptionsAt (screenPosition), [panel, copyIndex] (int result)
    {
        if (panel != nullptr)
            panel->copyMenuChosen (result, copyIndex);
    });
}

void SorvanelGUI::showStageMenu (juce::Point<int> screenPosition, juce::Point<float> stagePoint)
{
    // canAdd is worked out when the menu opens and is both shown in the menu and checked again
    // when an item is chosen.
    const auto canAdd = audioProcessor.isPowerOn() && audioProcessor.countActiveCopies() < engine::kNumCopies;

    juce::Component::SafePointer<SorvanelGUI> panel (this);
    buildStageMenu (canAdd).showMenuAsync (menuOptionsAt (screenPosition), [panel, stagePoint, canAdd] (int result)
    {
        if (panel != nullptr)
            panel->stageMenuChosen (result, stagePoint, canAdd);
    });
}

void SorvanelGUI::copyMenuChosen (int result, int copyIndex)
{
    if (result == cloneItem)
    {
        cloneCopy (copyIndex);
    }
    else if (result == deleteItem)
    {
        // The copy is selected alone first, so Delete removes only that copy and not the rest of
        // an earlier selection.
        selectCopy (copyIndex);
        deleteSelectedCopies();
    }
}

void SorvanelGUI::stageMenuChosen (int result, juce::Point<float> stagePoint, bool canAdd)
{
    // A dismissed menu gives 0 and does nothing; addCopy still checks the power and a free slot
    // itself.
    if (result == addCopyItem && canAdd)
        addCopy (stagePoint);
}
