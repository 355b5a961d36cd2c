// The host state chunk through the built Sorvanel.vst3: what the
// host stores is the processor's chunk ("VC2!", little-endian count, single-
// line XML, zero byte) followed by the wrapper's own block; a second save
// after a restore is byte-identical to the first; a damaged chunk changes
// nothing.

#include "HostFixture.h"

using namespace sorvanel_host;

namespace
{
// The parts of what JUCE's VST3 host stores for an instance.
struct HostState
{
    // Raw bytes, decoded from the base64 text of the IComponent element.
    juce::MemoryBlock component;      // the plug-in's IComponent state
    // Kept as the stored text and never decoded, so joinHostState writes it back unchanged.
    juce::String controllerBase64;    // the IEditController state, as stored
};

// Parses the host block with getXmlFromBinary and expects a VST3PluginState root. A block that
// does not parse records a non-fatal failure and returns empty parts, so the calling test goes on
// to its own checks.
HostState splitHostState (const juce::MemoryBlock& block)
{
    HostState result;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_NE (xml, nullptr);
    if (xml == nullptr)
        return result;

    EXPECT_TRUE (xml->hasTagName ("VST3PluginState"));
    if (auto* component = xml->getChildByName ("IComponent"))
        EXPECT_TRUE (result.component.fromBase64Encoding (component->getAllSubText()));
    if (auto* controller = xml->getChildByName ("IEditController"))
        result.controllerBase64 = controller->getAllSubText();
    return result;
}

// Rebuilds the block splitHostState reads. The IEditController element is left out when its text
// is empty, just as it was absent when split found none.
juce::MemoryBlock joinHostState (const HostState& state)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (state.component.toBase64Encoding());
    if (state.controllerBase64.isNotEmpty())
        xml.createNewChildElement ("IEditController")->addTextElement (state.controllerBase64);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Reads four bytes at offset as little-endian whatever the machine's byte order; the caller must
// have at least offset + 4 bytes.
juce::uint32 readLE32 (const juce::MemoryBlock& b, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (b.getData(), offset));
}

// The component state with another value in the chunk's count field.
juce::MemoryBlock withCount (juce::MemoryBlock component, juce::uint32 count)
{
    // The bytes go low to high, and copyFrom at offset 4 overwrites only the count field behind
    // the 4-byte mark.
    const juce::uint8 bytes[] { static_cast<juce::uint8> (count), static_cast<juce::uint8> (count >> 8),
                                static_cast<juce::uint8> (count >> 16), static_cast<juce::uint8> (count >> 24) };
    component.copyFrom (bytes, 4, 4);
    return component;
}

// The processor's chunk at the front of a component state, split from the
// wrapper's block behind it.
struct ComponentParts
{
    juce::String xmlText;
    juce::MemoryBlock wrapperBlock;
};

// Layout: a 4-byte mark, a 4-byte count, `count` bytes of UTF-8 text from offset 8, a zero byte,
// then the wrapper's block. For example, count 1000 in 1200 bytes gives text at 8..1007, the zero
// byte at 1008 and a wrapper block of 1200 - 8 - 1000 - 1 = 191 bytes.
ComponentParts splitComponent (const juce::MemoryBlock& component)
{
    ComponentParts parts;
    // Nine bytes is the least that holds the mark, the count and the zero byte.
    if (component.getSize() < 9)
    {
        ADD_FAILURE() << "component state of " << component.getSize() << " bytes";
        return parts;
    }

    const auto count = readLE32 (component, 4);
    // The count must leave room for the text and the zero byte inside the block.
    EXPECT_LE (8 + count + 1, component.getSize());
    parts.xmlText = juce::String::fromUTF8 (static_cast<const char*> (component.getData()) + 8, static_cast<int> (count));
    EXPECT_EQ (static_cast<const char*> (component.getData())[8 + count], 0);
    parts.wrapperBlock = juce::MemoryBlock (static_cast<const char*> (component.getData()) + 8 + count + 1,
                                            component.getSize() - 8 - count - 1);
    return parts;
}

// Writes the layout that splitComponent reads. writeInt stores the count little-endian, and the
// count is the UTF-8 byte length rather than the character count, so text with non-ASCII
// characters still gets a matching count.
juce::MemoryBlock joinComponent (const juce::String& xmlText, const juce::MemoryBlock& wrapperBlock)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    out.write (wrapperBlock.getData(), wrapperBlock.getSize());
    // Flushed so the block holds every byte before it is returned.
    out.flush();
    return block;
}

juce::MemoryBlock save (HostedPlugin& plugin)
{
    juce::MemoryBlock block;
    plugin->getStateInformation (block);
    return block;
}

