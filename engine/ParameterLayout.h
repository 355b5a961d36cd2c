#pragma once

#include "engine/EngineConstants.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The global parameters in host order.
enum class GlobalParam
{
    power,
    spread,
    depth,
    timing,
    humanize,
    dryLevel,
    mainMute,
    mainSolo,
    mainPan,
    mainDistance,
    mainDelay,
    mainNote,
    mainPitch,
    mainHpf,
    mainLpf,
    mix,
    output
};

// The fields of one copy, in host order.
enum class CopyField
{
    active,
    mute,
    solo,
    pan,
    distance,
    delay,
    note,
    pitch,
    gain,
    hpf,
    lpf
};

constexpr int kNumGlobalParameters = 17;
constexpr int kNumCopyFields = 11;
constexpr int kNumParameters = kNumGlobalParameters + engine::kNumCopies * kNumCopyFields;

extern const std::array<const char*, kNumGlobalParameters> kGlobalParameterIDs;
extern const std::array<const char*, kNumCopyFields> kCopyFieldNames;

inline const char* globalParameterID (GlobalParam p) noexcept { return kGlobalParameterIDs[static_cast<size_t> (p)]; }
inline const char* copyFieldName (CopyField f) noexcept { return kCopyFieldNames[static_cast<size_t> (f)]; }

juce::ParameterID makeParameterID (const juce::String& id);

// "voice" + (copy index + 1) + "_" + field; no range check.
juce::String makeVoiceParamID (const juce::String& field, int copyIndex);

// The 105 parameters in host order.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();
