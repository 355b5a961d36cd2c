/*
 * Draws the rotary knobs: a drop shadow, a gradient body, a darker inner disc with highlight and
 * edge rings, a track arc with eleven ticks, a value arc, and a rounded pointer. The value arc
 * runs from the start angle to the current angle, and the pointer is rotated to that angle.
 * geometryFor derives every size from the dial's side, so the drawing scales with the slider. With
 * power off, the value arc and pointer use dim fixed colours instead of the palette.
 */
#include "editor/SorvanelGUI.h"

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
// Angles run clockwise from twelve o'clock. The sweep starts at 1.2π (216°) and ends at 2.8π (144°
// after a full turn), leaving the gap at the bottom.
constexpr float kArcStart = 1.2f * kPi;
constexpr float kArcSpan = 1.6f * kPi;
// Eleven ticks give ten steps of 0.16π (28.8°) across the span.
constexpr int kNumTicks = 11;

// Proportions of the dial's side s, or of the inner disc's side d for the pointer.
constexpr float kInsetOfAreaWidth = 0.07f;
constexpr float kArcRadius = 0.48f, kTickOuter = 0.552f;
constexpr float kInnerDiscInset = 0.12f;
constexpr float kShadowDrop = 0.05f;
constexpr float kTrackWidth = 0.032f, kGlowWidth = 0.075f, kArcWidth = 0.024f;
constexpr float kPointerStart = 0.01f, kPointerEnd = 0.37f;
constexpr float kPointerHalfWidth = 1.7f, kPointerCorner = 1.4f;

const juce::Colour kShadow { 0x47000000 };
const juce::Colour kBodyTop { 0xff48667e }, kBodyBottom { 0xff080e14 };
const juce::Colour kDiscTop { 0xff141f2a }, kDiscBottom { 0xff03070b };
const juce::Colour kDiscHighlight { 0x12ffffff }, kDiscEdge { 0x5f000000 };
const juce::Colour kTrack { 0xff273f52 };
const juce::Colour kTick { 0xffd7eefc };
const juce::Colour kArcUnlit { 0x375a6e7e };
const juce::Colour kPointerShadow { 0x5a000000 };
const juce::Colour kPointerLit { 0xffe8f6ff }, kPointerUnlit { 0x69c8d2dc };

juce::PathStrokeType stroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return path;
}
} // namespace

SorvanelGUI::RotaryLookAndFeel::Geometry SorvanelGUI::RotaryLookAndFeel::geometryFor (juce::Rectangle<float> area)
{
    Geometry geometry;
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto inset = kInsetOfAreaWidth * area.getWidth();
    // Example: a 100x80 area gives m = 80, inset = 7 (from the width, not m) and s = 66. The knob
    // then sits 17 pixels from the left and 7 from the top.
    const auto s = juce::jmax (m - 2.0f * inset, 0.0f);

    geometry.side = s;
    geometry.knob = { area.getX() + (area.getWidth() - m) / 2.0f + inset, area.getY() + (area.getHeight() - m) / 2.0f + inset, s, s };
    geometry.centre = geometry.knob.getCentre();
    // The disc is 0.12 s in from each side, so its side is 0.76 s.
    geometry.innerDisc = geometry.knob.reduced (kInnerDiscInset * s);
    geometry.arcRadius = kArcRadius * s;
    // Ticks start on the arc and reach outward to 0.552 s.
    geometry.tickInnerRadius = kArcRadius * s;
    geometry.tickOuterRadius = kTickOuter * s;
    geometry.trackWidth = kTrackWidth * s;
    geometry.glowWidth = kGlowWidth * s;
    geometry.arcWidth = kArcWidth * s;
    geometry.pointerStart = kPointerStart * geometry.innerDisc.getWidth();
    geometry.pointerEnd = kPointerEnd * geometry.innerDisc.getWidth();
    return geometry;
}

