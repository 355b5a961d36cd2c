#pragma once

// The table of parameter settings the renderer is held to, and the harness
// that renders one row with a processor and with the DoublePrecisionModel in
// lockstep. Reusable for any renderer behind juce::AudioProcessor::processBlock.
//
//   for (const auto& row : renderSettings())
//   {
//       SorvanelAudioProcessor processor;
//       const auto result = renderWithModel (processor, row);
//       // result.processor (float) against result.model (double), within
//       // row.modelTolerance; two processors rendered this way (for example
//       // two renderers) can be compared through their result.processor.
//   }
//
// The input (makeRenderInput) is a sum of low sines, deliberately: the float
// engine and the double model differ by sub-sample read positions, so their
// difference scales with the input's slope (RendererTests.cpp explains the
// tolerances). Every row is fully deterministic.

#include "DoublePrecisionModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct ParameterValue
{
    std::string id;
    float value; // plain value
};

// Automation: set before the block with this index is processed.
struct ParameterChange
{
    int atBlock;
    std::string id;
    float value;
};

struct RenderSetting
{
    std::string name;
    std::vector<ParameterValue> values;       // applied to a fresh instance before prepareToPlay
    std::vector<ParameterChange> automation;  // applied between blocks
    int numChannels = 2;                      // 1: mono bus (mono in, mono out); 2: stereo
    double sampleRate = 44100.0;
    int blockSize = 512;
    int numSamples = 22050;
    // Largest difference allowed between the processor (float) and the
    // DoublePrecisionModel; see RendererTests.cpp for how it was set.
    double modelTolerance = 2e-4;
};

inline std::vector<ParameterValue> allCopiesInactive()
{
    std::vector<ParameterValue> v;
    for (int k = 1; k <= 8; ++k)
        v.push_back ({ "voice" + std::to_string (k) + "_active", 0.0f });
    return v;
}

inline std::vector<ParameterValue> concat (std::vector<ParameterValue> a, const std::vector<ParameterValue>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Deterministic random automation: every `every` blocks, `perChange` values
// drawn from a fixed list of parameters and ranges (the power stays on; mute
// and solo are left to the gates row, so the render does not fall silent).
inline std::vector<ParameterChange> randomAutomation (uint32_t seed, int every, int perChange, int numBlocks)
{
    struct Candidate
    {
        std::string id;
        float lo, hi;
        bool whole;
    };
    std::vector<Candidate> candidates {
        { "spread", 0, 150, false },   { "depth", 1, 25, false },      { "timing", 0, 60, false },
        { "humanize", 0, 100, false }, { "dryLevel", -12, 6, false }, { "mainPan", -100, 100, false },
        { "mainDistance", 0, 40, false }, { "mainDelay", 0, 80, false }, { "mainNote", -12, 12, true },
        { "mainPitch", -50, 50, false }, { "mainHpf", 20, 200, false }, { "mainLpf", 1000, 20000, false },
        { "mix", 20, 100, false },     { "output", -6, 6, false },
    };
    for (int k = 1; k <= 8; ++k)
    {
        const auto v = "voice" + std::to_string (k) + "_";
        for (const auto& c : std::vector<Candidate> { { v + "active", 0, 1, true }, { v + "pan", -100, 100, false },
                                                      { v + "distance", 0, 40, false }, { v + "delay", 0, 80, false },
                                                      { v + "note", -12, 12, true }, { v + "pitch", -50, 50, false },
                                                      { v + "gain", -18, 6, false }, { v + "hpf", 20, 200, false },
                                                      { v + "lpf", 1000, 20000, false } })
            candidates.push_back (c);
    }

    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) / static_cast<float> (1u << 24);
    };

    std::vector<ParameterChange> changes;
    for (int block = every; block < numBlocks; block += every)
        for (int i = 0; i < perChange; ++i)
        {
            const auto& c = candidates[static_cast<size_t> (next() * static_cast<float> (candidates.size())) % candidates.size()];
            auto value = c.lo + next() * (c.hi - c.lo);
            if (c.whole)
                value = std::round (value);
            changes.push_back ({ block, c.id, value });
        }
    return changes;
}

// Host automation that moves each listed parameter to a new value before
// every block, back and forth between two values, so that its ramp never rests.
struct Sweep
{
    std::string id;
    float from, to;
};

