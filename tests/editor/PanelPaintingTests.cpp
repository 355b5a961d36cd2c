/*
 * Checks the panel's painting and layout at the fixture's size. It does this by comparing header
 * and caption geometry with fixed numbers, and caption and arc pixels of a snapshot with colours
 * predicted from the palette. The fixture's `select` marks copies active through the processor
 * before writing the panel's selection fields. `captionOver` predicts a caption's pixel by
 * blending its colour over the panel pixel just inside the box corner.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// Each of x, y, width and height is rounded on its own, so the logo tile's width 124.90 becomes
// 125 whatever the rounded edges give.
juce::Rectangle<int> roundedBox (juce::Rectangle<float> r)
{
    return { (int) std::round (r.getX()), (int) std::round (r.getY()), (int) std::round (r.getWidth()), (int) std::round (r.getHeight()) };
}

// Each of the four values may differ by up to 0.02; `what` names the rectangle in a failure
// message.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.02f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.02f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.02f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.02f) << what;
}

// The brightest pixel of an area, as text in it is drawn at full strength there.
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // `best` starts as the default colour, which has brightness 0, so an empty area returns it. On
    // ties the first pixel found is kept.
    juce::Colour best;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);
    return best;
}
} // namespace

class PanelPaintingTest : public OpenPanelTest
{
protected:
    // At scale 1.0 each image pixel matches one panel coordinate, so caption boxes index the image
    // directly.
    juce::Image snapshot() { return panel().createComponentSnapshot (panel().getLocalBounds(), true, 1.0f); }

    // What a caption in `colour` looks like at full strength over the panel
    // where it stands: the box's corner shows the panel without text.
    juce::Colour captionOver (const juce::Image& image, juce::Rectangle<int> box, juce::Colour colour)
    {
        // The pixel at (x + 1, y + 1) of the box stands for the background. The colour's alpha
        // then decides how much of it shows through.
        return image.getPixelAt (box.getX() + 1, box.getY() + 1).overlaidWith (colour);
    }

    // Each listed copy's "active" parameter is set to 1 before the selection fields are written.
    // An empty list selects the main voice.
    void select (juce::Array<int> copies, int focused)
    {
        for (auto copy : copies)
            processor->setParameterValue (makeVoiceParamID ("active", copy), 1.0f);
        auto& p = panel();
        p.selectedCopies = copies;
        p.focusedCopy = focused;
        p.isMainVoiceSelected = copies.isEmpty();
    }
};

TEST_F (PanelPaintingTest, HeaderOfThe1087By627Panel)
{
    const auto geo = panel().getHeaderGeometry();
    expectNear (geo.logoTile, { 62.85f, 34.45f, 124.90f, 62.45f }, "logo tile");
    expectNear (geo.logoArea, { 75.34f, 41.94f, 99.92f, 47.46f }, "logo");
    EXPECT_EQ (roundedBox (geo.makerBox), juce::Rectangle<int> (75, 59, 100, 14));
    EXPECT_NEAR (geo.makerFontHeight, 12.68f, 0.01f);
    EXPECT_EQ (panel().getPowerButton().getX(), 972);
    EXPECT_EQ (roundedBox (geo.productBox), juce::Rectangle<int> (228, 22, 729, 65));
    EXPECT_NEAR (geo.productFontHeight, 29.74f, 0.01f);
    EXPECT_EQ (roundedBox (geo.subtitleBox), juce::Rectangle<int> (228, 64, 729, 31));
    EXPECT_NEAR (geo.subtitleFontHeight, 12.25f, 0.01f);
}

TEST_F (PanelPaintingTest, CaptionBandOverTheFirstGlobalKnob)
{
    const auto& cell = panel().globalKnobCells[0];
    EXPECT_EQ (roundedBox (panel().getKnobCaptionBox (cell)), juce::Rectangle<int> (148, 467, 102, 20));

    // The lift follows the panel's height, not the cell's.
    panel().setSize (1087, 1254);
    const auto& tallCell = panel().globalKnobCells[0];
    // At 1254 px high the caption box starts 0.011 × 1254 ≈ 13.79 px above the cell.
    EXPECT_NEAR (tallCell.getY() - panel().getKnobCaptionBox (tallCell).getY(), 0.011f * 1254.0f, 0.01f);
}

TEST_F (PanelPaintingTest, VoicePanelTitleFollowsTheSelection)
{
    struct Case { juce::Array<int> copies; int focused; const char* title; bool bright; };
    // A single copy with no focus (-1) still reads MAIN but is not bright. Two or more copies give
    // a count and are never bright.
    const Case cases[] = {
        { {}, -1, "MAIN", true },
        { { 0 }, 0, "COPY 1", true },
        { { 4 }, 4, "COPY 5", true },
        { { 4 }, -1, "MAIN", false },
        { { 1, 2 }, 2, "2 VOICES SELECTED", false },
        { { 0, 3, 5 }, 3, "3 VOICES SELECTED", false },
    };
    for (const auto& c : cases)
    {
        select (c.copies, c.focused);
        EXPECT_EQ (panel().getVoicePanelTitle(), c.title);
        EXPECT_EQ (panel().showsOneVoice(), c.bright) << c.title;
    }
}

TEST_F (PanelPaintingTest, CaptionsInTheirColours)
{
    const auto image = snapshot();
    const auto& p = panel();

    const auto spread = roundedBox (p.getKnobCaptionBox (p.globalKnobCells[0]));
    // The brightest pixel in the band must lie within distance 8 of the predicted caption colour.
    EXPECT_LE (colourDistance (brightestIn (image, spread), captionOver (image, spread, p.palette[11].withAlpha ((juce::uint8) 0xe0))), 8);

    // The band's upper half: the dial's top tick reaches into the lower one.
    const auto level = roundedBox (p.getKnobCaptionBox (p.voiceKnobCells[0])).withHeight (11);
    const auto bright = captionOver (image, level, p.palette[11].withAlpha ((juce::uint8) 0xdb));
    EXPECT_LE (colourDistance (brightestIn (image, level), bright), 8);

    // Several copies selected: the voice captions dim.
    select ({ 0, 1, 2 }, 1);
    const auto dimmed = snapshot();
    const auto dim = captionOver (dimmed, level, p.palette[13].withAlpha ((juce::uint8) 0xb2));
    EXPECT_LE (colourDistance (brightestIn (dimmed, level), dim), 8);
    // The two predictions must differ by more than 40, so the tolerance of 8 cannot accept both
    // states.
    EXPECT_GT (colourDistance (dim, bright), 40);
}

TEST_F (PanelPaintingTest, KnobArcDimsWhileThePowerIsOff)
{
    // MIX stands at 68 %: its arc, in the rotary area (0, 0, 84, 81), passes
    // radius 33.24 around (42, 40.5) just right of the top, between two ticks.
    auto& mix = *panel().getGlobalKnobs()[5];
    ASSERT_EQ (mix.getWidth(), 84);
    // An angle of 2.08π equals 0.08π (14.4°) clockwise from the top. The point is truncated to
    // whole pixels and offset by the knob's position.
    const auto onArc = mix.getPosition()
                     + juce::Point<float> (42.0f, 40.5f).getPointOnCircumference (33.24f, 2.08f * juce::MathConstants<float>::pi).toInt();
    const auto track = juce::Colour (0xff273f52);

    const auto lit = snapshot().getPixelAt (onArc.x, onArc.y);
    EXPECT_LE (colourDistance (lit, track.overlaidWith (panel().palette[1].withAlpha ((juce::uint8) 0xf2))), 16);

    // With "power" at 0, the same pixel must show the track under a faint translucent colour
    // instead of palette[1].
    processor->setParameterValue ("power", 0.0f);
    const auto unlit = snapshot().getPixelAt (onArc.x, onArc.y);
    EXPECT_LE (colourDistance (unlit, track.overlaidWith (juce::Colour (0x375a6e7e))), 12);
}

TEST_F (PanelPaintingTest, HeaderWithoutALogoStillDrawsTheTileAndTheMaker)
{
    // Without a logo, the tile and maker text must still paint.
    panel().logo = nullptr;
    const auto image = snapshot();
    const auto geo = panel().getHeaderGeometry();
    const auto maker = roundedBox (geo.makerBox);
    EXPECT_GT (brightestIn (image, maker).getPerceivedBrightness(), 0.7f);
    // The tile's dark fill below the maker's name.
    const auto tileBottom = image.getPixelAt ((int) geo.logoTile.getCentreX(), (int) geo.logoTile.getBottom() - 6);
    EXPECT_LT (tileBottom.getPerceivedBrightness(), 0.1f);
}

TEST_F (PanelPaintingTest, NarrowHeaderLeavesNoRoomForTheProductName)
{
    panel().setSize (150, 627);
    const auto geo = panel().getHeaderGeometry();
    // A 150 px panel leaves the product box no positive width. The snapshot must still come out at
    // the full width.
    EXPECT_LE (geo.productBox.getWidth(), 0.0f);
    const auto image = snapshot();
    EXPECT_EQ (image.getWidth(), 150);
}
