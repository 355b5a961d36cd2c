/*
 * Renders a double-precision reference of the voice engine from a map of plain parameter values.
 * Parameter reads feed targets(), which turns them into the end values of 16 global ramps and 10
 * ramps per copy. prepare() sets the ramp lengths from the sample rate and then calls reset(),
 * which sizes the shared mono delay line, snaps the ramps and clears each VoiceState. process()
 * retargets the ramps once per block; then, for every sample, it writes the input into the delay
 * line, renders the main voice and each active copy through a grain read, high-pass, low-pass,
 * distance gain and pan, and crossfades the sum against the input by the power ramp. prepare()
 * must come before process(): until then the delay line holds one sample and every read returns 0.
 */
#pragma once

// A straightforward double-precision model of the voice engine: preparation,
// reset, the ramps and the per-sample formulas, written out independently of
// the engine. It uses no engine code and no framework code, so it can judge
// any renderer of the engine: the processor's own and faster ones.
//
// Use:
//   DoublePrecisionModel model;
//   model.setParameters (values);        // plain values by parameter ID
//   model.prepare (sampleRate);          // like prepareToPlay
//   model.process (channels, numIn, numOut, numSamples);   // in place, per block
//   model.setParameter ("voice1_note", 7); // automation between blocks
//
// Parameters the model was not given read as 0, like readParameter of an ID
// that names no parameter; give it all 105 values (for example a snapshot of a
// processor's parameters) to model a real instance.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

class DoublePrecisionModel
{
public:
    using ParameterValues = std::map<std::string, double>;

    // Number of copy voices besides the main voice; each has its own column in copy and its own
    // VoiceState.
    static constexpr int numCopies = 8;
    static constexpr double pi = 3.14159265358979323846;
    static constexpr double twoPi = 2.0 * pi;

    //==========================================================================
    void setParameter (const std::string& id, double plainValue) { parameters[id] = plainValue; }

    // Merges: IDs absent from values keep whatever they held before.
    void setParameters (const ParameterValues& values)
    {
        for (const auto& [id, value] : values)
            parameters[id] = value;
    }

    // An ID never set reads as 0.0, which isOn treats as off.
    double parameter (const std::string& id) const
    {
        const auto it = parameters.find (id);
        return it == parameters.end() ? 0.0 : it->second;
    }

    // Copy indices are zero-based and IDs one-based: field "note" with copyIndex 0 gives
    // "voice1_note".
    static std::string voiceID (const std::string& field, int copyIndex)
    {
        return "voice" + std::to_string (copyIndex + 1) + "_" + field;
    }

