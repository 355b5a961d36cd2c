#pragma once

#include "state/StateSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

class SorvanelAudioProcessor;

// One undo step: the full state before and after one transaction, each held
// as a StateSnapshot. Undo applies the first, perform (redo) the second; each
// step counts one unit and steps never merge.
class FullStateUndoAction : public juce::UndoableAction
{
public:
    FullStateUndoAction (SorvanelAudioProcessor& owner, const StateSnapshot& before, const StateSnapshot& after);
    ~FullStateUndoAction() override = default;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

    const StateSnapshot& getBeforeState() const noexcept { return before; }
    const StateSnapshot& getAfterState() const noexcept { return after; }

private:
    SorvanelAudioProcessor* owner;
    StateSnapshot before;
    StateSnapshot after;
    bool firstPerform = true;

    JUCE_DECLARE_NON_COPYABLE (FullStateUndoAction)
};
