#include "HostWindow.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#endif

namespace sorvanel_host
{
#if JUCE_WINDOWS
namespace
{
bool runningUnderWine()
{
    return GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "wine_get_version") != nullptr;
}

BOOL CALLBACK invalidateWindow (HWND window, LPARAM)
{
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    return TRUE;
}
} // namespace
#endif

HostWindow::HostWindow (std::unique_ptr<juce::AudioProcessorEditor> editor, juce::Point<int> screenTopLeft)
    : content (std::move (editor))
{
    setOpaque (true);
    addAndMakeVisible (*content);
    setBounds (content->getLocalBounds().withPosition (screenTopLeft));
    // No title bar or frame: the editor's top-left is the window's, so screen
    // positions follow from the editor's own layout.
    addToDesktop (0);
    setVisible (true);

#if JUCE_WINDOWS
    // JUCE 7 on Windows hands a window's repaints to the system only on a
    // vertical blank, which Wine 8 never reports (its IDXGIOutput has no
    // WaitForVBlank): the plug-in's window and its pop-ups would keep their
    // first picture. Under Wine the host stands in, at the screen's rate,
    // and has every window of its thread drawn again whole.
    if (runningUnderWine())
        startTimerHz (60);
#endif
}

HostWindow::~HostWindow()
{
    // The editor goes first, while its window still exists, as a host closes
    // the plug-in's view before its own window.
    removeChildComponent (content.get());
    content.reset();
}

unsigned long HostWindow::nativeWindow() const
{
    auto* peer = getPeer();
    if (peer == nullptr)
        return 0;
#if JUCE_WINDOWS
    // Under Wine a top-level window's X window is kept as this property.
    return (unsigned long) (juce::pointer_sized_uint) GetPropA ((HWND) peer->getNativeHandle(), "__wine_x11_whole_window");
#else
    return (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
#endif
}

void HostWindow::timerCallback()
{
#if JUCE_WINDOWS
    EnumThreadWindows (GetCurrentThreadId(), invalidateWindow, 0);
#endif
}

void HostWindow::childBoundsChanged (juce::Component* child)
{
    if (child == content.get())
        setSize (child->getWidth(), child->getHeight());
}
} // namespace sorvanel_host