    //==========================================================================
    // prepareToPlay.
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        // Ramp lengths in whole samples: at 44100 Hz n30 is 1323 and n20 is 882.
        const auto n30 = static_cast<int> (std::floor (sampleRate * 0.03));
        const auto n20 = static_cast<int> (std::floor (sampleRate * 0.02));
        // Every global ramp takes 30 ms, power included, except mainAudible, which takes 20 ms.
        for (int i = 0; i < 16; ++i)
            global[static_cast<size_t> (i)].rampLength = (i == mainAudible ? n20 : n30);
        // Among the copy ramps only active and audible take 20 ms.
        for (int q = 0; q < 10; ++q)
            for (auto& r : copy[static_cast<size_t> (q)])
                r.rampLength = (q == cActive || q == cAudible) ? n20 : n30;
        // Lengths are set first because reset() starts the power ramp with setTarget, which uses
        // rampLength.
        reset();
    }

    // resetEngine.
    void reset()
    {
        const bool powerOn = isOn ("power");

        // At 44100 Hz this is 35280 samples, longer than the largest read: 260 ms plus grain
        // offset plus a grain, 11466 + 529.2 + 1543.5 samples. A rate of 0 or below still leaves
        // one sample.
        auto n = static_cast<int> (std::ceil (sampleRate * 0.8));
        if (n < 1)
            n = 1;
        delayLine.assign (static_cast<size_t> (n), 0.0);
        writeIndex = 0;

        const auto t = targets();
        // Indices 0 to 14 jump straight to their targets; power, index 15, is handled apart.
        for (int i = 0; i < 15; ++i)
            global[static_cast<size_t> (i)].jump (t.global[static_cast<size_t> (i)]);
        // Power restarts from 0 and ramps to 1 when on, so after a reset the output starts as the
        // dry input and crossfades to the processed signal over 30 ms.
        global[power].jump (0.0);
        global[power].setTarget (powerOn ? 1.0 : 0.0);

        // Clearing the states zeroes filter memories and LFO phases and marks each grain as not
        // started.
        mainState = {};
        for (int k = 0; k < numCopies; ++k)
        {
            copyStates[static_cast<size_t> (k)] = {};
            for (int q = 0; q < 10; ++q)
                copy[static_cast<size_t> (q)][static_cast<size_t> (k)].jump (t.copy[static_cast<size_t> (q)][static_cast<size_t> (k)]);
        }
    }

    //==========================================================================
    // processBlock, in place on numSamples samples of the
    // channels; channel i is read as input when i < numInputChannels and
    // written as output when i < numOutputChannels.
    void process (double* const* channels, int numInputChannels, int numOutputChannels, int numSamples)
    {
        // Output channels with no matching input are zeroed; with one input and two outputs,
        // channel 1 is zeroed here and then written again per sample.
        for (int ch = numInputChannels; ch < numOutputChannels; ++ch)
            std::fill (channels[ch], channels[ch] + numSamples, 0.0);

        // With no input or no output the ramps are not advanced for this block.
        if (numInputChannels <= 0 || numOutputChannels <= 0)
            return;

        // setTarget ignores an unchanged target, so retargeting every block leaves a ramp already
        // in flight on its course.
        const auto t = targets();
        for (size_t i = 0; i < 16; ++i)
            global[i].setTarget (t.global[i]);
        for (size_t q = 0; q < 10; ++q)
            for (size_t k = 0; k < numCopies; ++k)
                copy[q][k].setTarget (t.copy[q][k]);

        const double sr = sampleRate;
        // Grain sizes follow the rate: 1543.5 and 529.2 samples at 44100 Hz, while at 4000 Hz the
        // 140-sample grain rises to the 256-sample floor.
        grainLength = std::max (sr * 0.035, 256.0);
        grainOffset = sr * 0.012;

        for (int j = 0; j < numSamples; ++j)
        {
            // Every global ramp steps exactly once per sample, whatever the copies do.
            const double S = global[spread].next(), D = global[depth].next(), T = global[timing].next(),
                         H = global[humanize].next(), Lm = global[mainLevel].next(), Am = global[mainAudible].next(),
                         Pm = global[mainPan].next(), Dm = global[mainDistance].next(), Tm = global[mainDelay].next(),
                         Nm = global[mainNote].next(), Cm = global[mainPitch].next(), Fh = global[mainHighPass].next(),
                         Fl = global[mainLowPass].next(), M = global[mix].next(), Gout = global[outputGain].next(),
                         P = global[power].next();

            const double inL = channels[0][j];
            const double inR = numInputChannels > 1 ? channels[1][j] : inL;

            // The mid signal is written before any read, so a delay of 0 samples reads the current
            // sample.
            delayLine[static_cast<size_t> (writeIndex)] = (inR + inL) * 0.5;

            // Main voice.
            double mainL, mainR;
            {
                // e is the main distance scaled by depth percent; it sets the travel delay e / 343
                // * 1000 ms, the darkening and the distance gain. Dm 50 with D 20 gives e 10 and
                // about 29.15 ms.
                const double e = Dm * 0.01 * D;
                const double delayMs = std::clamp (e / 343.0 * 1000.0 + Tm, 0.0, 260.0);
                // Pitch in cents: note 7 with pitch 5 gives 705.
                double x = grainRead (mainState, sr * delayMs * 0.001, Nm * 100.0 + Cm);
                // The low-pass cutoff falls linearly by up to 64% as e goes from 0 to 25; e 12.5
                // with Fl 10000 gives 6800 Hz.
                const double cutoff = std::clamp ((1.0 - 0.64 * std::clamp (e / 25.0, 0.0, 1.0)) * Fl, 250.0, 20000.0);
                x = highPass (mainState, x, highPassCoefficient (Fh));
                x = lowPass (mainState, x, lowPassCoefficient (cutoff));
                // Am gates the main voice for mute and solo, ramped over 20 ms.
                const double amplitude = distanceGain (e) * (Lm * x) * Am;
                const auto [cosGain, sinGain] = panLaw (Pm * 0.01);
                mainL = amplitude * cosGain;
                mainR = amplitude * sinGain;
            }

            // Copies.
            double wetL = 0.0, wetR = 0.0, weight = 0.0;
            for (size_t k = 0; k < numCopies; ++k)
            {
                // Only the active ramp steps for every copy; a copy at or below 0.0005 skips the
                // rest of the loop, so its other ramps and its LFO, grain and filter states stay
                // frozen until it is active again.
                const double a = copy[cActive][k].next();
                if (a <= 0.0005)
                    continue;

                const double p = copy[cPan][k].next() * 0.01, d = copy[cDistance][k].next(), t = copy[cDelay][k].next(),
                             n = copy[cNote][k].next(), c = copy[cPitch][k].next(), g = copy[cGain][k].next(),
                             fh = copy[cHighPass][k].next(), fl = copy[cLowPass][k].next(), u = copy[cAudible][k].next();

                auto& s = copyStates[k];
                const double e = d * 0.01 * D;

                // o is a fixed per-copy phase offset, 0.13 for copy 0 up to 1.39 for copy 7.
                const double o = 0.13 + 0.18 * static_cast<double> (k);
                // LFO rate in Hz: copy 0 runs at 0.05 with humanize 0 and 0.31 with humanize 100.
                const double f = 0.05 + 0.025 * static_cast<double> (k) + 0.26 * H;
                advanceLfoPhase (s.lfoPhase[0], f);
                advanceLfoPhase (s.lfoPhase[1], 0.57 * f);
                advanceLfoPhase (s.lfoPhase[2], 0.83 * f);
                advanceLfoPhase (s.lfoPhase[3], 0.41 * f);

                // Each drift is the sum of two sines on separate phases, peaking at 3 (ms for
                // delay, cents for pitch) with humanize 0 and at 16 with humanize 100.
                const double delayDrift = (1.0 + 5.0 * H) * std::sin (9.3 * o + s.lfoPhase[1])
                                          + (2.0 + 8.0 * H) * std::sin (4.7 * o + s.lfoPhase[0]);
                const double pitchDrift = (1.0 + 5.0 * H) * std::cos (5.2 * o + s.lfoPhase[3])
                                          + (2.0 + 8.0 * H) * std::sin (7.1 * o + s.lfoPhase[2]);

                // Copies sit 7 ms after timing plus their own delay and are held to at least 2 ms,
                // unlike the main voice's floor of 0.
                const double delayMs = std::clamp (T + 7.0 + t + e / 343.0 * 1000.0 + delayDrift, 2.0, 260.0);
                double x = grainRead (s, sr * delayMs * 0.001, n * 100.0 + c + pitchDrift);
                // Copies darken more than the main voice: up to 70% off the cutoff at e 25.
                const double cutoff = std::clamp ((1.0 - 0.7 * std::clamp (e / 25.0, 0.0, 1.0)) * fl, 250.0, 20000.0);
                x = highPass (s, x, highPassCoefficient (fh));
                x = lowPass (s, x, lowPassCoefficient (cutoff));

                // Gain arrives in dB; a fades the copy in and out and u gates mute and solo.
                const double amplitude = distanceGain (e) * (decibelsToGain (g) * x) * a * u;
                // Spread scales the copy's pan before the clamp, so spread 0 puts every copy in
                // the centre.
                const auto [cosGain, sinGain] = panLaw (std::clamp (p * S, -1.0, 1.0));
                wetL += amplitude * cosGain;
                wetR += amplitude * sinGain;
                weight += a;
            }

            // Above one active copy the wet sum is divided by the square root of weight: four
            // fully active copies are halved, a single copy is left as is.
            if (weight > 1.0)
            {
                wetL /= std::sqrt (weight);
                wetR /= std::sqrt (weight);
            }

            // With P 1 this is (wet times mix plus main) times output gain; with P 0 it is the
            // input unchanged. Mix scales only the copies.
            channels[0][j] = ((wetL * M + mainL) * Gout - inL) * P + inL;
            // With one output channel the right-hand results are dropped.
            if (numOutputChannels > 1)
                channels[1][j] = ((wetR * M + mainR) * Gout - inR) * P + inR;

            // The write index moves only after every read of this sample.
            writeIndex = (writeIndex + 1) % static_cast<int> (delayLine.size());
        }
    }

    //==========================================================================
    // A linear ramp with the behaviour the engine relies on.
    struct Ramp
    {
        // step is the per-sample increment, countdown the samples left, and rampLength stays 0
        // until prepare().
        double current = 0.0, target = 0.0, step = 0.0;
        int countdown = 0, rampLength = 0;

        // Ends any ramp in progress; step is left as is and unused until the next setTarget.
        void jump (double value)
        {
            current = target = value;
            countdown = 0;
        }

        void setTarget (double value)
        {
            // An unchanged target is ignored, so calling this every block never restarts a ramp.
            if (value == target)
                return;
            // Before prepare() the length is 0 and every change is immediate.
            if (rampLength <= 0)
            {
                jump (value);
                return;
            }
            target = value;
            countdown = rampLength;
            // From 0 to 1 over 882 samples the step is 1/882.
            step = (target - current) / rampLength;
        }

        double next()
        {
            if (countdown <= 0)
                return target;
            --countdown;
            // The final step lands on target exactly instead of adding step once more, so rounding
            // leaves no residue; the first call already returns current plus step.
            current = countdown > 0 ? current + step : target;
            return current;
        }
    };

    // Per-voice memory: LFO phases in radians, grain phase in samples within the grain, and the
    // one-pole filters' previous values.
    struct VoiceState
    {
        std::array<double, 4> lfoPhase {};
        double grainPhase = 0.0, lowPassState = 0.0, highPassPrevOutput = 0.0, highPassPrevInput = 0.0;
        // False after reset; the first grain read then restarts the grain phase at 0.
        bool grainStarted = false;
    };

    // Indices of the ramps.
    enum Global
    {
        // The order indexes both global and Targets::global, and power must stay last because
        // reset() jumps only indices below 15.
        spread, depth, timing, humanize, mainLevel, mainAudible, mainPan, mainDistance, mainDelay,
        mainNote, mainPitch, mainHighPass, mainLowPass, mix, outputGain, power
    };
    enum Copy
    {
        cPan, cDistance, cDelay, cNote, cPitch, cGain, cHighPass, cLowPass, cActive, cAudible
    };

    // The default rate matches the default grain sizes below.
    double sampleRate = 44100.0;
    std::array<Ramp, 16> global {};
    std::array<std::array<Ramp, numCopies>, 10> copy {};
    // One sample until prepare(), which makes every delay read 0.
    std::vector<double> delayLine = std::vector<double> (1, 0.0);
    int writeIndex = 0;
    VoiceState mainState;
    std::array<VoiceState, numCopies> copyStates {};

