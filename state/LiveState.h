#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PresetStatus;
class SorvanelAudioProcessor;
class UndoTransactions;

// The processor's live state as a full state (see FullState): captured from
// the parameters, the preset status and the remembered window size, and made
// live again by a whole-state apply, which state restore, undo, redo and user
// preset loads share. Also the host's save and restore of the state chunk,
// and parameters set and read by ID. Message thread only.
class LiveState
{
public:
    LiveState (SorvanelAudioProcessor& owner, PresetStatus& presetStatus, UndoTransactions& undoTransactions);

    // A new full state that nothing else references.
    juce::ValueTree capture();

    // Makes the state live under the audio callback lock, so the audio code
    // never runs on a half-applied state, then resets the engine. Parameter
    // changes made here never mark the preset modified. The preset status is
    // taken from the state only when restorePresetStatus is set; the
    // remembered window size always is. False, with nothing changed, for a
    // tree that is not a full state.
    bool apply (const juce::ValueTree& state, bool restorePresetStatus);

    // The host's save and restore. A restore that is accepted also drops an
    // open undo transaction and empties the history; a chunk that is refused
    // (see StateChunk::decode) changes nothing at all.
    void save (juce::MemoryBlock& destination);
    void restore (const void* data, int sizeInBytes);

    // A parameter by ID from or to a plain value; an ID that names no
    // parameter is ignored (setting) or reads 0.
    void setParameterValue (const juce::String& parameterID, float plainValue);
    float getParameterValue (const juce::String& parameterID) const;

private:
    SorvanelAudioProcessor& owner;
    PresetStatus& presetStatus;
    UndoTransactions& undoTransactions;

    JUCE_DECLARE_NON_COPYABLE (LiveState)
};
