#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace sorvanel_host
{
// The window a host opens for a plug-in's editor: an undecorated top-level
// window at a fixed screen position that holds the host's side of the editor
// (for a VST3 plug-in on Linux, JUCE's XEmbed view of the plug-in's own X
// window; on Windows a child window the plug-in draws into) and takes the
// editor's size whenever the plug-in resizes it.
class HostWindow : public juce::Component,
                   private juce::Timer
{
public:
    HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, juce::Point<int> screenTopLeft);
    ~HostWindow() override;

    juce::AudioProcessorEditor& editor() noexcept { return *content; }

    // The X window of this top-level window (0 until it is on the desktop;
    // on Windows, the one Wine made for it).
    unsigned long nativeWindow() const;

private:
    void childBoundsChanged (juce::Component* child) override;
    void timerCallback() override;

    std::unique_ptr<juce::AudioProcessorEditor> content;
};
} // namespace sorvanel_host
