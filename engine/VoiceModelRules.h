#pragma once

// The voice model's rules, shared by the readers and the engine's targets.

// A switch parameter counts as on from 0.5.
inline bool isSwitchOn (float value) noexcept { return value >= 0.5f; }

// Mute beats solo; while anything is soloed only soloed voices are heard.
inline bool isHeard (bool muted, bool soloed, bool anySolo) noexcept
{
    return ! muted && (! anySolo || soloed);
}
