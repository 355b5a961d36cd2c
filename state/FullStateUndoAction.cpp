#include "state/FullStateUndoAction.h"

#include "engine/SorvanelAudioProcessor.h"

FullStateUndoAction::FullStateUndoAction (SorvanelAudioProcessor& ownerToUse, const StateSnapshot& beforeState,
                                          const StateSnapshot& afterState)
    : owner (&ownerToUse), before (beforeState), after (afterState)
{
}

bool FullStateUndoAction::perform()
{
    if (firstPerform)
    {
        firstPerform = false;

        // Recording a step finds the processor already in the after-state:
        // nothing is applied, no parameter is touched, the engine keeps running.
        if (owner->isCurrentStateEquivalentTo (after))
            return true;
    }

    return owner->applyUndoSnapshot (after);
}

bool FullStateUndoAction::undo()
{
    return owner->applyUndoSnapshot (before);
}
