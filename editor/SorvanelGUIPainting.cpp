/*
 * Paints the editor's panel in two parts. The layers that change only with size or power go
 * through backgroundLayers: the backdrop plate, the header with its logo tile and titles, the
 * global and voice plates, and the global captions. The voice panel's title and its knob captions
 * depend on the selection, so paint() draws them directly on every pass. Every position comes from
 * the rectangles resized() stores; header placement also reads the power switch's bounds.
 * repaintChanges() keeps a snapshot of the last title, caption brightness and power state. It
 * repaints the whole panel only when the power changes, and otherwise just the title or caption
 * areas that now read differently.
 */
#include "editor/SorvanelGUI.h"

#include "editor/Rounding.h"
#include "editor/StageView.h"

namespace
{
// Proportions of the rectangle each layer is drawn in.
constexpr float kPlateInsetX = 0.015f, kPlateInsetY = 0.025f;
constexpr float kShadeInsetX = 0.018f, kShadeInsetY = 0.02f;
constexpr float kLogoTileHeight = 0.85f, kLogoTileLeft = 0.02f;
constexpr float kLogoInsetX = 0.1f, kLogoInsetY = 0.12f;
constexpr float kMakerFont = 0.145f, kMakerLift = 0.075f, kMakerHeight = 0.16f, kMakerInset = 0.1f;
constexpr float kTitleGap = 0.04f, kTitleClearance = 0.055f;
constexpr float kProductFont = 0.34f, kProductTop = 0.12f, kProductHeight = 0.88f;
constexpr float kSubtitleFont = 0.14f, kSubtitleTop = 0.58f, kSubtitleHeight = 0.42f;
constexpr float kTitleLift = 0.25f;
constexpr float kGlobalPanelInsetX = 0.01f, kGlobalPanelInsetY = 0.05f;
constexpr float kVoicePanelInsetX = 0.01f, kVoicePanelInsetY = 0.02f;
constexpr float kAccentBarHeight = 0.78f;
constexpr float kGlobalTitleFont = 0.023f, kVoiceTitleFont = 0.029f, kVoiceCaptionFont = 0.0195f;
constexpr float kCaptionLift = 0.011f, kCaptionHeight = 0.18f;

const char* const kGlobalCaptions[] = { "SPREAD", "DEPTH", "TIMING", "HUMANIZE", "MAIN", "MIX", "OUTPUT" };
// By voice knob number.
const char* const kVoiceCaptions[] = { "LEVEL", "NOTE", "PITCH", "DELAY", "PAN", "DISTANCE", "HPF", "LPF" };

// Alpha is given as a byte, 0 to 255, so 0xb2 is about 70 percent opaque.
juce::Colour withAlpha (juce::Colour colour, int alpha) { return colour.withAlpha (static_cast<juce::uint8> (alpha)); }

// This only sets a top-to-bottom gradient as the current fill; the caller's next fill uses it.
// Both ends share x, so the gradient runs purely vertically.
void fillVertical (juce::Graphics& g, juce::Colour top, juce::Colour bottom, float x, float y0, float y1)
{
    g.setGradientFill (juce::ColourGradient (top, x, y0, bottom, x, y1, false));
}

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

// Text in the current colour and font, in a box whose values are rounded to
// whole pixels; a box of no width or height draws nothing.
void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification)
{
    const auto pixels = roundedBounds (box);
    if (pixels.getWidth() <= 0 || pixels.getHeight() <= 0)
        return;

    g.drawText (text, pixels, justification, true);
}

// The tile's sheen, in fractions of its inner rectangle.
juce::Path tileSheen (juce::Rectangle<float> r)
{
    // Maps fractions of the rectangle to points, so (0, 0) is its top left and (1, 1) its bottom
    // right.
    const auto at = [r] (float u, float v) { return juce::Point<float> (r.getX() + u * r.getWidth(), r.getY() + v * r.getHeight()); };
    juce::Path path;
    path.startNewSubPath (at (0.0f, 0.18f));
    // A control point with v of -0.02 lies slightly above the rectangle, which bows the band's top
    // edge upward across the middle.
    path.cubicTo (at (0.18f, -0.02f), at (0.82f, 0.02f), at (1.0f, 0.2f));
    path.lineTo (at (1.0f, 0.42f));
    path.cubicTo (at (0.8f, 0.34f), at (0.2f, 0.36f), at (0.0f, 0.45f));
    path.closeSubPath();
    return path;
}
} // namespace

