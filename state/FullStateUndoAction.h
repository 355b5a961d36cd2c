#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SorvanelAudioProcessor;

// One undo step: the full state before and after one transaction. Undo
// applies the first, perform (redo) the second; each step counts one unit and
// steps never merge.
class FullStateUndoAction : public juce::UndoableAction
{
public:
    FullStateUndoAction (SorvanelAudioProcessor& owner, const juce::ValueTree& before, const juce::ValueTree& after);
    ~FullStateUndoAction() override = default;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

    const juce::ValueTree& getBeforeState() const noexcept { return before; }
    const juce::ValueTree& getAfterState() const noexcept { return after; }

private:
    SorvanelAudioProcessor* owner;
    juce::ValueTree before;
    juce::ValueTree after;
    bool firstPerform = true;

    JUCE_DECLARE_NON_COPYABLE (FullStateUndoAction)
};
