#pragma once

#include "editor/MenuBar.h"
#include "editor/SorvanelGUI.h"
#include "engine/PluginInfo.h"
#include "engine/SorvanelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's window: the menu bar over the main panel, sized from the
// display and the GUI scale preset at a fixed aspect ratio, and reopened at
// the size the processor remembers.
class SorvanelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::FocusChangeListener
{
public:
    // The window's width and height limits for one display area.
    struct SizeLimits
    {
        double aspect = 1.0;
        int minWidth = 1, maxWidth = 1, minHeight = 1, maxHeight = 1;
    };

    explicit SorvanelAudioProcessorEditor (SorvanelAudioProcessor& p);
    ~SorvanelAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<int> getDisplayUserArea() const;
    juce::Rectangle<int> computeDefaultSize() const;
    juce::Rectangle<int> fitSizeToArea (juce::Rectangle<int> area, double aspect, int lowerWidth, int upperWidth,
                                        int width, int height) const;
    void applyWindowSize();
    void guiScalePresetChanged (MenuBar::GuiScalePreset preset);

    // The sizing rules on their own, for any display area.
    static SizeLimits computeSizeLimits (juce::Rectangle<int> area, const PluginInfo& info);
    static juce::Rectangle<int> defaultSizeFor (juce::Rectangle<int> area, const PluginInfo& info, MenuBar::GuiScalePreset preset);
    static juce::Rectangle<int> fitSize (juce::Rectangle<int> area, double aspect, int lowerWidth, int upperWidth,
                                         int width, int height);
    static double guiScaleFactor (MenuBar::GuiScalePreset preset);

    MenuBar& getMenuBar() noexcept { return menuBar; }
    SorvanelGUI& getMainPanel() noexcept { return mainPanel; }
    MenuBar::GuiScalePreset getGuiScalePreset() const noexcept { return guiScalePreset; }

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;

    SorvanelAudioProcessor& audioProcessor;
    PluginInfo pluginInfo;
    SorvanelGUI mainPanel;
    MenuBar menuBar;
    bool isApplyingWindowSize = false;
    MenuBar::GuiScalePreset guiScalePreset = MenuBar::GuiScalePreset::scale100;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvanelAudioProcessorEditor)
};
