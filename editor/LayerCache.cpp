/*
 * Keeps a component's seldom-changing layers in an image sized in physical pixels. The image is
 * painted again only when the bounds, the context's pixel scale or the key differ from the last
 * paint. On every other paint the cached image is only drawn, scaled back down onto the context.
 */
#include "editor/LayerCache.h"

void LayerCache::draw (juce::Graphics& g, juce::Rectangle<int> componentBounds, const Key& key, bool opaque,
                       const std::function<void (juce::Graphics&)>& paintLayers)
{
    const auto bounds = componentBounds.withZeroOrigin();
    if (bounds.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (image.isNull() || bounds != drawnBounds || scale != drawnScale || key != drawnKey)
    {
        // For example, 100×40 bounds at scale 1.5 give a 150×60 image; jmax keeps each side at
        // least one pixel.
        const auto pixels = (bounds.toFloat() * scale).getSmallestIntegerContainer();
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, pixels.getWidth()),
                             juce::jmax (1, pixels.getHeight()), true);
        juce::Graphics layers (image);
        layers.addTransform (juce::AffineTransform::scale (scale));
        paintLayers (layers);
        drawnBounds = bounds;
        drawnScale = scale;
        drawnKey = key;
    }

    // Images take the current colour's opacity.
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale), false);
}
