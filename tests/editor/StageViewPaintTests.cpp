/*
 * Paints the stage into snapshots and checks single pixel colours inside markers, in the warning
 * strip and on the background. Marker bodies are sampled a little below each voice's centre, using
 * the marker size the geometry gives for the voice's distance. Colours are compared channel by
 * channel with a small tolerance, so slight shifts from gradients or antialiasing do not fail a
 * test.
 */
#include "StageTestFixture.h"

using namespace editortest;

namespace
{
// Each channel within `tolerance` of the expected colour.
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Compares as ints so the difference of two unsigned bytes cannot wrap.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}
} // namespace

class StagePaintTest : public StageTest
{
protected:
    // Renders the view with its children at scale 1, so image pixels match stage coordinates.
    juce::Image snapshot() { return stage().createComponentSnapshot (stage().getLocalBounds(), true, 1.0f); }

    // A marker's body, below its label: the label sits on the centre.
    static juce::Colour bodyOf (const juce::Image& image, juce::Point<float> centre, float size)
    {
        // Samples 0.3 of the marker size below the centre; for a marker 20 px across that is 6 px
        // down.
        return image.getPixelAt (juce::roundToInt (centre.x), juce::roundToInt (centre.y + 0.3f * size));
    }

    juce::Colour copyBody (const juce::Image& image, int copy)
    {
        return bodyOf (image, copyPosition (copy), geometry().copyMarkerSize (copyValue (copy, "distance")));
    }

    juce::Colour mainBody (const juce::Image& image)
    {
        return bodyOf (image, mainPosition(), geometry().mainMarkerSize (get ("mainDistance")));
    }

    // Pixels in the warning's strip bright enough to be its text.
    int brightPixelsInWarningStrip (const juce::Image& image)
    {
        const auto s = geometry().getStage();
        // The strip spans the stage width from 2 % to 10 % of its height below the top; a pixel
        // counts as text when its blue channel exceeds 120.
        const auto strip = juce::Rectangle<float> (s.getX(), s.getY() + 0.02f * s.getHeight(), s.getWidth(), 0.08f * s.getHeight())
                               .toNearestInt();
        int bright = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
                if (image.getPixelAt (x, y).getBlue() > 120)
                    ++bright;
        return bright;
    }
};

TEST_F (StagePaintTest, CopyBodyColourShowsSelectionAndAudibility)
{
    // Four copies side by side at the front, then each case sets flags.
    activateOnly ({});
    // Four copies 40 pan units apart, all at distance 0, so their markers do not overlap.
    const float pans[] = { -60.0f, -20.0f, 20.0f, 60.0f };
    for (int i = 0; i < 4; ++i)
        placeCopy (i, pans[i], 0.0f);
    select ({ 1, 2 }); // 2 focused

    struct Case { const char* what; std::function<void()> setUp; int copy; juce::Colour body; };
    // Muting outranks focus, and a solo on copy 3 dims copy 0 while copy 3 keeps the audible
    // colour.
    const Case cases[] = {
        { "audible", [] {}, 0, juce::Colour (0xff52a0dc) },
        { "selected", [] {}, 1, juce::Colour (0xff82caf8) },
        { "focused", [] {}, 2, juce::Colour (0xffbee6ff) },
        { "muted", [this] { set (makeVoiceParamID ("mute", 3), 1.0f); }, 3, juce::Colour (0xff525c66) },
        { "muted and focused", [this] { set (makeVoiceParamID ("mute", 2), 1.0f); }, 2, juce::Colour (0xff525c66) },
        { "silenced by a solo", [this] { set (makeVoiceParamID ("solo", 3), 1.0f); }, 0, juce::Colour (0xff697684) },
        { "soloed", [this] { set (makeVoiceParamID ("solo", 3), 1.0f); }, 3, juce::Colour (0xff52a0dc) },
    };
    for (const auto& c : cases)
    {
        // Clears mute and solo on all four before each case, so only that case's flags apply.
        for (int i = 0; i < 4; ++i)
        {
            set (makeVoiceParamID ("mute", i), 0.0f);
            set (makeVoiceParamID ("solo", i), 0.0f);
        }
        c.setUp();
        EXPECT_TRUE (colourNear (copyBody (snapshot(), c.copy), c.body)) << c.what;
    }
}

