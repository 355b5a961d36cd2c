#pragma once

#include "state/StateSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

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

    // The same state as capture() gives, held compactly (the undo history's
    // form): the parameters as they hold their values now, then the preset
    // status and the remembered window size, read in capture()'s order.
    StateSnapshot captureSnapshot() const;

    // Makes the state live under the audio callback lock, so the audio code
    // never runs on a half-applied state, then resets the engine. Parameter
    // changes made here never mark the preset modified. The preset status is
    // taken from the state only when restorePresetStatus is set; the
    // remembered window size always is. False, with nothing changed, for a
    // tree that is not a full state.
    bool apply (const juce::ValueTree& state, bool restorePresetStatus);

    // The same apply for a snapshot: the container receives the tree that
    // applying the snapshot's full state would hand it, under the same lock,
    // with the same suppression, status, size and engine reset. Always true.
    bool apply (const StateSnapshot& snapshot, bool restorePresetStatus);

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
    // The preset status (name and user flag under one hold of its lock),
    // then the modified flag and the remembered size, one atomic read each.
    FullState::RootValues captureRootValues() const;

    // The rest of an apply, with the audio callback lock held: the merged
    // tree goes to the container, then the status, the size and the reset.
    void makeLive (const juce::ValueTree& merged, const FullState::RootValues& values, bool restorePresetStatus);

    // What the parameter will hold when set to this plain value.
    static float snapToLegal (const juce::RangedAudioParameter& parameter, float value);

    // One parameter as the container's tree lists it.
    struct TreeEntry
    {
        juce::String id;
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;
    };

    // The container's tree keeps the order it was built in (every apply
    // hands it the live structure back), so snapshots index it once for all.
    static std::array<TreeEntry, kNumParameters> indexTree (SorvanelAudioProcessor& owner);

    SorvanelAudioProcessor& owner;
    PresetStatus& presetStatus;
    UndoTransactions& undoTransactions;
    const std::array<TreeEntry, kNumParameters> treeOrder;

    JUCE_DECLARE_NON_COPYABLE (LiveState)
};
