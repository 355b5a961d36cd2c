/*
 * Holds the twelve factory presets as a compile-time table and turns a chosen one into an ordered
 * series of parameter writes through a writer the caller supplies. writePreset resets every copy
 * to the resting values, inactive, then writes the globals and the main voice, then writes the
 * preset's listed copies as active. Because a listed copy's writes come after its resting ones,
 * they replace them, and copies beyond numCopies stay at rest. What a write does is up to the
 * writer; these functions fix only the IDs, the values and their order.
 */
#include "state/FactoryPresets.h"

#include "engine/EngineConstants.h"
#include "engine/ParameterLayout.h"

namespace
{
// Resting values of a copy that a preset does not list.
constexpr FactoryPresets::Copy kRestingCopy { 0.0f, 25.0f, 12.0f, 0.0f, -6.0f, 20.0f, 20000.0f };

// clang-format off
constexpr std::array<FactoryPresets::Preset, FactoryPresets::numPresets> kPresets { {
    //  name               spread depth timing humanize dry    mix   copies
    { "Natural Double",    100.0f, 9.0f, 16.0f, 36.0f, -1.5f, 80.0f, 2, { {
        { -32.0f, 11.0f, 12.0f, -4.0f, 1.0f, 20.0f, 20000.0f },
        {  32.0f, 13.0f, 17.0f,  4.0f, 1.0f, 20.0f, 20000.0f } } } },
    { "Wide Pair",         132.0f, 8.0f, 18.0f, 40.0f, -1.5f, 84.0f, 2, { {
        { -62.0f, 9.0f, 10.0f, -6.0f, 0.8f, 20.0f, 20000.0f },
        {  62.0f, 9.0f, 18.0f,  6.0f, 0.8f, 20.0f, 20000.0f } } } },
    { "Backing Trio",      110.0f, 11.0f, 20.0f, 52.0f, -2.0f, 84.0f, 3, { {
        { -55.0f, 14.0f, 12.0f, -7.0f,  0.5f, 20.0f, 20000.0f },
        {   0.0f, 20.0f, 18.0f,  0.0f, -0.5f, 20.0f, 20000.0f },
        {  55.0f, 14.0f, 23.0f,  7.0f,  0.5f, 20.0f, 20000.0f } } } },
    { "Choir Arc",         120.0f, 14.0f, 24.0f, 65.0f, -2.5f, 86.0f, 4, { {
        { -74.0f, 14.0f,  8.0f, -7.0f,  0.0f, 20.0f, 20000.0f },
        { -28.0f, 20.0f, 16.0f, -2.0f, -1.0f, 20.0f, 20000.0f },
        {  26.0f, 22.0f, 22.0f,  3.0f, -1.0f, 20.0f, 20000.0f },
        {  72.0f, 15.0f, 28.0f,  8.0f,  0.0f, 20.0f, 20000.0f } } } },
    { "Tight Slap",        84.0f, 4.5f, 8.0f, 22.0f, -0.5f, 70.0f, 2, { {
        { -18.0f,  8.0f, 4.5f, -3.0f, -1.5f, 20.0f, 20000.0f },
        {  18.0f, 10.0f, 7.0f,  3.0f, -1.5f, 20.0f, 20000.0f } } } },
    { "Guitar Width",      138.0f, 6.0f, 12.0f, 34.0f, -1.5f, 76.0f, 2, { {
        { -82.0f, 10.0f,  9.0f, -4.0f, 0.5f, 20.0f, 20000.0f },
        {  82.0f, 10.0f, 13.0f,  4.0f, 0.5f, 20.0f, 20000.0f } } } },
    { "Pop Crowd",         118.0f, 13.0f, 22.0f, 70.0f, -2.5f, 88.0f, 4, { {
        { -65.0f, 10.0f,  7.0f, -9.0f,  0.0f, 20.0f, 20000.0f },
        { -22.0f, 17.0f, 13.0f, -3.0f, -1.0f, 20.0f, 20000.0f },
        {  22.0f, 20.0f, 20.0f,  3.0f, -1.3f, 20.0f, 20000.0f },
        {  65.0f, 12.0f, 27.0f,  8.0f,  0.0f, 20.0f, 20000.0f } } } },
    { "Far Wash",          106.0f, 18.0f, 28.0f, 76.0f, -4.0f, 92.0f, 3, { {
        { -48.0f, 48.0f, 20.0f, -4.0f, 5.0f, 20.0f, 20000.0f },
        {  48.0f, 52.0f, 26.0f,  4.0f, 5.0f, 20.0f, 20000.0f },
        {   0.0f, 60.0f, 32.0f,  0.0f, 3.5f, 20.0f, 20000.0f } } } },
    { "Wall Of Backs",     124.0f, 12.0f, 20.0f, 58.0f, -3.0f, 90.0f, 5, { {
        { -78.0f, 13.0f, 10.0f, -8.0f,  0.5f, 20.0f, 20000.0f },
        { -40.0f, 18.0f, 15.0f, -3.0f, -0.5f, 20.0f, 20000.0f },
        {   0.0f, 20.0f, 20.0f,  1.0f, -0.8f, 20.0f, 20000.0f },
        {  38.0f, 18.0f, 25.0f,  4.0f, -0.5f, 20.0f, 20000.0f },
        {  76.0f, 13.0f, 30.0f,  8.0f,  0.5f, 20.0f, 20000.0f } } } },
    { "Front Row Stack",   96.0f, 5.0f, 14.0f, 34.0f, -1.5f, 82.0f, 3, { {
        { -34.0f, 6.0f,  9.0f, -3.0f,  0.5f, 110.0f, 15000.0f },
        {   0.0f, 8.0f, 13.0f,  0.0f, -0.5f,  90.0f, 17000.0f },
        {  34.0f, 6.0f, 17.0f,  3.0f,  0.5f, 110.0f, 15000.0f } } } },
    { "Wide Ensemble",     142.0f, 9.0f, 18.0f, 56.0f, -2.0f, 88.0f, 4, { {
        { -84.0f,  8.0f,  8.0f, -5.0f,  0.7f, 120.0f, 16000.0f },
        { -30.0f, 13.0f, 14.0f, -1.0f, -0.5f,  80.0f, 18000.0f },
        {  28.0f, 13.0f, 20.0f,  1.0f, -0.5f,  80.0f, 18000.0f },
        {  84.0f,  8.0f, 26.0f,  5.0f,  0.7f, 120.0f, 16000.0f } } } },
    { "Near Chorus",       108.0f, 4.0f, 12.0f, 48.0f, -0.5f, 82.0f, 3, { {
        { -44.0f,  7.0f,  9.0f, -5.0f,  0.5f, 20.0f, 20000.0f },
        {  44.0f,  7.0f, 14.0f,  5.0f,  0.5f, 20.0f, 20000.0f },
        {   0.0f, 10.0f, 18.0f,  0.0f, -0.5f, 20.0f, 20000.0f } } } },
} };
// clang-format on
} // namespace

