/*
 * Keeps a knob's existing value box when its colours change by copying the slider's text-box
 * colours onto that label, and onto any text editor open in it, instead of calling the base class.
 * When the slider has no label child, the base class's colourChanged runs as usual.
 */
#include "editor/KnobSlider.h"

juce::Label* findValueBox (const juce::Slider& slider)
{
    // The first Label among the children is taken, so a label added to the slider ahead of its
    // value box would be returned instead.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

void KnobSlider::colourChanged()
{
    auto* box = getValueBox();
    if (box == nullptr)
    {
        juce::Slider::colourChanged();
        return;
    }

    // The same colours the look-and-feel gives a new value box.
    const auto text = findColour (textBoxTextColourId);
    const auto background = findColour (textBoxBackgroundColourId);
    const auto outline = findColour (textBoxOutlineColourId);
    const auto highlight = findColour (textBoxHighlightColourId);

    box->setColour (juce::Label::textColourId, text);
    box->setColour (juce::Label::backgroundColourId, background);
    box->setColour (juce::Label::outlineColourId, outline);
    box->setColour (juce::TextEditor::textColourId, text);
    box->setColour (juce::TextEditor::backgroundColourId, background);
    box->setColour (juce::TextEditor::outlineColourId, outline);
    box->setColour (juce::TextEditor::highlightColourId, highlight);

    // An editor exists only while the user is typing in the box. Its colours and existing text are
    // recoloured in place, so the typing continues.
    if (auto* editor = box->getCurrentTextEditor())
    {
        editor->setColour (juce::TextEditor::textColourId, text);
        editor->setColour (juce::TextEditor::backgroundColourId, background);
        editor->setColour (juce::TextEditor::outlineColourId, outline);
        editor->setColour (juce::TextEditor::highlightColourId, highlight);
        editor->applyColourToAllText (text, true);
    }

    repaint();
}
