#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The full state: the "PARAMETERS" tree with one "PARAM" child per parameter
// and six root attributes for the preset status and the remembered window
// size. It is the host chunk's content, a user preset file's content and the
// unit of undo. This class holds its names and the rules for reading a full
// state that came from outside (a host chunk, a preset file).
class FullState
{
public:
    static const juce::Identifier rootType;       // "PARAMETERS"
    static const juce::Identifier paramType;      // "PARAM"
    static const juce::Identifier idAttribute;    // "id"
    static const juce::Identifier valueAttribute; // "value"

    static const juce::Identifier presetNameAttribute;     // "uiCurrentPresetName"
    static const juce::Identifier presetIsUserAttribute;   // "uiCurrentPresetIsUser"
    static const juce::Identifier presetModifiedAttribute; // "uiCurrentPresetModified"
    static const juce::Identifier windowWidthAttribute;    // "uiSavedWindowWidth"
    static const juce::Identifier windowHeightAttribute;   // "uiSavedWindowHeight"
    static const juce::Identifier windowSizeSetAttribute;  // "uiSavedWindowSizeSet"

    // Largest XML text read from a chunk or a preset file. A full state is
    // about 4 kB as a chunk, 5 kB as a file; anything this large is not ours.
    static constexpr size_t maxTextBytes = 1u << 20;

    // Structure limits checked before the framework's recursive parser sees
    // the text: at most this many '<' (a full state has 107), nested at most
    // this deep (a full state nests 2 deep).
    static constexpr int maxMarkupCount = 1024;
    static constexpr int maxNestingDepth = 16;

    // The six root attributes as one value.
    struct RootValues
    {
        juce::String presetName { "Presets" };
        bool presetIsUser = false;
        bool presetModified = false;
        float windowWidth = 500.0f;
        float windowHeight = 500.0f;
        bool windowSizeSet = false;
    };

    // Parses XML text that came from outside. Refuses (returns an invalid
    // tree) text longer than maxTextBytes, text with a DOCTYPE, text with a
    // processing instruction other than the leading declaration, text beyond
    // the structure limits, text that does not parse, and a root element
    // other than "PARAMETERS".
    static juce::ValueTree fromXmlText (const juce::String& text);

    // The same from raw bytes: refuses invalid UTF-8 and embedded zero bytes
    // as well; a leading UTF-8 byte-order mark is skipped, and trailing zero
    // bytes end the text (so they do not count towards maxTextBytes).
    static juce::ValueTree fromUtf8Bytes (const void* data, size_t numBytes);

    // Whether the only "<?" in the text is a leading XML declaration.
    static bool hasOnlyLeadingDeclaration (const juce::String& text);

    // Whether the text keeps to maxMarkupCount and maxNestingDepth (an upper
    // estimate of the nesting the framework's parser would recurse into).
    static bool isWithinStructureLimits (const juce::String& text);

    // Valid and of type "PARAMETERS".
    static bool hasFullStateRoot (const juce::ValueTree& tree);

    // Reads the six root attributes; a missing attribute, or a number that is
    // not finite, takes its fallback: "Presets", not a user preset, not
    // modified, no size remembered, and the given current width and height.
    static RootValues readRootValues (const juce::ValueTree& tree, float currentWidth, float currentHeight);

    // Replaces the root's attributes by the six, in the order of the chunk.
    static void writeRootValues (juce::ValueTree& tree, const RootValues& values);

    // The tree a whole-state apply hands to the parameter container: the
    // structure of the live tree (every parameter, in the container's order)
    // with each value taken from the incoming tree where it holds a finite
    // number for that parameter and kept from the live tree otherwise, and
    // the given root values. Foreign children and attributes are dropped.
    // Each taken value passes through snapToLegal (ID, value) first, so the
    // tree holds exactly what the parameter will hold: the container leaves
    // the tree's text alone when a parameter's value does not change, so an
    // out-of-range or off-step value would otherwise stay in later snapshots.
    using ValueSnapper = std::function<float (const juce::String& parameterID, float value)>;
    static juce::ValueTree mergeForApply (const juce::ValueTree& incoming, const juce::ValueTree& liveCopy,
                                          const RootValues& values, const ValueSnapper& snapToLegal);

    // A var read as a float through JUCE's own conversion, which reads text
    // by its leading number: "" and "abc" read as 0, "12abc" as 12, and that
    // is kept. False only for a void var (or an object, array, binary data or
    // method) and for a value that is not finite as a float: "nan", "inf", a
    // number beyond the float range.
    static bool readFiniteFloat (const juce::var& value, float& result);
};
