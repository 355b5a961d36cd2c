/*
 * Turns mouse presses, drags and releases on the stage into selection changes and parameter edits
 * of the main voice and its copies. A press picks the lowest-index copy under the pointer, else
 * the main voice, else starts a pending lasso. Before moving anything, the press records each
 * voice's start pan and distance and begins an undo step. Each drag rebuilds the geometry and sets
 * parameters from those starts plus the pointer offset, or grows the lasso once the pointer has
 * moved far enough. Release, or destruction mid-drag, clears the gesture state and ends the undo
 * step the press began.
 */
#include "editor/StageView.h"

namespace
{
// Hit boxes reach this far beyond a marker; the lasso a little less far.
constexpr float kHitMargin = 8.0f, kLassoMargin = 6.0f;
// A press on empty stage becomes a lasso once the pointer has moved further than this.
constexpr float kLassoThreshold = 4.0f;

// Calls visit (copy index, box) for each active copy in index order, the box
// `margin` pixels beyond its marker, until visit returns true.
template <typename Visit>
void visitActiveCopyBoxes (const SorvanelAudioProcessor& processor, const StageGeometry& geometry, float margin,
                           Visit&& visit)
{
    // Visiting in index order makes the lowest index win where boxes overlap, since findCopyAt
    // stops at its first hit.
    for (int i = 0; i < engine::kNumCopies; ++i)
        if (const auto s = processor.getVoiceSettings (i); s.active)
            if (visit (i, geometry.copyMarkerBox (s.pan, s.distance, margin)))
                return;
}
} // namespace

SorvanelGUI::StageView::StageView (SorvanelGUI& ownerPanel) : owner (ownerPanel) {}

// A window closed in the middle of a drag ends the undo step the press began,
// so the next edit is a step of its own.
SorvanelGUI::StageView::~StageView()
{
    if (isDragUnderWay())
        owner.audioProcessor.endUndoTransaction();
}

//==============================================================================
float SorvanelGUI::StageView::readDepth() const { return owner.audioProcessor.readParameter ("depth"); }

StageGeometry SorvanelGUI::StageView::getGeometry() const
{
    // Built anew on each call from the current size and depth, so a resize or depth change between
    // mouse events is picked up.
    return StageGeometry::forView (static_cast<float> (getWidth()), static_cast<float> (getHeight()), readDepth());
}

float SorvanelGUI::StageView::getHorizonY (float x, juce::Rectangle<float> stage, float baseline) const
{
    // Uses the caller's stage and baseline with the current depth instead of this view's own size.
    return StageGeometry (stage, baseline, readDepth()).horizonY (x);
}

juce::Point<float> SorvanelGUI::StageView::getVoicePosition (float pan, float distance, juce::Rectangle<float> stage,
                                                            float baseline) const
{
    return StageGeometry (stage, baseline, readDepth()).voicePosition (pan, distance);
}

juce::Point<float> SorvanelGUI::StageView::mainVoicePosition (const StageGeometry& geometry) const
{
    return geometry.voicePosition (owner.audioProcessor.readParameter ("mainPan"),
                                   owner.audioProcessor.readParameter ("mainDistance"));
}

bool SorvanelGUI::StageView::hitTestMainVoice (juce::Point<float> p) const
{
    const auto geometry = getGeometry();
    // The hit size follows mainDistance only, not the depth, unlike the drawn marker.
    const auto size = StageGeometry::mainHitSize (owner.audioProcessor.readParameter ("mainDistance"));
    return StageGeometry::markerBox (mainVoicePosition (geometry), size, kHitMargin).contains (p);
}

int SorvanelGUI::StageView::findCopyAt (juce::Point<float> p) const
{
    int found = -1;
    visitActiveCopyBoxes (owner.audioProcessor, getGeometry(), kHitMargin, [&] (int copy, juce::Rectangle<float> box) {
        if (! box.contains (p))
            return false;
        found = copy;
        return true;
    });
    return found;
}

//==============================================================================
bool SorvanelGUI::StageView::isDragUnderWay() const noexcept
{
    // True exactly when mouseDown began an undo step. A main voice press always begins one; a copy
    // press does so only when the selection it copied into draggedCopies is not empty.
    return draggingMainVoice || (dragCopyIndex >= 0 && ! draggedCopies.isEmpty());
}

void SorvanelGUI::StageView::endGesture()
{
    // Read before the fields are cleared, since clearing them makes isDragUnderWay return false.
    const auto dragged = isDragUnderWay();

    dragCopyIndex = -1;
    draggingMainVoice = false;
    lassoPending = false;
    lassoActive = false;
    draggedCopies.clearQuick();

    if (dragged)
        owner.audioProcessor.endUndoTransaction();
}

void SorvanelGUI::StageView::setCopySelection (const juce::Array<int>& copies)
{
    owner.selectedCopies = copies;
    // The last copy in the array takes focus, so [3, 1] focuses 1. An empty selection hands focus
    // and selection back to the main voice.
    owner.focusedCopy = copies.isEmpty() ? -1 : copies.getLast();
    owner.isMainVoiceSelected = copies.isEmpty();
    owner.refreshVoicePanel();
}

