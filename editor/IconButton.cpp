/*
 * Paints the menu bar's push button in one of two modes, chosen on each paint. A non-empty text
 * draws a rounded dark box with bold, centred text. Otherwise the icon path draws an optional
 * round hover highlight, then either the owned drawable or the built-in gear or undo/redo arrow.
 * Each setter stores its value and repaints. A disabled button passes an opacity of 0.35 to each
 * drawing step, which scales colour alphas through withOpacity, and a fixed icon size overrides
 * the proportional sizing.
 */
#include "editor/IconButton.h"

#include "editor/Rounding.h"

#include <cmath>

namespace
{
constexpr float kDisabledOpacity = 0.35f;
constexpr float kBoxCorner = 5.0f;
constexpr float kTextRightMargin = 6.0f;
constexpr float kContentInset = 0.03f;
constexpr float kHoverInset = 0.08f;
constexpr float kDrawableIconSide = 0.62f;
constexpr float kGearSide = 0.64f;
constexpr float kArrowFrameInset = 0.07f;
constexpr float kArrowIconSide = 0.57f;

const juce::Colour kBoxFill { 0xff181e24 };
const juce::Colour kBoxFillOver { 0xff30363b };
const juce::Colour kBoxFillDown { 0xff3b4045 };
const juce::Colour kBoxOutline { 0xff384452 };
const juce::Colour kForeground { 0xffdce6f0 };
const juce::Colour kFrameInnerOutline { 0xff445260 };

// A colour drawn by a dimmed button: its alpha scaled, rounded and capped.
juce::Colour withOpacity (juce::Colour colour, float opacity)
{
    // The alpha is rounded half away from zero and clamped to 0..255 before the uint8 cast; e.g.
    // alpha 255 at 0.35 gives 89.25, which rounds to 89.
    const auto alpha = juce::jmin (255, roundHalfAway (static_cast<float> (colour.getAlpha()) * opacity));
    return colour.withAlpha (static_cast<juce::uint8> (juce::jmax (0, alpha)));
}

juce::Colour whiteWithAlpha (int alpha) { return juce::Colour (static_cast<juce::uint8> (255), 255, 255, static_cast<juce::uint8> (alpha)); }

juce::Rectangle<float> centredBox (juce::Rectangle<float> area, float width, float height)
{
    // The box keeps its given size even when that is larger than the area, so it can extend past
    // the area's edges.
    return juce::Rectangle<float> (width, height).withCentre (area.getCentre());
}
} // namespace

IconButton::IconButton (const juce::String& name) : juce::Button (name) {}

void IconButton::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void IconButton::setIcon (std::unique_ptr<juce::Drawable> newIcon)
{
    icon = std::move (newIcon);
    repaint();
}

void IconButton::setIconKind (IconKind kind)
{
    iconKind = kind;
    repaint();
}

void IconButton::setFixedIconSize (float width, float height)
{
    useFixedIconSize = true;
    iconWidth = width;
    iconHeight = height;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto opacity = isEnabled() ? 1.0f : kDisabledOpacity;

    // Text wins: a button with both text and an icon draws only the text box.
    if (text.isNotEmpty())
        paintTextBox (g, opacity, highlighted, down);
    else
        paintIcon (g, opacity, highlighted, down);
}

void IconButton::paintTextBox (juce::Graphics& g, float opacity, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    g.setColour (withOpacity (down ? kBoxFillDown : highlighted ? kBoxFillOver : kBoxFill, opacity));
    g.fillRoundedRectangle (box, kBoxCorner);
    g.setColour (withOpacity (kBoxOutline, opacity));
    g.drawRoundedRectangle (box, kBoxCorner, 1.0f);

    // The font height is half of (height - 1), but at least 11: a 30 px button gets 14.5 and a 20
    // px one gets 11.
    const juce::Font font (juce::jmax (0.5f * (h - 1.0f), 11.0f), juce::Font::bold);
    g.setFont (font);
    g.setColour (withOpacity (kForeground, opacity));

    // Centred by its own width, so a text too wide for the box starts left of it.
    const auto x = roundHalfAway (w / 2.0f - font.getStringWidthFloat (text) / 2.0f);
    // The drawing area starts at x and ends 6 px short of the right edge, and the text stays on
    // one line.
    g.drawFittedText (text, x, 0, getWidth() - x - static_cast<int> (kTextRightMargin), getHeight(),
                      juce::Justification::centredLeft, 1, 0.0f);
}

