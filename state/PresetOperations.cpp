#include "state/PresetOperations.h"

#include "engine/SorvanelAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "state/LiveState.h"
#include "state/PresetStatus.h"
#include "state/PresetStore.h"
#include "state/UndoTransactions.h"

#include <algorithm>
#include <utility>
#include <vector>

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

    // The preset's writes set some parameters twice (every copy first rests,
    // then the preset's own copies are written). A host hands each value it
    // is told back to the audio thread a block later, so a passing value
    // could land there after the final one and end up in the state and the
    // undo step. Each parameter is told once, with its final value, in the
    // order of its first write.
    std::vector<std::pair<juce::String, float>> finalValues;
    FactoryPresets::writePreset (FactoryPresets::findOrDefault (name), [&finalValues] (const juce::String& id, float value) {
        const auto written = std::find_if (finalValues.begin(), finalValues.end(), [&id] (const auto& w) { return w.first == id; });
        if (written != finalValues.end())
            written->second = value;
        else
            finalValues.emplace_back (id, value);
    });

    const auto output = liveState.getParameterValue ("output");
    for (const auto& [id, value] : finalValues)
        liveState.setParameterValue (id, value);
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
