#include "engine/LfoPhaseRun.h"

#include "engine/DspFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

inline namespace SORVANEL_ISA
{
using engine::kTwoPi;

// One LFO phase along a steady run. Stepping a float by a fixed step moves it
// by the step rounded to the spacing of the floats where it stands, as long as
// it stays between the same powers of two and below the wrap. There the
// recurrence has the closed form p + j * step', exact in single precision and
// free of the chain from sample to sample; the wrap, a tie in that rounding and
// the smallest phases are stepped one sample at a time, as advanceLfoPhase does.
void stepLfoPhaseRun (float& phase, float step, float* out, int numSamples) noexcept
{
    auto p = phase;
    for (int done = 0; done < numSamples;)
    {
        std::int32_t bits;
        std::memcpy (&bits, &p, sizeof bits);
        const auto exponentBits = bits & 0x7f800000;
        int count = 0;
        float spacedStep = 0.0f;
        // From 2^-100 up, the spacing 2^(e-23) is a normal float.
        if (bits > 0 && exponentBits >= (27 << 23) && exponentBits != 0x7f800000 && step > 0.0f)
        {
            float binade;
            std::memcpy (&binade, &exponentBits, sizeof binade);
            const auto spacing = binade * 0x1p-23f;
            const auto units = step / spacing; // exact: a power-of-two scale
            const auto whole = std::floor (units);
            const auto rest = units - whole;
            spacedStep = (rest < 0.5f ? whole : whole + 1.0f) * spacing;
            if (rest != 0.5f && spacedStep > 0.0f)
            {
                // Every stepped value stays below both limits; exact in double.
                const auto limit = std::min (2.0 * static_cast<double> (binade), static_cast<double> (kTwoPi));
                const auto start = static_cast<double> (p);
                const auto stepD = static_cast<double> (spacedStep);
                // Mostly the whole rest fits, and the division is not needed.
                auto n = static_cast<double> (numSamples - done);
                if (start + n * stepD >= limit)
                    n = std::min (std::ceil ((limit - start) / stepD) - 1.0, n);
                while (n > 0.0 && start + n * stepD >= limit)
                    n -= 1.0;
                count = static_cast<int> (std::max (n, 0.0));
            }
        }

        if (count > 0)
        {
            auto* o = out + done;
            for (int j = 0; j < count; ++j)
                o[j] = p + static_cast<float> (j + 1) * spacedStep;
            p = o[count - 1];
            done += count;
            continue;
        }

        p = steppedLfoPhase (p, step);
        out[done++] = p;
    }
    phase = p;
}
} // namespace SORVANEL_ISA
