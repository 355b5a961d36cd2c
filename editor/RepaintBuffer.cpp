/*
 * Implements the cached component image: paint keeps an image at the physical pixel scale, redraws
 * only the invalid areas into it, and draws it scaled back down. invalidate collects areas in
 * owner coordinates, and invalidateAll marks the whole image for the next paint. releaseResources
 * drops the image, so the next paint rebuilds it.
 */
#include "editor/RepaintBuffer.h"

#include <cstring>
#include <vector>

void RepaintBuffer::paint (juce::Graphics& g)
{
    const auto bounds = owner.getLocalBounds();
    if (bounds.isEmpty())
        return;

    const auto newScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Example: 301x200 bounds at scale 1.5 give 451.5x300, rounded outward to 452x300.
    const auto imageSize = (bounds.toFloat() * newScale).getSmallestIntegerContainer().withZeroOrigin();
    // A new scale or size means a new image, and every pixel in it must be drawn.
    if (image.isNull() || newScale != scale || image.getBounds() != imageSize)
    {
        scale = newScale;
        // Width and height are at least one pixel. A non-opaque owner gets an ARGB image that
        // starts cleared.
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, imageSize.getWidth()),
                             juce::jmax (1, imageSize.getHeight()), ! owner.isOpaque());
        allInvalid = true;
    }

    if (allInvalid)
    {
        invalid = bounds;
        allInvalid = false;
    }
    // Invalid areas may reach past the component, so they are clipped to its bounds.
    invalid.clipTo (bounds);
    if (! invalid.isEmpty())
        drawInvalidAreas (bounds);

    // The fill colour's alpha applies the owner's alpha when the image is drawn.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale), false);
}

void RepaintBuffer::drawInvalidAreas (juce::Rectangle<int> bounds)
{
    juce::RectangleList<int> widened;
    // Each area gets one extra column on the left and right, still inside bounds.
    for (const auto& area : invalid)
        widened.add (area.expanded (1, 0).getIntersection (bounds));

    // The extra columns held current pixels: keep them to put them back.
    juce::RectangleList<int> spare;
    // Image rectangles of the widened areas minus those of the invalid areas leave only the extra
    // columns, in image pixels.
    for (const auto& area : widened)
        spare.add (toImage (area));
    for (const auto& area : invalid)
        spare.subtract (toImage (area));
    std::vector<std::pair<juce::Rectangle<int>, juce::Image>> kept;
    for (const auto& area : spare)
        kept.emplace_back (area, image.getClippedImage (area).createCopy());

    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        context.clipToRectangleList (widened);
        // Painting would blend over the old pixels, so a non-opaque image is first cleared inside
        // the clip.
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        owner.paintEntireComponent (imageGraphics, true);
    }

    // Copied back row by row; both images share a pixel format, so width * pixelStride bytes fill
    // a row.
    for (const auto& [area, pixels] : kept)
    {
        const juce::Image::BitmapData from (pixels, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData into (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (into.getLinePointer (y), from.getLinePointer (y),
                         static_cast<size_t> (area.getWidth() * from.pixelStride));
    }

    invalid.clear();
}

juce::Rectangle<int> RepaintBuffer::toImage (juce::Rectangle<int> area) const
{
    // Rounds outward: x = 3, width 1 at scale 1.5 spans 4.5 to 6, giving columns 4 to 6.
    return (area.toFloat() * scale).getSmallestIntegerContainer();
}

bool RepaintBuffer::invalidateAll()
{
    allInvalid = true;
    return true;
}

bool RepaintBuffer::invalidate (const juce::Rectangle<int>& area)
{
    invalid.add (area);
    return true;
}

void RepaintBuffer::releaseResources() { image = {}; }
