#pragma once

// Design constants of the voice engine, in one place.
namespace engine
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

constexpr double kRampSeconds = 0.03;     // continuous values
constexpr double kGateRampSeconds = 0.02; // on/off gates
constexpr double kDelayLineSeconds = 0.8;

constexpr float kGrainSeconds = 0.035f;
constexpr float kMinGrainSamples = 256.0f;
constexpr float kGrainOffsetSeconds = 0.012f;

constexpr float kSpeedOfSound = 343.0f;
constexpr float kMaxDelayMs = 260.0f;
constexpr float kMinCopyDelayMs = 2.0f;
constexpr float kCopyBaseDelayMs = 7.0f;
constexpr float kMinLowPassHz = 250.0f;
constexpr float kMaxCutoffHz = 20000.0f;
constexpr float kMinCutoffHz = 20.0f;
constexpr float kMainDistanceDarkening = 0.64f;
constexpr float kCopyDistanceDarkening = 0.7f;
constexpr float kDarkeningDistanceMetres = 25.0f;
constexpr float kSilentActiveValue = 0.0005f;

// Shifts beyond what the parameters reach (about 1266 cents) can only come from
// values written past the parameters' ranges; held here, the grain phase moves
// by less than a grain per sample.
constexpr float kMaxShiftCents = 4800.0f;

// Longest path a copy can take: the delay cap, the grain offset and one grain.
constexpr double kTailSeconds = 0.31;

constexpr int kNumCopies = 8;
constexpr int kNumGlobalSmoothers = 16;
constexpr int kNumCopySmoothers = 10;
} // namespace engine

namespace engine
{
// Indices of SorvanelAudioProcessor::globalSmoothers.
enum GlobalSmoother
{
    gSpread,
    gDepth,
    gTiming,
    gHumanize,
    gMainLevel,
    gMainAudible,
    gMainPan,
    gMainDistance,
    gMainDelay,
    gMainNote,
    gMainPitch,
    gMainHighPass,
    gMainLowPass,
    gMix,
    gOutputGain,
    gPower
};

// Indices of SorvanelAudioProcessor::copySmoothers.
enum CopySmoother
{
    cPan,
    cDistance,
    cDelay,
    cNote,
    cPitch,
    cGain,
    cHighPass,
    cLowPass,
    cActive,
    cAudible
};
} // namespace engine