// Position 0 gives 1.2π, 1 gives 2.8π, and 0.5 gives 2π, straight up.
float SorvanelGUI::RotaryLookAndFeel::valueAngle (float sliderPosition) { return kArcStart + sliderPosition * kArcSpan; }

void SorvanelGUI::RotaryLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                       float sliderPosition, float, float, juce::Slider&)
{
    const auto geo = geometryFor (juce::Rectangle<int> (x, y, width, height).toFloat());
    const auto& knob = geo.knob;
    const auto& disc = geo.innerDisc;
    const auto on = owner.audioProcessor.isPowerOn();
    const auto angle = valueAngle (sliderPosition);

    g.setColour (kShadow);
    g.fillEllipse (knob.translated (0.0f, kShadowDrop * geo.side));

    g.setGradientFill (juce::ColourGradient (kBodyTop, knob.getTopLeft(), kBodyBottom, knob.getBottomRight(), false));
    g.fillEllipse (knob);

    // The disc's gradient runs straight down, while the body's runs diagonally.
    g.setGradientFill (juce::ColourGradient (kDiscTop, disc.getTopLeft(), kDiscBottom, disc.getBottomLeft(), false));
    g.fillEllipse (disc);

    g.setColour (kDiscHighlight);
    g.drawEllipse (disc.reduced (1.0f), 1.0f);
    g.setColour (kDiscEdge);
    g.drawEllipse (disc.expanded (0.5f), 1.0f);

    g.setColour (kTrack);
    g.strokePath (arc (geo.centre, geo.arcRadius, kArcStart, kArcStart + kArcSpan), stroke (geo.trackWidth));

    for (int i = 0; i < kNumTicks; ++i)
    {
        const auto tickAngle = kArcStart + static_cast<float> (i) * kArcSpan / static_cast<float> (kNumTicks - 1);
        // Ticks 0, 5 and 10 are major: both ends and the middle.
        const auto isMajor = i % 5 == 0;
        juce::Path tick;
        tick.startNewSubPath (geo.centre.getPointOnCircumference (geo.tickInnerRadius, tickAngle));
        tick.lineTo (geo.centre.getPointOnCircumference (geo.tickOuterRadius, tickAngle));
        g.setColour (kTick.withAlpha (static_cast<juce::uint8> (isMajor ? 0xaa : 0x76)));
        g.strokePath (tick, stroke (isMajor ? 1.8f : 1.25f));
    }

    // At position 0 the angle equals kArcStart, so no value arc is drawn.
    if (angle > kArcStart)
    {
        const auto valueArc = arc (geo.centre, geo.arcRadius, kArcStart, angle);
        if (on)
        {
            g.setColour (owner.palette[0].withAlpha (static_cast<juce::uint8> (0x33)));
            g.strokePath (valueArc, stroke (geo.glowWidth));
            g.setColour (owner.palette[1].withAlpha (static_cast<juce::uint8> (0xf2)));
            g.strokePath (valueArc, stroke (geo.arcWidth));
        }
        else
        {
            g.setColour (kArcUnlit);
            g.strokePath (valueArc, stroke (geo.arcWidth));
        }
    }

    const auto d = disc.getWidth();
    juce::Path pointer;
    // The pointer is built pointing up around the origin, from -0.37 d to -0.01 d on the y axis.
    // Its width is a fixed 3.4 pixels and does not scale. It is rotated by the angle and then
    // moved to the disc's centre.
    pointer.addRoundedRectangle (-kPointerHalfWidth, -kPointerEnd * d, 2.0f * kPointerHalfWidth,
                                 (kPointerEnd - kPointerStart) * d, kPointerCorner);
    const auto toDial = juce::AffineTransform::rotation (angle).translated (disc.getCentre());

    g.setColour (kPointerShadow);
    // The shadow is the same pointer offset 0.8 pixels right and 1 pixel down.
    g.fillPath (pointer, toDial.translated (0.8f, 1.0f));
    g.setColour (on ? kPointerLit : kPointerUnlit);
    g.fillPath (pointer, toDial);
}