inline std::vector<ParameterChange> sweptEveryBlock (const std::vector<Sweep>& sweeps, int numBlocks)
{
    std::vector<ParameterChange> changes;
    for (int block = 1; block < numBlocks; ++block)
    {
        const auto along = static_cast<float> (std::abs (block % 16 - 8)) / 8.0f;
        for (const auto& s : sweeps)
            changes.push_back ({ block, s.id, s.to + (s.from - s.to) * along });
    }
    return changes;
}

// The table. Names are valid GoogleTest parameter names.
inline const std::vector<RenderSetting>& renderSettings()
{
    static const std::vector<RenderSetting> rows = [] {
        std::vector<RenderSetting> r;

        r.push_back ({ "defaults", {}, {} });

        r.push_back ({ "main_voice_only", allCopiesInactive(), {} });

        r.push_back ({ "power_off", { { "power", 0.0f } }, {} });

        r.push_back ({ "transposed_copy",
                       { { "voice1_note", 7.0f }, { "voice1_pitch", 12.0f }, { "voice2_active", 0.0f } },
                       { { 20, "voice1_note", -5.0f } }, 2, 44100.0, 512, 22050, 1e-3 });

        r.push_back ({ "full_humanize_and_depth",
                       { { "humanize", 100.0f }, { "depth", 25.0f }, { "timing", 60.0f },
                         { "mainDistance", 100.0f }, { "mainDelay", 80.0f },
                         { "voice1_distance", 100.0f }, { "voice1_delay", 80.0f },
                         { "voice2_distance", 100.0f }, { "voice2_delay", 80.0f } },
                       {} });

        std::vector<ParameterValue> eight;
        const float notes[] = { -12, -7, -5, 0, 3, 5, 7, 12 };
        const float copyPans[] = { -100, -70, -40, -10, 10, 40, 70, 100 };
        for (int k = 0; k < 8; ++k)
        {
            const auto id = [k] (const char* field) { return "voice" + std::to_string (k + 1) + "_" + field; };
            eight.push_back ({ id ("active"), 1.0f });
            eight.push_back ({ id ("note"), notes[k] });
            eight.push_back ({ id ("pitch"), -20.0f + 6.0f * static_cast<float> (k) });
            eight.push_back ({ id ("pan"), copyPans[k] });
            eight.push_back ({ id ("distance"), 10.0f * static_cast<float> (k) });
            eight.push_back ({ id ("gain"), -2.0f * static_cast<float> (k) });
            eight.push_back ({ id ("hpf"), 40.0f + 30.0f * static_cast<float> (k) });
            eight.push_back ({ id ("lpf"), 16000.0f - 1500.0f * static_cast<float> (k) });
        }
        eight.push_back ({ "humanize", 100.0f });
        eight.push_back ({ "spread", 150.0f });
        r.push_back ({ "eight_copies", eight, { { 10, "spread", 40.0f }, { 25, "voice3_note", 9.0f } }, 2, 44100.0, 512,
                       22050, 2e-3 });

        // Eight copies while the host moves parameters before every block:
        // the pans and spread, then every continuous parameter of every copy
        // with spread, depth, timing, humanize and mix.
        std::vector<Sweep> panSweeps { { "spread", 150.0f, 60.0f } };
        std::vector<Sweep> everything { { "spread", 150.0f, 60.0f }, { "depth", 25.0f, 8.0f },
                                        { "timing", 16.0f, 45.0f }, { "humanize", 100.0f, 40.0f },
                                        { "mix", 68.0f, 95.0f } };
        for (int k = 0; k < 8; ++k)
        {
            const auto fk = static_cast<float> (k);
            const auto id = [k] (const char* field) { return "voice" + std::to_string (k + 1) + "_" + field; };
            panSweeps.push_back ({ id ("pan"), copyPans[k], -0.5f * copyPans[k] });
            everything.push_back ({ id ("pan"), copyPans[k], -0.5f * copyPans[k] });
            everything.push_back ({ id ("distance"), 10.0f * fk, 60.0f - 5.0f * fk });
            everything.push_back ({ id ("delay"), 0.0f, 20.0f + 5.0f * fk });
            everything.push_back ({ id ("pitch"), -20.0f + 6.0f * fk, 15.0f - 4.0f * fk });
            everything.push_back ({ id ("gain"), -2.0f * fk, -9.0f + fk });
            everything.push_back ({ id ("hpf"), 40.0f + 30.0f * fk, 400.0f - 20.0f * fk });
            everything.push_back ({ id ("lpf"), 16000.0f - 1500.0f * fk, 2500.0f + 800.0f * fk });
        }
        r.push_back ({ "automated_pans_and_spread", eight, sweptEveryBlock (panSweeps, 43), 2, 44100.0, 512, 22050, 2e-3 });
        r.push_back ({ "automated_everything", eight, sweptEveryBlock (everything, 43), 2, 44100.0, 512, 22050, 2e-3 });

        RenderSetting mono { "mono_bus", {}, {} };
        mono.numChannels = 1;
        r.push_back (mono);

        r.push_back ({ "main_voice_placed_and_shifted",
                       concat (allCopiesInactive(),
                               { { "mainNote", 5.0f }, { "mainPitch", -20.0f }, { "mainPan", -60.0f },
                                 { "mainDistance", 40.0f }, { "mainDelay", 30.0f }, { "mainHpf", 150.0f },
                                 { "mainLpf", 6000.0f }, { "dryLevel", 6.0f }, { "output", -6.0f } }),
                       { { 15, "mainPitch", 0.0f }, { 30, "mainNote", 0.0f } }, 2, 44100.0, 512, 22050, 1e-3 });

        r.push_back ({ "automation_gates_and_solo",
                       { { "voice3_active", 1.0f }, { "voice3_note", -12.0f } },
                       { { 8, "voice2_active", 0.0f }, { 12, "voice1_mute", 1.0f }, { 16, "voice3_solo", 1.0f },
                         { 20, "mainSolo", 1.0f }, { 24, "voice3_solo", 0.0f }, { 28, "voice2_active", 1.0f },
                         { 30, "mainMute", 1.0f }, { 34, "mix", 100.0f }, { 36, "power", 0.0f },
                         { 40, "power", 1.0f } } });

        RenderSetting odd { "rate_48k_odd_blocks", { { "voice3_active", 1.0f }, { "voice4_active", 1.0f },
                                                     { "voice4_note", 2.0f } }, {} };
        odd.sampleRate = 48000.0;
        odd.blockSize = 137;
        odd.numSamples = 24000;
        r.push_back (odd);

        RenderSetting mono8 { "mono_bus_eight_copies", eight, {} };
        mono8.modelTolerance = 2e-3;
        mono8.numChannels = 1;
        r.push_back (mono8);

        // Host automation at random (but fixed) values every other block of
        // 128 samples: targets change while ramps run, gates open and close.
        RenderSetting randomRow { "random_automation", { { "voice3_active", 1.0f }, { "voice4_active", 1.0f } },
                                  randomAutomation (0x5eed, 2, 3, 172) };
        randomRow.blockSize = 128;
        randomRow.modelTolerance = 3e-3;
        r.push_back (randomRow);

        return r;
    }();
    return rows;
}

