#pragma once

#include "EditorTestSupport.h"

namespace editortest
{
// Every alert window on the desktop, modal or not, oldest first.
juce::Array<juce::AlertWindow*> alertWindowsOnDesktop();

// The alert windows open on the desktop (modal), oldest first.
juce::Array<juce::AlertWindow*> openDialogs();

// Waits until an alert window with this title is open; null if none came.
juce::AlertWindow* waitForDialog (const juce::String& title, int timeoutMs = 3000);

// Whether no alert window with this title is open any more, within the time.
bool waitUntilDialogGone (const juce::String& title, int timeoutMs = 3000);

juce::StringArray buttonTextsOf (juce::AlertWindow& dialog);
juce::String messageOf (const juce::AlertWindow& dialog);

// Types into the "presetName" field, replacing its text.
void typeName (juce::AlertWindow& dialog, const juce::String& text);

// Clicks the button as a user does; false if the dialog has none such.
bool clickButton (juce::AlertWindow& dialog, const juce::String& text);

// A key press on the dialog (Return, Escape), as the user's keyboard gives it.
void pressKey (juce::AlertWindow& dialog, int keyCode);

// Closes every open dialog and menu as Escape would, and waits for them to go.
void dismissEverything();

// The open pop-up menu's window, or null.
juce::Component* openMenuWindow();
} // namespace editortest
