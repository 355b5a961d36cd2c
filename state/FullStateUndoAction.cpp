#include "state/FullStateUndoAction.h"

#include "engine/SorvanelAudioProcessor.h"

FullStateUndoAction::FullStateUndoAction (SorvanelAudioProcessor& ownerToUse, const juce::ValueTree& beforeState,
                                          const juce::ValueTree& afterState)
    : owner (&ownerToUse), before (beforeState.createCopy()), after (afterState.createCopy())
{
}

bool FullStateUndoAction::perform()
{
    if (firstPerform)
    {
        firstPerform = false;

        // Recording a step finds the processor already in the after-state:
        // nothing is applied, no parameter is touched, the engine keeps running.
        if (after.isValid() && owner->isCurrentStateEquivalentTo (after))
            return true;
    }

    return owner->applyUndoSnapshot (after);
}

bool FullStateUndoAction::undo()
{
    return owner->applyUndoSnapshot (before);
}
