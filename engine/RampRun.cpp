#include "engine/RampRun.h"

#include "engine/FloatSpacing.h"

#include <algorithm>
#include <cmath>

inline namespace SORVANEL_ISA
{
namespace
{
// How many additions of step from v have the closed form v + k * spacedStep
// (k = 1, 2, ...), at most `remaining`. Adding a fixed step to a float moves
// it by the step rounded to the spacing of the floats there, as long as every
// sum stays between the same powers of two (taken by magnitude, so either
// sign): the value is a multiple of that spacing. Kept a spacing or two clear
// of both powers, so that no exact sum rounds across them; zero and the
// smallest values, and a tie in that rounding, have no closed form (0).
int closedFormAdds (float v, float step, int remaining, float& spacedStep) noexcept
{
    const auto negative = v < 0.0f;
    const auto magnitude = negative ? -v : v;
    const auto towards = negative ? -step : step; // the step as it moves the magnitude

    FloatSpacing at;
    float spaced = 0.0f;
    if (! (magnitude > 0.0f && findFloatSpacing (magnitude, at) && std::isfinite (step)
           && roundStepToSpacing (towards, at.spacing, spaced)))
        return 0;
    const auto binade = at.binade;
    const auto spacing = at.spacing;

    // Every sum stays within [binade + spacing, 2 binade - 2 spacing]; exact
    // in double.
    const auto start = static_cast<double> (magnitude);
    const auto stepD = static_cast<double> (spaced);
    const auto low = static_cast<double> (binade) + static_cast<double> (spacing);
    const auto high = 2.0 * static_cast<double> (binade) - 2.0 * static_cast<double> (spacing);
    auto n = static_cast<double> (remaining);
    if (stepD > 0.0)
        n = std::min (n, std::floor ((high - start) / stepD));
    else if (stepD < 0.0)
        n = std::min (n, std::floor ((low - start) / stepD));
    while (n > 0.0 && (start + n * stepD > high || start + n * stepD < low))
        n -= 1.0;
    spacedStep = negative ? -spaced : spaced;
    return static_cast<int> (std::max (n, 0.0));
}
} // namespace

void stepRampRun (LinearSmoother& ramp, float* out, int numSamples) noexcept
{
    const auto stepsLeft = ramp.getStepsLeft();
    // getNextValue adds the step on all but the last of the steps left, which
    // lands on the target; after it, the target.
    const auto adds = std::max (std::min (numSamples, stepsLeft - 1), 0);
    const auto step = ramp.getStep();
    auto v = ramp.getCurrentValue();
    for (int done = 0; done < adds;)
    {
        float spacedStep = 0.0f;
        const auto count = closedFormAdds (v, step, adds - done, spacedStep);
        if (count > 0)
        {
            auto* o = out + done;
            for (int k = 0; k < count; ++k)
                o[k] = v + static_cast<float> (k + 1) * spacedStep;
            v = o[count - 1];
            done += count;
            continue;
        }
        v = v + step;
        out[done++] = v;
    }

    if (adds == numSamples)
    {
        ramp.setStepped (v, stepsLeft - adds);
        return;
    }
    const auto target = ramp.getTargetValue();
    std::fill (out + adds, out + numSamples, target);
    ramp.setStepped (target, 0);
}
} // namespace SORVANEL_ISA
