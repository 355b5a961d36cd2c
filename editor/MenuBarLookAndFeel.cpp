/*
 * Draws the menu bar's popup menus: a framed gradient background, rows whose sizes follow the
 * bar's height, bold text for ticked items, and upper-case section headers. The "Make Default"
 * item is found by its text and drawn with its own checkbox. setSizesFromBarHeight must run before
 * a menu is measured, because both the item fonts and the row heights come from it.
 */
#include "editor/MenuBarLookAndFeel.h"

#include "editor/Rounding.h"

namespace
{
constexpr int kSeparatorHeight = 6;
constexpr int kSeparatorInset = 8;
constexpr int kTextInset = 12;
constexpr int kHeaderInset = 10;
constexpr float kCheckBoxMaxSide = 18.0f;
constexpr float kCheckBoxCorner = 4.0f;

const juce::Colour kCheckedText { 0xf0f5faff };
const juce::Colour kUncheckedText { 0x84b4c2d4 };

bool isMakeDefaultItem (const juce::String& text) { return text.equalsIgnoreCase ("Make Default"); }
} // namespace

// For example, a 40-pixel bar gives an item font of 11.2, a header font of 12.8 and rows 13 pixels
// high.
void MenuBarLookAndFeel::setSizesFromBarHeight (float barHeight)
{
    itemFontHeight = 0.28f * barHeight;
    headerFontHeight = 0.32f * barHeight;
    itemHeight = roundHalfAway (0.33f * barHeight);
}

void MenuBarLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // Filled 1 pixel in from each edge. jmax keeps the sizes at zero instead of negative for tiny
    // menus.
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101112), 0.0f, 0.0f, juce::Colour (0xff0f1011), 0.0f, h, false));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff384452));
    g.drawRoundedRectangle (area, 0.0f, 1.0f);
    g.setColour (juce::Colour (0xb44e4f51));
    // A second frame, 3 pixels inside the edge.
    g.drawRoundedRectangle ({ 3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) }, 0.0f, 1.0f);
}

void MenuBarLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String&, const juce::Drawable*,
                                            const juce::Colour*)
{
    // A separator is a 1-pixel line across the middle of its area, inset 8 pixels from each side.
    // It is skipped when the area is too narrow for it.
    if (isSeparator)
    {
        const auto x1 = area.getX() + kSeparatorInset;
        const auto x2 = area.getRight() - kSeparatorInset;
        g.setColour (juce::Colour (0xff2a333d));
        if (x2 > x1)
            g.fillRect (x1, area.getY() + area.getHeight() / 2, x2 - x1, 1);
        return;
    }

    // The row is inset 4 pixels horizontally and 1 vertically; the highlight fills exactly this
    // row.
    const juce::Rectangle<int> row (area.getX() + 4, area.getY() + 1,
                                    juce::jmax (area.getWidth() - 8, 0), juce::jmax (area.getHeight() - 2, 0));
    // The checkbox item is recognised only by its text, ignoring case, so the label added in
    // buildDisplaySizeMenu must keep that wording. For example, an area 30 pixels high reserves 27
    // pixels for the box.
    const auto makeDefault = isMakeDefaultItem (text);
    const auto boxAllowance = makeDefault ? roundHalfAway (0.9f * static_cast<float> (area.getHeight())) : 0;

    if (isHighlighted)
    {
        g.setColour (juce::Colour (0x28ffffff));
        g.fillRect (row);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (juce::Colour (0xf0e6eef2));
    }

    // A ticked item shows only in bold; "Make Default" draws its own box.
    g.setFont (juce::Font (itemFontHeight, isTicked ? juce::Font::bold : juce::Font::plain));

    auto textArea = juce::Rectangle<int> (row.getX() + kTextInset, row.getY(),
                                          juce::jmax (row.getWidth() - 2 * kTextInset, 0), row.getHeight());

    if (makeDefault)
    {
        // The side is capped at 18 pixels. For example, a row 28 pixels high gives a box of about
        // 14.6.
        const auto side = juce::jmin (kCheckBoxMaxSide, 0.52f * static_cast<float> (row.getHeight()));
        const juce::Rectangle<float> box (static_cast<float> (textArea.getX()),
                                          static_cast<float> (row.getY() + row.getHeight() / 2) - side / 2.0f,
                                          side, side);

        g.setColour (juce::Colour (isTicked ? 0x34ffffffu : 0x14ffffffu));
        g.fillRoundedRectangle (box, kCheckBoxCorner);
        g.setColour (isTicked ? juce::Colour (0xdcb4c2d4) : kUncheckedText);
        g.drawRoundedRectangle (box, kCheckBoxCorner, 1.1f);

        if (isTicked)
        {
            juce::Path check;
            // The tick mark is drawn as fractions of the box side, so it scales with the box.
            check.startNewSubPath (box.getX() + 0.22f * side, box.getY() + 0.5f * side);
            check.lineTo (box.getX() + 0.43f * side, box.getY() + 0.78f * side);
            check.lineTo (box.getX() + 0.82f * side, box.getY() + 0.24f * side);
            g.setColour (kCheckedText);
            g.strokePath (check, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (isTicked ? kCheckedText : kUncheckedText);
        // The text starts after the box allowance, never moving past the text area's own width.
        textArea.removeFromLeft (juce::jmin (boxAllowance, textArea.getWidth()));
    }

    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        // The chevron's point sits 12.5 pixels left of the row's right edge, centred vertically.
        const auto cx = static_cast<float> (row.getRight() - 14);
        const auto cy = static_cast<float> (row.getY() + row.getHeight() / 2);
        juce::Path chevron;
        chevron.startNewSubPath (cx - 3.0f, cy - 4.0f);
        chevron.lineTo (cx + 1.5f, cy);
        chevron.lineTo (cx - 3.0f, cy + 4.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }
}

void MenuBarLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (headerFontHeight, juce::Font::bold));
    // Header text is upper-cased and inset 10 pixels on each side, centred vertically.
    g.drawText (sectionName.toUpperCase(),
                juce::Rectangle<int> (area.getX() + kHeaderInset, area.getY(),
                                      juce::jmax (area.getWidth() - 2 * kHeaderInset, 0), area.getHeight()),
                juce::Justification::centredLeft, true);
}

// Uses the same item font height as the rows, so text is measured with the size it is drawn in.
juce::Font MenuBarLookAndFeel::getPopupMenuFont() { return juce::Font (itemFontHeight, juce::Font::plain); }

void MenuBarLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    // The base class still supplies the ideal width; only the height is replaced.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // The rows follow the bar's height, whatever the menu's options ask.
    idealHeight = isSeparator ? kSeparatorHeight : itemHeight;
}