// The table is a namespace-scope constexpr array, so the returned reference stays valid for the
// whole run.
const std::array<FactoryPresets::Preset, FactoryPresets::numPresets>& FactoryPresets::all()
{
    return kPresets;
}

juce::StringArray FactoryPresets::getNames()
{
    juce::StringArray names;
    // The names come in table order, which is the same order the presets take in a menu.
    for (const auto& preset : kPresets)
        names.add (preset.name);
    return names;
}

const FactoryPresets::Preset& FactoryPresets::findOrDefault (const juce::String& name)
{
    // A linear scan comparing exact, case-sensitive names. On a duplicate name the first entry
    // wins.
    for (const auto& preset : kPresets)
        if (name == preset.name)
            return preset;
    // An empty or unknown name falls back to the first entry, "Natural Double".
    return kPresets[0];
}

void FactoryPresets::writeRestingVoices (const ParameterWriter& write)
{
    // Covers all engine::kNumCopies copies, including those no preset lists. That way a load never
    // leaves behind an active copy from the previous state.
    for (int k = 0; k < engine::kNumCopies; ++k)
        writeVoice (k, false, kRestingCopy, write);
}

void FactoryPresets::writeGlobals (const Preset& preset, const ParameterWriter& write)
{
    // Besides the preset's six globals, this turns power on and resets the main voice to neutral:
    // not muted or soloed, centred, no distance, delay or shift, and filters at 20 Hz and 20 kHz.
    // A load therefore overrides any earlier main-voice settings.
    write ("power", 1.0f);
    write ("spread", preset.spread);
    write ("depth", preset.depth);
    write ("timing", preset.timing);
    write ("humanize", preset.humanize);
    write ("dryLevel", preset.dryLevel);
    write ("mainMute", 0.0f);
    write ("mainSolo", 0.0f);
    write ("mainPan", 0.0f);
    write ("mainDistance", 0.0f);
    write ("mainDelay", 0.0f);
    write ("mainNote", 0.0f);
    write ("mainPitch", 0.0f);
    write ("mainHpf", 20.0f);
    write ("mainLpf", 20000.0f);
    write ("mix", preset.mix);
}

void FactoryPresets::writeVoice (int copyIndex, bool active, const Copy& values, const ParameterWriter& write)
{
    // Builds each field's parameter ID for this copy index, so the eleven writes below share one
    // index.
    const auto id = [copyIndex] (const char* field) { return makeVoiceParamID (field, copyIndex); };

    // Written as exactly 1 or 0, which isSwitchOn reads as on from 0.5.
    write (id ("active"), active ? 1.0f : 0.0f);
    write (id ("mute"), 0.0f);
    write (id ("solo"), 0.0f);
    write (id ("pan"), values.pan);
    write (id ("distance"), values.distance);
    write (id ("delay"), values.delay);
    // Copy has no note field, so "note" is always reset to 0 and a preset detunes only through
    // "pitch".
    write (id ("note"), 0.0f);
    write (id ("pitch"), values.pitch);
    write (id ("gain"), values.gain);
    write (id ("hpf"), values.hpf);
    write (id ("lpf"), values.lpf);
}

void FactoryPresets::writePreset (const Preset& preset, const ParameterWriter& write)
{
    // The order matters, because later writes replace earlier ones. Resting values first, so every
    // copy starts inactive before the preset turns its own copies on.
    writeRestingVoices (write);
    writeGlobals (preset, write);
    // Only the first numCopies rows are read. Those rows become active and the rest keep their
    // resting values; for example, "Backing Trio" (3) activates copies 0 to 2. The unlisted rows
    // of the five-entry array hold zeros and are never written, so numCopies must stay within
    // five.
    for (int k = 0; k < preset.numCopies; ++k)
        writeVoice (k, true, preset.copies[static_cast<size_t> (k)], write);
}
