#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The perspective stage of one view size at one "depth": where a voice at a
// pan and distance stands, how big its marker is, and how a pointer movement
// or a clicked point maps back to pan and distance. Painting, hit tests and
// drags all go through it, so what is drawn is what the mouse finds.
class StageGeometry
{
public:
    // The horizon peaks this many back heights above the baseline.
    static constexpr float horizonRise = 1.12f;

    // A voice's place: pan -100..100, distance 0..100 (% of the depth).
    struct Placement
    {
        float pan = 0.0f;
        float distance = 0.0f;
    };

    StageGeometry (juce::Rectangle<float> stage, float baseline, float depthMetres) noexcept;

    // The geometry of a view of this size.
    static StageGeometry forView (float viewWidth, float viewHeight, float depthMetres) noexcept;
    static juce::Rectangle<float> stageRectangle (float viewWidth, float viewHeight) noexcept;
    static float baselineOf (juce::Rectangle<float> stage) noexcept;

    juce::Rectangle<float> getStage() const noexcept { return stage; }
    float getBaseline() const noexcept { return baseline; }
    float getDepthFactor() const noexcept { return depthFactor; }
    float getBackHeight() const noexcept { return backHeight; }
    float getHorizonHalfWidth() const noexcept { return horizonHalfWidth; }
    float getLaneLeft() const noexcept { return laneLeft; }
    float getLaneRight() const noexcept { return laneRight; }

    float horizonY (float x) const noexcept;
    juce::Point<float> voicePosition (float pan, float distance) const noexcept;
    // Pixels between distance 0 and 100 at this x.
    float distanceSpan (float x) const noexcept;

    float copyMarkerSize (float distance) const noexcept;
    float mainMarkerSize (float distance) const noexcept;
    // The main voice's hit box ignores the depth, so it stays easy to grab.
    static float mainHitSize (float distance) noexcept;
    // The square of a marker of this size, `margin` pixels beyond it each side.
    static juce::Rectangle<float> markerBox (juce::Point<float> centre, float size, float margin) noexcept;
    // A copy's marker square where it stands.
    juce::Rectangle<float> copyMarkerBox (float pan, float distance, float margin) const noexcept;

    int arcCount() const noexcept;

    // A voice that stood at `start` when the pointer went down at `press`,
    // with the pointer now at `pointer`.
    Placement dragged (Placement start, juce::Point<float> press, juce::Point<float> pointer) const noexcept;

    // A new copy's place for a clicked point: linear from the baseline to the
    // top line, ignoring the horizon. Nothing on a stage without lane width or height.
    std::optional<Placement> placementAt (juce::Point<float> point) const noexcept;

private:
    juce::Rectangle<float> stage;
    float baseline;
    float depthMetres;
    float depthFactor;
    float backHeight;
    float horizonHalfWidth;
    float laneLeft, laneRight;
};
