#include "HostWindow.h"

#if JUCE_WINDOWS
 #define NOMINMAX
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#endif

namespace sorvanel_host
{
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

void HostWindow::childBoundsChanged (juce::Component* child)
{
    if (child == content.get())
        setSize (child->getWidth(), child->getHeight());
}
} // namespace sorvanel_host
