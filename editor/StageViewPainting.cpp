/*
 * Paints the stage view and works out which parts of it need repainting. getLook gathers every
 * value painting depends on into a Look: the view size, power, depth, spread, one MarkerLook for
 * the main voice and one per copy, the warning flag and the lasso. paint draws from a fresh Look
 * in a fixed order: the layered background, fan and arcs, then the markers, the warning and the
 * lasso. refresh compares a fresh Look with the one it last stored. It repaints the whole view
 * when size, power, depth or spread differ, and otherwise only the areas of the markers, warning
 * and lasso that changed.
 */
#include "editor/StageView.h"

namespace
{
constexpr float kCornerSize = 16.0f;
constexpr float kGlowInset = 2.0f, kGlowCornerSize = 14.0f;
const juce::Colour kBackgroundTop { 0xff090d13 }, kBackgroundBottom { 0xff050a10 };
const juce::Colour kGlowCentre { 0x1a50aaff }, kGlowEdge { 0x0050aaff };
constexpr float kGlowCentreY = 0.35f;

constexpr float kFanSpreadScale = 150.0f;
constexpr float kFanBaseWidth = 0.03f, kFanWidthGrowth = 5.0f;
constexpr float kFanHeight = 0.54f, kFanHeightGrowth = 0.34f;
constexpr float kFanTipLift = 0.015f;
constexpr float kFanAlphaNear = 0.13f, kFanAlphaFar = 0.002f;

constexpr float kArcGrowthExponent = 1.65f;
constexpr float kArcInnerWidth = 0.18f, kArcInnerWidthShrink = 0.1f;
constexpr float kArcInnerHeight = 0.12f;
constexpr float kArcControl = 0.78f;
constexpr float kArcAlpha = 0.32f, kArcAlphaFade = 0.285f;
constexpr float kFirstArcWidth = 1.85f, kArcWidth = 1.2f, kArcWidthFade = 0.45f;

const juce::Colour kShadow { 0x5a000000 };
constexpr float kShadowDrop = 0.14f, kShadowSpread = 1.5f;
constexpr float kHaloAlphaSelected = 0.3f, kHaloAlpha = 0.13f;
constexpr float kHaloFocused = 11.0f, kHaloSelected = 8.5f, kHalo = 5.5f;

const juce::Colour kMainAudible { 0xffe8f6ff }, kMainMuted { 0xff5c6670 }, kMainSilenced { 0xff788491 };
const juce::Colour kMainLabelSilent { 0x78d2dce4 };
constexpr float kMainLabelAlpha = 0.85f, kMainLabelHeight = 0.36f;

const juce::Colour kCopyFocused { 0xffbee6ff }, kCopySelected { 0xff82caf8 }, kCopyAudible { 0xff52a0dc };
const juce::Colour kCopyMuted { 0xff525c66 }, kCopySilenced { 0xff697684 };
const juce::Colour kCopyLabel { 0xebffffff }, kCopyLabelSilent { 0x8cdce4eb };
constexpr float kCopyLabelHeight = 0.46f;

constexpr float kWarningTop = 0.02f, kWarningHeight = 0.08f, kWarningFont = 0.05f, kWarningAlpha = 0.8f;

constexpr float kLassoFillAlpha = 0.12f, kLassoOutlineAlpha = 0.72f;
constexpr float kLassoCornerSize = 8.0f, kLassoLineWidth = 1.4f;

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }
} // namespace

// Compares every field paintMarker draws from, plus shown; refresh repaints a marker only when
// this reports a difference, so a new drawn field must be compared here too.
bool SorvanelGUI::StageView::MarkerLook::operator== (const MarkerLook& other) const
{
    return shown == other.shown && box == other.box && haloGap == other.haloGap && halo == other.halo && body == other.body
           && labelColour == other.labelColour && label == other.label && labelHeight == other.labelHeight;
}

juce::Rectangle<int> SorvanelGUI::StageView::MarkerLook::paintedArea() const
{
    // Width stands for both sides of the box. The shadow rectangle must match the one paintMarker
    // fills, or part of an old shadow stays on screen.
    const auto size = box.getWidth();
    const auto shadow = juce::Rectangle<float> (box.getX() - kShadowSpread, box.getY() + kShadowDrop * size - kShadowSpread,
                                                size + 2.0f * kShadowSpread, size + 2.0f * kShadowSpread);
    // Example: a 20-wide box at (100,100) with haloGap 5.5 has a halo spanning 94.5..125.5 and a
    // shadow spanning x 98.5..121.5, y 101.3..124.3. The union rounds out to 94..126 and grows by
    // one pixel to 93..127.
    return box.expanded (haloGap).getUnion (shadow).getSmallestIntegerContainer().expanded (1);
}