void SorvanelGUI::paint (juce::Graphics& g)
{
    // The cached layers are drawn from the lambda only when the cache needs them redrawn;
    // otherwise the stored image is used.
    backgroundLayers.draw (g, getLocalBounds(), {}, true,
                           [this] (juce::Graphics& layers)
                           {
                               drawBackground (layers);
                               drawHeader (layers);
                               drawPanels (layers);
                               drawGlobalLabels (layers);
                           });
    // These two are drawn fresh every time because their text and colour follow the selection.
    drawVoicePanelTitle (g);
    drawVoiceLabels (g);
}

void SorvanelGUI::drawBackground (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // The first fill covers the whole component, behind the rounded plate, so the corners outside
    // the plate are not left unpainted.
    fillVertical (g, palette[3], palette[4], 0.0f, 0.0f, h);
    g.fillAll();

    const auto plate = getLocalBounds().toFloat().reduced (kPlateInsetX * w, kPlateInsetY * h);
    fillVertical (g, palette[5], palette[6], plate.getX(), plate.getY(), plate.getBottom());
    g.fillRoundedRectangle (plate, 22.0f);

    const auto shade = plate.reduced (kShadeInsetX * plate.getWidth(), kShadeInsetY * plate.getHeight());
    // A faint light-to-dark overlay on an inner plate gives the surface depth.
    fillVertical (g, juce::Colour (0x0effffff), juce::Colour (0x2a000000), shade.getX(), shade.getY(), shade.getBottom());
    g.fillRoundedRectangle (shade, 18.0f);

    // A tint over the plate's top half fades to fully transparent at its middle.
    fillVertical (g, juce::Colour (0x1878b9ff), juce::Colour (0x0078b9ff), plate.getCentreX(), plate.getY(),
                  plate.getY() + plate.getHeight() / 2.0f);
    g.fillRoundedRectangle (plate.reduced (2.0f), 20.0f);

    g.setColour (juce::Colour (0x24ffffff));
    g.drawRoundedRectangle (plate, 22.0f, 1.2f);
    g.setColour (juce::Colour (0x64000000));
    g.drawRoundedRectangle (plate.reduced (1.2f), 20.0f, 1.0f);
}

// Reads powerButton's bounds, so it gives a sensible result only after resized() has placed the
// switch.
SorvanelGUI::HeaderGeometry SorvanelGUI::getHeaderGeometry() const
{
    const auto& header = headerBounds;
    const auto strip = headerStripBounds.getHeight();

    HeaderGeometry geo;
    // The tile is twice as wide as it is high and is centred vertically in the header.
    const auto tileHeight = kLogoTileHeight * header.getHeight();
    geo.logoTile = { header.getX() + kLogoTileLeft * header.getWidth(), header.getCentreY() - tileHeight / 2.0f,
                     2.0f * tileHeight, tileHeight };
    const auto& tile = geo.logoTile;
    geo.logoArea = tile.reduced (kLogoInsetX * tile.getWidth(), kLogoInsetY * tile.getHeight());

    // The maker's name sits just above the tile's centre line, and its offset and height scale
    // with the header strip rather than the inset header.
    geo.makerBox = { tile.getX() + kMakerInset * tile.getWidth(), tile.getCentreY() - kMakerLift * strip,
                     (1.0f - 2.0f * kMakerInset) * tile.getWidth(), kMakerHeight * strip };

    // The titles run from right of the tile to just short of the power switch.
    const auto titleLeft = tile.getRight() + kTitleGap * header.getWidth();
    // The title box starts kTitleGap past the tile, but its width is measured from kTitleClearance
    // past it, so its right edge falls 0.015 of the header's width short of the power switch.
    const auto titleWidth = static_cast<float> (powerButton.getX()) - (tile.getRight() + kTitleClearance * header.getWidth());
    const auto productHeight = kProductHeight * header.getHeight();
    const auto subtitleHeight = kSubtitleHeight * header.getHeight();
    // Each title box is raised by a quarter of its own height from its nominal top.
    geo.productBox = { titleLeft, header.getY() + kProductTop * header.getHeight() - kTitleLift * productHeight, titleWidth,
                       productHeight };
    geo.subtitleBox = { titleLeft, header.getY() + kSubtitleTop * header.getHeight() - kTitleLift * subtitleHeight,
                        titleWidth, subtitleHeight };

    // Font heights scale with the header strip's height, so text grows with the editor as a whole.
    geo.makerFontHeight = kMakerFont * strip;
    geo.productFontHeight = kProductFont * strip;
    geo.subtitleFontHeight = kSubtitleFont * strip;
    return geo;
}

