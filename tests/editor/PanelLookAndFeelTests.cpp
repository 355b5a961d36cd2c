/*
 * Tests the panel's look-and-feels. The rotary geometry and angles are checked as pure functions;
 * knobs, text buttons and the power switch are painted into off-screen images and their pixels
 * sampled; and a last test checks which look-and-feel each control wears. The fixture builds a
 * SorvanelGUI straight from the processor without opening an editor, and destroys it before the
 * base teardown so the panel never outlives the processor. Pixels are compared with palette
 * entries or fixed colours through colourDistance limits, which allow for antialiasing.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;

// `over` with its alpha laid on an opaque `under`.
juce::Colour blend (juce::Colour under, juce::Colour over) { return under.overlaidWith (over); }

class PanelLookAndFeelTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        panel = std::make_unique<SorvanelGUI> (*processor);
    }

    void TearDown() override
    {
        // The panel is released before the base teardown, because the panel was built from that
        // processor.
        panel.reset();
        EditorTest::TearDown();
    }

    void setPower (bool on) { processor->setParameterValue ("power", on ? 1.0f : 0.0f); }

    // A knob's rotary area of `side` pixels square, on an opaque black image.
    juce::Image paintKnob (float position, int side = 200)
    {
        // An RGB image cleared to opaque black, so any pixel left unpainted reads exactly
        // 0xff000000, which the glow check relies on.
        juce::Image image (juce::Image::RGB, side, side, true);
        juce::Graphics g (image);
        juce::Slider slider;
        // Passes a throwaway slider and 0 for both angles. The pointer tests show the drawing
        // still follows valueAngle(position), so those angle arguments are not what sets the
        // pointer.
        panel->rotaryLookAndFeel.drawRotarySlider (g, 0, 0, side, side, position, 0.0f, 0.0f, slider);
        return image;
    }

    std::unique_ptr<SorvanelGUI> panel;
};

using Rotary = SorvanelGUI::RotaryLookAndFeel;
} // namespace

TEST (RotaryGeometryTest, WorkedKnobOf84By81)
{
    // Side is the shorter edge less 7% of the width on each side: 81 - 2 × 0.07 × 84 = 69.24. The
    // knob is centred, at x = (84 - 69.24) / 2 = 7.38 and y = (81 - 69.24) / 2 = 5.88. The arc
    // radius is 0.48 × side and the inner disc is 0.76 × side across.
    const auto geo = Rotary::geometryFor ({ 0.0f, 0.0f, 84.0f, 81.0f });
    EXPECT_NEAR (geo.side, 69.24f, 0.005f);
    EXPECT_NEAR (geo.knob.getX(), 7.38f, 0.005f);
    EXPECT_NEAR (geo.knob.getY(), 5.88f, 0.005f);
    EXPECT_NEAR (geo.centre.x, 42.0f, 0.005f);
    EXPECT_NEAR (geo.centre.y, 40.5f, 0.005f);
    EXPECT_NEAR (geo.arcRadius, 33.24f, 0.005f);
    EXPECT_NEAR (geo.tickOuterRadius, 38.22f, 0.005f);
    EXPECT_NEAR (geo.innerDisc.getWidth(), 52.62f, 0.005f);
    EXPECT_EQ (geo.innerDisc.getCentre(), geo.centre);
    EXPECT_NEAR (geo.trackWidth, 2.22f, 0.005f);
    EXPECT_NEAR (geo.glowWidth, 5.19f, 0.005f);
    EXPECT_NEAR (geo.arcWidth, 1.66f, 0.005f);
    EXPECT_NEAR (geo.pointerStart, 0.53f, 0.005f);
    EXPECT_NEAR (geo.pointerEnd, 19.47f, 0.005f);
}

TEST (RotaryGeometryTest, WideAreaShrinksTheKnobToNothing)
{
    // The inset is 7 % of the width on each side, not of the shorter side.
    EXPECT_EQ (Rotary::geometryFor ({ 0.0f, 0.0f, 800.0f, 50.0f }).side, 0.0f);
    // A tall area gives 50 - 2 × 0.07 × 50 = 43, centred at (10 + 25, 20 + 100). The wide 800 x 50
    // area above would need 50 - 112, which is clamped to 0.
    const auto tall = Rotary::geometryFor ({ 10.0f, 20.0f, 50.0f, 200.0f });
    EXPECT_FLOAT_EQ (tall.side, 43.0f);
    EXPECT_FLOAT_EQ (tall.centre.x, 35.0f);
    EXPECT_FLOAT_EQ (tall.centre.y, 120.0f);
}

TEST (RotaryGeometryTest, ValueAnglesSpanTheOpenBottom)
{
    // The angle is 1.2π + 1.6π × position, measured clockwise from twelve o'clock as
    // getPointOnCircumference measures it. So 0.5 points straight up, and the 0.4π between 0.8π
    // and 1.2π at the bottom stays open.
    EXPECT_FLOAT_EQ (Rotary::valueAngle (0.0f), 1.2f * kPi);
    EXPECT_FLOAT_EQ (Rotary::valueAngle (0.5f), 2.0f * kPi);
    EXPECT_FLOAT_EQ (Rotary::valueAngle (1.0f), 2.8f * kPi);
}

TEST_F (PanelLookAndFeelTest, PointerPointsAtTheValue)
{
    // 200 px area: s = 172, centre (100, 100), inner disc 130.72 across; the
    // pointer runs 1.3 to 48.4 px from the centre.
    const juce::Colour pointer (0xffe8f6ff);
    struct Case { float position; float angle; };
    for (const Case c : { Case { 0.0f, 1.2f * kPi }, Case { 0.5f, 2.0f * kPi }, Case { 1.0f, 2.8f * kPi } })
    {
        const auto image = paintKnob (c.position);
        // Samples 30 px from the centre, once along the pointer's angle and once a quarter turn
        // away, where the pointer must not be.
        const auto along = juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (30.0f, c.angle);
        const auto across = juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (30.0f, c.angle + 0.5f * kPi);
        EXPECT_LE (colourDistance (image.getPixelAt ((int) along.x, (int) along.y), pointer), 12) << c.position;
        EXPECT_GT (colourDistance (image.getPixelAt ((int) across.x, (int) across.y), pointer), 100) << c.position;
    }
}

// With the power off the value arc and the pointer are drawn unlit, without
// the glow; the rest of the knob is the same.
TEST_F (PanelLookAndFeelTest, PowerOffDrawsTheArcAndPointerUnlit)
{
    // On the arc (radius 82.56) halfway between two ticks, and past the
    // dial's rim (radius 86) but within the glow.
    const auto centre = juce::Point<float> (100.0f, 100.0f);
    const auto onArc = centre.getPointOnCircumference (82.56f, 2.08f * kPi).roundToInt();
    const auto inGlow = centre.getPointOnCircumference (87.5f, 2.08f * kPi).roundToInt();
    // The track colour laid over black, the base both arc checks blend onto.
    const auto track = blend (juce::Colours::black, juce::Colour (0xff273f52));

    setPower (true);
    const auto lit = paintKnob (1.0f);
    setPower (false);
    const auto unlit = paintKnob (1.0f);

    // A lit arc is palette[1] at alpha 0xf2 over the track. The unlit arc uses a fixed translucent
    // colour instead.
    const auto arcLit = blend (track, panel->palette[1].withAlpha (static_cast<juce::uint8> (0xf2)));
    EXPECT_LE (colourDistance (lit.getPixelAt (onArc.x, onArc.y), arcLit), 16);
    EXPECT_LE (colourDistance (unlit.getPixelAt (onArc.x, onArc.y), blend (track, juce::Colour (0x375a6e7e))), 8);

    EXPECT_GT (lit.getPixelAt (inGlow.x, inGlow.y).getBlue(), 0x18);
    // Unlit, the pixel past the rim stays exactly the image's black, so no glow is drawn there at
    // all.
    EXPECT_EQ (unlit.getPixelAt (inGlow.x, inGlow.y), juce::Colour (0xff000000));

    // Position 1: the pointer points lower right.
    const auto pointerAt = juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (30.0f, 2.8f * kPi).toInt();
    EXPECT_LE (colourDistance (lit.getPixelAt (pointerAt.x, pointerAt.y), juce::Colour (0xffe8f6ff)), 12);
    EXPECT_GT (colourDistance (unlit.getPixelAt (pointerAt.x, pointerAt.y), juce::Colour (0xffe8f6ff)), 60);

    // The body far from arc and pointer is untouched by the power.
    EXPECT_EQ (lit.getPixelAt (100, 160), unlit.getPixelAt (100, 160));
}

TEST_F (PanelLookAndFeelTest, ZeroPositionDrawsNoValueArc)
{
    setPower (true);
    const auto image = paintKnob (0.0f);
    // At position 0 this spot on the arc's radius shows only the track.
    const auto onTrack = juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (82.56f, 2.08f * kPi).roundToInt();
    const auto track = blend (juce::Colours::black, juce::Colour (0xff273f52));
    EXPECT_LE (colourDistance (image.getPixelAt (onTrack.x, onTrack.y), track), 6);
}

namespace
{
// Red is passed as the background colour, while the expected fills come from the palette. A
// look-and-feel that painted with the passed colour would fail these checks.
juce::Image paintButton (juce::Button& button, juce::LookAndFeel& lf, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    lf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
    // Text is drawn only for TextButtons; other buttons get just the background.
    if (auto* text = dynamic_cast<juce::TextButton*> (&button))
        lf.drawButtonText (g, *text, highlighted, down);
    return image;
}
} // namespace

TEST_F (PanelLookAndFeelTest, TextButtonsByToggleAndEnabledState)
{
    juce::TextButton button ("M");
    button.setBounds (0, 0, 80, 40);
    auto& lf = panel->buttonLookAndFeel;

    // Resting: the dark base, a faint outline.
    const auto resting = paintButton (button, lf, false, false);
    // (6, 20) is inside the fill near the left edge, away from the text. (40, 0), used below, lies
    // on the top outline.
    EXPECT_NEAR (resting.getPixelAt (6, 20).getAlpha(), 0xbe, 2);
    EXPECT_LT (resting.getPixelAt (6, 20).getBrightness(), 0.15f);

    // Hovered and pressed brighten it, in that order.
    EXPECT_GT (paintButton (button, lf, true, false).getPixelAt (6, 20).getBrightness(), resting.getPixelAt (6, 20).getBrightness());
    EXPECT_GT (paintButton (button, lf, false, true).getPixelAt (6, 20).getBrightness(),
               paintButton (button, lf, true, false).getPixelAt (6, 20).getBrightness());

    // Toggled on: accent fill and outline.
    button.setToggleState (true, juce::dontSendNotification);
    const auto toggled = paintButton (button, lf, false, false);
    const auto fill = toggled.getPixelAt (6, 20);
    EXPECT_NEAR (fill.getAlpha(), 0xcc, 2);
    EXPECT_LE (colourDistance (fill, panel->palette[2]), 12);
    EXPECT_LE (colourDistance (toggled.getPixelAt (40, 0), panel->palette[0]), 40);
    EXPECT_GT (toggled.getPixelAt (40, 0).getAlpha(), 0x50);

    // Disabled: the dim base with no hover or press shading, the accent
    // outline kept while toggled.
    button.setEnabled (false);
    const auto disabled = paintButton (button, lf, false, false);
    EXPECT_NEAR (disabled.getPixelAt (6, 20).getAlpha(), 0x73, 2);
    // A disabled button ignores hover and press, so painting it with both set gives the identical
    // image.
    EXPECT_TRUE (sameImage (disabled, paintButton (button, lf, true, true)));
    EXPECT_LE (colourDistance (disabled.getPixelAt (40, 0), panel->palette[0]), 40);
}

TEST_F (PanelLookAndFeelTest, ToggledButtonTextIsBoldInTheLightColour)
{
    juce::TextButton button ("S");
    button.setBounds (0, 0, 80, 40);
    auto& lf = panel->buttonLookAndFeel;

    // Searches only columns 20 to 59, the middle band where the text is drawn.
    const auto brightest = [&] (const juce::Image& image)
    {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 20; x < 60; ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    };
    const auto countBright = [&] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 20; x < 60; ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        return n;
    };

    const auto plain = paintButton (button, lf, false, false);
    button.setToggleState (true, juce::dontSendNotification);
    const auto bold = paintButton (button, lf, false, false);
    EXPECT_LE (colourDistance (brightest (bold), panel->palette[11]), 10);
    EXPECT_LE (colourDistance (brightest (plain), juce::Colour (0xffe0ecf2)), 10);
    // Bold text lights more pixels above 0.5 brightness than the plain text does.
    EXPECT_GT (countBright (bold), countBright (plain));
}

TEST_F (PanelLookAndFeelTest, PowerSwitchLightsItsSymbolAndNeverDrawsText)
{
    juce::ToggleButton power;
    power.setBounds (0, 0, 54, 54);
    auto& lf = panel->powerButtonLookAndFeel;
    const auto paint = [&] (bool highlighted)
    {
        juce::Image image (juce::Image::ARGB, 54, 54, true);
        juce::Graphics g (image);
        lf.drawToggleButton (g, power, highlighted, false);
        return image;
    };

    // The stem's top: B = (1, 1, 52, 52), icon area top at 1 + 0.24 * 52.
    const auto stem = juce::Point<int> (27, 15);
    // Off and not hovered, the stem is not palette[1]; hovering makes it brighter.
    const auto off = paint (false);
    EXPECT_GT (colourDistance (off.getPixelAt (stem.x, stem.y), panel->palette[1]), 40);
    EXPECT_GT (paint (true).getPixelAt (stem.x, stem.y).getBrightness(), off.getPixelAt (stem.x, stem.y).getBrightness());

    power.setToggleState (true, juce::dontSendNotification);
    const auto on = paint (false);
    EXPECT_LE (colourDistance (on.getPixelAt (stem.x, stem.y), panel->palette[1]), 12);

    power.setButtonText ("POWER");
    // Setting button text leaves the image unchanged, so the power switch never draws text.
    EXPECT_TRUE (sameImage (on, paint (false)));
}

TEST_F (PanelLookAndFeelTest, EveryControlWearsItsLookAndFeel)
{
    // Every knob must use the rotary look-and-feel, the four stage buttons the button
    // look-and-feel, and the power switch its own.
    for (auto* knob : panel->getAllKnobs())
        EXPECT_EQ (&knob->getLookAndFeel(), &panel->rotaryLookAndFeel);
    for (auto* button : { &panel->getAddCopyButton(), &panel->getDeleteButton(), &panel->getMuteButton(), &panel->getSoloButton() })
        EXPECT_EQ (&button->getLookAndFeel(), &panel->buttonLookAndFeel);
    EXPECT_EQ (&panel->getPowerButton().getLookAndFeel(), &panel->powerButtonLookAndFeel);
}
