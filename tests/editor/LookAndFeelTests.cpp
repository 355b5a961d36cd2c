/*
 * Checks the menu and dialog look-and-feels by calling their sizing and drawing methods directly,
 * and checks the default typeface that the shared test environment installs. Menu items are
 * painted into fresh transparent images, so any alpha marks drawn ink. The dialog case builds a
 * real AlertWindow, snapshots it, and reads button bounds and colours from its children.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// Paints a pop-up menu item into a fresh image.
juce::Image paintMenuItem (MenuBarLookAndFeel& lf, const juce::String& text, bool ticked, int width = 200, int height = 30)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The item is never a separator here, is active and not highlighted, has no submenu, shortcut
    // text, icon or colour; only the text and the tick vary.
    lf.drawPopupMenuItem (g, { 0, 0, width, height }, false, true, false, ticked, false, text, {}, nullptr, nullptr);
    return image;
}

// Looks for any non-transparent pixel in columns x0 to x1 − 1, over all rows.
bool anyPixelInColumnRange (const juce::Image& image, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;
    return false;
}
} // namespace

TEST (MenuBarLookAndFeelTest, SizesFollowTheBarHeight)
{
    MenuBarLookAndFeel lf;
    EXPECT_FLOAT_EQ (lf.getItemFontHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lf.getHeaderFontHeight(), 13.0f);
    EXPECT_EQ (lf.getItemHeight(), 30);

    // A 60 px bar sets the item font to 0.28 × 60 = 16.8 and the header font to 0.32 × 60 = 19.2.
    // The item height drops from 30 to 20, so it does not grow with the bar as the fonts do.
    lf.setSizesFromBarHeight (60.0f);
    EXPECT_FLOAT_EQ (lf.getItemFontHeight(), 16.8f);
    EXPECT_FLOAT_EQ (lf.getHeaderFontHeight(), 19.2f);
    EXPECT_EQ (lf.getItemHeight(), 20);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 16.8f);

    int w = 0, h = 0;
    // A text item's ideal height is the item height of 20, whatever standard height is passed in;
    // a separator's is 6.
    lf.getIdealPopupMenuItemSize ("150%", false, 44, w, h);
    EXPECT_EQ (h, 20);
    EXPECT_GT (w, 0);
    lf.getIdealPopupMenuItemSize ({}, true, 44, w, h);
    EXPECT_EQ (h, 6);
}

TEST (MenuBarLookAndFeelTest, MakeDefaultDrawsItsBoxInAnyLetterCase)
{
    MenuBarLookAndFeel lf;
    // The box stands at the left of the text area, before any text starts.
    const auto plain = paintMenuItem (lf, {}, false);
    const auto makeDefault = paintMenuItem (lf, "Make Default", false);
    const auto lowerCase = paintMenuItem (lf, "make default", true);

    // 4 + 12 + 4 = 20 is taken as the middle of the box. A ticked item paints that spot more
    // strongly than an unticked one.
    const auto boxMiddle = 4 + 12 + 4;
    EXPECT_EQ (plain.getPixelAt (boxMiddle, 15).getAlpha(), 0);
    EXPECT_GT (makeDefault.getPixelAt (boxMiddle, 15).getAlpha(), 0);
    EXPECT_GT (lowerCase.getPixelAt (boxMiddle, 15).getAlpha(), makeDefault.getPixelAt (boxMiddle, 15).getAlpha());
}

TEST (MenuBarLookAndFeelTest, NarrowItemsAndSeparatorsDrawNothing)
{
    MenuBarLookAndFeel lf;
    // A 31 px wide item is too narrow for anything to be drawn, text included.
    EXPECT_FALSE (anyPixelInColumnRange (paintMenuItem (lf, "100%", false, 31, 30), 0, 31));

    // A separator 16 px wide draws nothing, while one 17 px wide draws something.
    for (const int width : { 16, 17 })
    {
        juce::Image image (juce::Image::ARGB, width, 6, true);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, width, 6 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        EXPECT_EQ (anyPixelInColumnRange (image, 0, width), width > 16) << width;
    }
}

TEST (DialogLookAndFeelTest, ButtonsPlacedByProportion)
{
    using R = juce::Rectangle<int>;
    // For 400 x 200, two 120 x 36 buttons 12 px apart span 252 px, so they start at (400 − 252) /
    // 2 = 74. A single 102 px button in 300 px starts at 99, and zero buttons give an empty array.
    EXPECT_EQ (DialogLookAndFeel::placeAlertButtons (2, 400, 200), (juce::Array<R> { R (74, 144, 120, 36), R (206, 144, 120, 36) }));
    EXPECT_EQ (DialogLookAndFeel::placeAlertButtons (1, 300, 175), (juce::Array<R> { R (99, 126, 102, 32) }));
    EXPECT_TRUE (DialogLookAndFeel::placeAlertButtons (0, 300, 175).isEmpty());
}

TEST (DialogLookAndFeelTest, AlertWindowPaintsInTheDarkStyle)
{
    DialogLookAndFeel lf;
    juce::AlertWindow alert ("Delete Preset?", "Are you sure?", juce::MessageBoxIconType::WarningIcon);
    alert.setLookAndFeel (&lf);
    alert.addButton ("Delete", 1);
    alert.addButton ("Cancel", 0);
    alert.setSize (400, 200);

    // The real button children must sit at the same rectangles placeAlertButtons gives for 400 x
    // 200, and each must carry the dark button colour.
    const auto image = alert.createComponentSnapshot (alert.getLocalBounds());
    juce::Array<juce::Rectangle<int>> placed;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            placed.add (button->getBounds());
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff27374d));
        }
    using R = juce::Rectangle<int>;
    EXPECT_EQ (placed, (juce::Array<R> { R (74, 144, 120, 36), R (206, 144, 120, 36) }));
    // The top middle pixel must be within 2 of 0x13, 0x14 and 0x15 in each channel.
    const auto top = image.getPixelAt (200, 5);
    EXPECT_NEAR (top.getRed(), 0x13, 2);
    EXPECT_NEAR (top.getGreen(), 0x14, 2);
    EXPECT_NEAR (top.getBlue(), 0x15, 2);
    // No warning icon in the corner.
    EXPECT_EQ (image.getPixelAt (40, 40).getBrightness(), image.getPixelAt (390, 40).getBrightness());

    EXPECT_EQ (lf.getAlertWindowTitleFont().getHeight(), 20.0f);
    EXPECT_TRUE (lf.getAlertWindowTitleFont().isBold());
    EXPECT_EQ (lf.getAlertWindowMessageFont().getHeight(), 16.0f);
    juce::TextButton button;
    // A button font is 16 at a 36 px button height, but scales down to 9 at a 10 px height.
    EXPECT_EQ (lf.getTextButtonFont (button, 36).getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 10).getHeight(), 9.0f);
    alert.setLookAndFeel (nullptr);
}

TEST (FontTest, DefaultFaceIsDejaVuSans)
{
    // Painted pictures only compare when every machine draws with this face.
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ (juce::Font (14.0f, juce::Font::bold).getTypefacePtr()->getName(), "DejaVu Sans");
    // The bold font resolves to the same family, with its Bold style.
    EXPECT_EQ (juce::Font (14.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");
}
