/*
 * Tests IconButton by painting it straight into a transparent ARGB image through paintButton and
 * reading the pixels back, so no window or message loop is needed. Each case sets the size, icon
 * kind or drawable, text and hover option, then checks one pixel's colour, the strongest alpha, or
 * whether two paints are identical. The local sameImages compares pixels without checking sizes;
 * every pair compared here comes from one button at one size.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// The image starts cleared to transparent at the button's size, so any alpha above zero was
// painted by the button; highlighted and down go straight to paintButton.
juce::Image paint (IconButton& button, bool highlighted = false, bool down = false)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

// Strongest alpha over every pixel: 0 means the button painted nothing, and 255 means some pixel
// is fully opaque.
int maxAlpha (const juce::Image& image)
{
    int alpha = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = juce::jmax (alpha, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
    return alpha;
}

// Reads b at a's coordinates, so b must be at least as large as a; callers pass two paints of one
// button.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// A plain 10 x 10 red square, so a drawn icon shows up as exact red pixels that the tests can look
// for.
std::unique_ptr<juce::Drawable> squareIcon()
{
    auto square = std::make_unique<juce::DrawableRectangle>();
    square->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    square->setFill (juce::Colours::red);
    return square;
}
} // namespace

TEST (IconButtonTest, TextSwitchesBetweenTextBoxAndIcon)
{
    IconButton button ("Preset");
    button.setSize (120, 40);
    button.setIconKind (IconButton::IconKind::gear);

    button.setText ("Save");
    const auto boxed = paint (button);
    EXPECT_EQ (boxed.getPixelAt (4, 20), juce::Colour (0xff181e24)); // inside the box, left of the text

    // Clearing the text goes back to the gear icon and leaves (4, 20) transparent; the same text
    // set again must give an identical picture, so nothing from the icon lingers.
    button.setText ({});
    EXPECT_EQ (paint (button).getPixelAt (4, 20).getAlpha(), 0);

    button.setText ("Save");
    EXPECT_TRUE (sameImages (paint (button), boxed));
}

TEST (IconButtonTest, DisabledArrowDrawsAtAThirdOfItsStrength)
{
    juce::Component parent;
    IconButton undo ("Undo");
    parent.addAndMakeVisible (undo);
    undo.setSize (42, 42);
    undo.setIconKind (IconButton::IconKind::undo);

    EXPECT_EQ (maxAlpha (paint (undo)), 255);
    undo.setEnabled (false);
    const auto disabled = paint (undo, true, false);
    // The strongest pixel is the arrow over its own shadow, both at 35 %.
    const auto arrow = 0.35 * 255.0, shadow = 0.35 * 0.3 * 255.0;
    // Alpha over-compositing with arrow = 89.25 and shadow = 26.775 gives 89.25 + 26.775 × (1 −
    // 0.35) ≈ 106.65, allowed to be off by 2 for rounding.
    EXPECT_NEAR (maxAlpha (disabled), arrow + shadow * (1.0 - arrow / 255.0), 2.0);

    // Highlighted or not, a disabled arrow never fills its frame.
    EXPECT_TRUE (sameImages (disabled, paint (undo, false, false)));
}

TEST (IconButtonTest, DrawableIconKeepsFullStrengthWhenDisabled)
{
    IconButton settings ("Settings");
    settings.setSize (51, 51);
    settings.setIcon (squareIcon());
    settings.setDrawHoverBackground (false);

    // A drawable icon paints the same whether enabled or disabled, unlike the built-in arrow, and
    // its centre pixel is the square's pure red.
    const auto enabled = paint (settings);
    settings.setEnabled (false);
    EXPECT_TRUE (sameImages (paint (settings), enabled));
    EXPECT_EQ (enabled.getPixelAt (25, 25), juce::Colours::red);
}

TEST (IconButtonTest, HoverHighlightOnlyWhenAsked)
{
    IconButton button ("Settings");
    button.setSize (40, 40);

    // The ellipse's middle shows its fill alone.
    EXPECT_EQ (paint (button, true, false).getPixelAt (20, 20).getAlpha(), 40);
    // Pressed as well as highlighted, the fill alpha rises from 40 to 60; neither highlighted nor
    // pressed, nothing is painted at all.
    EXPECT_EQ (paint (button, true, true).getPixelAt (20, 20).getAlpha(), 60);
    EXPECT_EQ (maxAlpha (paint (button, false, false)), 0);

    button.setDrawHoverBackground (false);
    // With the hover background turned off, even a highlighted paint stays fully transparent.
    EXPECT_EQ (maxAlpha (paint (button, true, false)), 0);
}

TEST (IconButtonTest, FixedIconSizeIsClippedToTheButton)
{
    IconButton button ("Settings");
    button.setSize (50, 50);
    button.setDrawHoverBackground (false);
    button.setIcon (squareIcon());
    // The requested icon is four times the button's size; the checks below show the drawing is cut
    // to the content area instead of reaching the button's edges.
    button.setFixedIconSize (200.0f, 200.0f);

    const auto image = paint (button);
    EXPECT_EQ (image.getPixelAt (2, 25), juce::Colours::red);   // fills the content area, 3 % in
    EXPECT_EQ (image.getPixelAt (0, 25).getAlpha(), 0);         // and no further
    EXPECT_EQ (image.getPixelAt (49, 25).getAlpha(), 0);
}

TEST (IconButtonTest, WideTextKeepsClearOfTheRightEdge)
{
    IconButton button ("Preset");
    button.setSize (60, 30);
    button.setText ("A preset with a very long name indeed");

    // The text colour must not appear in the rightmost six columns (rows 2 to 27), so long text
    // stops short of the edge.
    const auto image = paint (button);
    const auto textColour = juce::Colour (0xffdce6f0);
    for (int y = 2; y < 28; ++y)
        for (int x = 54; x < 60; ++x)
            EXPECT_NE (image.getPixelAt (x, y), textColour) << x << "," << y;
}
