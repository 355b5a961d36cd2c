#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

// The twelve factory presets compiled into the plug-in and the
// order in which a load writes their parameters.
class FactoryPresets
{
public:
    struct Copy
    {
        float pan, distance, delay, pitch, gain, hpf, lpf;
    };

    struct Preset
    {
        const char* name;
        float spread, depth, timing, humanize, dryLevel, mix;
        int numCopies;
        std::array<Copy, 5> copies;
    };

    static constexpr int numPresets = 12;

    // Writes one parameter by ID from a plain value.
    using ParameterWriter = std::function<void (const juce::String& parameterID, float plainValue)>;

    static const std::array<Preset, numPresets>& all();

    // The twelve names in menu order.
    static juce::StringArray getNames();

    // The preset of exactly this name (case-sensitive); "Natural Double" for
    // any other name.
    static const Preset& findOrDefault (const juce::String& name);

    // The 88 writes that put every copy at its resting values, inactive.
    static void writeRestingVoices (const ParameterWriter& write);

    // The 16 global writes: power, the six globals, the main voice, mix.
    static void writeGlobals (const Preset& preset, const ParameterWriter& write);

    // The 11 writes of one copy (index 0 to 7).
    static void writeVoice (int copyIndex, bool active, const Copy& values, const ParameterWriter& write);

    // Resting voices, globals, then the preset's copies from copy 1 up.
    // "output" is not written.
    static void writePreset (const Preset& preset, const ParameterWriter& write);
};
