/*
 * Builds the plug-in window from the menu bar and the main panel, and keeps its size tied to the
 * display, a fixed aspect ratio and the GUI scale preset. The static sizing functions work on any
 * display area: computeSizeLimits clamps the identity's widths to the area, defaultSizeFor scales
 * a default height by the preset, and fitSize shrinks a request until it fits. applyWindowSize
 * sets the limits and either restores the size stored in the processor or stores and uses the
 * default. resized lays out the children and, outside applyWindowSize, records each size the user
 * chooses back into the processor.
 */
#include "editor/SorvanelAudioProcessorEditor.h"

#include "editor/RepaintBuffer.h"
#include "editor/Rounding.h"

namespace
{
// A floor on the aspect ratio, so a zero or negative ratio in the identity never divides a width
// by zero.
constexpr double kMinAspect = 0.1;
// The default height stays between a tenth of the display's usable height and all of it.
constexpr float kMinHeightFraction = 0.1f, kMaxHeightFraction = 1.0f;
} // namespace

SorvanelAudioProcessorEditor::SorvanelAudioProcessorEditor (SorvanelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      pluginInfo (createPluginInfo()),
      mainPanel (p)
{
    setResizable (true, true);
    // The menu bar and the main panel cover the whole window.
    setOpaque (true);
    setCachedComponentImage (new RepaintBuffer (*this));

    menuBar.setPresettableProcessor (&audioProcessor);
    menuBar.setPluginInfo (pluginInfo);
    menuBar.showSettingsButton();

    // The default preset is loaded before applyWindowSize below, which needs it to compute the
    // default size.
    guiScalePreset = menuBar.loadDefaultGuiScalePreset();
    menuBar.setGuiScalePreset (guiScalePreset);
    menuBar.setOnGuiScalePresetChanged ([this] (MenuBar::GuiScalePreset preset) { guiScalePresetChanged (preset); });

    addAndMakeVisible (mainPanel);
    // Added after the panel, so the menu bar is above it in z-order.
    addAndMakeVisible (menuBar);

    // Runs after both children are added, so the resized() that setSize triggers lays them out.
    applyWindowSize();

    // The Desktop keeps a pointer to this listener, so it is removed again in the destructor.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

SorvanelAudioProcessorEditor::~SorvanelAudioProcessorEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

// On Linux the X server's news that this window gained the focus can come
// late (after a pop-up menu took the focus, or a window manager handed it
// back and forth). The window then gives the keyboard focus back to the
// component it had last (the Presets button, the panel), over a value box
// the user has opened since: the box shows no caret and what is typed goes
// elsewhere. While a box is open and this window has the focus, a focus
// moved elsewhere within it goes back to the box. A click elsewhere closes
// the box first, and focus in other windows (the host's, a dialog's, a
// menu's) is left alone.
void SorvanelAudioProcessorEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    auto* box = mainPanel.getOpenValueBoxEditor();
    if (box == nullptr || focusedComponent == nullptr || focusedComponent == box)
        return;

    auto* window = getTopLevelComponent();
    if (focusedComponent->getTopLevelComponent() != window)
        return;

    // The peer check keeps the box from taking the focus while another window holds the system
    // focus.
    if (auto* peer = window->getPeer(); peer != nullptr && peer->isFocused())
        box->grabKeyboardFocus();
}

// Draws nothing; setOpaque is kept true because resized() makes the menu bar and panel fill the
// window.
void SorvanelAudioProcessorEditor::paint (juce::Graphics&) {}

//==============================================================================
double SorvanelAudioProcessorEditor::guiScaleFactor (MenuBar::GuiScalePreset preset)
{
    switch (preset)
    {
        case MenuBar::GuiScalePreset::scale50: return 0.5;
        case MenuBar::GuiScalePreset::scale75: return 0.75;
        case MenuBar::GuiScalePreset::scale100: return 1.0;
        case MenuBar::GuiScalePreset::scale125: return 1.25;
        case MenuBar::GuiScalePreset::scale150: return 1.5;
    }
    // Reached only by a value outside the five enumerators, which is then treated as 100%.
    return 1.0;
}

SorvanelAudioProcessorEditor::SizeLimits SorvanelAudioProcessorEditor::computeSizeLimits (juce::Rectangle<int> area,
                                                                                        const PluginInfo& info)
{
    SizeLimits limits;
    // Heights are derived from the clamped widths, so the limits keep the aspect ratio. Example:
    // aspect 1.6, identity widths 800 to 1600 on an area 1280 wide give widths 800 to 1280 and
    // heights 500 to 800.
    limits.aspect = juce::jmax (static_cast<double> (info.aspectRatio), kMinAspect);
    limits.maxWidth = juce::jmax (1, juce::jmin (area.getWidth(), roundHalfAway (info.maxWidth)));
    limits.minWidth = juce::jmax (1, juce::jmin (limits.maxWidth, roundHalfAway (info.minWidth)));
    limits.minHeight = juce::jmax (1, roundHalfAway (limits.minWidth / limits.aspect));
    limits.maxHeight = juce::jmax (limits.minHeight, roundHalfAway (limits.maxWidth / limits.aspect));
    return limits;
}

juce::Rectangle<int> SorvanelAudioProcessorEditor::fitSize (juce::Rectangle<int> area, double aspect, int lowerWidth,
                                                            int upperWidth, int width, int height)
{
    // Checked against the lower bound first, so if lowerWidth ever exceeded upperWidth, lowerWidth
    // would win.
    const auto clampWidth = [&] (int w) { return w < lowerWidth ? lowerWidth : juce::jmin (w, upperWidth); };

    const auto w1 = clampWidth (width);
    const auto h1 = juce::jmax (1, height);
    // Shrinks by the requested height, not by the height of the clamped width.
    const auto k = juce::jmin (1.0, static_cast<double> (area.getHeight()) / static_cast<double> (h1));

    // Example: area height 900, request 1200×1000, aspect 1.2, widths 600 to 1500: k = 0.9, so w3
    // = 1080 and h3 = 900, which fits.
    auto w3 = clampWidth (juce::jmax (1, roundHalfAway (k * w1)));
    auto h3 = juce::jmax (1, roundHalfAway (w3 / aspect));

    // Reached when the clamp raised the width past what the area's height allows; the height is
    // pinned to the area and the width is derived again, capped by upperWidth but not raised to
    // lowerWidth.
    if (h3 > area.getHeight())
    {
        h3 = area.getHeight();
        w3 = juce::jmax (1, juce::jmin (upperWidth, roundHalfAway (area.getHeight() * aspect)));
    }

    return { w3, h3 };
}

juce::Rectangle<int> SorvanelAudioProcessorEditor::defaultSizeFor (juce::Rectangle<int> area, const PluginInfo& info,
                                                                   MenuBar::GuiScalePreset preset)
{
    const auto limits = computeSizeLimits (area, info);
    const auto r = limits.aspect;

    // Example: area height 1000, fraction 0.7, aspect 1.5 give 1050×700; at 125% that becomes
    // 1313×875 (1312.5 rounds away from zero), which fitSize keeps.
    const auto fraction = juce::jlimit (kMinHeightFraction, kMaxHeightFraction, info.defaultHeightFraction);
    const auto h0 = juce::jmax (1, roundHalfAway (static_cast<float> (area.getHeight()) * fraction));
    const auto w0 = juce::jmax (1, roundHalfAway (h0 * r));

    auto w = w0 < limits.minWidth ? limits.minWidth : juce::jmin (w0, limits.maxWidth);
    auto h = juce::jmax (1, roundHalfAway (w / r));

    // Pinned as in fitSize, but here the width is capped by the area's width rather than by
    // maxWidth.
    if (h > area.getHeight())
    {
        h = area.getHeight();
        w = juce::jmax (1, juce::jmin (area.getWidth(), roundHalfAway (area.getHeight() * r)));
    }

    const auto factor = guiScaleFactor (preset);
    // Scaling comes after the unscaled default is fitted; fitSize then pulls an oversized 150%
    // result back inside the area.
    const auto ws = juce::jmax (1, roundHalfAway (w * factor));
    const auto hs = juce::jmax (1, roundHalfAway (h * factor));
    return fitSize (area, r, limits.minWidth, limits.maxWidth, ws, hs);
}

juce::Rectangle<int> SorvanelAudioProcessorEditor::getDisplayUserArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Uses the display under the window's screen bounds, falling back to the primary display and
    // then to the bounds of all displays when none is found.
    if (const auto* display = displays.getDisplayForRect (getScreenBounds(), false))
        return display->userArea;
    if (const auto* primary = displays.getPrimaryDisplay())
        return primary->userArea;
    return displays.getTotalBounds (true);
}

