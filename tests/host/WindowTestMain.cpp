#include "Screenshot.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if ! JUCE_WINDOWS
 #include <X11/Xlib.h>

namespace
{
// Both JUCE copies in this process (the host's and the plug-in's) ask X for
// window-manager atoms that do not exist on a bare Xvfb, and JUCE installs no
// error handler unless it is a standalone application. Xlib's default
// handler would end the process on the first such error; a host survives
// them, as every real host does with its own handler.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace
#endif

// The test's main thread becomes JUCE's message thread, as a host's UI
// thread is. With --screenshot the binary renders a picture instead of
// running the tests (Screenshot.h).
int main (int argc, char** argv)
{
#if ! JUCE_WINDOWS
    XSetErrorHandler (ignoreXError);
#endif

    const juce::StringArray arguments (argv + 1, argc - 1);
    if (arguments.contains ("--screenshot"))
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return sorvanel_host::runScreenshot (arguments);
    }

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
