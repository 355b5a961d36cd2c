#pragma once

#include <array>

// Per-voice DSP memory; all zero after a reset.
struct VoiceDspState
{
    std::array<float, 4> lfoPhase {};
    float grainPhase = 0.0f;
    float lowPassState = 0.0f;
    float highPassPrevOutput = 0.0f;
    float highPassPrevInput = 0.0f;
    bool grainStarted = false;

    void clear() noexcept { *this = VoiceDspState {}; }
};
