#pragma once

#include "HostAudioThread.h"
#include "HostFixture.h"
#include "HostWindow.h"
#include "XDoTool.h"

#include <functional>
#include <memory>

namespace sorvanel_host
{
// A host with the plug-in's editor open in a real window: the built
// Sorvanel.vst3 loaded through juce::VST3PluginFormat, processing on its own
// audio thread, its editor in a top-level window at kWindowLeft, kWindowTop
// (or where the constructor says), driven by real X events (XDoTool).
// Several harnesses in one process host several instances, as one host
// does. Meant for a private X screen of 1920 x 1040
// (tests/host/run-on-xvfb.sh). Message thread only.
//
// Operations that can fail return false and leave a message in lastError().
class WindowHarness
{
public:
    // Where the host puts its window's top-left corner on the screen; the
    // window has no frame, so this is also the editor's top-left.
    static constexpr int kWindowLeft = 60, kWindowTop = 40;
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;
    // Bounded polls give up after this; generous, for a loaded machine.
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit WindowHarness (juce::Point<int> windowTopLeft = { kWindowLeft, kWindowTop });
    ~WindowHarness();

    //==========================================================================
    // A fresh instance, prepared and processing; restores `state` first when
    // one is given (as a host does when it opens a project).
    bool load (const juce::MemoryBlock* state = nullptr);
    // Closes the editor, stops the audio thread and releases the instance.
    void unload();

    HostedPlugin& plugin() noexcept { return *hosted; }
    HostAudioThread& audio() noexcept { return *audioThread; }

    //==========================================================================
    // Opens the editor in its window and waits until the plug-in's own X
    // window is mapped inside it at the editor's size and has been drawn.
    bool openEditor();
    void closeEditor();
    bool isEditorOpen() const noexcept { return window != nullptr; }

    // The size of the editor as the host holds it, (0, 0) while closed.
    juce::Rectangle<int> editorSize();

    // True once the plug-in's own X window is viewable inside the host's at
    // the size the host's window has.
    bool isPluginWindowShown();

    // A point in the editor's own coordinates on the screen, rounded to the
    // nearest pixel; likewise a rectangle.
    juce::Point<int> toScreen (juce::Point<float> editorPoint) const;
    juce::Rectangle<int> toScreen (juce::Rectangle<float> editorArea) const;

    //==========================================================================
    XDoTool& input() noexcept { return xdo; }

    // Pumps the message loop (the host's and, through its run loop, the
    // plug-in's) until condition() holds or timeoutMs pass; returns whether
    // it held.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs = kDefaultTimeoutMs);
    static void pump (int milliseconds);

    //==========================================================================
    // Parameters as the host sees them, by the plug-in's parameter ID
    // ("mix", "voice3_pan"; matched by the host's hash of it) or else by
    // display name ("Mix").
    juce::AudioProcessorParameter* parameter (const juce::String& idOrName);
    float normalisedValue (const juce::String& idOrName);
    juce::String valueText (const juce::String& idOrName);
    // Host change gestures (beginEdit/endEdit from the plug-in) seen so far.
    int gesturesBegun (const juce::String& idOrName);
    int gesturesEnded (const juce::String& idOrName);

    // Sets a parameter from a plain value text ("40", "On"), as host
    // automation does.
    bool setFromText (const juce::String& idOrName, const juce::String& text);

    //==========================================================================
    juce::MemoryBlock saveState();
    // A host state holding this full state (the "PARAMETERS" XML of a state
    // or a user preset file) as the plug-in's chunk.
    static juce::MemoryBlock hostStateFromFullState (const juce::XmlElement& fullState);

    //==========================================================================
    // Writes the editor's picture, as the screen shows it once it has
    // finished drawing, into a PNG file.
    bool captureEditor (const juce::File& png);
    // What the screen shows in this area now (an invalid image on failure).
    juce::Image screenImage (juce::Rectangle<int> screenArea);
    static bool sameImage (const juce::Image& a, const juce::Image& b);

    const juce::String& lastError() const noexcept { return error; }

private:
    class GestureRecorder;

    bool fail (const juce::String& message);
    bool waitUntilDrawn (juce::Image& picture);
    bool captureScreenArea (juce::Rectangle<int> area, const juce::File& png);

    std::unique_ptr<HostedPlugin> hosted;
    std::unique_ptr<HostAudioThread> audioThread;
    std::unique_ptr<GestureRecorder> gestures;
    std::unique_ptr<HostWindow> window;
    const juce::Point<int> windowTopLeft;
    XDoTool xdo;
    juce::String error;
};
} // namespace sorvanel_host
