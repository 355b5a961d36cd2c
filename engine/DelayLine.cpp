#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

float DelayLine::readInterpolated (float position) const noexcept
{
    const auto n = static_cast<int> (buffer.size());
    if (n <= 1)
        return 0.0f;

    const auto length = static_cast<float> (n);
    // Far or non-finite positions would never wrap: read the start instead.
    if (! (std::abs (position) < 4.0f * length))
        position = 0.0f;
    while (position < 0.0f)
        position += length;
    while (position >= length)
        position -= length;

    // Rounding in the wrap can land exactly on n.
    auto i = static_cast<int> (position);
    if (i >= n)
        i = 0;

    const auto a = buffer[static_cast<size_t> (i)];
    const auto b = buffer[static_cast<size_t> ((i + 1) % n)];
    return a + (b - a) * (position - static_cast<float> (i));
}

float DelayLine::readDelayed (float delaySamples) const noexcept
{
    return readInterpolated (static_cast<float> (writeIndex) - delaySamples);
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}
