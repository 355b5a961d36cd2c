#include "state/UndoTransactions.h"

#include "engine/SorvanelAudioProcessor.h"
#include "state/FullStateUndoAction.h"
#include "state/PresetStatus.h"

UndoTransactions::UndoTransactions (SorvanelAudioProcessor& ownerToUse, PresetStatus& statusToUse)
    : owner (ownerToUse), presetStatus (statusToUse)
{
}

void UndoTransactions::begin (const juce::String& name)
{
    if (undoRedoInProgress.load() || undoTransactionOpen)
        return;

    undoManager.beginNewTransaction (name);
    undoBeforeState = owner.captureFullState();
    undoTransactionOpen = true;
}

void UndoTransactions::end()
{
    if (! undoTransactionOpen)
        return;

    const auto before = undoBeforeState;
    undoBeforeState = {};
    undoTransactionOpen = false;

    if (! before.isValid())
        return;

    const auto after = owner.captureFullState();
    if (before == after || before.isEquivalentTo (after))
        return;

    undoManager.perform (new FullStateUndoAction (owner, before, after));
}

void UndoTransactions::abandon()
{
    undoBeforeState = {};
    undoTransactionOpen = false;
}

bool UndoTransactions::canUndo() const { return undoManager.canUndo(); }
bool UndoTransactions::canRedo() const { return undoManager.canRedo(); }

void UndoTransactions::undo() { runStep (false); }
void UndoTransactions::redo() { runStep (true); }

void UndoTransactions::runStep (bool redoStep)
{
    if (! (redoStep ? canRedo() : canUndo()))
        return;

    if (undoRedoInProgress.exchange (true))
        return;

    abandon();
    presetStatus.setModifiedFlagSuppressed (true);

    if (redoStep)
        undoManager.redo();
    else
        undoManager.undo();

    presetStatus.setModifiedFlagSuppressed (false);
    undoRedoInProgress.store (false);
}

void UndoTransactions::clearHistory() { undoManager.clearUndoHistory(); }

bool UndoTransactions::isCurrentStateEquivalentTo (const juce::ValueTree& state)
{
    if (! state.isValid())
        return false;
    const auto current = owner.captureFullState();
    return state == current || state.isEquivalentTo (current);
}

bool UndoTransactions::applySnapshot (const juce::ValueTree& state)
{
    if (! state.isValid())
        return false;

    const auto wasSuppressed = presetStatus.isModifiedFlagSuppressed();
    presetStatus.setModifiedFlagSuppressed (true);
    const auto applied = owner.applyFullState (state, true);
    presetStatus.setModifiedFlagSuppressed (wasSuppressed);
    return applied;
}

juce::StringArray UndoTransactions::getStepNames() const { return undoManager.getUndoDescriptions(); }
