#pragma once

#include "DialogTestSupport.h"

#include "state/FullState.h"

namespace editortest
{
const juce::String kMenuMark = juce::String::fromUTF8 ("  \xe2\x96\xbe");

// The editor open at 1087 x 697 over a processor whose user presets are real
// files in the temporary home folder; every dialog and menu is closed after.
class PresetTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        openEditor().setSize (1087, 697);
    }

    void TearDown() override
    {
        dismissEverything();
        EditorTest::TearDown();
    }

    MenuBar& bar() { return editor->getMenuBar(); }

    // The preset files as another instance of the plug-in sees them.
    PresetStore files()
    {
        PresetStore store;
        store.pluginInfo = createPluginInfo();
        return store;
    }

    // A preset file holding the current state with "mix" at `mix`, written as
    // another instance would; the current preset does not change.
    void writePreset (const juce::String& name, float mix)
    {
        auto state = processor->captureFullState();
        for (auto param : state)
            if (param.getProperty (FullState::idAttribute).toString() == "mix")
                param.setProperty (FullState::valueAttribute, mix, nullptr);
        ASSERT_TRUE (files().savePreset (name, state)) << name;
    }

    // The "mix" a preset file holds, or -1 when it is not listed.
    float mixIn (const juce::String& name)
    {
        juce::ValueTree state;
        if (! processor->getUserPresetNames().contains (name) || ! files().loadPreset (name, state))
            return -1.0f;
        for (auto param : state)
            if (param.getProperty (FullState::idAttribute).toString() == "mix")
                return static_cast<float> (param.getProperty (FullState::valueAttribute));
        return -1.0f;
    }

    juce::StringArray userPresets() { return processor->getUserPresetNames(); }

    juce::String presetLabel() { return bar().getPresetButton().getText(); }
};
} // namespace editortest
