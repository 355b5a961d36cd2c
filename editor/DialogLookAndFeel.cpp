/*
 * Gives the menu bar's alert windows and dialogs a dark style. The constructor sets colour IDs for
 * alert windows, text editors and text buttons, and the overrides draw button backgrounds, choose
 * fonts and paint the alert box itself. Each time drawAlertBox paints, it also lays out the
 * window's text buttons through placeAlertButtons. That layout works in fractions of the window
 * size, so it scales with the window.
 */
#include "editor/DialogLookAndFeel.h"

#include "editor/Rounding.h"

namespace
{
constexpr float kCorner = 5.0f;
// Button geometry as fractions of the alert window: the top edge sits at 72% of its height and
// each button is 18% tall. A pair of buttons are 30% of the width each with a 3% gap between them,
// and a lone button is 34% wide.
constexpr float kButtonTop = 0.72f;
constexpr float kButtonHeight = 0.18f;
constexpr float kPairButtonWidth = 0.3f;
constexpr float kPairGap = 0.03f;
constexpr float kSingleButtonWidth = 0.34f;

const juce::Colour kButtonFill { 0xff181e24 };
const juce::Colour kButtonFillOver { 0xff30363b };
const juce::Colour kButtonFillDown { 0xff3b4045 };
const juce::Colour kOutline { 0xff384452 };
} // namespace

DialogLookAndFeel::DialogLookAndFeel()
{
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff12161b));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xdcd2e1eb));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff161c22));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffeff5ff));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::outlineColourId, kOutline);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff4eff24));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1c232b));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff26303a));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffeff5ff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffeff5ff));
}

void DialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The box is inset half a pixel so the 1 px outline falls on whole pixels. Each size is
    // clamped at zero, so a button under 1 px gives an empty box rather than a negative one.
    const juce::Rectangle<float> box (0.5f, 0.5f,
                                      juce::jmax (static_cast<float> (button.getWidth()) - 1.0f, 0.0f),
                                      juce::jmax (static_cast<float> (button.getHeight()) - 1.0f, 0.0f));

    g.setColour (shouldDrawButtonAsDown ? kButtonFillDown : shouldDrawButtonAsHighlighted ? kButtonFillOver : kButtonFill);
    g.fillRoundedRectangle (box, kCorner);
    g.setColour (kOutline);
    g.drawRoundedRectangle (box, kCorner, 1.0f);
}

juce::Font DialogLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font height is 90% of the button height, capped at 16: a 14 px button gets 12.6 and a 30
    // px button gets 16.
    return juce::Font (juce::jmin (0.9f * static_cast<float> (buttonHeight), 16.0f), juce::Font::bold);
}

juce::Font DialogLookAndFeel::getAlertWindowTitleFont() { return juce::Font (20.0f, juce::Font::bold); }

juce::Font DialogLookAndFeel::getAlertWindowMessageFont() { return juce::Font (16.0f, juce::Font::plain); }

juce::Array<juce::Rectangle<int>> DialogLookAndFeel::placeAlertButtons (int numButtons, int width, int height)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    juce::Array<juce::Rectangle<int>> placed;

    // With more than two buttons, only two rectangles are made, so only the first two buttons get
    // placed. Zero or negative counts return an empty array. For a 400 x 200 window, each button
    // of a pair is 120 wide and the half gap is 6, so the boxes start at x 74 and 206, at y 144,
    // 36 tall.
    if (numButtons >= 2)
    {
        const auto buttonWidth = kPairButtonWidth * w;
        const auto halfGap = 0.5f * kPairGap * w;
        placed.add (roundedBounds (0.5f * w - buttonWidth - halfGap, kButtonTop * h, buttonWidth, kButtonHeight * h));
        placed.add (roundedBounds (0.5f * w + halfGap, kButtonTop * h, buttonWidth, kButtonHeight * h));
    }
    else if (numButtons == 1)
    {
        const auto buttonWidth = kSingleButtonWidth * w;
        // For a 400 px wide window, the lone button is 136 wide and starts at x 132.
        placed.add (roundedBounds ((w - buttonWidth) * 0.5f, kButtonTop * h, buttonWidth, kButtonHeight * h));
    }

    return placed;
}

void DialogLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    // Buttons are collected by type in child order. The loop below runs over placed.size(), which
    // is at most two and never more than buttons.size(), so indexing buttons stays in range.
    juce::Array<juce::TextButton*> buttons;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);

    const auto placed = placeAlertButtons (buttons.size(), alert.getWidth(), alert.getHeight());
    for (int i = 0; i < placed.size(); ++i)
    {
        buttons[i]->setBounds (placed[i]);
        // This runs on every paint and overrides, for placed buttons, the buttonColourId set in
        // the constructor.
        buttons[i]->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff27374d));
    }

    const auto bounds = alert.getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff131415), 0.0f, 0.0f,
                                             juce::Colour (0xff0e0f10), 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, kCorner);
    g.setColour (juce::Colour (0xffd2e1eb));
    g.drawRoundedRectangle (bounds, kCorner, 1.0f);

    const auto area = textArea.toFloat();
    // The text layout is centred horizontally in textArea and placed 10% of the area's height
    // below its top.
    textLayout.draw (g, { area.getX() + (area.getWidth() - textLayout.getWidth()) * 0.5f,
                          area.getY() + 0.1f * area.getHeight(),
                          textLayout.getWidth(), textLayout.getHeight() });
}
