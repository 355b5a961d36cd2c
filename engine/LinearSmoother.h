#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// juce::SmoothedValue's linear ramp, which also tells its step and how many
// steps are left, so that a run can take many of its values at once
// (stepRampRun) exactly as the same number of getNextValue calls give them.
// Private, so that no caller can reach the base's setTargetValue past the
// step kept here.
class LinearSmoother : private juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>
{
public:
    using SmoothedValue::getCurrentValue;
    using SmoothedValue::getNextValue;
    using SmoothedValue::getTargetValue;
    using SmoothedValue::isSmoothing;
    using SmoothedValue::reset;
    using SmoothedValue::setCurrentAndTargetValue;
    using SmoothedValue::skip;

    // As juce::SmoothedValue's, noting the step it works out for a new ramp
    // with the same operations.
    void setTargetValue (float newValue) noexcept
    {
        if (newValue == target)
            return;
        SmoothedValue::setTargetValue (newValue);
        rampStep = isSmoothing() ? (target - currentValue) / static_cast<float> (countdown) : 0.0f;
    }

    float getStep() const noexcept { return rampStep; }
    int getStepsLeft() const noexcept { return countdown; }

    // Where the ramp stands after values taken elsewhere (stepRampRun).
    void setStepped (float value, int stepsLeft) noexcept
    {
        currentValue = value;
        countdown = stepsLeft;
    }

private:
    float rampStep = 0.0f;
};