void SorvanelGUI::drawHeader (juce::Graphics& g)
{
    const auto& header = headerBounds;
    const auto geo = getHeaderGeometry();

    fillVertical (g, juce::Colour (0xff464e58), juce::Colour (0xff2b3139), header.getX(), header.getY(), header.getBottom());
    g.fillRoundedRectangle (header, 10.0f);
    fillVertical (g, juce::Colour (0x08ffffff), juce::Colour (0x00ffffff), header.getCentreX(), header.getY(),
                  header.getY() + header.getHeight() / 2.0f);
    g.fillRoundedRectangle (header.reduced (1.5f), 10.0f);
    g.setColour (juce::Colour (0x2affffff));
    g.drawRoundedRectangle (header, 10.0f, 1.1f);
    g.setColour (juce::Colour (0x5c000000));
    g.drawRoundedRectangle (header.reduced (1.0f), 10.0f, 1.0f);

    const auto& tile = geo.logoTile;
    fillVertical (g, juce::Colour (0xff16181c), juce::Colour (0xff07080a), tile.getX(), tile.getY(), tile.getBottom());
    g.fillRoundedRectangle (tile, 14.0f);

    fillVertical (g, juce::Colour (0x26ffffff), juce::Colour (0x00ffffff), tile.getCentreX(), tile.getY(),
                  tile.getY() + 0.48f * tile.getHeight());
    // The sheen is inset slightly from the tile's edges and filled with a gradient that fades out
    // just below the tile's middle.
    g.fillPath (tileSheen (tile.reduced (0.02f * tile.getWidth(), 0.03f * tile.getHeight())));

    g.setColour (juce::Colour (0x38ffffff));
    g.drawRoundedRectangle (tile, 14.0f, 1.15f);
    g.setColour (juce::Colour (0x12ffffff));
    g.drawRoundedRectangle (tile.reduced (1.2f), 12.8f, 1.0f);
    g.setColour (withAlpha (palette[15], 0xf2));
    g.drawRoundedRectangle (tile.reduced (2.0f), 11.8f, 1.0f);

    // The logo is optional; without it the tile is drawn empty. It is drawn slightly translucent,
    // at 0.96 opacity.
    if (logo != nullptr)
        logo->drawWithin (g, geo.logoArea, juce::RectanglePlacement::centred, 0.96f);

    g.setColour (withAlpha (palette[11], 0xe6));
    g.setFont (boldFont (geo.makerFontHeight));
    drawTextIn (g, "KELBRIN AUDIO", geo.makerBox, juce::Justification::centred);
    g.setColour (withAlpha (palette[11], 0xeb));
    g.setFont (boldFont (geo.productFontHeight));
    drawTextIn (g, "SORVANEL", geo.productBox, juce::Justification::centred);
    g.setColour (withAlpha (palette[12], 0xb8));
    g.setFont (boldFont (geo.subtitleFontHeight));
    drawTextIn (g, "VOICE DOUBLER", geo.subtitleBox, juce::Justification::centred);
}

void SorvanelGUI::drawPanels (juce::Graphics& g)
{
    const auto& global = globalPanelBounds;
    const auto& voice = voicePanelBounds;
    const auto& title = globalTitleBounds;
    const auto h = static_cast<float> (getHeight());
    const auto globalPlate = global.reduced (kGlobalPanelInsetX * global.getWidth(), kGlobalPanelInsetY * global.getHeight());
    const auto voicePlate = voice.reduced (kVoicePanelInsetX * voice.getWidth(), kVoicePanelInsetY * voice.getHeight());

    // Both plates get the same vertical fill; the gradient's x of 0 does not matter for a purely
    // vertical gradient.
    for (const auto& plate : { globalPlate, voicePlate })
    {
        fillVertical (g, palette[7], palette[8], 0.0f, plate.getY(), plate.getBottom());
        g.fillRoundedRectangle (plate, 18.0f);
    }

    g.setColour (juce::Colour (0x0effffff));
    // Only the voice plate gets this extra faint inner line.
    g.drawRoundedRectangle (voicePlate.reduced (1.5f), 16.0f, 1.0f);

    for (const auto& plate : { globalPlate, voicePlate })
    {
        g.setColour (palette[14]);
        g.drawRoundedRectangle (plate, 18.0f, 1.0f);
        g.setColour (palette[15]);
        g.drawRoundedRectangle (plate.reduced (1.0f), 17.0f, 1.0f);
    }

    // A 3 px accent bar, 78 percent of the global plate's height, is centred on it at the left
    // edge of the title area.
    const auto barHeight = kAccentBarHeight * globalPlate.getHeight();
    g.setColour (withAlpha (palette[0], 0xb2));
    g.fillRoundedRectangle ({ title.getX(), globalPlate.getCentreY() - barHeight / 2.0f, 3.0f, barHeight }, 1.5f);

    // The text starts 8 px right of the bar. jmax keeps its box from a negative width or height,
    // and drawTextIn skips boxes of no size.
    const auto titleTop = title.getY() + 0.1f * global.getHeight();
    g.setColour (withAlpha (palette[11], 0xe0));
    g.setFont (boldFont (kGlobalTitleFont * h));
    drawTextIn (g, "GLOBAL",
                { title.getX() + 8.0f, titleTop, juce::jmax (title.getWidth() - 8.0f, 0.0f), juce::jmax (title.getBottom() - titleTop, 0.0f) },
                juce::Justification::centredLeft);
}

