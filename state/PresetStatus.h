#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Which preset the current sound came from and whether it changed since: a
// name ("Presets" for none), whether that name is a user preset file, and a
// modified flag. Name and user flag belong to the message thread and are
// guarded by presetStatusLock; the modified flag and its suppression are
// atomics because the parameter listener runs on whichever thread changed a
// parameter, the host's audio thread included.
class PresetStatus
{
public:
    static constexpr const char* noPresetName = "Presets";

    // The one writer of name and user flag; an empty name becomes "Presets".
    void set (const juce::String& name, bool isUser, bool modified);

    // No preset: "Presets", not a user preset, not modified.
    void reset();

    juce::String getName() const;
    bool isUser() const;

    // Name and user flag as one pair, read under one hold of the lock.
    struct NameAndUserFlag
    {
        juce::String name;
        bool isUser = false;
    };
    NameAndUserFlag getNameAndUserFlag() const;
    bool isModified() const noexcept { return currentPresetModified.load(); }

    // The name with " *" appended while modified.
    juce::String getDisplayName() const;

    // The parameter listener's rule: a change marks the preset modified
    // unless a state is being applied. Lock-free and allocation-free; it
    // never clears the flag.
    void noteParameterChange() noexcept;

    // While suppressed, parameter changes leave the modified flag alone
    // (whole-state applies, preset loads, undo and redo).
    void setModifiedFlagSuppressed (bool shouldSuppress) noexcept { suppressModifiedFlag.store (shouldSuppress); }
    bool isModifiedFlagSuppressed() const noexcept { return suppressModifiedFlag.load(); }

private:
    juce::CriticalSection presetStatusLock;
    juce::String currentPresetName { noPresetName };
    bool currentPresetIsUser = false;
    std::atomic<bool> currentPresetModified { false };
    std::atomic<bool> suppressModifiedFlag { false };
};
