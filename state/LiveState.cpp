#include "state/LiveState.h"

#include "engine/SorvanelAudioProcessor.h"
#include "state/FullState.h"
#include "state/PresetStatus.h"
#include "state/StateChunk.h"
#include "state/UndoTransactions.h"

LiveState::LiveState (SorvanelAudioProcessor& ownerToUse, PresetStatus& statusToUse, UndoTransactions& undoToUse)
    : owner (ownerToUse), presetStatus (statusToUse), undoTransactions (undoToUse)
{
}

juce::ValueTree LiveState::capture()
{
    auto state = owner.parameters.copyState();

    // The container's lock is released by now: the status lock is never
    // held with it.
    const auto status = presetStatus.getNameAndUserFlag();

    FullState::RootValues values;
    values.presetName = status.name;
    values.presetIsUser = status.isUser;
    values.presetModified = presetStatus.isModified();
    values.windowWidth = owner.savedWindowWidth.load();
    values.windowHeight = owner.savedWindowHeight.load();
    values.windowSizeSet = owner.savedWindowSizeSet.load();

    FullState::writeRootValues (state, values);
    return state;
}

bool LiveState::apply (const juce::ValueTree& state, bool restorePresetStatus)
{
    if (! FullState::hasFullStateRoot (state))
        return false;

    auto& parameters = owner.parameters;
    const juce::ScopedLock audioLock (owner.getCallbackLock());

    const auto values = FullState::readRootValues (state, owner.savedWindowWidth.load(), owner.savedWindowHeight.load());

    // Every parameter stays in the container's tree: one the state does not
    // give a finite value for keeps its current value.
    auto merged = FullState::mergeForApply (state, parameters.copyState(), values,
                                            [&parameters] (const juce::String& id, float value) {
                                                if (auto* parameter = parameters.getParameter (id))
                                                    return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
                                                return value;
                                            });

    presetStatus.setModifiedFlagSuppressed (true);
    parameters.replaceState (merged);
    presetStatus.setModifiedFlagSuppressed (false);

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
        owner.savedWindowSizeSet.store (false);
    }

    owner.resetEngine();
    return true;
}

void LiveState::save (juce::MemoryBlock& destination)
{
    StateChunk::encode (capture(), destination);
}

void LiveState::restore (const void* data, int sizeInBytes)
{
    if (! apply (StateChunk::decode (data, sizeInBytes), true))
        return;

    undoTransactions.abandon();
    undoTransactions.clearHistory();
}

void LiveState::setParameterValue (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = owner.parameters.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float LiveState::getParameterValue (const juce::String& parameterID) const
{
    return owner.readParameter (parameterID);
}