void IconButton::paintIcon (juce::Graphics& g, float opacity, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The content is the bounds inset by 3% on each side; e.g. 100 x 40 becomes 94 x 37.6 at (3,
    // 1.2).
    const juce::Rectangle<float> content (kContentInset * w, kContentInset * h,
                                          juce::jmax (0.0f, (1.0f - 2.0f * kContentInset) * w),
                                          juce::jmax (0.0f, (1.0f - 2.0f * kContentInset) * h));

    // The hover disc appears only when the button is enabled and drawHoverBackground is set. It is
    // the content inset a further 8% per side, with a brighter fill and outline while pressed, and
    // its outline is at least 1 px thick.
    if ((highlighted || down) && isEnabled() && drawHoverBackground)
    {
        const auto hover = content.reduced (kHoverInset * content.getWidth(), kHoverInset * content.getHeight());
        g.setColour (withOpacity (whiteWithAlpha (down ? 60 : 40), opacity));
        g.fillEllipse (hover);
        g.setColour (withOpacity (juce::Colour (static_cast<juce::uint8> (0x82), 0x96, 0xaf, static_cast<juce::uint8> (down ? 120 : 82)), opacity));
        g.drawEllipse (hover, juce::jmax (0.03f * h, 1.0f));
    }

    if (icon != nullptr)
    {
        // A drawable icon keeps full strength on a disabled button.
        icon->drawWithin (g, iconBox (content, kDrawableIconSide), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    // With no drawable, the built-in kind decides. Undo and redo share paintArrow, and none draws
    // nothing beyond any hover disc.
    switch (iconKind)
    {
        case IconKind::gear: paintGear (g, content, opacity); break;
        case IconKind::undo:
        case IconKind::redo: paintArrow (g, content, opacity, highlighted, down); break;
        case IconKind::none: break;
    }
}

juce::Rectangle<float> IconButton::iconBox (juce::Rectangle<float> content, float sideOfContent) const
{
    // A fixed size is capped to the content on each axis. Otherwise the box is a square of
    // sideOfContent times the shorter content side, e.g. 0.62 of 37.6 px is about 23.3 px.
    if (useFixedIconSize)
        return centredBox (content, juce::jmin (content.getWidth(), iconWidth), juce::jmin (content.getHeight(), iconHeight));

    const auto side = sideOfContent * juce::jmin (content.getWidth(), content.getHeight());
    return centredBox (content, side, side);
}

void IconButton::paintGear (juce::Graphics& g, juce::Rectangle<float> content, float opacity)
{
    const auto box = iconBox (content, kGearSide);
    const auto centre = content.getCentre();
    // The ring radius is 42% of the box's shorter side and the filled hub is 46% of that radius,
    // both centred on the content's centre.
    const auto radius = 0.42f * juce::jmin (box.getWidth(), box.getHeight());

    g.setColour (withOpacity (kForeground, opacity));
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.6f);
    const auto hub = 0.46f * radius;
    g.fillEllipse (juce::Rectangle<float> (2.0f * hub, 2.0f * hub).withCentre (centre));

    // Eight teeth, 45 degrees apart starting on the positive x axis, each stroked from 0.76 to
    // 1.12 of the radius, so they cross the ring and stick out past it.
    for (int k = 0; k < 8; ++k)
    {
        const auto angle = static_cast<float> (k) * juce::MathConstants<float>::twoPi / 8.0f;
        const juce::Point<float> direction (std::cos (angle), std::sin (angle));
        g.drawLine ({ centre + direction * (0.76f * radius), centre + direction * (1.12f * radius) }, 1.5f);
    }
}

void IconButton::paintArrow (juce::Graphics& g, juce::Rectangle<float> content, float opacity, bool highlighted, bool down)
{
    // The frame is the largest centred square in the content, inset by 7% of its side on each
    // edge, so s is 86% of the shorter side; the corner and line width scale with s.
    const auto k = juce::jmin (content.getWidth(), content.getHeight());
    const auto frame = centredBox (content, k, k).reduced (kArrowFrameInset * k);
    const auto s = frame.getWidth();
    const auto corner = 0.18f * s;
    const auto lineWidth = 0.025f * s;
    const auto lit = highlighted && isEnabled();

    // The frame is filled only when lit (hovered and enabled), but its outline is always drawn in
    // this colour, which is brighter while pressed.
    g.setColour (withOpacity (whiteWithAlpha (down ? 60 : 40), opacity));
    if (lit)
        g.fillRoundedRectangle (frame, corner);
    g.drawRoundedRectangle (frame, corner, lineWidth);
    g.setColour (withOpacity (kFrameInnerOutline, (lit ? 0.78f : 0.54f) * opacity));
    g.drawRoundedRectangle (frame.reduced (0.0125f * s), corner, lineWidth);

    // A faint highlight bar sits just below the frame's top edge, 74% of s wide and centred.
    g.setColour (juce::Colours::white.withAlpha (0.065f * opacity));
    g.fillRoundedRectangle ({ frame.getX() + 0.13f * s, frame.getY() + 0.045f * s, 0.74f * s, 0.018f * s }, 0.009f * s);

    // A fixed icon size gives a square whose side is the smallest of s, the fixed width and the
    // fixed height; otherwise the side is 57% of s.
    const auto side = useFixedIconSize ? juce::jmin (s, iconWidth, iconHeight) : kArrowIconSide * s;
    const auto box = centredBox (frame, side, side);
    // Redo reuses the undo points with u flipped to 1 - u, which mirrors the arrow left to right
    // within the box.
    const auto mirrored = iconKind == IconKind::redo;
    const auto at = [&] (float u, float v)
    {
        return juce::Point<float> (box.getX() + (mirrored ? 1.0f - u : u) * side, box.getY() + v * side);
    };

    // The body curves up and leftward from the lower right and ends at (0.37, 0.34). The head is a
    // separate open chevron whose tip is at (0.15, 0.35), in unit coordinates with y pointing
    // down.
    juce::Path body;
    body.startNewSubPath (at (0.86f, 0.76f));
    body.cubicTo (at (0.88f, 0.54f), at (0.77f, 0.34f), at (0.55f, 0.30f));
    body.cubicTo (at (0.48f, 0.29f), at (0.42f, 0.30f), at (0.37f, 0.34f));

    juce::Path head;
    head.startNewSubPath (at (0.36f, 0.15f));
    head.lineTo (at (0.15f, 0.35f));
    head.lineTo (at (0.36f, 0.55f));

    const juce::PathStrokeType stroke (0.095f * side, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Both paths are first stroked in translucent black, shifted down by 2.5% of the side as a
    // shadow, then in the foreground colour, so the icon covers its shadow.
    const auto shadowOffset = juce::AffineTransform::translation (0.0f, 0.025f * side);

    g.setColour (juce::Colours::black.withAlpha (0.3f * opacity));
    g.strokePath (body, stroke, shadowOffset);
    g.strokePath (head, stroke, shadowOffset);

    g.setColour (withOpacity (kForeground, opacity));
    g.strokePath (body, stroke);
    g.strokePath (head, stroke);
}
