#pragma once

#include "editor/SorvanelGUI.h"

// The stage on which the voices stand, inside the main panel's stage area.
class SorvanelGUI::StageView : public juce::Component
{
public:
    explicit StageView (SorvanelGUI& ownerPanel);

private:
    [[maybe_unused]] SorvanelGUI& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageView)
};
