#pragma once

#include "engine/SorvanelAudioProcessor.h"
#include "state/FullState.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace statetest
{
// The temporary home folder the whole test binary runs in (TempHome.cpp sets
// $HOME before main, so JUCE's userApplicationDataDirectory lies inside it;
// on Windows, the home folder of the tests' own profile).
juce::File temporaryHome();

// Removes the application-data folder of the temporary home.
void clearUserData();

// A store on the same folder as every processor's own.
inline PresetStore userPresetStore()
{
    PresetStore store;
    store.pluginInfo = createPluginInfo();
    return store;
}

inline juce::MemoryBlock saveChunk (SorvanelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restoreChunk (SorvanelAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A chunk around arbitrary text, count = text size.
inline juce::MemoryBlock makeChunk (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::String xmlText (const juce::ValueTree& tree)
{
    return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
}

// Every parameter's ID, in host order.
inline std::vector<juce::String> allParameterIDs (SorvanelAudioProcessor& p)
{
    std::vector<juce::String> ids;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            ids.push_back (ranged->paramID);
    return ids;
}

inline std::vector<float> allValues (SorvanelAudioProcessor& p)
{
    std::vector<float> values;
    for (const auto& id : allParameterIDs (p))
        values.push_back (p.getParameterValue (id));
    return values;
}

// Moves every parameter to a legal value away from its default, distinct per
// parameter.
inline void setEveryParameter (SorvanelAudioProcessor& p, float seed = 0.37f)
{
    int i = 0;
    for (auto* param : p.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            auto v = std::fmod (seed + 0.013f * static_cast<float> (i++), 1.0f);
            if (std::abs (v - ranged->getDefaultValue()) < 0.02f)
                v = std::fmod (v + 0.5f, 1.0f);
            ranged->setValueNotifyingHost (v);
        }
    }
}

// A full state as text, the root attributes stripped, for comparisons of
// parameters only.
inline juce::String parameterText (SorvanelAudioProcessor& p)
{
    auto state = p.captureFullState();
    state.removeAllProperties (nullptr);
    return xmlText (state);
}

class StateTest : public ::testing::Test
{
protected:
    void SetUp() override { clearUserData(); }
    void TearDown() override { clearUserData(); }
};
} // namespace statetest
