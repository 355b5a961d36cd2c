#pragma once

#include "editor/SorvanelGUI.h"
#include "editor/StageGeometry.h"

// The stage on which the voices stand, inside the main panel's stage area:
// pan across, distance into the picture. It keeps no copy of the voices;
// every paint and every hit test reads the parameters.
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

private:
    // A press that began an undo step its release has to end.
    bool isDragUnderWay() const noexcept;
    void endGesture();
    void setCopySelection (const juce::Array<int>& copies);
    void moveMainVoice (juce::Point<float> pointer, const StageGeometry& geometry);
    void moveDraggedCopies (juce::Point<float> pointer, const StageGeometry& geometry);

    float readDepth() const;
    juce::Point<float> mainVoicePosition (const StageGeometry& geometry) const;

    void paintBackground (juce::Graphics& g, bool powerOn) const;
    void paintSpreadFan (juce::Graphics& g, const StageGeometry& geometry) const;
    void paintDepthArcs (juce::Graphics& g, const StageGeometry& geometry) const;
    void paintMainVoice (juce::Graphics& g, const StageGeometry& geometry) const;
    void paintCopies (juce::Graphics& g, const StageGeometry& geometry) const;
    void paintMaxCopiesWarning (juce::Graphics& g, const StageGeometry& geometry) const;
    void paintLasso (juce::Graphics& g) const;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageView)
};