//==============================================================================
inline juce::RangedAudioParameter* findRangedParameter (juce::AudioProcessor& processor, const std::string& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
                return ranged;
    return nullptr;
}

// Sets the parameter as the host does and returns the plain value it holds
// afterwards (after the parameter's own snapping).
inline double applyParameter (juce::AudioProcessor& processor, const std::string& id, float value)
{
    auto* p = findRangedParameter (processor, id);
    jassert (p != nullptr);
    if (p == nullptr)
        return 0.0;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
    return p->convertFrom0to1 (p->getValue());
}

// A prepared processor run over the input in the row's blocks, with the row's
// automation between them. The blocks are numChannels wide: the input's first
// numIn channels, the rest silent on the way in.
inline juce::AudioBuffer<float> processRow (juce::AudioProcessor& processor, const RenderSetting& row,
                                            const juce::AudioBuffer<float>& input, int numIn, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, input.getNumSamples());
    juce::AudioBuffer<float> block (numChannels, row.blockSize);
    juce::MidiBuffer midi;

    int blockIndex = 0;
    for (int start = 0; start < input.getNumSamples(); start += row.blockSize, ++blockIndex)
    {
        for (const auto& change : row.automation)
            if (change.atBlock == blockIndex)
                applyParameter (processor, change.id, change.value);

        const auto n = std::min (row.blockSize, input.getNumSamples() - start);
        block.setSize (numChannels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < numIn; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < numChannels; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }
    return out;
}