TEST_F (StagePaintTest, MainBodyColourShowsAudibility)
{
    activateOnly ({ 0 });
    placeCopy (0, 80.0f, 0.0f);
    placeMain (-40.0f, 20.0f);

    struct Case { const char* what; float mute, solo, copySolo; juce::Colour body; };
    // The main voice keeps its bright colour when it and the copy are both soloed, is dimmed when
    // muted even while soloed, and takes a different dim colour when only the copy is soloed.
    const Case cases[] = {
        { "audible", 0, 0, 0, juce::Colour (0xffe8f6ff) },
        { "soloed", 0, 1, 1, juce::Colour (0xffe8f6ff) },
        { "muted", 1, 0, 0, juce::Colour (0xff5c6670) },
        { "muted and soloed", 1, 1, 0, juce::Colour (0xff5c6670) },
        { "silenced by a copy's solo", 0, 0, 1, juce::Colour (0xff788491) },
    };
    for (const auto& c : cases)
    {
        set ("mainMute", c.mute);
        set ("mainSolo", c.solo);
        set (makeVoiceParamID ("solo", 0), c.copySolo);
        EXPECT_TRUE (colourNear (mainBody (snapshot()), c.body)) << c.what;
    }
}

// The copy drawn last is on top, though the mouse finds the lower index.
TEST_F (StagePaintTest, HigherCopyIsDrawnOverALowerOne)
{
    activateOnly ({});
    placeCopy (2, 30.0f, 10.0f);
    placeCopy (5, 30.0f, 10.0f);
    // Muting copy 2 gives the two stacked markers different colours, so the sampled colour shows
    // which one was painted last.
    set (makeVoiceParamID ("mute", 2), 1.0f);

    EXPECT_TRUE (colourNear (copyBody (snapshot(), 2), juce::Colour (0xff52a0dc)));
    EXPECT_EQ (stage().findCopyAt (copyPosition (2)), 2);
}

TEST_F (StagePaintTest, PowerOffShowsOnlyBackgroundAndFrame)
{
    placeMain (0.0f, 0.0f);
    setPower (false);
    // The power-off picture is taken first with the default voices, then compared pixel for pixel
    // after every slot and the main voice have changed.
    const auto withVoices = snapshot();

    // Whatever the voices are, the picture stays the same.
    activateOnly ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    placeMain (70.0f, 60.0f);
    const auto changed = snapshot();
    for (int y = 0; y < changed.getHeight(); ++y)
        for (int x = 0; x < changed.getWidth(); ++x)
            ASSERT_EQ (changed.getPixelAt (x, y), withVoices.getPixelAt (x, y)) << x << ", " << y;

    // Where the main voice stood, the plain background without the glow.
    placeMain (0.0f, 0.0f);
    const auto at = mainPosition().roundToInt();
    const auto t = static_cast<float> (at.y) / static_cast<float> (stage().getHeight());
    // The background is a vertical blend between two colours; t is the sampled row as a share of
    // the view height.
    const auto background = juce::Colour (0xff090d13).interpolatedWith (juce::Colour (0xff050a10), t);
    EXPECT_TRUE (colourNear (withVoices.getPixelAt (at.x, at.y), background));

    setPower (true);
    // Turning the power back on brings back the main marker's audible colour.
    EXPECT_TRUE (colourNear (mainBody (snapshot()), juce::Colour (0xffe8f6ff)));
}

TEST_F (StagePaintTest, MaxCopiesWarningWithEightCopiesOnly)
{
    activateOnly ({ 0, 1, 2, 3, 4, 5, 6 });
    // Seven copies leave no pixel above the threshold in the strip; eight must give more than 50.
    EXPECT_EQ (brightPixelsInWarningStrip (snapshot()), 0) << "seven copies";

    set (makeVoiceParamID ("active", 7), 1.0f);
    EXPECT_GT (brightPixelsInWarningStrip (snapshot()), 50) << "eight copies";
}

TEST_F (StagePaintTest, ViewWithoutWidthOrHeightPaintsNothing)
{
    activateOnly ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    for (const auto& size : { juce::Rectangle<int> (0, 0), juce::Rectangle<int> (0, 40), juce::Rectangle<int> (40, 0) })
    {
        stage().setBounds (size);
        // A transparent 40 x 40 image, clipped to the tested size, stays fully transparent only if
        // paint draws nothing when width or height is zero.
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            g.reduceClipRegion (size);
            stage().paint (g);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << size.toString();
    }
}
