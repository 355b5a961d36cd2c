/*
 * Records whole-state undo steps in a juce::UndoManager. begin captures the processor's state, and
 * end captures it again; only when the two trees differ does it perform a TreeStep holding deep
 * copies of both. The stepRunning flag ties runStep and begin together: while a step is applied,
 * begin does nothing, so the state changes made by that apply never open a transaction of their
 * own.
 */
#include "TreeUndoHistory.h"

namespace
{
class TreeStep : public juce::UndoableAction
{
public:
    TreeStep (SorvanelAudioProcessor& p, const juce::ValueTree& beforeState, const juce::ValueTree& afterState)
        : processor (p), before (beforeState.createCopy()), after (afterState.createCopy())
    {
    }

    bool perform() override
    {
        if (firstPerform)
        {
            firstPerform = false;
            // Only the perform that UndoManager::perform runs while recording can take this path:
            // the processor already matches the after tree, so it is not applied again.
            if (after.isValid() && processor.isCurrentStateEquivalentTo (after))
                return true;
        }
        return processor.applyUndoSnapshot (after);
    }

    bool undo() override { return processor.applyUndoSnapshot (before); }
    int getSizeInUnits() override { return 1; }

private:
    SorvanelAudioProcessor& processor;
    juce::ValueTree before, after;
    bool firstPerform = true;
};
} // namespace

TreeUndoHistory::TreeUndoHistory (SorvanelAudioProcessor& p) : processor (p) {}

void TreeUndoHistory::begin (const juce::String& name)
{
    // A second begin while a transaction is open keeps the first before-state, so nested begins
    // still make one step.
    if (stepRunning || transactionOpen)
        return;

    undoManager.beginNewTransaction (name);
    beforeState = processor.captureFullState();
    transactionOpen = true;
}

void TreeUndoHistory::end()
{
    if (! transactionOpen)
        return;

    const auto before = beforeState;
    beforeState = {};
    transactionOpen = false;

    if (! before.isValid())
        return;

    const auto after = processor.captureFullState();
    // == catches a shared tree cheaply, and isEquivalentTo compares contents, so an edit that
    // leaves every value as it was records no step.
    if (before == after || before.isEquivalentTo (after))
        return;

    undoManager.perform (new TreeStep (processor, before, after));
}

void TreeUndoHistory::abandon()
{
    beforeState = {};
    transactionOpen = false;
}

void TreeUndoHistory::undo() { runStep (false); }
void TreeUndoHistory::redo() { runStep (true); }

void TreeUndoHistory::runStep (bool redoStep)
{
    if (! (redoStep ? canRedo() : canUndo()) || stepRunning)
        return;

    // The processor's own undo also suppresses the modified flag around the
    // whole step; each apply suppresses it for itself, which is all a tree
    // step's apply needs.
    stepRunning = true;
    // A transaction still open, such as a drag, is dropped so that its later end records nothing
    // against the undone state.
    abandon();
    if (redoStep)
        undoManager.redo();
    else
        undoManager.undo();
    stepRunning = false;
}
