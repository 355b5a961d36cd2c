#include "state/FullState.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

const juce::Identifier FullState::rootType { "PARAMETERS" };
const juce::Identifier FullState::paramType { "PARAM" };
const juce::Identifier FullState::idAttribute { "id" };
const juce::Identifier FullState::valueAttribute { "value" };

const juce::Identifier FullState::presetNameAttribute { "uiCurrentPresetName" };
const juce::Identifier FullState::presetIsUserAttribute { "uiCurrentPresetIsUser" };
const juce::Identifier FullState::presetModifiedAttribute { "uiCurrentPresetModified" };
const juce::Identifier FullState::windowWidthAttribute { "uiSavedWindowWidth" };
const juce::Identifier FullState::windowHeightAttribute { "uiSavedWindowHeight" };
const juce::Identifier FullState::windowSizeSetAttribute { "uiSavedWindowSizeSet" };

namespace
{
// A boolean attribute: missing, or a text that reads as a non-finite number
// ("nan", "inf"), gives the fallback; anything else the framework's var rules.
bool readBool (const juce::ValueTree& tree, const juce::Identifier& id, bool fallback)
{
    const auto* value = tree.getPropertyPointer (id);
    if (value == nullptr || value->isVoid())
        return fallback;

    if (value->isString() && ! std::isfinite (value->toString().trim().getDoubleValue()))
        return fallback;

    return static_cast<bool> (*value);
}

float readSize (const juce::ValueTree& tree, const juce::Identifier& id, float fallback)
{
    float result = 0.0f;
    if (const auto* value = tree.getPropertyPointer (id))
        if (FullState::readFiniteFloat (*value, result))
            return result;
    return fallback;
}
} // namespace

bool FullState::readFiniteFloat (const juce::var& value, float& result)
{
    if (value.isVoid() || value.isUndefined() || value.isObject() || value.isArray() || value.isBinaryData()
        || value.isMethod())
        return false;

    const auto asDouble = static_cast<double> (value);
    if (! std::isfinite (asDouble))
        return false;

    // Finite doubles beyond the float range would narrow to infinity.
    if (std::abs (asDouble) > static_cast<double> (std::numeric_limits<float>::max()))
        return false;

    result = static_cast<float> (asDouble);
    return std::isfinite (result);
}

juce::ValueTree FullState::fromXmlText (const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > maxTextBytes)
        return {};

    // A document type declaration may pull in external files or define
    // entities; a full state never has one.
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    // A processing instruction followed by text inside an element sends the
    // framework's parser (JUCE 7.0.5) into an endless loop; a full state has
    // none besides its leading declaration.
    if (! hasOnlyLeadingDeclaration (text))
        return {};

    // The framework's parser recurses once per nesting level; a deeply
    // nested document would exhaust the host thread's stack.
    if (! isWithinStructureLimits (text))
        return {};

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName (rootType.toString()))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    return hasFullStateRoot (tree) ? tree : juce::ValueTree();
}

bool FullState::hasOnlyLeadingDeclaration (const juce::String& text)
{
    auto body = text.trimStart();
    if (body.startsWith ("<?xml"))
    {
        const auto end = body.indexOf ("?>");
        if (end < 0)
            return false;
        body = body.substring (end + 2);
    }
    return ! body.contains ("<?");
}

bool FullState::isWithinStructureLimits (const juce::String& text)
{
    // Every nesting level needs a '<' of its own, wherever the parser finds
    // it: this bounds the recursion whatever the scan below makes of the text.
    int markup = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && ++markup > maxMarkupCount)
            return false;

    int depth = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        ++p;
        const auto kind = *p;

        // Declarations, comments, CDATA and processing instructions nest
        // nothing; skipping each to its first '>' can only count more tags.
        if (kind == '?' || kind == '!')
        {
            while (! p.isEmpty() && *p != '>')
                ++p;
            continue;
        }

        // A tag: find its end outside quoted attribute values.
        juce::juce_wchar quote = 0, previous = 0;
        bool selfClosing = false;
        while (! p.isEmpty())
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                selfClosing = previous == '/';
                break;
            }
            previous = c;
            ++p;
        }

        if (kind == '/')
            depth = juce::jmax (0, depth - 1);
        else if (! selfClosing && ++depth > maxNestingDepth)
            return false;
    }

    return true;
}