juce::Rectangle<float> SorvanelGUI::getVoicePanelTitleBox() const
{
    const auto& voice = voicePanelBounds;
    // Margins and height are fixed in pixels: 18 px on each side and 26 px tall, regardless of
    // panel size.
    return { voice.getX() + 18.0f, voice.getY() + 0.035f * voice.getHeight(), voice.getWidth() - 36.0f, 26.0f };
}

void SorvanelGUI::drawVoicePanelTitle (juce::Graphics& g)
{
    g.setColour (withAlpha (palette[11], 0xf0));
    g.setFont (boldFont (kVoiceTitleFont * static_cast<float> (getHeight())));
    drawTextIn (g, getVoicePanelTitle(), getVoicePanelTitleBox(), juce::Justification::centred);
}

void SorvanelGUI::drawGlobalLabels (juce::Graphics& g)
{
    g.setColour (withAlpha (palette[11], 0xe0));
    g.setFont (boldFont (kGlobalTitleFont * static_cast<float> (getHeight())));
    for (size_t i = 0; i < globalKnobCells.size(); ++i)
        drawKnobCaption (g, globalKnobCells[i], kGlobalCaptions[i]);
}

void SorvanelGUI::drawVoiceLabels (juce::Graphics& g)
{
    // Captions are bright when the panel shows one voice's settings and dimmer when several copies
    // are selected.
    g.setColour (showsOneVoice() ? withAlpha (palette[11], 0xdb) : withAlpha (palette[13], 0xb2));
    g.setFont (boldFont (kVoiceCaptionFont * static_cast<float> (getHeight())));
    for (size_t k = 0; k < voiceKnobCells.size(); ++k)
        drawKnobCaption (g, voiceKnobCells[k], kVoiceCaptions[k]);
}

juce::Rectangle<float> SorvanelGUI::getKnobCaptionBox (juce::Rectangle<float> cell) const
{
    // The caption box rises above the cell's top by a fraction of the whole component's height and
    // is 18 percent of the cell's height tall.
    return { cell.getX(), cell.getY() - kCaptionLift * static_cast<float> (getHeight()), cell.getWidth(),
             kCaptionHeight * cell.getHeight() };
}

void SorvanelGUI::drawKnobCaption (juce::Graphics& g, juce::Rectangle<float> cell, const juce::String& text)
{
    drawTextIn (g, text, getKnobCaptionBox (cell), juce::Justification::centred);
}

juce::String SorvanelGUI::getVoicePanelTitle() const
{
    // For example, a single selected copy with focusedCopy 2 gives "COPY 3", and three selected
    // copies give "3 VOICES SELECTED". Anything else, including an empty selection, reads "MAIN".
    if (selectedCopies.size() == 1 && focusedCopy >= 0)
        return "COPY " + juce::String (focusedCopy + 1);
    if (selectedCopies.size() >= 2)
        return juce::String (selectedCopies.size()) + " VOICES SELECTED";
    return "MAIN";
}

bool SorvanelGUI::showsOneVoice() const
{
    // True for the main voice or for exactly one selected copy that also has the focus.
    return isMainVoiceSelected || (focusedCopy >= 0 && selectedCopies.size() == 1);
}

void SorvanelGUI::repaintChanges()
{
    // A snapshot of everything this method decides on, compared with the previous call's snapshot.
    const Look now { getVoicePanelTitle(), showsOneVoice(), audioProcessor.isPowerOn() };
    const auto& was = repaintedLook;
    // Each area is widened by 2 px so anti-aliased text edges are repainted too.
    const auto area = [] (juce::Rectangle<float> box) { return box.getSmallestIntegerContainer().expanded (2); };

    // Before any snapshot exists, the whole panel is repainted just as it is for a power change.
    if (! was.has_value() || now.powerOn != was->powerOn)
    {
        // Every knob draws its arc lit or unlit.
        repaint();
    }
    else
    {
        if (now.voicePanelTitle != was->voicePanelTitle)
            repaint (area (getVoicePanelTitleBox()));
        if (now.oneVoice != was->oneVoice)
            for (const auto& cell : voiceKnobCells)
                repaint (area (getKnobCaptionBox (cell)));
    }
    // Stored so the next call compares against what was just scheduled.
    repaintedLook = now;

    // The stage is refreshed on every call, whatever changed in the panel.
    if (stageView != nullptr)
        stageView->refresh();
}