// Every parameter's current plain value, by ID.
inline DoublePrecisionModel::ParameterValues snapshotParameters (juce::AudioProcessor& processor)
{
    DoublePrecisionModel::ParameterValues values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID().toStdString()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

// A smooth, deterministic test signal: a few low sines per channel, so that
// sub-sample differences in read positions stay small in the output.
inline juce::AudioBuffer<float> makeRenderInput (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> input (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double tp = 2.0 * DoublePrecisionModel::pi * t;
        const double left = 0.4 * std::sin (tp * 220.0) + 0.2 * std::sin (tp * 331.0 + 0.3);
        const double right = 0.35 * std::sin (tp * 277.0 + 1.0) + 0.15 * std::sin (tp * 147.0);
        input.setSample (0, i, static_cast<float> (left));
        if (numChannels > 1)
            input.setSample (1, i, static_cast<float> (right));
    }
    return input;
}

struct RenderResult
{
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> processor;           // the processor's output
    std::vector<std::vector<double>> model;       // the model's output, per channel
};

// Renders one row with the processor (fresh, on its main bus) and the model in
// lockstep, block by block, with the same automation, on the given input
// (row.numSamples samples of row.numChannels channels).
inline RenderResult renderWithModel (juce::AudioProcessor& processor, const RenderSetting& row,
                                     const juce::AudioBuffer<float>& input)
{
    const auto numCh = row.numChannels;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numCh));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numCh));
    const bool layoutOk = processor.setBusesLayout (layout);
    jassert (layoutOk);
    juce::ignoreUnused (layoutOk);

    for (const auto& v : row.values)
        applyParameter (processor, v.id, v.value);
    processor.prepareToPlay (row.sampleRate, row.blockSize);

    DoublePrecisionModel model;
    model.setParameters (snapshotParameters (processor));
    model.prepare (row.sampleRate);

    RenderResult result;
    result.input = input;
    result.processor.setSize (numCh, row.numSamples);
    result.model.assign (static_cast<size_t> (numCh), std::vector<double> (static_cast<size_t> (row.numSamples)));

    juce::AudioBuffer<float> block (numCh, row.blockSize);
    std::vector<std::vector<double>> modelBlock (static_cast<size_t> (numCh));
    juce::MidiBuffer midi;

    int blockIndex = 0;
    for (int start = 0; start < row.numSamples; start += row.blockSize, ++blockIndex)
    {
        for (const auto& change : row.automation)
            if (change.atBlock == blockIndex)
                model.setParameter (change.id, applyParameter (processor, change.id, change.value));

        const auto n = std::min (row.blockSize, row.numSamples - start);
        block.setSize (numCh, n, false, false, true);
        std::vector<double*> pointers;
        for (int ch = 0; ch < numCh; ++ch)
        {
            block.copyFrom (ch, 0, result.input, ch, start, n);
            auto& mb = modelBlock[static_cast<size_t> (ch)];
            mb.resize (static_cast<size_t> (n));
            for (int i = 0; i < n; ++i)
                mb[static_cast<size_t> (i)] = result.input.getSample (ch, start + i);
            pointers.push_back (mb.data());
        }

        processor.processBlock (block, midi);
        model.process (pointers.data(), numCh, numCh, n);

        for (int ch = 0; ch < numCh; ++ch)
        {
            result.processor.copyFrom (ch, start, block, ch, 0, n);
            for (int i = 0; i < n; ++i)
                result.model[static_cast<size_t> (ch)][static_cast<size_t> (start + i)] =
                    modelBlock[static_cast<size_t> (ch)][static_cast<size_t> (i)];
        }
    }
    return result;
}

// The same on the table's input, makeRenderInput.
inline RenderResult renderWithModel (juce::AudioProcessor& processor, const RenderSetting& row)
{
    return renderWithModel (processor, row, makeRenderInput (row.numChannels, row.numSamples, row.sampleRate));
}
