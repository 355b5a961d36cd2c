/*
 * Captures the processor's live state as full-state trees or compact snapshots, and makes them
 * live again. Both apply overloads build one merged tree laid out like the container's own tree
 * and pass it to makeLive. makeLive swaps the tree in with the modified flag suppressed, then sets
 * the preset status and window size and resets the engine. treeOrder is indexed once at
 * construction, so snapshots read and write parameters by position instead of looking each one up
 * by ID. restore is apply plus discarding the undo history.
 */
#include "state/LiveState.h"

#include "engine/SorvanelAudioProcessor.h"
#include "state/FullState.h"
#include "state/PresetStatus.h"
#include "state/StateChunk.h"
#include "state/UndoTransactions.h"

#include <cmath>

LiveState::LiveState (SorvanelAudioProcessor& ownerToUse, PresetStatus& statusToUse, UndoTransactions& undoToUse)
    : owner (ownerToUse), presetStatus (statusToUse), undoTransactions (undoToUse), treeOrder (indexTree (ownerToUse))
{
}

// Position i in the result is child i of the container's tree, and StateSnapshot::Values uses the
// same positions. The jasserts require exactly kNumParameters children, each with an ID the
// container resolves.
std::array<LiveState::TreeEntry, kNumParameters> LiveState::indexTree (SorvanelAudioProcessor& owner)
{
    auto& parameters = owner.parameters;
    jassert (parameters.state.getNumChildren() == kNumParameters);

    std::array<TreeEntry, kNumParameters> entries;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        entry.id = parameters.state.getChild (static_cast<int> (i)).getProperty (FullState::idAttribute).toString();
        entry.parameter = parameters.getParameter (entry.id);
        entry.value = parameters.getRawParameterValue (entry.id);
        jassert (entry.parameter != nullptr && entry.value != nullptr);
    }
    return entries;
}

float LiveState::snapToLegal (const juce::RangedAudioParameter& parameter, float value)
{
    // The round trip clamps and snaps through the parameter's range. For a range of 0 to 10 with
    // step 1, 3.4 becomes 0.34 and then 3, and 12 becomes 1 and then 10.
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (value));
}

juce::ValueTree LiveState::capture()
{
    auto state = owner.parameters.copyState();

    // The container's lock is released by now: the status lock is never
    // held with it.
    FullState::writeRootValues (state, captureRootValues());
    return state;
}

StateSnapshot LiveState::captureSnapshot() const
{
    // The values the container's tree would be flushed to.
    StateSnapshot::Values parameterValues;
    // Raw atomic loads in treeOrder's order, with no container lock taken.
    for (size_t i = 0; i < treeOrder.size(); ++i)
        parameterValues[i] = treeOrder[i].value->load();

    return { parameterValues, captureRootValues() };
}

FullState::RootValues LiveState::captureRootValues() const
{
    // Name and user flag come from one locked read, so they always belong to the same set() call.
    // The modified flag and window fields are separate atomic reads.
    const auto status = presetStatus.getNameAndUserFlag();

    FullState::RootValues values;
    values.presetName = status.name;
    values.presetIsUser = status.isUser;
    values.presetModified = presetStatus.isModified();
    values.windowWidth = owner.savedWindowWidth.load();
    values.windowHeight = owner.savedWindowHeight.load();
    values.windowSizeSet = owner.savedWindowSizeSet.load();
    return values;
}

bool LiveState::apply (const juce::ValueTree& state, bool restorePresetStatus)
{
    if (! FullState::hasFullStateRoot (state))
        return false;

    auto& parameters = owner.parameters;
    // The lock is taken before the current window size is read as the fallback, so the fallback
    // and the swap happen under one hold.
    const juce::ScopedLock audioLock (owner.getCallbackLock());

    const auto values = FullState::readRootValues (state, owner.savedWindowWidth.load(), owner.savedWindowHeight.load());

    // Every parameter stays in the container's tree: one the state does not
    // give a finite value for keeps its current value.
    const auto merged = FullState::mergeForApply (state, parameters.copyState(), values,
                                                  [&parameters] (const juce::String& id, float value) {
                                                      // An ID the container does not know keeps its value
                                                      // unsnapped.
                                                      if (auto* parameter = parameters.getParameter (id))
                                                          return snapToLegal (*parameter, value);
                                                      return value;
                                                  });

    makeLive (merged, values, restorePresetStatus);
    return true;
}

