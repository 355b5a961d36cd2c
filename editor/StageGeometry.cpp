/*
 * Maps a voice's pan (-100..100) and distance (0..100) to a point on a perspective stage, and maps
 * pointer movement and clicks back to those values. The constructor derives a depth factor, back
 * height, horizon width and lanes from the stage rectangle, baseline and depth in metres, and
 * every query reads them. forView first builds the stage rectangle and baseline from a view size.
 */
#include "editor/StageGeometry.h"

namespace
{
constexpr float kStageInsetX = 0.05f, kStageInsetY = 0.1f;
constexpr float kBaselineFromBottom = 0.1f;
constexpr float kBackTop = 0.24f;
constexpr float kHorizonHalfWidthNear = 0.8f, kHorizonHalfWidthGrowth = 0.28f;
constexpr float kLaneInset = 0.06f;
constexpr float kFarthestOfHorizon = 0.86f;
constexpr float kPlacementTop = 0.04f;
constexpr float kMarkerDepthMetres = 25.0f;
constexpr float kMinDepthMetres = 1.0f, kDepthRangeMetres = 24.0f;

float clampUnit (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// 1 at the front, 0 once the voice stands 25 m or more away.
float nearness (float distance, float depthMetres) noexcept
{
    // Distance is a percentage of the depth. At 10 m depth and distance 50 the voice stands 5 m
    // away, 5 / 25 = 0.2, so nearness is 0.8.
    return 1.0f - clampUnit (distance / 100.0f * depthMetres / kMarkerDepthMetres);
}
} // namespace

StageGeometry::StageGeometry (juce::Rectangle<float> stageArea, float baselineY, float depth) noexcept
    : stage (stageArea),
      baseline (baselineY),
      depthMetres (depth),
      depthFactor (clampUnit ((depth - kMinDepthMetres) / kDepthRangeMetres)),
      backHeight (juce::jmax (baselineY - (stageArea.getY() + kBackTop * stageArea.getHeight()), 1.0f)),
      horizonHalfWidth ((kHorizonHalfWidthNear + kHorizonHalfWidthGrowth * depthFactor) * stageArea.getWidth()),
      laneLeft (stageArea.getX() + kLaneInset * stageArea.getWidth()),
      laneRight (stageArea.getRight() - kLaneInset * stageArea.getWidth())
{
}

juce::Rectangle<float> StageGeometry::stageRectangle (float viewWidth, float viewHeight) noexcept
{
    return juce::Rectangle<float> (0.0f, 0.0f, viewWidth, viewHeight).reduced (kStageInsetX * viewWidth, kStageInsetY * viewHeight);
}

float StageGeometry::baselineOf (juce::Rectangle<float> stageArea) noexcept
{
    return stageArea.getBottom() - kBaselineFromBottom * stageArea.getHeight();
}

StageGeometry StageGeometry::forView (float viewWidth, float viewHeight, float depth) noexcept
{
    const auto s = stageRectangle (viewWidth, viewHeight);
    return { s, baselineOf (s), depth };
}

float StageGeometry::horizonY (float x) const noexcept
{
    // The horizon is a parabola: v is 1 at the centre, falls to 0 at horizonHalfWidth from it and
    // stays 0 beyond, where the horizon meets the baseline. The half width is held at 1 px or
    // more, so the division never divides by zero.
    const auto u = (x - stage.getCentreX()) / juce::jmax (horizonHalfWidth, 1.0f);
    const auto v = clampUnit (1.0f - u * u);
    return baseline - backHeight * horizonRise * v;
}

float StageGeometry::distanceSpan (float x) const noexcept
{
    // Takes 86% of the gap to the horizon, so distance 100 stands just below it. The 1 px floor
    // keeps dragged from dividing by zero.
    return juce::jmax ((baseline - horizonY (x)) * kFarthestOfHorizon, 1.0f);
}

juce::Point<float> StageGeometry::voicePosition (float pan, float distance) const noexcept
{
    // Pan -100 maps to laneLeft, 0 to the middle and 100 to laneRight; values beyond ±100 clamp.
    const auto x = laneLeft + (laneRight - laneLeft) * (juce::jlimit (-1.0f, 1.0f, pan / 100.0f) + 1.0f) / 2.0f;
    const auto y = baseline - distanceSpan (x) * clampUnit (distance / 100.0f);
    return { x, y };
}

float StageGeometry::copyMarkerSize (float distance) const noexcept
{
    return 5.0f + 18.5f * nearness (distance, depthMetres);
}

float StageGeometry::mainMarkerSize (float distance) const noexcept
{
    return 7.0f + 26.0f * nearness (distance, depthMetres);
}

float StageGeometry::mainHitSize (float distance) noexcept
{
    // Ranges from 14 px at distance 100 to 36 px at the front, whatever the depth.
    return 14.0f + 22.0f * (1.0f - clampUnit (distance / 100.0f));
}

juce::Rectangle<float> StageGeometry::markerBox (juce::Point<float> centre, float size, float margin) noexcept
{
    const auto side = juce::jmax (size + 2.0f * margin, 0.0f);
    return { centre.x - size / 2.0f - margin, centre.y - size / 2.0f - margin, side, side };
}

juce::Rectangle<float> StageGeometry::copyMarkerBox (float pan, float distance, float margin) const noexcept
{
    return markerBox (voicePosition (pan, distance), copyMarkerSize (distance), margin);
}

int StageGeometry::arcCount() const noexcept
{
    return juce::roundToInt (10.0f + 12.0f * depthFactor);
}

StageGeometry::Placement StageGeometry::dragged (Placement start, juce::Point<float> press, juce::Point<float> pointer) const noexcept
{
    // A pointer movement across the whole stage width moves the pan by 200.
    const auto pan = juce::jlimit (-100.0f, 100.0f, (pointer.x - press.x) / juce::jmax (stage.getWidth(), 1.0f) * 200.0f + start.pan);
    const auto x = voicePosition (pan, 0.0f).x;
    // The span is taken at the new pan's x, because it narrows away from the centre. Moving the
    // pointer up raises distance: with a 200 px span, 50 px up adds 25 to the start.
    const auto distance = juce::jlimit (0.0f, 100.0f, (press.y - pointer.y) / distanceSpan (x) * 100.0f + start.distance);
    return { pan, distance };
}

std::optional<StageGeometry::Placement> StageGeometry::placementAt (juce::Point<float> point) const noexcept
{
    const auto top = stage.getY() + kPlacementTop * stage.getHeight();
    const auto laneWidth = laneRight - laneLeft;
    const auto height = top - baseline;
    if (! (laneWidth > 0.0f) || ! (height < 0.0f))
        return std::nullopt;

    const auto pan = (juce::jlimit (laneLeft, laneRight, point.x) - laneLeft) * 200.0f / laneWidth - 100.0f;
    // A point on the baseline gives 0 and one on the top line gives 100. Points outside the lanes
    // or that band clamp to their edges.
    const auto distance = (juce::jlimit (top, baseline, point.y) - baseline) * 100.0f / height;
    return Placement { pan, distance };
}
