#pragma once

// One copy's settings as its parameters hold them; not clamped.
struct VoiceSettings
{
    bool active = false;
    float pan = 0.0f;
    float distance = 0.0f;
    float delay = 0.0f;
    int note = 0;
    float pitch = 0.0f;
    float gain = 0.0f;
    float hpf = 20.0f;
    float lpf = 20000.0f;
    bool mute = false;
    bool solo = false;
};
