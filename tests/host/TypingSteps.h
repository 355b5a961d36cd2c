#pragma once

#include "EditorGeometry.h"
#include "ToolProcess.h"
#include "WindowFixture.h"
#include "WindowManager.h"

#include <string>

namespace sorvanel_host
{
// Window cases that type into the editor after what moves the keyboard
// focus around (menus, dialogs, a window manager, another instance going).
// The steps that act on one instance's editor take it as `instance`; the
// fixture's own is harness().
class TypingSteps : public WindowTest
{
protected:
    static constexpr int kMixKnob = 5;

    int width() { return editorSize().getWidth(); }
    int height() { return editorSize().getHeight(); }

    ::testing::AssertionResult startWindowManager()
    {
        if (windowManager.start ([] { WindowHarness::pump (10); }, kTimeoutMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << windowManager.lastError().toStdString();
    }

    // xdotool's pattern for windows titled exactly so ("Delete Preset?").
    static juce::String titlePattern (const juce::String& title)
    {
        juce::String pattern ("^");
        for (const auto c : title)
        {
            if (juce::String ("\\^$.|?*+()[]{}").containsChar (c))
                pattern << "\\";
            pattern << juce::String::charToString (c);
        }
        return pattern + "$";
    }

    // Whether a window of the plug-in with this title (a menu is "menu") is on
    // the screen now.
    static bool windowShown (const juce::String& title)
    {
        juce::String found, ignored;
        runTool ({ "xdotool", "search", "--onlyvisible", "--name", titlePattern (title) }, found, ignored,
                 [] { WindowHarness::pump (1); });
        return found.trim().isNotEmpty();
    }

    static Until windowOpens (const juce::String& title)
    {
        return until ("\"" + title + "\" opens", [title] { return windowShown (title); });
    }

    static Until windowCloses (const juce::String& title)
    {
        return until ("\"" + title + "\" closes", [title] { return ! windowShown (title); });
    }

    // Whether the X server sends typed keys to the plug-in's window with this
    // title, as it does once the window has taken the focus.
    static bool windowHasFocus (const juce::String& title)
    {
        juce::String focused, found, ignored;
        const auto pump = [] { WindowHarness::pump (1); };
        if (! runTool ({ "xdotool", "getwindowfocus" }, focused, ignored, pump)
            || ! runTool ({ "xdotool", "search", "--onlyvisible", "--name", titlePattern (title) }, found, ignored, pump))
            return false;
        return juce::StringArray::fromLines (found.trim()).contains (focused.trim());
    }

    static Until windowTakesFocus (const juce::String& title)
    {
        return until ("\"" + title + "\" opens and takes the focus", [title] { return windowHasFocus (title); });
    }

    // Whether the X server sends typed keys to the instance's editor: the
    // host's window or the plug-in's inside it, both at the editor's size
    // and place.
    bool editorWindowHasFocus (WindowHarness& instance)
    {
        juce::String focused, info, ignored;
        const auto pump = [] { WindowHarness::pump (1); };
        const auto size = instance.editorSize();
        const auto topLeft = instance.toScreen (juce::Point<float>());
        return runTool ({ "xdotool", "getwindowfocus" }, focused, ignored, pump)
               && runTool ({ "xwininfo", "-id", focused.trim() }, info, ignored, pump)
               && info.contains ("Absolute upper-left X:  " + juce::String (topLeft.x) + "\n")
               && info.contains ("Absolute upper-left Y:  " + juce::String (topLeft.y) + "\n")
               && info.contains ("Width: " + juce::String (size.getWidth()) + "\n")
               && info.contains ("Height: " + juce::String (size.getHeight()) + "\n");
    }

    // For a failure message: which window has the keyboard focus (and
    // whether it is the instance's editor's), whether a menu is still on the
    // screen and where Mix stands at the host.
    std::string focusReport (WindowHarness& instance)
    {
        juce::String focused, info, ignored;
        const auto pump = [] { WindowHarness::pump (1); };
        runTool ({ "xdotool", "getwindowfocus" }, focused, ignored, pump);
        if (focused.trim().isNotEmpty())
            runTool ({ "xwininfo", "-id", focused.trim() }, info, ignored, pump);
        juce::String size;
        for (const auto& line : juce::StringArray::fromLines (info))
            if (line.trim().startsWith ("Width:") || line.trim().startsWith ("Height:"))
                size << line.trim() << " ";
        return (" [focus on window " + focused.trim() + " " + size.trim()
                + (editorWindowHasFocus (instance) ? " (the editor's)" : " (not the editor's)") + ", a menu "
                + (windowShown ("menu") ? "is" : "is not") + " shown, the host sees Mix at " + instance.valueText ("mix") + "]")
            .toStdString();
    }

    // Opens the editor. Under a window manager it then clicks a spot of the
    // panel that does nothing, as a user who has been working in it (see
    // clickIntoEditor).
    ::testing::AssertionResult openEditorForTyping (bool underWindowManager)
    {
        if (auto opened = openEditor(); ! opened || ! underWindowManager)
            return opened;
        return clickIntoEditor (harness());
    }

    // Clicks a spot of the instance's panel that does nothing until its
    // window has the keyboard focus: on a host's window never clicked
    // before, a window manager can hand the focus to the host's window after
    // the plug-in's first click opened a menu or a dialog, which then closes
    // or gets no keys.
    ::testing::AssertionResult clickIntoEditor (WindowHarness& instance)
    {
        const auto size = instance.editorSize();
        const auto panel = editor_geometry::mainPanel (size.getWidth(), size.getHeight());
        // Left of the middle, so that it is also clear of a second window
        // standing over the right part of this one.
        return click (instance.toScreen (juce::Point<float> (0.45f * (float) size.getWidth(), panel.getY() + 0.04f * panel.getHeight())),
                      until ("the editor's window has the focus", [this, &instance] { return editorWindowHasFocus (instance); }));
    }

    // Clicks a menu bar button of the instance until its menu is open. Under
    // a window manager a menu can close again at once, when the manager
    // hands the focus to the host's window just as the menu takes it (JUCE
    // closes a menu once none of the plug-in's windows has the focus); a
    // user clicks again.
    ::testing::AssertionResult openMenu (WindowHarness& instance, juce::Rectangle<float> button)
    {
        constexpr int kTries = 3, kWaitMs = 5000;
        for (int i = 1;; ++i)
        {
            if (auto clicked = click (instance.toScreen (button).getCentre()); ! clicked)
                return clicked;
            auto opened = waitFor (windowOpens ("menu"), kWaitMs);
            if (opened || i == kTries)
                return opened;
        }
    }

    ::testing::AssertionResult pressKeys (const juce::StringArray& keys)
    {
        for (const auto& k : keys)
            if (auto pressed = key (k); ! pressed)
                return pressed;
        return ::testing::AssertionSuccess();
    }

    // Clicks the instance's Mix value box, selects its text, types a value
    // and presses Return: the host sees the value.
    ::testing::AssertionResult typeIntoMixBox (WindowHarness& instance, const juce::String& text, const juce::String& hostText)
    {
        const auto size = instance.editorSize();
        const auto panel = editor_geometry::mainPanel (size.getWidth(), size.getHeight());
        const auto box = instance.toScreen (editor_geometry::knobValueBoxCentre (editor_geometry::globalKnobCell (kMixKnob, panel)));
        const auto boxArea = juce::Rectangle<int> (box.x - 30, box.y - 8, 60, 16);
        const auto shown = screenLook (boxArea);

        if (auto opened = click (box, until ("the value box opens for typing", [&] { return looksDifferent (screenLook (boxArea), shown); }));
            ! opened)
            return opened << focusReport (instance);
        if (auto selected = key ("ctrl+a"); ! selected)
            return selected;
        if (auto typed = type (text); ! typed)
            return typed;
        auto committed = key ("Return", until ("the host sees Mix at " + hostText,
                                               [&] { return instance.valueText ("mix") == hostText; }));
        if (! committed)
            committed << focusReport (instance);
        return committed;
    }

    // The user preset folder of the run's home, as the plug-in names it.
    juce::File presetsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("KelbrinAudio/Sorvanel/version_" + harness().plugin().description().version + "/Presets");
    }

    // The preset files there, sorted, as one text: "A.xml, B.xml".
    std::string presetFiles()
    {
        juce::StringArray names;
        for (const auto& file : presetsFolder().findChildFiles (juce::File::findFiles, false, "*.xml"))
            names.add (file.getFileName());
        names.sort (false);
        return names.joinIntoString (", ").toStdString();
    }

    // A user preset file as another instance would have left it.
    ::testing::AssertionResult writeUserPreset (const juce::String& name)
    {
        if (presetsFolder().createDirectory()
            && presetsFolder().getChildFile (name + ".xml").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PARAMETERS/>\r\n"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "could not write the preset file " << name.toStdString();
    }

    WindowManager windowManager;
};
} // namespace sorvanel_host
