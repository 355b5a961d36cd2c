#pragma once

#include "engine/InstructionSet.h"
#include "engine/LinearSmoother.h"

inline namespace SORVANEL_ISA
{
// The ramp's next numSamples values into out, bit for bit what as many calls
// of getNextValue give, and the ramp left where they leave it. Its additions
// are mostly taken in closed form rather than as a chain.
void stepRampRun (LinearSmoother& ramp, float* out, int numSamples) noexcept;
} // namespace SORVANEL_ISA
