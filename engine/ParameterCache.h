#pragma once

#include "engine/ParameterLayout.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// The parameters' value slots, looked up by ID once so the audio thread never
// searches by name. A non-finite stored value reads as the parameter's default,
// and a finite one outside the parameter's range (only a raw write into the
// slot can make one) as the nearest end of the range, so no value the engine
// derives from it (pitch ratio, grain phase, LFO phase) can become non-finite.
class ParameterCache
{
public:
    explicit ParameterCache (juce::AudioProcessorValueTreeState& state);

    float global (GlobalParam p) const noexcept { return read (globals[static_cast<size_t> (p)]); }

    // copyIndex must be 0..kNumCopies - 1.
    float copy (int copyIndex, CopyField f) const noexcept
    {
        return read (copies[static_cast<size_t> (copyIndex)][static_cast<size_t> (f)]);
    }

private:
    struct Slot
    {
        std::atomic<float>* value = nullptr;
        float fallback = 0.0f;
        float minimum = 0.0f;
        float maximum = 0.0f;
    };

    static float read (const Slot& s) noexcept
    {
        const auto v = s.value->load (std::memory_order_relaxed);
        return std::isfinite (v) ? std::clamp (v, s.minimum, s.maximum) : s.fallback;
    }

    static Slot makeSlot (juce::AudioProcessorValueTreeState& state, const juce::String& id);

    std::array<Slot, kNumGlobalParameters> globals {};
    std::array<std::array<Slot, kNumCopyFields>, engine::kNumCopies> copies {};
};
