/*
 * Looks up each parameter once by its ID in the tree state and keeps its atomic value with the
 * default and range that read falls back to or clamps to.
 */
#include "engine/ParameterCache.h"

ParameterCache::Slot ParameterCache::makeSlot (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* parameter = state.getParameter (id);
    auto* value = state.getRawParameterValue (id);
    jassert (parameter != nullptr && value != nullptr);
    const auto& range = parameter->getNormalisableRange();
    // The default is converted from 0..1 to the parameter's own units, the same units as the raw
    // value it stands in for.
    return { value, parameter->convertFrom0to1 (parameter->getDefaultValue()), range.start, range.end };
}

ParameterCache::ParameterCache (juce::AudioProcessorValueTreeState& state)
{
    for (size_t g = 0; g < globals.size(); ++g)
        globals[g] = makeSlot (state, kGlobalParameterIDs[g]);

    // Copy c's field f is found under makeVoiceParamID, so copy 0's pan is "voice1_pan".
    for (size_t c = 0; c < copies.size(); ++c)
        for (size_t f = 0; f < kCopyFieldNames.size(); ++f)
            copies[c][f] = makeSlot (state, makeVoiceParamID (kCopyFieldNames[f], static_cast<int> (c)));
}
