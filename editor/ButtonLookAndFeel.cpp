/*
 * Draws the editor's text buttons as a rounded box with a vertical gradient and a thin outline,
 * with a caption sized to the button's height. A toggled button takes its fill, outline and text
 * colours from the owning GUI's palette. Untoggled buttons use the fixed colours below. The
 * disabled fill and text colours override toggling, but the outline does not: a toggled, disabled
 * button keeps its palette outline.
 */
#include "editor/SorvanelGUI.h"

namespace
{
constexpr float kCorner = 7.0f;
constexpr float kTextHeightOfButton = 0.38f;

const juce::Colour kBase { 0xbe080e16 };
const juce::Colour kDisabledBase { 0x73080c12 };
const juce::Colour kOutline { 0x18ffffff }, kDisabledOutline { 0x0cffffff };
const juce::Colour kText { 0xffe0ecf2 }, kDisabledText { 0x6eaab4be };
} // namespace

void SorvanelGUI::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto box = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto toggled = button.getToggleState();
    const auto enabled = button.isEnabled();

    // The toggled fill is palette entry 2 at a fixed alpha. Pressing brightens the base by 0.1 and
    // hovering by 0.05; when both hold, pressing wins.
    auto base = toggled ? owner.palette[2].withAlpha (static_cast<juce::uint8> (0xcc)) : kBase;
    if (! enabled)
        base = kDisabledBase;
    else if (shouldDrawButtonAsDown)
        base = base.brighter (0.1f);
    else if (shouldDrawButtonAsHighlighted)
        base = base.brighter (0.05f);

    // The gradient runs from 8% brighter at the top to 12% darker at the box's bottom edge, so one
    // base colour gives the shading in every state.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), 0.5f, 0.5f, base.darker (0.12f), 0.5f, box.getBottom(), false));
    g.fillRoundedRectangle (box, kCorner);

    g.setColour (toggled ? owner.palette[0].withAlpha (static_cast<juce::uint8> (0xd1)) : enabled ? kOutline : kDisabledOutline);
    g.drawRoundedRectangle (box, kCorner, 1.0f);
}

void SorvanelGUI::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto toggled = button.getToggleState();
    g.setColour (! button.isEnabled() ? kDisabledText : toggled ? owner.palette[11] : kText);
    // The text height is 38% of the button height, e.g. 11.4 px on a 30 px button, and toggled
    // captions are bold. Fitting to one line keeps a long caption from wrapping.
    g.setFont (juce::Font (kTextHeightOfButton * static_cast<float> (button.getHeight()),
                           toggled ? juce::Font::bold : juce::Font::plain));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}
