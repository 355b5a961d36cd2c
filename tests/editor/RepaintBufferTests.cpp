#include "EditorTestSupport.h"

#include "editor/RepaintBuffer.h"

using namespace editortest;

namespace
{
// A face with what trips the renderer: gradients, antialiased curves and
// text running across every part of it.
class Face : public juce::Component
{
public:
    Face()
    {
        setOpaque (true);
        setCachedComponentImage (new RepaintBuffer (*this));
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff13171c), 0.0f, 0.0f, juce::Colour (0xff3a4a5a), 0.0f, area.getBottom(), false));
        g.fillAll();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x805fb8ff), 13.3f, 7.7f, juce::Colour (0x10ffffff), area.getRight(), area.getBottom(), false));
        g.fillRoundedRectangle (area.reduced (3.3f, 5.1f), 17.0f);
        g.setColour (juce::Colour (0x7feef5fb));
        g.drawEllipse (area.reduced (21.7f, 9.2f), 2.3f);
        g.setFont (juce::Font (23.0f, juce::Font::bold));
        g.drawText ("SORVANEL SORVANEL", area.reduced (7.0f), juce::Justification::centred, true);
    }
};
} // namespace

TEST (RepaintBufferTest, PartialRepaintsGiveTheFullPicture)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Rectangle<int>> areas;
    };
    // Areas that cut through the fills, the ellipse and the text on all
    // sides, the right edge of the face too.
    const Case cases[] = {
        { "left half", { { 0, 0, 150, 120 } } },
        { "right half", { { 150, 0, 150, 120 } } },
        { "a narrow column", { { 97, 0, 1, 120 } } },
        { "a middle block", { { 41, 23, 117, 51 } } },
        { "the bottom right", { { 211, 77, 89, 43 } } },
        { "three at once", { { 5, 5, 30, 30 }, { 120, 40, 61, 9 }, { 250, 90, 13, 30 } } },
    };

    // On a display of standard resolution and on one scaled up twice.
    for (const auto scale : { 1.0f, 2.0f })
    {
        for (const auto& c : cases)
        {
            Face face;
            face.setSize (300, 120);
            WindowContent window (face);
            const auto full = window.frame (scale);
            ASSERT_EQ (full.getWidth(), juce::roundToInt (300 * scale));

            // The same face drawn anew in parts gives the same pixels.
            for (const auto& area : c.areas)
                face.repaint (area);
            const auto partial = window.frame (scale);

            face.repaint();
            EXPECT_TRUE (sameImage (partial, full)) << c.what << " at " << scale << ": " << describeDifference (partial, full);
            EXPECT_TRUE (sameImage (window.frame (scale), full)) << c.what << " at " << scale << ", repainted whole";
        }
    }

    // Every column on its own, and every band of rows.
    Face face;
    face.setSize (300, 120);
    WindowContent window (face);
    const auto full = window.frame();
    for (int x = 0; x < face.getWidth(); ++x)
    {
        face.repaint (x, 0, 1, face.getHeight());
        window.frame();
    }
    for (int y = 0; y < face.getHeight(); y += 7)
    {
        face.repaint (0, y, face.getWidth(), 7);
        window.frame();
    }
    const auto partial = window.frame();
    EXPECT_TRUE (sameImage (partial, full)) << "columns and rows: " << describeDifference (partial, full);
}

TEST (RepaintBufferTest, DrawsTheComponentAnewWhereItWasRepainted)
{
    struct Square : juce::Component
    {
        juce::Colour colour { juce::Colours::darkgrey };
        Square()
        {
            setOpaque (true);
            setCachedComponentImage (new RepaintBuffer (*this));
        }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
    };

    Square square;
    square.setSize (40, 40);
    WindowContent window (square);
    ASSERT_EQ (window.frame().getPixelAt (30, 30), juce::Colours::darkgrey);

    // Until it is repainted, the buffer shows what was drawn.
    square.colour = juce::Colours::orange;
    EXPECT_EQ (window.frame().getPixelAt (30, 30), juce::Colours::darkgrey);

    square.repaint (20, 20, 20, 20);
    const auto frame = window.frame();
    EXPECT_EQ (frame.getPixelAt (30, 30), juce::Colours::orange);
    EXPECT_EQ (frame.getPixelAt (19, 30), juce::Colours::darkgrey);
    EXPECT_EQ (frame.getPixelAt (30, 19), juce::Colours::darkgrey);

    square.setSize (50, 50);
    EXPECT_EQ (window.frame().getPixelAt (5, 5), juce::Colours::orange);
}

