/*
 * Holds the preset name and user flag behind one critical section, and keeps the modified and
 * suppression flags as atomics. This lets noteParameterChange mark changes without taking any
 * lock.
 */
#include "state/PresetStatus.h"

void PresetStatus::set (const juce::String& name, bool isUser, bool modified)
{
    {
        const juce::ScopedLock lock (presetStatusLock);
        currentPresetName = name.isEmpty() ? juce::String (noPresetName) : name;
        currentPresetIsUser = isUser;
    }
    // The modified flag is stored after the lock is released, so a reader may briefly see the new
    // name with the old flag.
    currentPresetModified.store (modified);
}

void PresetStatus::reset() { set (noPresetName, false, false); }

juce::String PresetStatus::getName() const
{
    const juce::ScopedLock lock (presetStatusLock);
    return currentPresetName;
}

bool PresetStatus::isUser() const
{
    const juce::ScopedLock lock (presetStatusLock);
    return currentPresetIsUser;
}

PresetStatus::NameAndUserFlag PresetStatus::getNameAndUserFlag() const
{
    const juce::ScopedLock lock (presetStatusLock);
    return { currentPresetName, currentPresetIsUser };
}

juce::String PresetStatus::getDisplayName() const
{
    const auto modified = currentPresetModified.load();
    auto name = getName();
    if (name.isEmpty())
        name = noPresetName;
    return modified ? name + " *" : name;
}

void PresetStatus::noteParameterChange() noexcept
{
    if (! suppressModifiedFlag.load())
        currentPresetModified.store (true);
}
