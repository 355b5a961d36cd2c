#include "engine/RampRun.h"

#include "engine/BranchFree.h"
#include "engine/FloatSpacing.h"

#include <algorithm>
#include <cmath>

#if defined(__AVX2__)
 #include <immintrin.h>
#endif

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

// o[k] = v + (k + 1) * spacedStep for k below count.
void writeClosedForm (float* o, float v, float spacedStep, int count) noexcept
{
    int k = 0;
#if defined(__AVX2__)
    // The same product and sum per sample, sixteen at a time; a last part
    // shorter than eight is written again over the samples before it.
    if (count >= 8)
    {
        const auto start = _mm256_set1_ps (v);
        const auto step = _mm256_set1_ps (spacedStep);
        const auto sixteen = _mm256_set1_ps (16.0f);
        auto first = _mm256_setr_ps (1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f);
        auto second = _mm256_add_ps (first, _mm256_set1_ps (8.0f));
        for (; k + 16 <= count; k += 16)
        {
            _mm256_storeu_ps (o + k, _mm256_add_ps (start, _mm256_mul_ps (first, step)));
            _mm256_storeu_ps (o + k + 8, _mm256_add_ps (start, _mm256_mul_ps (second, step)));
            first = _mm256_add_ps (first, sixteen);
            second = _mm256_add_ps (second, sixteen);
        }
        if (k + 8 <= count)
        {
            _mm256_storeu_ps (o + k, _mm256_add_ps (start, _mm256_mul_ps (first, step)));
            k += 8;
        }
        if (k < count)
        {
            const auto last = static_cast<float> (count - 7);
            const auto places = _mm256_add_ps (_mm256_set1_ps (last),
                                               _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
            _mm256_storeu_ps (o + count - 8, _mm256_add_ps (start, _mm256_mul_ps (places, step)));
        }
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
