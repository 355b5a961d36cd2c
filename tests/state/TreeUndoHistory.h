#pragma once

#include "engine/SorvanelAudioProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

// The undo history as it was held before steps became snapshots: each step
// keeps two whole-state trees (some 67 KB). Kept as the reference that the
// compact steps are checked and measured against. It drives the processor
// only through its tree operations (captureFullState,
// isCurrentStateEquivalentTo, applyUndoSnapshot), in the order the processor's
// own history uses: begin captures, end captures again, compares and records
// deep copies of both, and the recording perform captures once more.
class TreeUndoHistory
{
public:
    explicit TreeUndoHistory (SorvanelAudioProcessor& processor);

    void begin (const juce::String& name);
    void end();
    void abandon();

    bool canUndo() const { return undoManager.canUndo(); }
    bool canRedo() const { return undoManager.canRedo(); }
    void undo();
    void redo();

    void clearHistory() { undoManager.clearUndoHistory(); }
    juce::StringArray getStepNames() const { return undoManager.getUndoDescriptions(); }

private:
    void runStep (bool redoStep);

    SorvanelAudioProcessor& processor;
    juce::UndoManager undoManager;
    bool stepRunning = false;
    bool transactionOpen = false;
    juce::ValueTree beforeState;
};