void restore (HostedPlugin& plugin, const juce::MemoryBlock& block)
{
    plugin->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Values in the plugin's parameter order, so two vectors compare parameter by parameter.
std::vector<float> values (HostedPlugin& plugin)
{
    std::vector<float> result;
    for (auto* p : plugin.pluginParameters())
        result.push_back (p->getValue());
    return result;
}

// Replaces the value of the first `name="` found anywhere in the text, so it relies on the root's
// attributes coming before any child element. The new value goes in raw and must already be
// escaped for XML, as "Host &amp; Trip" is.
juce::String withRootAttribute (juce::String xmlText, const juce::String& name, const juce::String& value)
{
    const auto key = name + "=\"";
    const auto start = xmlText.indexOf (key);
    EXPECT_GE (start, 0) << name;
    const auto valueStart = start + key.length();
    // The kept tail starts at the old value's closing quote, so the quotes stay balanced.
    return xmlText.substring (0, valueStart) + value + xmlText.substring (xmlText.indexOfChar (valueStart, '"'));
}
} // namespace

TEST_F (HostTest, StateChunkLayoutInsideTheWrapper)
{
    const auto component = splitHostState (save (*plugin)).component;
    ASSERT_GT (component.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (component.getData()), 4), "VC2!");

    const auto parts = splitComponent (component);
    // The exact start pins the declaration and the root on one line, with the preset attribute
    // first.
    EXPECT_TRUE (parts.xmlText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS uiCurrentPresetName="));
    EXPECT_TRUE (parts.xmlText.endsWith ("</PARAMETERS>"));
    // containsAnyOf matches either a carriage return or a line feed on its own.
    EXPECT_FALSE (parts.xmlText.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (parts.xmlText);
    ASSERT_NE (xml, nullptr);
    // A child element added or dropped from the chunk changes this count.
    EXPECT_EQ (xml->getNumChildElements(), 105);

    // The wrapper's block follows the zero byte and ends in its marker.
    EXPECT_TRUE (parts.wrapperBlock.getSize() > 15
                 && std::memcmp (static_cast<const char*> (parts.wrapperBlock.getData()) + parts.wrapperBlock.getSize() - 15,
                                 "JUCEPrivateData", 15) == 0);
}

TEST_F (HostTest, SecondSaveAfterARestoreIsByteIdentical)
{
    // A fixed seed makes the automated values the same on every run.
    Random random (2024);
    plugin->prepare (44100.0, 512);
    plugin->automateRandomly (random, 300);
    // Posted updates are delivered so that the save sees every automated value.
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    const auto first = save (*plugin);
    EXPECT_EQ (save (*plugin), first); // saving is stable

    std::unique_ptr<HostedPlugin> other;
    ASSERT_NO_FATAL_FAILURE (loadOrFail (other));
    restore (*other, first);
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());

    // The host set raw values, which the processor snaps to each range's
    // step; the chunk carries the snapped values, and every instance restored
    // from it shows the host the same ones.
    std::unique_ptr<HostedPlugin> third;
    ASSERT_NO_FATAL_FAILURE (loadOrFail (third));
    restore (*third, first);
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    // Two independent restores from the same chunk must show the host identical values.
    EXPECT_EQ (values (*third), values (*other));

    int changed = 0;
    for (auto* p : other->pluginParameters())
        changed += std::abs (p->getValue() - p->getDefaultValue()) > 1.0e-3f ? 1 : 0;
    EXPECT_GT (changed, 80) << "the restore did not reach the parameters";

    const auto second = save (*other);
    // Comparing sizes first gives a clearer message when the blocks differ in length.
    EXPECT_EQ (second.getSize(), first.getSize());
    EXPECT_TRUE (second == first) << "the save after a restore differs from the first save";
}

TEST_F (HostTest, PresetStatusAndWindowSizeTravelThroughTheHost)
{
    auto state = splitHostState (save (*plugin));
    auto parts = splitComponent (state.component);

    auto text = parts.xmlText;
    // The value is written escaped, as it appears in the XML text.
    text = withRootAttribute (text, "uiCurrentPresetName", "Host &amp; Trip");
    text = withRootAttribute (text, "uiCurrentPresetIsUser", "1");
    text = withRootAttribute (text, "uiCurrentPresetModified", "1");
    text = withRootAttribute (text, "uiSavedWindowWidth", "812.5");
    text = withRootAttribute (text, "uiSavedWindowHeight", "520.0");
    text = withRootAttribute (text, "uiSavedWindowSizeSet", "1");
    state.component = joinComponent (text, parts.wrapperBlock);
    const auto crafted = joinHostState (state);

    std::unique_ptr<HostedPlugin> other;
    ASSERT_NO_FATAL_FAILURE (loadOrFail (other));
    restore (*other, crafted);
    const auto saved = save (*other);

    const auto back = splitComponent (splitHostState (saved).component).xmlText;
    // The attributes must come back in this order and exactly as written, for example 520.0 and
    // not 520.
    EXPECT_TRUE (back.contains ("<PARAMETERS uiCurrentPresetName=\"Host &amp; Trip\" uiCurrentPresetIsUser=\"1\" "
                                "uiCurrentPresetModified=\"1\" uiSavedWindowWidth=\"812.5\" "
                                "uiSavedWindowHeight=\"520.0\" uiSavedWindowSizeSet=\"1\">"))
        << back.substring (0, 300);

    // And once more through a third instance, unchanged.
    std::unique_ptr<HostedPlugin> third;
    ASSERT_NO_FATAL_FAILURE (loadOrFail (third));
    restore (*third, saved);
    // A second round trip must not alter the block.
    EXPECT_TRUE (save (*third) == saved);
}