void SorvanelGUI::StageView::mouseDown (const juce::MouseEvent& e)
{
    auto& processor = owner.audioProcessor;
    if (! processor.isPowerOn())
        return;

    owner.grabKeyboardFocus();

    const auto position = e.position;
    // Found before the button is checked, so a right-click also targets the copy under the
    // pointer.
    dragCopyIndex = findCopyAt (position);
    draggingMainVoice = false;

    if (e.mods.isRightButtonDown())
    {
        if (dragCopyIndex >= 0)
        {
            owner.selectCopy (dragCopyIndex);
            owner.showCopyMenu (dragCopyIndex, e.getScreenPosition());
            refresh();
        }
        else
        {
            owner.showStageMenu (e.getScreenPosition(), position);
        }
        return;
    }

    // Shift or Ctrl toggles a copy, and also makes a lasso from this press add to the selection
    // instead of replacing it.
    const auto additive = e.mods.isShiftDown() || e.mods.isCtrlDown();
    lassoAdditive = additive;
    lassoPending = false;
    lassoActive = false;

    if (dragCopyIndex >= 0)
    {
        const auto k = dragCopyIndex;
        if (additive)
        {
            auto copies = owner.selectedCopies;
            if (copies.contains (k))
                copies.removeFirstMatchingValue (k);
            else
                copies.add (k);
            setCopySelection (copies);
            owner.repaintChanges();
        }
        else if (! owner.selectedCopies.contains (k))
        {
            owner.selectCopy (k);
        }

        pressPosition = position;
        // An additive click that deselected the last copy has nothing to drag.
        if (! owner.selectedCopies.isEmpty())
            processor.beginUndoTransaction ("Move Voice");

        // Every selected copy moves, not only the pressed one, and their starts are stored by copy
        // index.
        draggedCopies = owner.selectedCopies;
        for (const auto j : draggedCopies)
        {
            const auto s = processor.getVoiceSettings (j);
            copyStartPan[j] = s.pan;
            copyStartDistance[j] = s.distance;
        }
        refresh();
        return;
    }

    if (hitTestMainVoice (position))
    {
        owner.selectMainVoice();
        pressPosition = position;
        processor.beginUndoTransaction ("Move Main Voice");
        draggingMainVoice = true;
        mainStartPan = processor.readParameter ("mainPan");
        mainStartDistance = processor.readParameter ("mainDistance");
        refresh();
        return;
    }

    // On empty stage nothing is selected yet, so a release without movement can still select the
    // main voice in mouseUp.
    lassoPending = true;
    lassoStart = lassoEnd = position;
    lassoBaseSelection = owner.selectedCopies;
}

void SorvanelGUI::StageView::mouseDrag (const juce::MouseEvent& e)
{
    if (! owner.audioProcessor.isPowerOn())
        return;

    const auto position = e.position;
    if (lassoPending)
    {
        // Within 4 px of the press the lasso stays pending and the drag does nothing.
        if (position.getDistanceFrom (lassoStart) <= kLassoThreshold)
            return;
        lassoPending = false;
        lassoActive = true;
    }

    if (lassoActive)
    {
        lassoEnd = position;
        updateLassoSelection();
        refresh();
        return;
    }

    const auto geometry = getGeometry();
    if (draggingMainVoice)
        moveMainVoice (position, geometry);
    else if (dragCopyIndex >= 0 && ! draggedCopies.isEmpty())
        moveDraggedCopies (position, geometry);
}

void SorvanelGUI::StageView::moveMainVoice (juce::Point<float> pointer, const StageGeometry& geometry)
{
    // Computed from the press-time start rather than the last position, so returning the pointer
    // to the press point restores the start exactly.
    const auto moved = geometry.dragged ({ mainStartPan, mainStartDistance }, pressPosition, pointer);
    owner.audioProcessor.setParameterValue ("mainPan", moved.pan);
    owner.audioProcessor.setParameterValue ("mainDistance", moved.distance);
    owner.refreshVoicePanel();
    refresh();
}

void SorvanelGUI::StageView::moveDraggedCopies (juce::Point<float> pointer, const StageGeometry& geometry)
{
    // Each copy moves by the same offset from its own start and stops at the
    // edges on its own.
    for (const auto j : draggedCopies)
    {
        const auto moved = geometry.dragged ({ copyStartPan[j], copyStartDistance[j] }, pressPosition, pointer);
        owner.audioProcessor.setParameterValue (makeVoiceParamID ("pan", j), moved.pan);
        owner.audioProcessor.setParameterValue (makeVoiceParamID ("distance", j), moved.distance);
    }
    owner.refreshVoicePanel();
    refresh();
}

void SorvanelGUI::StageView::mouseUp (const juce::MouseEvent&)
{
    // With the power switched off since the press, the click does nothing,
    // but the undo step the press began still ends here.
    if (owner.audioProcessor.isPowerOn() && lassoPending)
        owner.selectMainVoice();

    endGesture();
}

juce::Rectangle<float> SorvanelGUI::StageView::getLassoRectangle() const
{
    return juce::Rectangle<float> (lassoStart, lassoEnd);
}

void SorvanelGUI::StageView::updateLassoSelection()
{
    // Rebuilt from scratch on every drag, so copies the lasso leaves drop out again. An additive
    // lasso starts from the selection saved at the press.
    auto result = lassoAdditive ? lassoBaseSelection : juce::Array<int>();
    const auto lasso = getLassoRectangle();
    visitActiveCopyBoxes (owner.audioProcessor, getGeometry(), kLassoMargin, [&] (int copy, juce::Rectangle<float> box) {
        if (lasso.intersects (box))
            result.addIfNotAlreadyThere (copy);
        // Returning false keeps the walk going, so every active copy is visited.
        return false;
    });
    // Base copies keep their order and new ones follow in index order, so the last of them takes
    // focus.
    setCopySelection (result);
}
