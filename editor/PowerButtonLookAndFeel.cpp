/*
 * Draws the power toggle as a rounded square. The body gradient is chosen by pressed, hovered or
 * resting state, an inner plate is lighter when on, and on top come a power symbol and an outline.
 * The symbol is an open arc with a vertical stroke from the icon's top to just below its centre.
 * When on, the symbol and outline use palette colours; when off, they use fixed greys, with the
 * symbol stronger on hover.
 */
#include "editor/SorvanelGUI.h"

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kCorner = 11.0f, kPlateCorner = 9.0f;
constexpr float kSymbolInsetX = 0.27f, kSymbolInsetY = 0.24f;
// JUCE measures arc angles clockwise from twelve o'clock, so 0.18π to 1.82π leaves the gap at the
// top, where the vertical stroke goes.
constexpr float kSymbolArcFrom = 0.18f * kPi, kSymbolArcTo = 1.82f * kPi;

// Body gradients, top-left to bottom-right: pressed, hovered, resting.
constexpr juce::uint32 kBodyDown[] = { 0xff2c3642, 0xff12181f };
constexpr juce::uint32 kBodyOver[] = { 0xff2a333e, 0xff11171e };
constexpr juce::uint32 kBodyUp[] = { 0xff242c36, 0xff0f141b };

const juce::Colour kPlateOn { 0x1affffff }, kPlateOff { 0x0cffffff };
const juce::Colour kSymbolOff { 0xffd2dce4 };
const juce::Colour kOutlineOff { 0x14ffffff };
} // namespace

void SorvanelGUI::PowerButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The 1.2-pixel outline is centred on the box edge, so shrinking the box by one pixel keeps it
    // inside the component.
    const auto box = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto on = button.getToggleState();

    const auto* body = shouldDrawButtonAsDown ? kBodyDown : shouldDrawButtonAsHighlighted ? kBodyOver : kBodyUp;
    g.setGradientFill (juce::ColourGradient (juce::Colour (body[0]), box.getTopLeft(), juce::Colour (body[1]), box.getBottomRight(), false));
    g.fillRoundedRectangle (box, kCorner);

    g.setColour (on ? kPlateOn : kPlateOff);
    g.fillRoundedRectangle (box.reduced (2.5f), kPlateCorner);

    // For a 40x40 button, box is 38x38. Icon is inset 10.26 and 9.12 on each side, giving
    // 17.48x19.76. Thickness is max(1.92, 1.8) = 1.92, and radius is 0.46 * 17.48 ≈ 8.04.
    const auto icon = box.reduced (kSymbolInsetX * box.getWidth(), kSymbolInsetY * box.getHeight());
    const auto thickness = juce::jmax (0.11f * icon.getWidth(), 1.8f);
    const auto radius = 0.46f * juce::jmin (icon.getWidth(), icon.getHeight());
    const auto centre = icon.getCentre();

    juce::Path symbol;
    symbol.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, kSymbolArcFrom, kSymbolArcTo, true);
    // The icon's half height (9.88 in the example) is more than the radius, so the stroke starts
    // above the arc's top.
    symbol.startNewSubPath (centre.x, icon.getY());
    symbol.lineTo (centre.x, centre.y + 0.06f * radius);

    if (on)
        g.setColour (owner.palette[1].withAlpha (static_cast<juce::uint8> (0xfa)));
    else
        g.setColour (kSymbolOff.withAlpha (static_cast<juce::uint8> (shouldDrawButtonAsHighlighted ? 0xb8 : 0x8f)));
    g.strokePath (symbol, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (on ? owner.palette[0].withAlpha (static_cast<juce::uint8> (0x7a)) : kOutlineOff);
    g.drawRoundedRectangle (box, kCorner, 1.2f);
}