juce::ValueTree FullState::fromUtf8Bytes (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && static_cast<unsigned char> (bytes[0]) == 0xef && static_cast<unsigned char> (bytes[1]) == 0xbb
        && static_cast<unsigned char> (bytes[2]) == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    // Trailing zero bytes end the text (a count that took in the chunk's
    // final zero); a zero byte inside it is not text.
    while (numBytes > 0 && bytes[numBytes - 1] == 0)
        --numBytes;

    if (numBytes == 0 || numBytes > maxTextBytes || std::memchr (bytes, 0, numBytes) != nullptr)
        return {};

    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (numBytes)))
        return {};

    return fromXmlText (juce::String::fromUTF8 (bytes, static_cast<int> (numBytes)));
}

bool FullState::hasFullStateRoot (const juce::ValueTree& tree)
{
    return tree.isValid() && tree.hasType (rootType);
}

FullState::RootValues FullState::readRootValues (const juce::ValueTree& tree, float currentWidth, float currentHeight)
{
    RootValues v;

    if (const auto* name = tree.getPropertyPointer (presetNameAttribute); name != nullptr && ! name->isVoid())
        v.presetName = name->toString();

    v.presetIsUser = readBool (tree, presetIsUserAttribute, false);
    v.presetModified = readBool (tree, presetModifiedAttribute, false);
    v.windowWidth = readSize (tree, windowWidthAttribute, currentWidth);
    v.windowHeight = readSize (tree, windowHeightAttribute, currentHeight);
    v.windowSizeSet = readBool (tree, windowSizeSetAttribute, false);
    return v;
}

void FullState::writeRootValues (juce::ValueTree& tree, const RootValues& values)
{
    tree.removeAllProperties (nullptr);
    tree.setProperty (presetNameAttribute, values.presetName, nullptr);
    tree.setProperty (presetIsUserAttribute, values.presetIsUser, nullptr);
    tree.setProperty (presetModifiedAttribute, values.presetModified, nullptr);
    tree.setProperty (windowWidthAttribute, static_cast<double> (values.windowWidth), nullptr);
    tree.setProperty (windowHeightAttribute, static_cast<double> (values.windowHeight), nullptr);
    tree.setProperty (windowSizeSetAttribute, values.windowSizeSet, nullptr);
}

juce::ValueTree FullState::mergeForApply (const juce::ValueTree& incoming, const juce::ValueTree& liveCopy,
                                          const RootValues& values, const ValueSnapper& snapToLegal)
{
    // The first finite value given for each parameter ID.
    std::unordered_map<juce::String, float> given;
    given.reserve (static_cast<size_t> (incoming.getNumChildren()));

    for (const auto& child : incoming)
    {
        if (! child.hasType (paramType))
            continue;

        float v = 0.0f;
        if (readFiniteFloat (child.getProperty (valueAttribute), v))
            given.emplace (child.getProperty (idAttribute).toString(), v);
    }

    juce::ValueTree merged (rootType);
    writeRootValues (merged, values);

    for (const auto& liveChild : liveCopy)
    {
        if (! liveChild.hasType (paramType))
            continue;

        auto child = liveChild.createCopy();
        const auto id = child.getProperty (idAttribute).toString();
        if (const auto it = given.find (id); it != given.end())
        {
            const auto value = snapToLegal != nullptr ? snapToLegal (id, it->second) : it->second;
            child.setProperty (valueAttribute, static_cast<double> (value), nullptr);
        }

        merged.appendChild (child, nullptr);
    }

    return merged;
}
