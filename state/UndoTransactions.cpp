/*
 * Brackets each user edit between begin and end on a juce::UndoManager. begin takes a snapshot,
 * and end takes another and records a FullStateUndoAction only when the two differ. undo and redo
 * go through runStep, which drops any open bracket, keeps the modified flag suppressed around the
 * manager's step and refuses to run inside itself. The applySnapshot overloads apply a state, as a
 * tree or a snapshot, with the flag suppressed.
 */
#include "state/UndoTransactions.h"

#include "engine/SorvanelAudioProcessor.h"
#include "state/FullStateUndoAction.h"
#include "state/PresetStatus.h"

namespace
{
// An undo or redo applies with the modified flag suppressed and leaves the
// suppression as it found it.
template <typename Apply>
bool applySuppressed (PresetStatus& presetStatus, Apply&& apply)
{
    // The previous setting is restored rather than cleared, so a call made while runStep already
    // suppresses the flag leaves it on for runStep to end.
    const auto wasSuppressed = presetStatus.isModifiedFlagSuppressed();
    presetStatus.setModifiedFlagSuppressed (true);
    const auto applied = apply();
    presetStatus.setModifiedFlagSuppressed (wasSuppressed);
    return applied;
}
} // namespace

UndoTransactions::UndoTransactions (SorvanelAudioProcessor& ownerToUse, PresetStatus& statusToUse)
    : owner (ownerToUse), presetStatus (statusToUse)
{
}

void UndoTransactions::begin (const juce::String& name)
{
    if (undoRedoInProgress.load() || undoTransactionOpen)
        return;

    undoManager.beginNewTransaction (name);
    undoBeforeState = owner.captureStateSnapshot();
    undoTransactionOpen = true;
}

void UndoTransactions::end()
{
    if (! undoTransactionOpen)
        return;

    // Moving from an optional leaves it engaged with a moved-from snapshot, so the reset is what
    // marks it empty.
    const auto before = std::move (undoBeforeState);
    undoBeforeState.reset();
    undoTransactionOpen = false;

    if (! before.has_value())
        return;

    const auto after = owner.captureStateSnapshot();
    // An edit that ends where it began, such as a knob dragged out and back, records nothing.
    if (before->isEquivalentTo (after))
        return;

    undoManager.perform (new FullStateUndoAction (owner, *before, after));
}

void UndoTransactions::abandon()
{
    undoBeforeState.reset();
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

    // exchange sets the flag and returns its old value in one step, so a call made while a step is
    // running returns here.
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
    // ValueTree's == only checks whether both refer to the same shared object, a quick pass before
    // the deep comparison.
    return state == current || state.isEquivalentTo (current);
}

bool UndoTransactions::isCurrentStateEquivalentTo (const StateSnapshot& state)
{
    return owner.captureStateSnapshot().isEquivalentTo (state);
}

bool UndoTransactions::applySnapshot (const juce::ValueTree& state)
{
    if (! state.isValid())
        return false;

    return applySuppressed (presetStatus, [&] { return owner.applyFullState (state, true); });
}

bool UndoTransactions::applySnapshot (const StateSnapshot& state)
{
    return applySuppressed (presetStatus, [&] { return owner.applyFullState (state, true); });
}

juce::StringArray UndoTransactions::getStepNames() const { return undoManager.getUndoDescriptions(); }
