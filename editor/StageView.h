#pragma once

#include "editor/LayerCache.h"
#include "editor/SorvanelGUI.h"
#include "editor/StageGeometry.h"

#include <array>
#include <optional>

// The stage on which the voices stand, inside the main panel's stage area:
// pan across, distance into the picture. It keeps no copy of the voices;
// every paint and every hit test reads the parameters. The mouse handling is
// in StageView.cpp, the painting and what to repaint in StageViewPainting.cpp.
class SorvanelGUI::StageView : public juce::Component
{
public:
    explicit StageView (SorvanelGUI& ownerPanel);
    ~StageView() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The stage as it stands now: this view's size and the current "depth".
    StageGeometry getGeometry() const;

    float getHorizonY (float x, juce::Rectangle<float> stage, float baseline) const;
    juce::Point<float> getVoicePosition (float pan, float distance, juce::Rectangle<float> stage, float baseline) const;
    bool hitTestMainVoice (juce::Point<float> p) const;
    // The copy whose marker box holds p, the lowest index where they overlap; -1 when none.
    int findCopyAt (juce::Point<float> p) const;
    void updateLassoSelection();
    // The rectangle the lasso spans, whichever way it was drawn.
    juce::Rectangle<float> getLassoRectangle() const;

    bool isLassoActive() const noexcept { return lassoActive; }

    // One voice's marker as the stage draws it.
    struct MarkerLook
    {
        bool shown = false;
        juce::Rectangle<float> box;
        float haloGap = 0.0f;
        juce::Colour halo, body, labelColour;
        juce::String label;
        float labelHeight = 0.0f;

        bool operator== (const MarkerLook& other) const;
        bool operator!= (const MarkerLook& other) const { return ! operator== (other); }
        // Every pixel the marker touches: its shadow, halo and body.
        juce::Rectangle<int> paintedArea() const;
    };

    // Everything the stage shows, read once from the parameters and the
    // selection: what paint() draws and what refresh() compares.
    struct Look
    {
        int width = 0, height = 0;
        bool powerOn = false;
        float depth = 0.0f, spread = 0.0f;
        MarkerLook main;
        std::array<MarkerLook, engine::kNumCopies> copies;
        bool maxCopiesWarning = false;
        bool lassoShown = false;
        juce::Rectangle<float> lasso;
    };

    Look getLook() const;
    // Repaints what the stage shows differently from the last refresh: all
    // of it when its size, the power, the depth or the spread changed, else
    // only the markers, warning and lasso that changed, where they were and
    // where they are.
    void refresh();

private:
    // A press that began an undo step its release has to end.
    bool isDragUnderWay() const noexcept;
    void endGesture();
    void setCopySelection (const juce::Array<int>& copies);
    void moveMainVoice (juce::Point<float> pointer, const StageGeometry& geometry);
    void moveDraggedCopies (juce::Point<float> pointer, const StageGeometry& geometry);

    float readDepth() const;
    juce::Point<float> mainVoicePosition (const StageGeometry& geometry) const;

    MarkerLook mainMarkerLook (const StageGeometry& geometry) const;
    MarkerLook copyMarkerLook (const StageGeometry& geometry, int copy) const;
    juce::Rectangle<int> warningArea (const StageGeometry& geometry) const;
    static juce::Rectangle<int> lassoArea (juce::Rectangle<float> lasso);

    void paintBackground (juce::Graphics& g, bool powerOn) const;
    void paintSpreadFan (juce::Graphics& g, const StageGeometry& geometry, float spread) const;
    void paintDepthArcs (juce::Graphics& g, const StageGeometry& geometry) const;
    static void paintMarker (juce::Graphics& g, const MarkerLook& marker);
    void paintMaxCopiesWarning (juce::Graphics& g, const StageGeometry& geometry) const;
    void paintLasso (juce::Graphics& g, juce::Rectangle<float> lasso) const;

    SorvanelGUI& owner;
    int dragCopyIndex = -1;
    bool draggingMainVoice = false;
    bool lassoPending = false;
    bool lassoActive = false;
    bool lassoAdditive = false;
    juce::Array<int> draggedCopies;
    juce::Array<int> lassoBaseSelection;
    juce::Point<float> pressPosition;
    juce::Point<float> lassoStart;
    juce::Point<float> lassoEnd;
    float mainStartPan = 0.0f;
    float mainStartDistance = 0.0f;
    float copyStartPan[engine::kNumCopies] {};
    float copyStartDistance[engine::kNumCopies] {};

    // The background, glow, frame, fan and arcs, for one size, power, depth and spread.
    LayerCache layers;
    // What the last refresh found on the stage.
    std::optional<Look> refreshedLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageView)
};
