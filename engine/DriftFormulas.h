#pragma once

#include "engine/BranchFree.h"
#include "engine/EngineConstants.h"
#include "engine/InstructionSet.h"
#include "engine/MulAdd.h"
#include "engine/RenderWorkspace.h"

// The copies' drift continued from its anchors, for the drift passes: each
// formula written once on the number type, for one sample (float) or eight
// (Floats8), so that every path rounds it alike.
inline namespace SORVANEL_ISA
{
namespace drift
{
constexpr float kPi = 3.1415927f;
// 2 pi in single precision is this much above the true value.
constexpr float kTwoPiExcess = 1.7484555e-7f;

// sin (anchor + d) and cos (anchor + d) from the anchor's sine and cosine: d is
// a few hundredths of a radian at most.
template <typename F>
inline F sinOfSmall (F d) noexcept
{
    const auto d2 = d * d;
    return d * mulAdd (d2, mulAdd (d2, 1.0f / 120.0f, -1.0f / 6.0f), 1.0f);
}

template <typename F>
inline F cosOfSmall (F d) noexcept
{
    const auto d2 = d * d;
    return mulAdd (d2, mulAdd (d2, 1.0f / 24.0f, -0.5f), 1.0f);
}

// The sines of LFOs 0 to 2 and the cosine of LFO 3, d from their anchors.
template <typename F>
struct DriftSines
{
    F sin0, sin1, sin2, cos3;
};

template <typename F>
inline DriftSines<F> driftSines (const F (&d)[4], const F (&anchorSin)[4], const F (&anchorCos)[4]) noexcept
{
    return { mulAdd (anchorSin[0], cosOfSmall (d[0]), anchorCos[0] * sinOfSmall (d[0])),
             mulAdd (anchorSin[1], cosOfSmall (d[1]), anchorCos[1] * sinOfSmall (d[1])),
             mulAdd (anchorSin[2], cosOfSmall (d[2]), anchorCos[2] * sinOfSmall (d[2])),
             mulAdd (anchorCos[3], cosOfSmall (d[3]), -(anchorSin[3] * sinOfSmall (d[3]))) };
}

// The anchor's drift polynomial at u.
template <typename F>
inline F driftPolynomial (const float (&c)[kDriftDegree + 1], F u) noexcept
{
    static_assert (kDriftDegree == 5, "written out: as a loop, GCC leaves the passes around it scalar");
    return mulAdd (mulAdd (mulAdd (mulAdd (mulAdd (F (c[5]), u, c[4]), u, c[3]), u, c[2]), u, c[1]), u, c[0]);
}

// How far a sine's argument moved from its anchor. Without a wrap of the LFO
// phase since the anchor, every step from it is a small positive one; with
// one, the distance is taken round the circle.
template <bool WrapFree, typename F>
inline F sinceAnchor (F arg, F anchor) noexcept
{
    const auto d = arg - anchor;
    if constexpr (WrapFree)
        return d;
    else
        return whereNegative (d + kPi, (d + engine::kTwoPi) - kTwoPiExcess, d);
}
} // namespace drift
} // namespace SORVANEL_ISA
