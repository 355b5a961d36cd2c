#include "HostWindow.h"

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
    if (auto* peer = getPeer())
        return (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    return 0;
}

void HostWindow::childBoundsChanged (juce::Component* child)
{
    if (child == content.get())
        setSize (child->getWidth(), child->getHeight());
}
} // namespace sorvanel_host
