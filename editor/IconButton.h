#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The menu bar's push button: a text in a dark box, or an icon (an owned
// drawable or one of the built-in vector icons).
class IconButton : public juce::Button
{
public:
    enum class IconKind
    {
        none,
        gear,
        undo,
        redo
    };

    explicit IconButton (const juce::String& name);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setIcon (std::unique_ptr<juce::Drawable> newIcon);
    bool hasIcon() const noexcept { return icon != nullptr; }
    void setIconKind (IconKind kind);
    void setFixedIconSize (float width, float height);
    juce::Point<float> getFixedIconSize() const noexcept { return { iconWidth, iconHeight }; }
    void setDrawHoverBackground (bool shouldDraw) noexcept { drawHoverBackground = shouldDraw; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintTextBox (juce::Graphics& g, float opacity, bool highlighted, bool down);
    void paintIcon (juce::Graphics& g, float opacity, bool highlighted, bool down);
    void paintGear (juce::Graphics& g, juce::Rectangle<float> content, float opacity);
    void paintArrow (juce::Graphics& g, juce::Rectangle<float> content, float opacity, bool highlighted, bool down);
    // Where an icon stands in the content: the fixed size when one is set,
    // else a square of this fraction of the content's shorter side.
    juce::Rectangle<float> iconBox (juce::Rectangle<float> content, float sideOfContent) const;

    juce::String text;
    std::unique_ptr<juce::Drawable> icon;
    IconKind iconKind = IconKind::none;
    bool useFixedIconSize = false;
    float iconWidth = 0.0f;
    float iconHeight = 0.0f;
    bool drawHoverBackground = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
