#include "engine/RampRun.h"

#include "engine/BranchFree.h"
#include "engine/FloatSpacing.h"
#include "engine/Floats8.h"
#include "engine/MulAdd.h"

#include <algorithm>
#include <array>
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
// of both powers, so that no exact sum rounds across them. A step halfway
// between two multiples of the spacing (common: a ramp's step is a short
// difference over its length) makes every sum a tie, rounded to the even
// multiple: from an even one, each sum adds the even one of the two. Zero
// and the smallest values, and a tie from an odd multiple, have no closed
// form (0): the next single addition lands on an even one.
int closedFormAdds (float v, float step, int remaining, float& spacedStep) noexcept
{
    const auto negative = v < 0.0f;
    const auto magnitude = negative ? -v : v;
    const auto towards = negative ? -step : step; // the step as it moves the magnitude

    FloatSpacing at;
    float spaced = 0.0f;
    if (! (magnitude > 0.0f && findFloatSpacing (magnitude, at) && std::isfinite (step)))
        return 0;
    if (! roundStepToSpacing (towards, at.spacing, spaced))
    {
        // The tie rounded up: the multiples either side are spaced and lower.
        if ((floatBits (magnitude) & 1) != 0)
            return 0;
        const auto upper = spaced / at.spacing;
        const auto lower = upper - 1.0f;
        spaced = (std::floor (lower * 0.5f) * 2.0f == lower ? lower : upper) * at.spacing;
    }
    const auto binade = at.binade;
    const auto spacing = at.spacing;

    // Every sum stays within [binade + spacing, 2 binade - 2 spacing]; exact
    // in double.
    const auto start = static_cast<double> (magnitude);
    const auto stepD = static_cast<double> (spaced);
    const auto low = static_cast<double> (binade) + static_cast<double> (spacing);
    const auto high = 2.0 * static_cast<double> (binade) - 2.0 * static_cast<double> (spacing);
    auto n = static_cast<double> (remaining);
    // Mostly the whole rest fits, and the division is not needed.
    const auto end = start + n * stepD;
    if (end <= high && end >= low)
    {
        spacedStep = negative ? -spaced : spaced;
        return remaining;
    }
    if (stepD > 0.0)
        n = std::min (n, std::floor ((high - start) / stepD));
    else if (stepD < 0.0)
        n = std::min (n, std::floor ((low - start) / stepD));
    while (n > 0.0 && (start + n * stepD > high || start + n * stepD < low))
        n -= 1.0;
    spacedStep = negative ? -spaced : spaced;
    return static_cast<int> (std::max (n, 0.0));
}

#if defined(__AVX2__)
// The places 1, 2, 3, ... of a run's samples, read eight at a time.
constexpr int kPlaces = 256;
constexpr auto kPlaceValues = []
{
    std::array<float, kPlaces> places {};
    for (size_t k = 0; k < places.size(); ++k)
        places[k] = static_cast<float> (k + 1);
    return places;
}();
#endif

// o[k] = v + (k + 1) * spacedStep for k below count.
void writeClosedForm (float* o, float v, float spacedStep, int count) noexcept
{
    int k = 0;
#if defined(__AVX2__)
    // Sixteen at a time; a last part shorter than eight is written again over
    // the samples before it. The product is exact (a multiple of the spacing,
    // smaller than the binade), so a fused multiply-add rounds the sum alone,
    // as the product and the sum do.
    if (count >= 8 && count <= kPlaces)
    {
        const Floats8 start (v), step (spacedStep);
        const auto at = [&] (int from) { mulAdd (Floats8::load (kPlaceValues.data() + from), step, start).store (o + from); };
        for (; k + 16 <= count; k += 16)
        {
            at (k);
            at (k + 8);
        }
        if (k + 8 <= count)
            at (k);
        if (count % 8 != 0)
            at (count - 8);
        return;
    }
#endif
    for (; k < count; ++k)
        o[k] = v + static_cast<float> (k + 1) * spacedStep;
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
            writeClosedForm (o, v, spacedStep, count);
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
