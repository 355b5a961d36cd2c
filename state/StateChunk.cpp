#include "state/StateChunk.h"

#include "state/FullState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Host data need not be aligned: read the four bytes one by one.
juce::uint32 readLittleEndian32 (const void* data, int offset) noexcept
{
    const auto* b = static_cast<const juce::uint8*> (data) + offset;
    return static_cast<juce::uint32> (b[0]) | (static_cast<juce::uint32> (b[1]) << 8)
         | (static_cast<juce::uint32> (b[2]) << 16) | (static_cast<juce::uint32> (b[3]) << 24);
}
} // namespace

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

    if (readLittleEndian32 (data, 0) != mark)
        return {};

    const auto count = static_cast<juce::int32> (readLittleEndian32 (data, 4));
    if (count <= 0 || static_cast<size_t> (count) > FullState::maxTextBytes)
        return {};

    const auto available = sizeInBytes - headerBytes;
    const auto textBytes = juce::jmin (available, static_cast<int> (count));

    return FullState::fromUtf8Bytes (juce::addBytesToPointer (data, headerBytes), static_cast<size_t> (textBytes));
}
