#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark style of the menu bar's dialogs and message boxes.
class DialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DialogLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    // Where the buttons of an alert window of the given size go, in the order
    // they were added; empty for no buttons, and only the first two when there are more.
    static juce::Array<juce::Rectangle<int>> placeAlertButtons (int numButtons, int width, int height);
};
