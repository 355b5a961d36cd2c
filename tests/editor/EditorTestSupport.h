#pragma once

#include "editor/SorvanelAudioProcessorEditor.h"
#include "engine/SorvanelAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace editortest
{
// Delivers pending messages (timers, posted calls, menu callbacks) until the
// condition holds or the time runs out; true when it held.
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 3000);

// Delivers every message posted so far: a menu's or dialog's result (JUCE
// hands it over in a posted update once the menu or dialog ends), a posted call.
void deliverPostedCalls();

// A mouse event on a component, at a point in its own coordinates.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                             juce::Point<float> downPosition, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

// A drag on a knob by the given pixels (up is positive) as a user makes it:
// press at its centre, one move, release.
void dragKnob (juce::Slider& knob, float upPixels);
void pressKnob (juce::Slider& knob);
void moveKnob (juce::Slider& knob, float upPixels);

// The settings file and the user data of the temporary home folder.
void clearUserData();
juce::File settingsFile();

// Whether a pop-up menu window is open on the desktop.
bool isAnyMenuOpen();

// How far apart two colours are, in their most different channel (alpha aside).
int colourDistance (juce::Colour a, juce::Colour b);

// Whether two images have the same size and pixels.
bool sameImage (const juce::Image& a, const juce::Image& b);
// How many pixels of two images differ and the first that does, for a failure message.
juce::String describeDifference (const juce::Image& a, const juce::Image& b);

// What the plug-in's window holds: a component inside one of the host's
// side, as JUCE's VST3 wrapper holds the editor, so that the component's own
// buffer is what draws it. A frame paints it as the window would.
class WindowContent : public juce::Component
{
public:
    explicit WindowContent (juce::Component& content);
    ~WindowContent() override;

    void paint (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component*) override;

    // At this many pixels to a point, as a display scaled up draws it.
    juce::Image frame (float scale = 1.0f);

private:
    juce::Component& inner;
};

// A processor as the host makes it, with its editor.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    SorvanelAudioProcessorEditor& openEditor();
    void closeEditor();

    // Gives this process the keyboard focus, with a small window of its own
    // standing for the host's, and waits until X has handed it over; false
    // when it never came. JUCE's pop-up menus close themselves, on a timer of
    // their own, whenever no window of their process has the focus, so a case
    // that waits for a menu or leaves one open across delivered messages
    // calls this first. A dialog takes the focus while it is open.
    bool holdKeyboardFocus();

    std::unique_ptr<SorvanelAudioProcessor> processor;
    std::unique_ptr<SorvanelAudioProcessorEditor> editor;

private:
    std::unique_ptr<juce::Component> focusHolder;
};

// The editor opened at 1087 x 697 on first use, its main panel 1087 x 627.
class OpenPanelTest : public EditorTest
{
protected:
    SorvanelGUI& panel();
};
} // namespace editortest
