/*
 * Turns the parameter cache into the value each global and per-copy smoother moves towards, in one
 * pass. Percentages become fractions, decibel levels become linear gains, and the mute, solo,
 * active and power switches become gates of exactly 0 or 1. Solo is gathered from the main voice
 * and every copy first, because whether any one voice is heard depends on all of them.
 */
#include "engine/EngineTargets.h"

#include "engine/VoiceModelRules.h"

#include <cmath>

namespace
{
float levelGain (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }
} // namespace

EngineTargets EngineTargets::read (const ParameterCache& p) noexcept
{
    using namespace engine;
    EngineTargets t;

    const auto mainMuted = isSwitchOn (p.global (GlobalParam::mainMute));
    const auto mainSolo = isSwitchOn (p.global (GlobalParam::mainSolo));
    // anySolo must be complete before any audible gate is worked out, so this loop runs first; a
    // copy's solo can silence the main voice.
    auto anySolo = mainSolo;
    for (int k = 0; k < kNumCopies; ++k)
        anySolo = anySolo || isSwitchOn (p.copy (k, CopyField::solo));

    // Percent parameters become fractions: a spread of 50 gives 0.5.
    t.global[gSpread] = p.global (GlobalParam::spread) * 0.01f;
    t.global[gDepth] = p.global (GlobalParam::depth);
    t.global[gTiming] = p.global (GlobalParam::timing);
    t.global[gHumanize] = p.global (GlobalParam::humanize) * 0.01f;
    t.global[gMainLevel] = levelGain (p.global (GlobalParam::dryLevel));
    t.global[gMainAudible] = isHeard (mainMuted, mainSolo, anySolo) ? 1.0f : 0.0f;
    t.global[gMainPan] = p.global (GlobalParam::mainPan);
    t.global[gMainDistance] = p.global (GlobalParam::mainDistance);
    t.global[gMainDelay] = p.global (GlobalParam::mainDelay);
    t.global[gMainNote] = p.global (GlobalParam::mainNote);
    t.global[gMainPitch] = p.global (GlobalParam::mainPitch);
    t.global[gMainHighPass] = p.global (GlobalParam::mainHpf);
    t.global[gMainLowPass] = p.global (GlobalParam::mainLpf);
    t.global[gMix] = p.global (GlobalParam::mix) * 0.01f;
    t.global[gOutputGain] = levelGain (p.global (GlobalParam::output));
    t.global[gPower] = isSwitchOn (p.global (GlobalParam::power)) ? 1.0f : 0.0f;

    for (int k = 0; k < kNumCopies; ++k)
    {
        const auto i = static_cast<size_t> (k);
        const auto active = isSwitchOn (p.copy (k, CopyField::active));
        const auto mute = isSwitchOn (p.copy (k, CopyField::mute));
        const auto solo = isSwitchOn (p.copy (k, CopyField::solo));

        t.copy[cPan][i] = p.copy (k, CopyField::pan);
        t.copy[cDistance][i] = p.copy (k, CopyField::distance);
        t.copy[cDelay][i] = p.copy (k, CopyField::delay);
        // Rounded to a whole note before smoothing, so a value of 2.6 targets 3.
        t.copy[cNote][i] = std::round (p.copy (k, CopyField::note));
        t.copy[cPitch][i] = p.copy (k, CopyField::pitch);
        t.copy[cGain][i] = p.copy (k, CopyField::gain);
        t.copy[cHighPass][i] = p.copy (k, CopyField::hpf);
        t.copy[cLowPass][i] = p.copy (k, CopyField::lpf);
        t.copy[cActive][i] = active ? 1.0f : 0.0f;
        // An inactive copy is silent whatever its mute and solo say.
        t.copy[cAudible][i] = (active && isHeard (mute, solo, anySolo)) ? 1.0f : 0.0f;
    }

    return t;
}
