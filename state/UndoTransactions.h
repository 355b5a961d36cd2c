#pragma once

#include "state/StateSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <optional>

class PresetStatus;
class SorvanelAudioProcessor;

// The undo history. Every user edit is one step, and a step is always a whole
// state: begin copies the full state, end copies it again and, if the two
// differ, records both copies as one FullStateUndoAction. Undo applies the
// copy from before, redo the copy from after. Parameter changes never reach
// the history by themselves: only this bracket records anything. The copies
// are StateSnapshots, a kilobyte a step where two trees took some 67 KB.
//
// While a transaction is open, further begins are ignored, so a preset load
// inside a knob drag ends the drag's transaction early under the drag's name.
// Message thread only.
class UndoTransactions
{
public:
    UndoTransactions (SorvanelAudioProcessor& owner, PresetStatus& presetStatus);

    // Opens a step of this name and copies the full state; does nothing while
    // a transaction is open or an undo or redo runs.
    void begin (const juce::String& name);

    // Closes the open transaction and records a step if the state changed
    // (a change of the modified flag alone counts).
    void end();

    // Closes the open transaction without recording anything.
    void abandon();

    bool canUndo() const;
    bool canRedo() const;

    // Each drops an open transaction, then applies the neighbouring step's
    // state with its preset status and remembered window size. A call from
    // inside a running undo or redo does nothing.
    void undo();
    void redo();

    void clearHistory();

    // What FullStateUndoAction asks of the processor, for a full state as a
    // tree or as a snapshot alike.
    bool isCurrentStateEquivalentTo (const juce::ValueTree& state);
    bool isCurrentStateEquivalentTo (const StateSnapshot& state);
    bool applySnapshot (const juce::ValueTree& state);
    bool applySnapshot (const StateSnapshot& state);

    bool isTransactionOpen() const noexcept { return undoTransactionOpen; }

    // The names of the steps that can be undone, the next one first.
    juce::StringArray getStepNames() const;

private:
    void runStep (bool redoStep);

    SorvanelAudioProcessor& owner;
    PresetStatus& presetStatus;

    juce::UndoManager undoManager;
    std::atomic<bool> undoRedoInProgress { false };
    bool undoTransactionOpen = false;
    std::optional<StateSnapshot> undoBeforeState;

    JUCE_DECLARE_NON_COPYABLE (UndoTransactions)
};
