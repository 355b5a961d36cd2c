#include "engine/LfoPhaseRun.h"

#include "engine/DspFunctions.h"
#include "engine/FloatSpacing.h"

#include <algorithm>
#include <cmath>

inline namespace SORVANEL_ISA
{
using engine::kTwoPi;

namespace
{
// How many steps from phase p have the closed form, at most `remaining`, and
// the step rounded to the spacing of the floats there. Stepping a float by a
// fixed step moves it by the step rounded to that spacing, as long as it stays
// between the same powers of two and below the wrap: there the recurrence is
// p + j * step', exact in single precision. The wrap, a tie in that rounding
// and the smallest phases have no closed form (0 steps).
int closedFormSteps (float p, float step, int remaining, float& spacedStep) noexcept
{
    FloatSpacing at;
    if (! (step > 0.0f && findFloatSpacing (p, at) && roundStepToSpacing (step, at.spacing, spacedStep)
           && spacedStep > 0.0f))
        return 0;
    const auto binade = at.binade;

    // Every stepped value stays below both limits; exact in double.
    const auto limit = std::min (2.0 * static_cast<double> (binade), static_cast<double> (kTwoPi));
    const auto start = static_cast<double> (p);
    const auto stepD = static_cast<double> (spacedStep);
    // Mostly the whole rest fits, and the division is not needed.
    auto n = static_cast<double> (remaining);
    if (start + n * stepD >= limit)
        n = std::min (std::ceil ((limit - start) / stepD) - 1.0, n);
    while (n > 0.0 && start + n * stepD >= limit)
        n -= 1.0;
    return static_cast<int> (std::max (n, 0.0));
}
} // namespace

// One LFO phase along a steady run: the closed form where it holds, single
// steps as advanceLfoPhase takes them elsewhere.
void stepLfoPhaseRun (float& phase, float step, float* out, int numSamples) noexcept
{
    auto p = phase;
    for (int done = 0; done < numSamples;)
    {
        float spacedStep = 0.0f;
        const auto count = closedFormSteps (p, step, numSamples - done, spacedStep);
        if (count > 0)
        {
            auto* o = out + done;
            for (int j = 0; j < count; ++j)
                o[j] = closedFormPhase (p, spacedStep, j);
            p = o[count - 1];
            done += count;
            continue;
        }

        p = steppedLfoPhase (p, step);
        out[done++] = p;
    }
    phase = p;
}

bool lfoPhaseRunIsClosedForm (float phase, float step, int numSamples, float& spacedStep) noexcept
{
    return closedFormSteps (phase, step, numSamples, spacedStep) == numSamples;
}
} // namespace SORVANEL_ISA
