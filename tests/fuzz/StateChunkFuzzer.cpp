// Arbitrary bytes handed to setStateInformation, as a host restoring a
// damaged or foreign project would.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One processor for the whole run, as a host keeps its instance; each
    // input is applied on top of whatever the previous one left.
    static auto* processor = new SorvanelAudioProcessor();

    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    const auto before = processor->captureFullState();
    processor->setStateInformation (size > 0 ? data : nullptr, static_cast<int> (size));

    fuzzsupport::checkInvariants (*processor);

    // Either nothing changed, or the restore went through completely.
    if (! processor->isCurrentStateEquivalentTo (before))
    {
        if (processor->canUndo() || processor->canRedo())
            std::abort(); // a restore clears the history
        fuzzsupport::checkRoundTrip (*processor);
    }
    return 0;
}