bool LiveState::apply (const StateSnapshot& snapshot, bool restorePresetStatus)
{
    const juce::ScopedLock audioLock (owner.getCallbackLock());

    // What reading the snapshot's tree back would give: a size that is not a
    // finite number falls back to the current one.
    auto values = snapshot.root;
    if (! std::isfinite (values.windowWidth))
        values.windowWidth = owner.savedWindowWidth.load();
    if (! std::isfinite (values.windowHeight))
        values.windowHeight = owner.savedWindowHeight.load();

    // The tree mergeForApply would build from the snapshot's full state: the
    // live structure, each value snapped, and a value that is not finite
    // kept from the live parameter.
    juce::ValueTree merged (FullState::rootType);
    FullState::writeRootValues (merged, values);

    // Snapshot value i belongs to treeOrder[i]. For example, a NaN at position 4 keeps parameter
    // 4's live raw value instead of being snapped.
    for (size_t i = 0; i < treeOrder.size(); ++i)
    {
        const auto& entry = treeOrder[i];
        const auto given = snapshot.values[i];
        const auto value = std::isfinite (given) ? snapToLegal (*entry.parameter, given) : entry.value->load();

        juce::ValueTree child (FullState::paramType);
        child.setProperty (FullState::idAttribute, entry.id, nullptr);
        child.setProperty (FullState::valueAttribute, static_cast<double> (value), nullptr);
        merged.appendChild (child, nullptr);
    }

    // The merged tree must have as many children as the live tree, or the container would change
    // shape.
    jassert (merged.getNumChildren() == owner.parameters.state.getNumChildren());
    makeLive (merged, values, restorePresetStatus);
    return true;
}

void LiveState::makeLive (const juce::ValueTree& merged, const FullState::RootValues& values, bool restorePresetStatus)
{
    // Suppression covers only replaceState, so listener calls it triggers never set the modified
    // flag. It is lifted before set(), so the modified value passed there decides the flag.
    presetStatus.setModifiedFlagSuppressed (true);
    owner.parameters.replaceState (merged);
    presetStatus.setModifiedFlagSuppressed (false);

    // Without restorePresetStatus the current status stays; loadUserPreset sets its own status
    // after a successful apply.
    if (restorePresetStatus)
        presetStatus.set (values.presetName, values.presetIsUser, values.presetModified);

    if (values.windowSizeSet)
    {
        owner.savedWindowWidth.store (values.windowWidth);
        owner.savedWindowHeight.store (values.windowHeight);
        owner.savedWindowSizeSet.store (true);
    }
    else
    {
        // Only the flag is cleared; the stored width and height keep their earlier values.
        owner.savedWindowSizeSet.store (false);
    }

    // The engine reset happens under the caller's audio lock, after the parameters and size are in
    // place.
    owner.resetEngine();
}

void LiveState::save (juce::MemoryBlock& destination)
{
    StateChunk::encode (capture(), destination);
}

void LiveState::restore (const void* data, int sizeInBytes)
{
    // The history is kept when the chunk does not apply.
    if (! apply (StateChunk::decode (data, sizeInBytes), true))
        return;

    undoTransactions.abandon();
    undoTransactions.clearHistory();
}

void LiveState::setParameterValue (const juce::String& parameterID, float plainValue)
{
    // convertTo0to1 clamps, so a plain value outside the range sets the nearest end.
    if (auto* parameter = owner.parameters.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float LiveState::getParameterValue (const juce::String& parameterID) const
{
    return owner.readParameter (parameterID);
}