SorvanelGUI::StageView::MarkerLook SorvanelGUI::StageView::mainMarkerLook (const StageGeometry& geometry) const
{
    auto& processor = owner.audioProcessor;
    const auto size = geometry.mainMarkerSize (processor.readParameter ("mainDistance"));
    // The main voice counts as selected only while no copy is selected alongside it.
    const auto selected = owner.isMainVoiceSelected && owner.selectedCopies.isEmpty();
    const auto audible = processor.isMainAudible();
    const auto accent = owner.palette[0];

    MarkerLook look;
    look.shown = true;
    look.box = StageGeometry::markerBox (mainVoicePosition (geometry), size, 0.0f);
    look.haloGap = selected ? kHaloFocused : kHalo;
    look.halo = accent.withAlpha (selected ? kHaloAlphaSelected : kHaloAlpha);
    // Audible wins; otherwise muted and merely silenced get different body colours.
    look.body = audible ? kMainAudible : processor.isMainMuted() ? kMainMuted : kMainSilenced;
    look.labelColour = audible ? owner.palette[2].withAlpha (kMainLabelAlpha) : kMainLabelSilent;
    look.label = "Main";
    look.labelHeight = kMainLabelHeight * size;
    return look;
}

SorvanelGUI::StageView::MarkerLook SorvanelGUI::StageView::copyMarkerLook (const StageGeometry& geometry, int copy) const
{
    auto& processor = owner.audioProcessor;
    const auto s = processor.getVoiceSettings (copy);
    MarkerLook look;
    // An inactive copy returns the look with every field left at its default.
    if (! s.active)
        return look;

    const auto selected = owner.selectedCopies.contains (copy);
    // Focus applies only to a copy that is also selected.
    const auto focused = selected && copy == owner.focusedCopy;
    const auto audible = processor.isCopyAudible (copy);
    const auto accent = owner.palette[0];

    look.shown = true;
    look.box = geometry.copyMarkerBox (s.pan, s.distance, 0.0f);
    look.haloGap = focused ? kHaloFocused : selected ? kHaloSelected : kHalo;
    look.halo = accent.withAlpha (selected ? kHaloAlphaSelected : kHaloAlpha);
    look.body = audible ? (focused ? kCopyFocused : selected ? kCopySelected : kCopyAudible) : (s.mute ? kCopyMuted : kCopySilenced);
    look.labelColour = audible ? kCopyLabel : kCopyLabelSilent;
    // Labels are one-based, so copy 0 shows "1".
    look.label = juce::String (copy + 1);
    look.labelHeight = kCopyLabelHeight * look.box.getWidth();
    return look;
}

SorvanelGUI::StageView::Look SorvanelGUI::StageView::getLook() const
{
    Look look;
    look.width = getWidth();
    look.height = getHeight();
    look.powerOn = owner.audioProcessor.isPowerOn();
    look.depth = readDepth();
    look.spread = owner.audioProcessor.readParameter ("spread");
    // With power off the Look holds only the values refresh compares in that case, so markers,
    // warning and lasso are left at their defaults.
    if (! look.powerOn)
        return look;

    const auto geometry = StageGeometry::forView (static_cast<float> (look.width), static_cast<float> (look.height), look.depth);
    look.main = mainMarkerLook (geometry);
    for (int i = 0; i < engine::kNumCopies; ++i)
        look.copies[static_cast<size_t> (i)] = copyMarkerLook (geometry, i);
    // The warning appears once the active count reaches kNumCopies.
    look.maxCopiesWarning = owner.audioProcessor.countActiveCopies() >= engine::kNumCopies;
    look.lassoShown = lassoActive;
    if (lassoActive)
        look.lasso = getLassoRectangle();
    return look;
}

