#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// Where things are in the plug-in's editor, in the editor's own coordinates,
// worked out from its layout proportions the way the editor lays itself out
// (single-precision floats, halves rounded away from zero). The window tests
// aim their pointer with these, so a layout that drifts from its proportions
// shows as a missed control.
namespace sorvanel_host::editor_geometry
{
inline float roundHalfAway (float x) { return std::round (x); }

// The menu bar: the top tenth of the editor, rounded.
inline float menuBarHeight (int editorHeight) { return roundHalfAway ((float) editorHeight * 0.1f); }

// The main panel below the menu bar, in the editor.
inline juce::Rectangle<float> mainPanel (int editorWidth, int editorHeight)
{
    const auto bar = menuBarHeight (editorHeight);
    return { 0.0f, bar, (float) editorWidth, (float) editorHeight - bar };
}

// Undo: a square at the left of the bar, below a margin of 0.12 of its height.
inline juce::Rectangle<float> undoButton (int editorWidth, int editorHeight)
{
    const auto h = menuBarHeight (editorHeight);
    const auto margin = std::max (0.12f * h, 6.0f);
    const auto side = roundHalfAway (std::max (0.9f * h - 2.0f * margin, 18.0f));
    const auto x = roundHalfAway ((float) (0.01 * editorWidth) + margin);
    return { x, roundHalfAway ((h - side) * 0.5f), side, side };
}

// Redo: Undo's size, right of it by a fifth of the unrounded side, counted
// from the bar's margin without Undo's 1 % of width.
inline juce::Rectangle<float> redoButton (int editorWidth, int editorHeight)
{
    const auto h = menuBarHeight (editorHeight);
    const auto margin = std::max (0.12f * h, 6.0f);
    const auto d = std::max (0.9f * h - 2.0f * margin, 18.0f);
    const auto side = roundHalfAway (d);
    const auto gap = std::trunc (std::max (1.0f, (float) (0.2 * (double) d)));
    return { roundHalfAway (margin) + side + gap, roundHalfAway ((h - side) * 0.5f), side, side };
}

// The Preset button: 0.24 of the width, centred a little left of the
// middle, as high as Undo, at the bar's margin from the top.
inline juce::Rectangle<float> presetButton (int editorWidth, int editorHeight)
{
    const auto h = menuBarHeight (editorHeight);
    const auto margin = std::max (0.12f * h, 6.0f);
    const auto side = roundHalfAway (std::max (0.9f * h - 2.0f * margin, 18.0f));
    const auto width = roundHalfAway (0.24f * (float) editorWidth);
    return { roundHalfAway (0.5f * (float) editorWidth - 0.8f * width), roundHalfAway (margin), width, side };
}

// Save: right of the Preset button by 1 % of the width, 1.8 bar heights wide.
inline juce::Rectangle<float> saveButton (int editorWidth, int editorHeight)
{
    const auto preset = presetButton (editorWidth, editorHeight);
    const auto presetLeft = 0.5f * (float) editorWidth - 0.8f * preset.getWidth();
    const auto x = roundHalfAway (preset.getWidth() + presetLeft + (float) (0.01 * editorWidth));
    return { x, preset.getY(), roundHalfAway (1.8f * menuBarHeight (editorHeight)), preset.getHeight() };
}

// The Display Size gear: a square of 0.8 of the bar's height at 0.9 of the
// width, centred in the bar's height.
inline juce::Rectangle<float> settingsButton (int editorWidth, int editorHeight)
{
    const auto h = menuBarHeight (editorHeight);
    const auto side = std::trunc ((float) (0.8 * (double) h));
    return { roundHalfAway (0.9f * (float) editorWidth), std::trunc ((h - (float) (0.8 * (double) h)) * 0.5f), side, side };
}

// A point on row `index` (0 the first item) of a menu bar menu that opens
// just below `button`: a 2-pixel border, the section header one and a half
// rows high, then rows of 0.33 of the bar's height.
inline juce::Point<float> menuRowBelow (juce::Rectangle<float> button, int index, int editorHeight)
{
    const auto row = roundHalfAway (0.33f * menuBarHeight (editorHeight));
    const auto header = row + std::floor (row / 2.0f);
    return { button.getX() + 40.0f, button.getBottom() + 2.0f + header + row * (float) index + row / 2.0f };
}

// A point on row `index` (0 the first preset) of the Presets menu.
inline juce::Point<float> presetsMenuRow (int index, int editorWidth, int editorHeight)
{
    return menuRowBelow (presetButton (editorWidth, editorHeight), index, editorHeight);
}

// A point on row `index` (0 for 50 %) of the Display Size menu.
inline juce::Point<float> displaySizeMenuRow (int index, int editorWidth, int editorHeight)
{
    return menuRowBelow (settingsButton (editorWidth, editorHeight), index, editorHeight);
}

// Global knob `index` (0 spread, 1 depth, 2 timing, 3 humanize, 4 main
// level, 5 mix, 6 output): its cell in the strip at the bottom of the panel.
inline juce::Rectangle<float> globalKnobCell (int index, juce::Rectangle<float> panel)
{
    auto content = panel.reduced (0.03f * panel.getWidth(), 0.035f * panel.getHeight());
    content.removeFromTop (0.15f * content.getHeight());
    const auto strip = content.removeFromBottom (0.3f * content.getHeight());
    auto inner = strip.reduced (0.03f * strip.getWidth(), 0.12f * strip.getHeight());
    inner.removeFromLeft (0.075f * inner.getWidth());

    const auto cellWidth = inner.getWidth() / 7.0f;
    for (int i = 0; i < index; ++i)
        inner.removeFromLeft (cellWidth);
    const auto cell = index < 6 ? inner.removeFromLeft (cellWidth) : inner;
    return cell.reduced (0.1f * cellWidth, 0.0f);
}

// A knob in its cell: a square dial m wide, centred across the cell and
// 0.065 of the cell down, with its value box (0.22 of the cell high) at the
// bottom of its bounds, below the dial.
struct KnobPlacement
{
    float left, top, dialWidth, height, valueBoxHeight;
};

inline KnobPlacement knobPlacement (juce::Rectangle<float> cell)
{
    const auto m = std::min (0.74f * cell.getHeight(), cell.getWidth());
    return { roundHalfAway (cell.getX() + cell.getWidth() / 2.0f - m / 2.0f), roundHalfAway (cell.getY() + 0.065f * cell.getHeight()),
             roundHalfAway (m), roundHalfAway (m + 0.2f * cell.getHeight()), roundHalfAway (0.22f * cell.getHeight()) };
}

inline juce::Point<float> knobDialCentre (juce::Rectangle<float> cell)
{
    const auto k = knobPlacement (cell);
    return { k.left + k.dialWidth / 2.0f, k.top + (k.height - k.valueBoxHeight) / 2.0f };
}

inline juce::Point<float> knobValueBoxCentre (juce::Rectangle<float> cell)
{
    const auto k = knobPlacement (cell);
    return { k.left + k.dialWidth / 2.0f, k.top + k.height - k.valueBoxHeight / 2.0f };
}

// The corner resizer: the bottom-right corner, 18 pixels square.
inline juce::Point<float> resizeCorner (int editorWidth, int editorHeight)
{
    return { (float) editorWidth - 5.0f, (float) editorHeight - 5.0f };
}
// The stage panel: the left part of the panel's middle band, inset.
inline juce::Rectangle<float> stagePanel (juce::Rectangle<float> panel)
{
    auto content = panel.reduced (0.03f * panel.getWidth(), 0.035f * panel.getHeight());
    content.removeFromTop (0.15f * content.getHeight());
    content.removeFromBottom (0.3f * content.getHeight());
    content.removeFromRight (0.375f * content.getWidth());
    return content.reduced (0.025f * content.getWidth(), 0.08f * content.getHeight());
}

// The stage view fills the stage panel, rounded to whole pixels.
inline juce::Rectangle<float> stageView (juce::Rectangle<float> panel)
{
    const auto s = stagePanel (panel);
    return { roundHalfAway (s.getX()), roundHalfAway (s.getY()), roundHalfAway (s.getWidth()), roundHalfAway (s.getHeight()) };
}

// "+ Add Copy": at the top right of the stage panel, left of "Delete".
inline juce::Rectangle<float> addCopyButton (juce::Rectangle<float> panel)
{
    const auto s = stagePanel (panel);
    const auto gap = 0.265f * s.getWidth() * 0.042f;
    const auto width = (0.265f * s.getWidth() - gap) * 0.5f;
    return { roundHalfAway (s.getX() + s.getWidth() - 0.285f * s.getWidth()), roundHalfAway (s.getY() + 0.018f * s.getHeight()),
             roundHalfAway (width), roundHalfAway (0.125f * s.getHeight()) };
}

// Where a voice at this pan (-100..100) and distance (0..100) stands on the
// stage view at this depth in metres: across the lane between 6 % in from
// each side of the stage, up from the baseline towards 86 % of the curved
// horizon.
inline juce::Point<float> voiceOnStage (juce::Rectangle<float> view, float pan, float distance, float depth)
{
    const auto w = view.getWidth(), h = view.getHeight();
    const juce::Rectangle<float> stage (0.05f * w, 0.1f * h, w - 0.1f * w, h - 0.2f * h);
    const auto baseline = stage.getBottom() - 0.1f * stage.getHeight();
    const auto dn = std::clamp ((depth - 1.0f) / 24.0f, 0.0f, 1.0f);
    const auto back = std::max (baseline - (stage.getY() + 0.24f * stage.getHeight()), 1.0f);
    const auto halfWidth = (0.8f + 0.28f * dn) * stage.getWidth();
    const auto laneLeft = stage.getX() + 0.06f * stage.getWidth();
    const auto laneRight = stage.getRight() - 0.06f * stage.getWidth();

    const auto x = laneLeft + (laneRight - laneLeft) * (std::clamp (pan / 100.0f, -1.0f, 1.0f) + 1.0f) / 2.0f;
    const auto u = (x - stage.getCentreX()) / std::max (halfWidth, 1.0f);
    const auto horizon = baseline - back * 1.12f * std::clamp (1.0f - u * u, 0.0f, 1.0f);
    const auto y = baseline - std::max ((baseline - horizon) * 0.86f, 1.0f) * std::clamp (distance / 100.0f, 0.0f, 1.0f);
    return view.getPosition() + juce::Point<float> (x, y);
}
} // namespace sorvanel_host::editor_geometry
