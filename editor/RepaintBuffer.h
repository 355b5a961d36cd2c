#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a component's picture in an image and draws anew only what was
// repainted, so a repaint of part of the window gives the pixels a repaint
// of all of it gives. JUCE's software renderer draws the same thing a shade
// apart at another origin (the peer paints from the corner of whatever area
// it repaints), and in the first and last column of a clip: it squeezes into
// the last column every fill that runs on past it, and blends the first one
// pixel by pixel where elsewhere it blends whole runs, which rounds
// otherwise. Here the origin is always the component's own, and each area is
// drawn one pixel wider on either side, those columns put back afterwards.
class RepaintBuffer : public juce::CachedComponentImage
{
public:
    explicit RepaintBuffer (juce::Component& ownerComponent) : owner (ownerComponent) {}

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    void drawInvalidAreas (juce::Rectangle<int> bounds);
    juce::Rectangle<int> toImage (juce::Rectangle<int> area) const;

    juce::Component& owner;
    juce::Image image;
    float scale = 1.0f;
    // In the owner's coordinates; everything else in the image is current.
    juce::RectangleList<int> invalid;
    bool allInvalid = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepaintBuffer)
};