private:
    struct Targets
    {
        std::array<double, 16> global {};
        std::array<std::array<double, numCopies>, 10> copy {};
    };

    // A toggle is on from 0.5 upward.
    bool isOn (const std::string& id) const { return parameter (id) >= 0.5; }

    // -100 dB and below is silence; -6 dB gives about 0.501.
    static double decibelsToGain (double dB) { return dB > -100.0 ? std::pow (10.0, dB * 0.05) : 0.0; }

    // The voice model readers and the ramp targets.
    Targets targets() const
    {
        // Any solo, main or copy, silences every voice that is not soloed.
        bool anySolo = isOn ("mainSolo");
        for (int k = 0; k < numCopies; ++k)
            anySolo = anySolo || isOn (voiceID ("solo", k));

        Targets t;
        // Percent parameters become fractions here; depth stays as given and is scaled in
        // process().
        t.global[spread] = parameter ("spread") * 0.01;
        t.global[depth] = parameter ("depth");
        t.global[timing] = parameter ("timing");
        t.global[humanize] = parameter ("humanize") * 0.01;
        t.global[mainLevel] = decibelsToGain (parameter ("dryLevel"));
        // The main voice is audible unless muted and, while anything is soloed, only if it is
        // soloed too.
        t.global[mainAudible] = (! isOn ("mainMute") && (! anySolo || isOn ("mainSolo"))) ? 1.0 : 0.0;
        t.global[mainPan] = parameter ("mainPan");
        t.global[mainDistance] = parameter ("mainDistance");
        t.global[mainDelay] = parameter ("mainDelay");
        t.global[mainNote] = parameter ("mainNote");
        t.global[mainPitch] = parameter ("mainPitch");
        t.global[mainHighPass] = parameter ("mainHpf");
        t.global[mainLowPass] = parameter ("mainLpf");
        t.global[mix] = parameter ("mix") * 0.01;
        t.global[outputGain] = decibelsToGain (parameter ("output"));
        t.global[power] = isOn ("power") ? 1.0 : 0.0;

        for (size_t k = 0; k < numCopies; ++k)
        {
            const auto ki = static_cast<int> (k);
            const bool active = isOn (voiceID ("active", ki));
            const bool mute = isOn (voiceID ("mute", ki));
            const bool solo = isOn (voiceID ("solo", ki));
            t.copy[cPan][k] = parameter (voiceID ("pan", ki));
            t.copy[cDistance][k] = parameter (voiceID ("distance", ki));
            t.copy[cDelay][k] = parameter (voiceID ("delay", ki));
            t.copy[cNote][k] = std::round (parameter (voiceID ("note", ki))); // halves away from zero
            t.copy[cPitch][k] = parameter (voiceID ("pitch", ki));
            t.copy[cGain][k] = parameter (voiceID ("gain", ki));
            t.copy[cHighPass][k] = parameter (voiceID ("hpf", ki));
            t.copy[cLowPass][k] = parameter (voiceID ("lpf", ki));
            t.copy[cActive][k] = active ? 1.0 : 0.0;
            // A copy is audible only if active, unmuted and either soloed or with nothing soloed.
            t.copy[cAudible][k] = (active && ! mute && (! anySolo || solo)) ? 1.0 : 0.0;
        }
        return t;
    }

    // Interpolated read, in double precision.
    double readInterpolated (double position) const
    {
        const auto n = static_cast<int> (delayLine.size());
        // A line of 0 or 1 sample reads 0.
        if (n <= 1)
            return 0.0;
        while (position < 0.0)
            position += n;
        while (position >= n)
            position -= n;
        auto i = static_cast<int> (position);
        // Guards a truncation that lands on n.
        if (i >= n)
            i -= n;
        const double a = delayLine[static_cast<size_t> (i)];
        // The neighbour wraps: with 4 samples, position 3.5 mixes index 3 and index 0.
        const double b = delayLine[static_cast<size_t> ((i + 1) % n)];
        return a + (b - a) * (position - i);
    }

    double delayedRead (double delaySamples) const
    {
        const auto size = static_cast<double> (delayLine.size());
        // A delay counts back from the sample just written: writeIndex 1 with delay 2 on a line of
        // 4 lands on 3.
        double position = writeIndex - delaySamples;
        while (position < 0.0)
            position += size;
        while (position >= size)
            position -= size;
        return readInterpolated (position);
    }

    // Loops until in range, so length must be positive; grainLength is at least 256.
    static double wrapPosition (double position, double length)
    {
        while (position < 0.0)
            position += length;
        while (position >= length)
            position -= length;
        return position;
    }

    static double triangleWindow (double position, double length)
    {
        // Lengths under 1 count as 1 and the position is clamped, so the window is 0 at both ends
        // and beyond, 1 in the middle; 400 of 1600 gives 0.5.
        const double u = std::clamp (position / std::max (length, 1.0), 0.0, 1.0);
        return std::max (0.0, 1.0 - std::abs (2.0 * u - 1.0));
    }

    double grainRead (VoiceState& s, double delaySamples, double cents)
    {
        const double plain = delayedRead (delaySamples);
        // Playback ratio: 1200 cents gives 2, -700 gives about 0.6674.
        const double ratio = std::pow (2.0, cents / 1200.0);
        // After reset the phase restarts from 0, so the first step leaves it at 1 - ratio,
        // wrapped.
        if (! s.grainStarted)
        {
            s.grainPhase = 0.0;
            s.grainStarted = true;
        }
        // The phase moves by 1 - ratio each sample: an octave up lowers it by 1, so the tap delay
        // shrinks and the tap reads two samples per output sample; an octave down raises it by
        // 0.5.
        const double p1 = wrapPosition ((1.0 - ratio) + s.grainPhase, grainLength);
        s.grainPhase = p1;
        // The second tap runs half a grain on, so its window peaks where the first one is 0.
        const double p2 = wrapPosition (0.5 * grainLength + p1, grainLength);
        const double tap1 = delayedRead ((delaySamples + grainOffset) + p1);
        const double tap2 = delayedRead ((delaySamples + grainOffset) + p2);
        const double w1 = triangleWindow (p1, grainLength);
        const double w2 = triangleWindow (p2, grainLength);
        // Two triangles half a grain apart add to 1, so this is a weighted mix of the taps and the
        // floor only guards the division; weights 0.5 and 0.5 on taps 1 and 3 give 2.
        const double grain = (w1 * tap1 + w2 * tap2) / std::max (w1 + w2, 0.0001);
        // A smoothstep on |cents| from 0.1 to 1: up to 0.1 cents the plain read alone, from 1 cent
        // the grains alone, at 0.55 cents half of each.
        const double k = std::clamp ((std::abs (cents) - 0.1) / 0.9, 0.0, 1.0);
        const double blend = k * k * (3.0 - 2.0 * k);
        return plain + blend * (grain - plain);
    }

    double highPassCoefficient (double cutoff) const
    {
        const double f = std::clamp (cutoff, 20.0, 20000.0);
        // RC form: at 20 Hz and 44100 Hz, RC about 0.0079577 s and dt about 0.0000227 s give
        // 0.997159.
        const double rc = 1.0 / (f * twoPi);
        const double dt = 1.0 / sampleRate;
        return std::clamp (rc / (rc + dt), 0.0005, 0.9995);
    }

    double lowPassCoefficient (double cutoff) const
    {
        const double f = std::clamp (cutoff, 20.0, 20000.0);
        // 20 Hz at 44100 Hz gives 0.002845; high cutoffs at low rates cap at 0.99.
        return std::clamp (1.0 - std::exp (-twoPi * f / sampleRate), 0.0005, 0.99);
    }

    static double highPass (VoiceState& s, double x, double a)
    {
        // One-pole high-pass from the previous output and input, stored only after y is formed.
        const double y = a * (s.highPassPrevOutput + x - s.highPassPrevInput);
        s.highPassPrevOutput = y;
        s.highPassPrevInput = x;
        return y;
    }

    static double lowPass (VoiceState& s, double x, double b)
    {
        // Moves the output a fraction b of the way toward the input.
        const double y = s.lowPassState + (x - s.lowPassState) * b;
        s.lowPassState = y;
        return y;
    }

    void advanceLfoPhase (double& phase, double frequency) const
    {
        // Wraps at most once per call, so the phase stays below 2 pi only while each step is below
        // 2 pi.
        phase += frequency * twoPi / sampleRate;
        if (phase >= twoPi)
            phase -= twoPi;
    }

    // Negative distances count as 0; distance 1 halves the level.
    static double distanceGain (double metres) { return 1.0 / (1.0 + std::max (metres, 0.0)); }

    static std::pair<double, double> panLaw (double p)
    {
        // Equal-power law: the angle runs from 0 at full left to pi/2 at full right, and centre
        // gives 0.7071 on both sides.
        const double angle = (std::clamp (p, -1.0, 1.0) + 1.0) * pi / 2.0 * 0.5;
        return { std::cos (angle), std::sin (angle) };
    }

    ParameterValues parameters;
    // The 44100 Hz grain sizes, in force until process() sets them from the actual rate.
    double grainLength = 1543.5, grainOffset = 529.2;
};
