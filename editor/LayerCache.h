#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// Layers of a component's picture that change seldom (a background, frames,
// the stage's arcs), drawn once into an image at the resolution the context
// draws at, then copied on every paint until the component's size or the
// values they were drawn for change.
class LayerCache
{
public:
    // The values the layers depend on besides the size.
    using Key = std::array<float, 3>;

    // Draws the layers at the component's origin, first drawing them anew
    // with paintLayers when size, scale or key differ from the last time.
    void draw (juce::Graphics& g, juce::Rectangle<int> componentBounds, const Key& key, bool opaque,
               const std::function<void (juce::Graphics&)>& paintLayers);

private:
    juce::Image image;
    juce::Rectangle<int> drawnBounds;
    float drawnScale = 0.0f;
    Key drawnKey {};
};
