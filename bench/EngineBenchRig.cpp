/*
 * Drives one processor the way a host would. The constructor applies a setting, builds the list of
 * swept parameters, prepares the processor and warms it up. Each renderBlock then moves the swept
 * parameters, copies the next looping input block into work, and processes it in place.
 * renderBlock and moveAutomation share blockIndex, so the automation triangle advances once per
 * call of either.
 */
#include "EngineBenchRig.h"

#include "BenchSignal.h"

#include <array>

EngineBenchRig::EngineBenchRig (Setting setting, double sampleRate, int blockSize, Automation automation)
    : input (makeVoiceLikeSignal (2, static_cast<int> (sampleRate * 2.0), sampleRate)), work (2, blockSize)
{
    // Runs before addSweeps, because each sweep records the parameter's current value as its
    // start.
    if (setting == Setting::eightCopies)
        applyEightCopies();
    addSweeps (automation);

    processor.prepareToPlay (sampleRate, blockSize);

    // Past the power fade-in and any first ramp, so that only the steady state
    // (or the automation's) is timed.
    for (int i = 0; i < static_cast<int> (0.2 * sampleRate) / blockSize + 1; ++i)
        renderBlock();
}

void EngineBenchRig::renderBlock()
{
    moveAutomation();
    copyLoopedBlock (input, readPosition, work);
    // Processed in place, so output() returns this block's result; midi stays empty.
    processor.processBlock (work, midi);
}

void EngineBenchRig::applyEightCopies()
{
    // One note per copy, from an octave down to an octave up with two at unison, each with its own
    // detune in cents.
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
        // Pans are spread evenly: k=0 gives -100, k=7 gives +100, in steps of about 28.6.
        set (id ("pan"), -100.0f + fk * 200.0f / 7.0f);
        // Across the copies, distance runs 10 to 94, delay 4 to 74, gain -3 to -6.5, hpf 60 to 200
        // and lpf 15000 down to 8000.
        set (id ("distance"), 10.0f + 12.0f * fk);
        set (id ("delay"), 4.0f + 10.0f * fk);
        set (id ("note"), notes[static_cast<size_t> (k)]);
        set (id ("pitch"), cents[static_cast<size_t> (k)]);
        set (id ("gain"), -3.0f - 0.5f * fk);
        set (id ("hpf"), 60.0f + 20.0f * fk);
        set (id ("lpf"), 15000.0f - 1000.0f * fk);
    }
}

void EngineBenchRig::addSweeps (Automation automation)
{
    std::vector<juce::String> ids;
    // Adds one ID per copy, indices 0 to 7.
    const auto everyCopys = [&ids] (const char* field)
    {
        for (int k = 0; k < 8; ++k)
            ids.push_back (makeVoiceParamID (field, k));
    };

    switch (automation)
    {
        case Automation::none: break;
        case Automation::onePan: ids.push_back (makeVoiceParamID ("pan", 0)); break;
        case Automation::everyPan: everyCopys ("pan"); break;
        case Automation::spread: ids.push_back ("spread"); break;
        case Automation::everything:
            // 7 fields × 8 copies = 56 IDs, plus the 5 global IDs below, makes the 61 changes per
            // block.
            for (const auto* field : { "pan", "distance", "delay", "pitch", "gain", "hpf", "lpf" })
                everyCopys (field);
            for (const auto* id : { "spread", "depth", "timing", "humanize", "mix" })
                ids.push_back (id);
            break;
    }

    for (const auto& id : ids)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (id));
        jassert (parameter != nullptr);
        const auto start = parameter->getValue();
        // The sweep heads away from the nearer end: a start of 0.8 moves down to 0.7, and 0.2
        // moves up to 0.3. Since the step is at most 0.1, values stay within 0..1.
        sweeps.push_back ({ parameter, start, start > 0.5f ? -1.0f : 1.0f });
    }
}

void EngineBenchRig::moveAutomation()
{
    // A triangle over 64 blocks, a tenth of the range wide: a new value every
    // block, as a host's automation curve gives.
    constexpr int kHalfPeriod = 32;
    // step cycles 0..63, and along rises from 0 to 1 at step 32 and falls back; step 40 gives (64
    // - 40) / 32 = 0.75.
    const auto step = blockIndex++ % (2 * kHalfPeriod);
    const auto along = static_cast<float> (step < kHalfPeriod ? step : 2 * kHalfPeriod - step) / kHalfPeriod;
    for (const auto& s : sweeps)
        s.parameter->setValueNotifyingHost (s.start + s.direction * 0.1f * along);
}