juce::Rectangle<int> SorvanelAudioProcessorEditor::computeDefaultSize() const
{
    return defaultSizeFor (getDisplayUserArea(), pluginInfo, guiScalePreset);
}

juce::Rectangle<int> SorvanelAudioProcessorEditor::fitSizeToArea (juce::Rectangle<int> area, double aspect, int lowerWidth,
                                                                  int upperWidth, int width, int height) const
{
    return fitSize (area, aspect, lowerWidth, upperWidth, width, height);
}

void SorvanelAudioProcessorEditor::applyWindowSize()
{
    // Set for the whole call, so the resized() caused by setSize below does not record the size as
    // the user's choice.
    const juce::ScopedValueSetter<bool> applying (isApplyingWindowSize, true);

    const auto defaultSize = computeDefaultSize();
    const auto limits = computeSizeLimits (getDisplayUserArea(), pluginInfo);

    // Stored sizes are clamped to the current display's limits, so a size saved on a larger screen
    // still fits; width and height are clamped separately.
    const auto savedWidth = juce::jlimit (limits.minWidth, limits.maxWidth,
                                          roundHalfAway (audioProcessor.savedWindowWidth.load()));
    const auto savedHeight = juce::jlimit (limits.minHeight, limits.maxHeight,
                                           roundHalfAway (audioProcessor.savedWindowHeight.load()));
    const auto sizeWasSet = audioProcessor.savedWindowSizeSet.load();

    setResizable (true, true);
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    // setResizeLimits gives the editor a constrainer, and fixing its aspect ratio keeps corner
    // drags at the same proportions.
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (limits.aspect);

    // With no stored size, the default is written into the processor first, so the processor holds
    // a size even if the user never resizes.
    if (! sizeWasSet)
    {
        audioProcessor.savedWindowWidth.store (static_cast<float> (defaultSize.getWidth()));
        audioProcessor.savedWindowHeight.store (static_cast<float> (defaultSize.getHeight()));
        audioProcessor.savedWindowSizeSet.store (true);
        setSize (defaultSize.getWidth(), defaultSize.getHeight());
    }
    else
    {
        // The clamped size is applied but not written back to the processor.
        setSize (savedWidth, savedHeight);
    }
}

void SorvanelAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Example: a fraction of 0.06 on a 700-pixel-high window gives a menu bar 42 pixels high.
    const auto menuHeight = roundHalfAway (static_cast<float> (h) * pluginInfo.menuBarHeightFraction);

    menuBar.setBounds (0, 0, w, menuHeight);
    mainPanel.setBounds (0, menuHeight, w, h - menuHeight);

    if (isApplyingWindowSize)
        return;

    // The limits are derived from the identity alone, not from the display, so any size that meets
    // the identity's minimum is remembered, whatever screen is current.
    const auto aspect = juce::jmax (static_cast<double> (pluginInfo.aspectRatio), kMinAspect);
    const auto minWidth = roundHalfAway (pluginInfo.minWidth);
    const auto minHeight = juce::jmax (1, roundHalfAway (minWidth / aspect));

    // Sizes below the minimum are laid out but not remembered.
    if (w >= minWidth && h >= minHeight)
    {
        audioProcessor.savedWindowWidth.store (static_cast<float> (w));
        audioProcessor.savedWindowHeight.store (static_cast<float> (h));
        audioProcessor.savedWindowSizeSet.store (true);
    }
}

void SorvanelAudioProcessorEditor::guiScalePresetChanged (MenuBar::GuiScalePreset preset)
{
    guiScalePreset = preset;
    menuBar.setGuiScalePreset (preset);
    // Clearing the flag makes applyWindowSize replace the stored size with the new preset's
    // default.
    audioProcessor.savedWindowSizeSet.store (false);
    applyWindowSize();
    // Called directly in case setSize left the size unchanged and so sent no resized().
    resized();
    repaint();
}
