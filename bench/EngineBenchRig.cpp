#include "EngineBenchRig.h"

#include "BenchSignal.h"

#include <array>

EngineBenchRig::EngineBenchRig (Setting setting, double sampleRate, int blockSize)
    : input (makeVoiceLikeSignal (2, static_cast<int> (sampleRate * 2.0), sampleRate)), work (2, blockSize)
{
    if (setting == Setting::eightCopies)
        applyEightCopies();

    processor.prepareToPlay (sampleRate, blockSize);

    // Past the power fade-in and any ramp, so only the steady state is timed.
    for (int i = 0; i < static_cast<int> (0.2 * sampleRate) / blockSize + 1; ++i)
        renderBlock();
}

void EngineBenchRig::renderBlock()
{
    copyLoopedBlock (input, readPosition, work);
    processor.processBlock (work, midi);
}

void EngineBenchRig::applyEightCopies()
{
    constexpr std::array<float, 8> notes { -12.0f, -7.0f, -5.0f, 0.0f, 0.0f, 5.0f, 7.0f, 12.0f };
    constexpr std::array<float, 8> cents { -9.0f, 6.0f, -14.0f, -11.0f, 13.0f, 8.0f, -6.0f, 10.0f };

    auto set = [this] (const juce::String& id, float value) { processor.setParameterValue (id, value); };

    set ("humanize", 100.0f);
    set ("mainPitch", 4.0f);
    set ("mainDistance", 10.0f);
    set ("mainHpf", 80.0f);

    for (int k = 0; k < 8; ++k)
    {
        const auto fk = static_cast<float> (k);
        const auto id = [k] (const char* field) { return makeVoiceParamID (field, k); };
        set (id ("active"), 1.0f);
        set (id ("pan"), -100.0f + fk * 200.0f / 7.0f);
        set (id ("distance"), 10.0f + 12.0f * fk);
        set (id ("delay"), 4.0f + 10.0f * fk);
        set (id ("note"), notes[static_cast<size_t> (k)]);
        set (id ("pitch"), cents[static_cast<size_t> (k)]);
        set (id ("gain"), -3.0f - 0.5f * fk);
        set (id ("hpf"), 60.0f + 20.0f * fk);
        set (id ("lpf"), 15000.0f - 1000.0f * fk);
    }
}
