#include "state/PresetOperations.h"

#include "engine/SorvanelAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "state/LiveState.h"
#include "state/PresetStatus.h"
#include "state/PresetStore.h"
#include "state/UndoTransactions.h"

PresetOperations::PresetOperations (SorvanelAudioProcessor& ownerToUse, PresetStore& storeToUse,
                                    PresetStatus& statusToUse, UndoTransactions& undoToUse, LiveState& liveToUse)
    : owner (ownerToUse),
      presetStore (storeToUse),
      presetStatus (statusToUse),
      undoTransactions (undoToUse),
      liveState (liveToUse)
{
}

void PresetOperations::loadFactoryPreset (const juce::String& name)
{
    const juce::ScopedLock audioLock (owner.getCallbackLock());

    undoTransactions.begin ("Factory Preset");
    presetStatus.setModifiedFlagSuppressed (true);

    const auto output = liveState.getParameterValue ("output");
    FactoryPresets::writePreset (FactoryPresets::findOrDefault (name),
                                 [this] (const juce::String& id, float value) { liveState.setParameterValue (id, value); });
    liveState.setParameterValue ("output", output);

    presetStatus.setModifiedFlagSuppressed (false);
    presetStatus.set (name, false, false);
    owner.resetEngine();
    undoTransactions.end();
}

bool PresetOperations::saveUserPreset (const juce::String& name)
{
    if (! presetStore.savePreset (name, liveState.capture()))
        return false;

    // The status names the preset as the list shows it, so that a later
    // rename or delete of the current preset finds its file.
    presetStatus.set (PresetStore::sanitisePresetName (name), true, false);
    return true;
}

bool PresetOperations::loadUserPreset (const juce::String& name)
{
    juce::ValueTree state;
    if (! presetStore.loadPreset (name, state))
        return false;

    undoTransactions.begin ("Load User Preset");
    const auto applied = liveState.apply (state, false);
    if (applied)
        presetStatus.set (name, true, false);
    undoTransactions.end();
    return applied;
}

bool PresetOperations::deleteUserPreset (const juce::String& name)
{
    if (! presetStore.deletePresetFile (name))
        return false;

    if (isCurrentUserPreset (name))
        presetStatus.reset();
    return true;
}

bool PresetOperations::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    if (! presetStore.renamePresetFile (oldName, newName))
        return false;

    if (isCurrentUserPreset (oldName))
        presetStatus.set (PresetStore::sanitisePresetName (newName), true, false);
    return true;
}

juce::String PresetOperations::findUserPresetReplacedBy (const juce::String& typedName) const
{
    if (typedName.trim().isEmpty() || ! presetStore.wouldReplaceExistingPreset (typedName))
        return {};

    const auto cleaned = PresetStore::sanitisePresetName (typedName);
    const auto listed = presetStore.findListedPresetFile (cleaned);
    return listed != juce::File() ? listed.getFileNameWithoutExtension() : cleaned;
}

bool PresetOperations::isCurrentUserPreset (const juce::String& name) const
{
    const auto status = presetStatus.getNameAndUserFlag();
    return status.isUser && PresetStore::namesMatch (status.name, name);
}
