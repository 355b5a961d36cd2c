#include "state/StateChunk.h"

#include "state/FullState.h"

#include <juce_audio_processors/juce_audio_processors.h>

bool StateChunk::encode (const juce::ValueTree& fullState, juce::MemoryBlock& destination)
{
    destination.reset();

    const auto xml = fullState.createXml();
    if (xml == nullptr)
        return false;

    // The framework's layout is exactly the chunk's: mark, count, single-line
    // text with declaration, zero byte.
    juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    return true;
}

juce::ValueTree StateChunk::decode (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    // Reads byte by byte: host data need not be aligned.
    if (juce::ByteOrder::littleEndianInt (data) != mark)
        return {};

    const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (count <= 0)
        return {};

    // The count is cut to the bytes present before anything else looks at
    // it; the text cap applies to what is actually there.
    const auto textBytes = juce::jmin (sizeInBytes - headerBytes, static_cast<int> (count));
    return FullState::fromUtf8Bytes (juce::addBytesToPointer (data, headerBytes), static_cast<size_t> (textBytes));
}