void SorvanelGUI::StageView::refresh()
{
    const auto now = getLook();
    const auto& was = refreshedLook;

    // The first call has no stored look, so it repaints everything. A change in size or depth also
    // changes the geometry every marker and area is placed by.
    if (! was.has_value() || now.width != was->width || now.height != was->height || now.powerOn != was->powerOn
        || now.depth != was->depth || now.spread != was->spread)
    {
        repaint();
    }
    else if (now.powerOn)
    {
        const auto repaintMarker = [this] (const MarkerLook& before, const MarkerLook& after)
        {
            if (before == after)
                return;
            // Both the old and the new area are repainted, so a moved or hidden marker leaves
            // nothing behind.
            if (before.shown)
                repaint (before.paintedArea());
            if (after.shown)
                repaint (after.paintedArea());
        };
        repaintMarker (was->main, now.main);
        for (size_t i = 0; i < now.copies.size(); ++i)
            repaintMarker (was->copies[i], now.copies[i]);

        if (now.maxCopiesWarning != was->maxCopiesWarning)
            repaint (warningArea (StageGeometry::forView (static_cast<float> (now.width), static_cast<float> (now.height), now.depth)));

        if (now.lassoShown != was->lassoShown || now.lasso != was->lasso)
        {
            if (was->lassoShown)
                repaint (lassoArea (was->lasso));
            if (now.lassoShown)
                repaint (lassoArea (now.lasso));
        }
    }

    // Stored after every call, including full repaints, so the next call compares against what was
    // just drawn.
    refreshedLook = now;
}

void SorvanelGUI::StageView::paint (juce::Graphics& g)
{
    const auto look = getLook();
    const auto geometry = StageGeometry::forView (static_cast<float> (look.width), static_cast<float> (look.height), look.depth);

    // The layer callback receives the power state as 1 or 0, along with depth and spread. It draws
    // the fan and arcs only when power is on.
    layers.draw (g, getLocalBounds(), { look.powerOn ? 1.0f : 0.0f, look.depth, look.spread }, false,
                 [this, &look, &geometry] (juce::Graphics& layer)
                 {
                     paintBackground (layer, look.powerOn);
                     if (! look.powerOn)
                         return;
                     paintSpreadFan (layer, geometry, look.spread);
                     paintDepthArcs (layer, geometry);
                 });
    if (! look.powerOn)
        return;

    // In index order, so a higher-numbered copy is drawn over a lower one.
    paintMarker (g, look.main);
    for (const auto& copy : look.copies)
        if (copy.shown)
            paintMarker (g, copy);
    // The warning and the lasso are drawn last, over the markers.
    if (look.maxCopiesWarning)
        paintMaxCopiesWarning (g, geometry);
    if (look.lassoShown)
        paintLasso (g, look.lasso);
}

void SorvanelGUI::StageView::paintBackground (juce::Graphics& g, bool powerOn) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setGradientFill (juce::ColourGradient (kBackgroundTop, 0.0f, 0.0f, kBackgroundBottom, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, kCornerSize);

    if (powerOn)
    {
        // The radial glow is centred horizontally at 35% of the height and fades out towards the
        // bottom edge. jmax keeps the inset rectangle's size from going negative in a view
        // narrower or shorter than twice kGlowInset.
        g.setGradientFill (juce::ColourGradient (kGlowCentre, 0.5f * w, kGlowCentreY * h, kGlowEdge, 0.5f * w, h, true));
        g.fillRoundedRectangle (kGlowInset, kGlowInset, juce::jmax (w - 2.0f * kGlowInset, 0.0f),
                                juce::jmax (h - 2.0f * kGlowInset, 0.0f), kGlowCornerSize);
    }

    // The outline is drawn after the fills so it stays on top of the glow.
    g.setColour (owner.palette[14]);
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, kCornerSize, 1.0f);
}

void SorvanelGUI::StageView::paintSpreadFan (juce::Graphics& g, const StageGeometry& geometry, float spread) const
{
    const auto stage = geometry.getStage();
    const auto yb = geometry.getBaseline();
    const auto accent = owner.palette[0];

    // Example: spread 75 gives s = 0.5, so the half width is (0.03 + 5 × 0.25) = 1.28 stage
    // widths. Any spread of 150 or more is capped at s = 1.
    const auto s = juce::jlimit (0.0f, 1.0f, spread / kFanSpreadScale);
    const auto halfWidth = (kFanBaseWidth + kFanWidthGrowth * s * s) * stage.getWidth();
    // The fan's open end rises higher as the depth factor grows.
    const auto top = yb - (kFanHeight + kFanHeightGrowth * geometry.getDepthFactor()) * stage.getHeight();
    const auto cx = stage.getCentreX();

    juce::Path fan;
    // The apex sits just above the baseline, and the triangle opens upward to the top edge.
    fan.addTriangle (cx, yb - kFanTipLift * stage.getHeight(), cx - halfWidth, top, cx + halfWidth, top);
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (kFanAlphaNear), cx, yb, accent.withAlpha (kFanAlphaFar), cx, top, false));
    g.fillPath (fan);
}

