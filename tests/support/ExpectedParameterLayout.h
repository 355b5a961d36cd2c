#pragma once

// The 105 parameters in host order, written out by hand, independently of the
// code: what the processor's layout (tests/engine) and the built bundle as a
// host sees it (tests/host) are both held to, and the host ID formula.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace expectedlayout
{
enum class Kind
{
    boolean,
    integer,
    floating
};

struct ExpectedParameter
{
    juce::String id;
    juce::String name;
    Kind kind;
    float start, end, skew, defaultValue;
};

inline std::vector<ExpectedParameter> expectedParameterLayout()
{
    std::vector<ExpectedParameter> rows {
        { "power", "Power", Kind::boolean, 0, 1, 1, 1 },
        { "spread", "Spread", Kind::floating, 0, 150, 1, 100 },
        { "depth", "Depth", Kind::floating, 1, 25, 1, 25 },
        { "timing", "Timing", Kind::floating, 0, 60, 1, 16 },
        { "humanize", "Humanize", Kind::floating, 0, 100, 1, 38 },
        { "dryLevel", "Dry Level", Kind::floating, -48, 12, 1, 0 },
        { "mainMute", "Main Mute", Kind::boolean, 0, 1, 1, 0 },
        { "mainSolo", "Main Solo", Kind::boolean, 0, 1, 1, 0 },
        { "mainPan", "Main Pan", Kind::floating, -100, 100, 1, 0 },
        { "mainDistance", "Main Distance", Kind::floating, 0, 100, 1, 0 },
        { "mainDelay", "Main Delay", Kind::floating, 0, 80, 1, 0 },
        { "mainNote", "Main Note", Kind::integer, -12, 12, 1, 0 },
        { "mainPitch", "Main Pitch", Kind::floating, -50, 50, 1, 0 },
        { "mainHpf", "Main HPF", Kind::floating, 20, 20000, 0.35f, 20 },
        { "mainLpf", "Main LPF", Kind::floating, 20, 20000, 0.35f, 20000 },
        { "mix", "Mix", Kind::floating, 0, 100, 1, 68 },
        { "output", "Output", Kind::floating, -18, 18, 1, 0 },
    };

    // The per-copy defaults (copy N = index + 1).
    const float pans[] = { -35, 35, 0, 0, 0, 0, 0, 0 };
    const float distances[] = { 22, 26, 30, 34, 38, 42, 46, 50 };
    const float delays[] = { 12, 18, 18, 20, 22, 24, 26, 28 };
    const float pitches[] = { -7, 7, 0, 0, 0, 0, 0, 0 };
    const float gains[] = { -4.0f, -4.4f, -4.8f, -5.2f, -5.6f, -6.0f, -6.4f, -6.8f };

    for (int i = 0; i < 8; ++i)
    {
        const auto n = juce::String (i + 1);
        const auto id = [&] (const char* field) { return "voice" + n + "_" + field; };
        rows.push_back ({ id ("active"), "Voice Active " + n, Kind::boolean, 0, 1, 1, i < 2 ? 1.0f : 0.0f });
        rows.push_back ({ id ("mute"), "Voice Mute " + n, Kind::boolean, 0, 1, 1, 0 });
        rows.push_back ({ id ("solo"), "Voice Solo " + n, Kind::boolean, 0, 1, 1, 0 });
        rows.push_back ({ id ("pan"), "Voice Pan " + n, Kind::floating, -100, 100, 1, pans[i] });
        rows.push_back ({ id ("distance"), "Voice Distance " + n, Kind::floating, 0, 100, 1, distances[i] });
        rows.push_back ({ id ("delay"), "Voice Delay " + n, Kind::floating, 0, 80, 1, delays[i] });
        rows.push_back ({ id ("note"), "Voice Note " + n, Kind::integer, -12, 12, 1, 0 });
        rows.push_back ({ id ("pitch"), "Voice Pitch " + n, Kind::floating, -50, 50, 1, pitches[i] });
        rows.push_back ({ id ("gain"), "Voice Gain " + n, Kind::floating, -48, 12, 1, gains[i] });
        rows.push_back ({ id ("hpf"), "Voice HPF " + n, Kind::floating, 20, 20000, 0.35f, 20 });
        rows.push_back ({ id ("lpf"), "Voice LPF " + n, Kind::floating, 20, 20000, 0.35f, 20000 });
    }
    return rows;
}

// The host's VST3 parameter ID for a parameter ID string, written out:
// hash = hash x 31 + code in wrapping 32-bit arithmetic, then the top bit
// cleared.
inline std::uint32_t expectedHostParameterID (const juce::String& id)
{
    std::uint32_t hash = 0;
    for (auto p = id.getCharPointer(); ! p.isEmpty();)
        hash = hash * 31u + static_cast<std::uint32_t> (p.getAndAdvance());
    return hash & 0x7fffffffu;
}
} // namespace expectedlayout
