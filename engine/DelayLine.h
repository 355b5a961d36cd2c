#pragma once

#include <vector>

// Circular history of the mono-summed input, shared by all voices.
struct DelayLine
{
    std::vector<float> buffer;
    int size = 1;
    int writeIndex = 0;

    // Reads between samples; wraps the position into the buffer.
    float readInterpolated (float position) const noexcept;

    // Silence in place, write index back to the start; never allocates.
    void clear() noexcept;

    // Reads d samples behind the write index.
    float readDelayed (float delaySamples) const noexcept;
};