void SorvanelGUI::StageView::paintDepthArcs (juce::Graphics& g, const StageGeometry& geometry) const
{
    const auto stage = geometry.getStage();
    const auto yb = geometry.getBaseline();
    const auto cx = stage.getCentreX();
    const auto R = geometry.getBackHeight();
    const auto H = geometry.getHorizonHalfWidth();
    const auto inner = (kArcInnerWidth - kArcInnerWidthShrink * geometry.getDepthFactor()) * stage.getWidth();
    const auto accent = owner.palette[0];

    const auto count = geometry.arcCount();
    for (int i = 0; i < count; ++i)
    {
        // t runs from 0 for the first arc to 1 for the last.
        const auto t = static_cast<float> (i) / static_cast<float> (count - 1);
        // The easing makes the gaps shrink outward. Example: with 5 arcs, t = 0.5 gives q ≈ 1 −
        // 0.319 = 0.681, past the midpoint.
        const auto q = 1.0f - std::pow (1.0f - t, kArcGrowthExponent);
        const auto a = inner + q * (H - inner);
        // The arc height runs from kArcInnerHeight × R on the first arc to horizonRise × R on the
        // last.
        const auto e = kArcInnerHeight * R + q * (StageGeometry::horizonRise * R - kArcInnerHeight * R);

        juce::Path arc;
        arc.startNewSubPath (cx - a, yb);
        // Both control points sit at height e, so the curve's midpoint peaks at 0.75 × e above the
        // baseline, not at e.
        arc.cubicTo (cx - kArcControl * a, yb - e, cx + kArcControl * a, yb - e, cx + a, yb);

        // The alpha falls from 0.32 to 0.035 across the arcs. The first arc uses the fixed 1.85
        // width; the others narrow from about 1.2 towards 0.75 on the last.
        g.setColour (accent.withAlpha (kArcAlpha - kArcAlphaFade * t));
        g.strokePath (arc, juce::PathStrokeType (i == 0 ? kFirstArcWidth : kArcWidth - kArcWidthFade * t));
    }
}

void SorvanelGUI::StageView::paintMarker (juce::Graphics& g, const MarkerLook& marker)
{
    const auto& box = marker.box;
    const auto size = box.getWidth();
    // Layers go shadow, halo, body, then label, each over the one before. The shadow is offset
    // downward by 14% of the size.
    g.setColour (kShadow);
    g.fillEllipse (box.getX() - kShadowSpread, box.getY() + kShadowDrop * size - kShadowSpread,
                   size + 2.0f * kShadowSpread, size + 2.0f * kShadowSpread);
    g.setColour (marker.halo);
    g.fillEllipse (box.expanded (marker.haloGap));
    g.setColour (marker.body);
    g.fillEllipse (box);
    g.setColour (marker.labelColour);
    g.setFont (boldFont (marker.labelHeight));
    // The label is centred on the marker box; the flag lets text too wide for the box end with an
    // ellipsis.
    g.drawText (marker.label, box.toNearestInt(), juce::Justification::centred, true);
}

juce::Rectangle<int> SorvanelGUI::StageView::warningArea (const StageGeometry& geometry) const
{
    const auto stage = geometry.getStage();
    // A full-width band from 2% to 10% down the stage. refresh uses the same area to repaint the
    // warning, so the two stay in step.
    return juce::Rectangle<float> (stage.getX(), stage.getY() + kWarningTop * stage.getHeight(), stage.getWidth(),
                                   kWarningHeight * stage.getHeight())
        .toNearestInt();
}

void SorvanelGUI::StageView::paintMaxCopiesWarning (juce::Graphics& g, const StageGeometry& geometry) const
{
    g.setColour (owner.palette[1].withAlpha (kWarningAlpha));
    g.setFont (boldFont (kWarningFont * geometry.getStage().getHeight()));
    g.drawText ("MAX COPIES REACHED", warningArea (geometry), juce::Justification::centred, true);
}

juce::Rectangle<int> SorvanelGUI::StageView::lassoArea (juce::Rectangle<float> lasso)
{
    // The two-pixel margin covers the 1.4-wide outline stroke, which extends past the rectangle's
    // edge.
    return lasso.getSmallestIntegerContainer().expanded (2);
}

void SorvanelGUI::StageView::paintLasso (juce::Graphics& g, juce::Rectangle<float> lasso) const
{
    const auto accent = owner.palette[0];
    g.setColour (accent.withAlpha (kLassoFillAlpha));
    g.fillRoundedRectangle (lasso, kLassoCornerSize);
    g.setColour (accent.withAlpha (kLassoOutlineAlpha));
    g.drawRoundedRectangle (lasso, kLassoCornerSize, kLassoLineWidth);
}