// A count larger than the bytes present is cut to them: an intact chunk
// whose count field is oversized, up to the largest positive count, restores
// all the same.
TEST_F (HostTest, OversizedCountOfAnIntactChunkIsCutToTheBytesPresent)
{
    Random random (31);
    plugin->automateRandomly (random, 200);
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    const auto saved = save (*plugin);
    const auto good = splitHostState (saved);
    // The true text length, which the loop below oversizes.
    const auto textBytes = readLE32 (good.component, 4);

    // What the unchanged state restores to (the host's raw values come back
    // snapped to each parameter's steps).
    std::unique_ptr<HostedPlugin> reference;
    ASSERT_NO_FATAL_FAILURE (loadOrFail (reference));
    // Taken before the restore, so the next assertion proves the restore changed something to
    // compare against.
    const auto defaults = values (*reference);
    restore (*reference, saved);
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    ASSERT_NE (values (*reference), defaults);

    // One byte too many, far too many, and the largest positive signed 32-bit count.
    for (const juce::uint32 count : { textBytes + 1, textBytes + 100000, 0x7fffffffu })
    {
        SCOPED_TRACE (count);
        auto state = good;
        state.component = withCount (good.component, count);

        std::unique_ptr<HostedPlugin> other;
        ASSERT_NO_FATAL_FAILURE (loadOrFail (other));
        restore (*other, joinHostState (state));
        ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
        EXPECT_EQ (values (*other), values (*reference));
        // The saves must also match byte for byte, not just the values the host sees.
        EXPECT_TRUE (save (*other) == save (*reference));
    }
}

TEST_F (HostTest, DamagedChunksChangeNothing)
{
    Random random (77);
    plugin->automateRandomly (random, 200);
    ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
    // Each damaged restore below must leave this exact save in place.
    const auto before = save (*plugin);
    const auto good = splitHostState (before);
    const auto parts = splitComponent (good.component);

    std::vector<std::pair<const char*, juce::MemoryBlock>> damaged;
    auto withComponent = [&] (const juce::MemoryBlock& component) {
        auto s = good;
        s.component = component;
        return joinHostState (s);
    };

    // Same layout and count rule, with a root of another name.
    damaged.push_back ({ "foreign root", withComponent (joinComponent (parts.xmlText.replace ("PARAMETERS", "SETTINGS"),
                                                                        parts.wrapperBlock)) });
    // A document type declaration is inserted between the XML declaration and the root.
    damaged.push_back ({ "DOCTYPE", withComponent (joinComponent (parts.xmlText.replace ("?> <PARAMETERS",
                                                                                          "?> <!DOCTYPE PARAMETERS> <PARAMETERS"),
                                                                   parts.wrapperBlock)) });
    // The count matches the cut text, so only the XML itself is unfinished.
    damaged.push_back ({ "truncated XML", withComponent (joinComponent (parts.xmlText.substring (0, 500), parts.wrapperBlock)) });
    {
        // More than 1 MiB of text is refused whatever the count says.
        auto padded = parts.xmlText + juce::String::repeatedString (" ", (1 << 20) + 1 - parts.xmlText.getNumBytesAsUTF8());
        damaged.push_back ({ "more than 1 MiB of text, count 2^31-1",
                             withComponent (withCount (joinComponent (padded, parts.wrapperBlock), 0x7fffffffu)) });
    }
    {
        auto wrongMark = good.component;
        // Index 3 is the mark's last byte.
        static_cast<char*> (wrongMark.getData())[3] = '?';
        damaged.push_back ({ "wrong mark", withComponent (wrongMark) });
    }
    {
        juce::MemoryBlock garbage;
        // append (&i, 1) takes the first byte of i, the low byte on a little-endian machine, so
        // the bytes count up from zero and wrap after 255.
        for (int i = 0; i < 300; ++i)
            garbage.append (&i, 1);
        garbage.append (parts.wrapperBlock.getData(), parts.wrapperBlock.getSize());
        damaged.push_back ({ "random bytes", withComponent (garbage) });
    }

    for (const auto& [name, block] : damaged)
    {
        SCOPED_TRACE (name);
        // All cases restore into the same instance, so any case that changed state would also show
        // in the cases after it.
        restore (*plugin, block);
        ASSERT_NO_FATAL_FAILURE (deliverPostedCalls());
        EXPECT_TRUE (save (*plugin) == before);
    }
}
