#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider's value box: its first Label child, or null when it has none.
juce::Label* findValueBox (const juce::Slider& slider);

// A rotary knob whose value box survives colour changes. JUCE 7 rebuilds a
// slider's value box on every colour change, which drops the box's font and
// whatever the user is typing into it; this knob recolours the box in place.
class KnobSlider : public juce::Slider
{
public:
    KnobSlider() = default;

    juce::Label* getValueBox() const { return findValueBox (*this); }

    void colourChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};
