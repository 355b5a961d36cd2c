/*
 * Connects the host, the parameter tree and the audio engine. Construction sizes the delay line
 * and listens to every global and per-copy parameter. prepareToPlay sets the ramp lengths,
 * prepares the block renderer and resets the engine. Each processBlock pushes the parameter
 * targets into the smoothers, then passes an EngineState built from this processor's engine
 * members to either the reference renderer or the block renderer. A host bypass sets a flag, so
 * the next processed block clears the delay line and resynchronises first. The state, preset and
 * undo calls forward to the state/ members.
 */
#include "engine/SorvanelAudioProcessor.h"

#include "editor/SorvanelAudioProcessorEditor.h"

#include "engine/EngineTargets.h"
#include "engine/ReferenceRenderer.h"
#include "engine/VoiceFormulas.h"
#include "engine/VoiceModelRules.h"

#include "state/FactoryPresets.h"

#include <cmath>

namespace
{
// Rejects NaN, infinities, zero and negative rates, so prepareToPlay never builds ramps or a delay
// line from them.
bool isUsableSampleRate (double rate) noexcept { return std::isfinite (rate) && rate > 0.0; }
} // namespace

SorvanelAudioProcessor::SorvanelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      parameterCache (parameters)
{
    // Each copy's LFO phase offset is computed once here; engineState hands the whole array to the
    // renderers on every block.
    for (int k = 0; k < engine::kNumCopies; ++k)
        lfoPhaseOffsets[static_cast<size_t> (k)] = lfoPhaseOffset (k);

    // Sized now so a block that arrives before any preparation is safe.
    prepareDelayLine();

    // Every parameter change then reaches parameterChanged. The destructor removes exactly the IDs
    // that forEachParameterID yields, so registration and removal stay matched only while both
    // walk that one function.
    forEachParameterID ([this] (const juce::String& id) { parameters.addParameterListener (id, this); });

    // The preset store receives pluginInfo only after it is built, so these two steps must keep
    // this order.
    pluginInfo = createPluginInfo();
    presetStore.pluginInfo = pluginInfo;
}

SorvanelAudioProcessor::~SorvanelAudioProcessor()
{
    // Mirrors the constructor's registration ID for ID, so the tree keeps no pointer to this
    // processor after destruction.
    forEachParameterID ([this] (const juce::String& id) { parameters.removeParameterListener (id, this); });
}

// Visits the global IDs first, then each copy's fields built by makeVoiceParamID:
// kGlobalParameterIDs plus kNumCopies times kCopyFieldNames IDs in all.
void SorvanelAudioProcessor::forEachParameterID (const std::function<void (const juce::String&)>& fn) const
{
    for (const auto* id : kGlobalParameterIDs)
        fn (id);
    for (int k = 0; k < engine::kNumCopies; ++k)
        for (const auto* field : kCopyFieldNames)
            fn (makeVoiceParamID (field, k));
}

//==============================================================================
const juce::String SorvanelAudioProcessor::getName() const { return "Sorvanel"; }
void SorvanelAudioProcessor::releaseResources() {}
double SorvanelAudioProcessor::getTailLengthSeconds() const { return engine::kTailSeconds; }
bool SorvanelAudioProcessor::acceptsMidi() const { return false; }
bool SorvanelAudioProcessor::producesMidi() const { return false; }
bool SorvanelAudioProcessor::isMidiEffect() const { return false; }
bool SorvanelAudioProcessor::hasEditor() const { return true; }
// One fixed program; selecting or renaming programs does nothing.
int SorvanelAudioProcessor::getNumPrograms() { return 1; }
int SorvanelAudioProcessor::getCurrentProgram() { return 0; }
void SorvanelAudioProcessor::setCurrentProgram (int) {}
// The wrapper publishes a program list for the one program; hosts and
// validators expect every program to have a name.
const juce::String SorvanelAudioProcessor::getProgramName (int) { return "Default"; }
void SorvanelAudioProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorEditor* SorvanelAudioProcessor::createEditor()
{
    return new SorvanelAudioProcessorEditor (*this);
}

// Accepts mono or stereo output only, with an input of the same set: stereo in and stereo out
// passes, while stereo in with mono out, or a disabled input, fails.
bool SorvanelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

// Every listened change, whatever its ID or value, is reported to presetStatus; preset loads, undo
// and automation all arrive here.
void SorvanelAudioProcessor::parameterChanged (const juce::String&, float)
{
    presetStatus.noteParameterChange();
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout SorvanelAudioProcessor::createParameterLayout()
{
    return buildParameterLayout();
}

// An unknown ID returns 0.0f instead of failing, which callers cannot tell apart from a parameter
// that is really at zero.
float SorvanelAudioProcessor::readParameter (const juce::String& parameterID) const
{
    if (auto* value = parameters.getRawParameterValue (parameterID))
        return value->load();
    return 0.0f;
}

// The unsigned cast turns a negative index into a huge one, so -1 becomes 4294967295 and fails the
// same test as kNumCopies does. Both return a default-constructed VoiceSettings.
VoiceSettings SorvanelAudioProcessor::getVoiceSettings (int copyIndex) const noexcept
{
    VoiceSettings s;
    if (static_cast<unsigned> (copyIndex) >= static_cast<unsigned> (engine::kNumCopies))
        return s;

    const auto& p = parameterCache;
    s.active = isSwitchOn (p.copy (copyIndex, CopyField::active));
    s.pan = p.copy (copyIndex, CopyField::pan);
    s.distance = p.copy (copyIndex, CopyField::distance);
    s.delay = p.copy (copyIndex, CopyField::delay);
    // The note is stored as a float and rounded half away from zero, so 2.5 becomes 3 and -2.5
    // becomes -3.
    s.note = static_cast<int> (std::round (p.copy (copyIndex, CopyField::note)));
    s.pitch = p.copy (copyIndex, CopyField::pitch);
    s.gain = p.copy (copyIndex, CopyField::gain);
    s.hpf = p.copy (copyIndex, CopyField::hpf);
    s.lpf = p.copy (copyIndex, CopyField::lpf);
    s.mute = isSwitchOn (p.copy (copyIndex, CopyField::mute));
    s.solo = isSwitchOn (p.copy (copyIndex, CopyField::solo));
    return s;
}

// Counts only the active switches; mute and solo do not affect this count.
int SorvanelAudioProcessor::countActiveCopies() const noexcept
{
    int count = 0;
    for (int k = 0; k < engine::kNumCopies; ++k)
        count += isSwitchOn (parameterCache.copy (k, CopyField::active)) ? 1 : 0;
    return count;
}

// The main solo is checked first; otherwise the first soloed copy ends the scan.
bool SorvanelAudioProcessor::isAnySoloActive() const noexcept
{
    if (isMainSolo())
        return true;
    for (int k = 0; k < engine::kNumCopies; ++k)
        if (isSwitchOn (parameterCache.copy (k, CopyField::solo)))
            return true;
    return false;
}

bool SorvanelAudioProcessor::isMainSolo() const noexcept { return isSwitchOn (parameterCache.global (GlobalParam::mainSolo)); }
bool SorvanelAudioProcessor::isMainMuted() const noexcept { return isSwitchOn (parameterCache.global (GlobalParam::mainMute)); }
bool SorvanelAudioProcessor::isPowerOn() const noexcept { return isSwitchOn (parameterCache.global (GlobalParam::power)); }

bool SorvanelAudioProcessor::isMainAudible() const noexcept
{
    return isHeard (isMainMuted(), isMainSolo(), isAnySoloActive());
}

// An inactive copy is never audible, even when it is soloed; a soloed inactive copy still counts
// in isAnySoloActive.
bool SorvanelAudioProcessor::isCopyAudible (int copyIndex) const noexcept
{
    const auto s = getVoiceSettings (copyIndex);
    return s.active && isHeard (s.mute, s.solo, isAnySoloActive());
}

//==============================================================================
void SorvanelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // A host that reports no usable rate keeps the last good one.
    if (isUsableSampleRate (sampleRate))
        engineSampleRate = sampleRate;

    // Ramp lengths in samples are the floor of rate times seconds, so a fractional sample count
    // rounds down.
    const auto n30 = static_cast<int> (std::floor (engineSampleRate * engine::kRampSeconds));
    const auto n20 = static_cast<int> (std::floor (engineSampleRate * engine::kGateRampSeconds));

    // Only the main-audible smoother uses the shorter gate ramp; every other global smoother uses
    // the longer one.
    for (size_t i = 0; i < globalSmoothers.size(); ++i)
        globalSmoothers[i].reset (i == engine::gMainAudible ? n20 : n30);

    // Each copy's active and audible smoothers use the gate ramp; its other quantities use the
    // longer ramp.
    for (size_t q = 0; q < copySmoothers.size(); ++q)
        for (auto& smoother : copySmoothers[q])
            smoother.reset ((q == engine::cActive || q == engine::cAudible) ? n20 : n30);

    // The baseline instruction-set choice takes effect only here, which is why changing it waits
    // for the next prepareToPlay.
    blockRenderer.prepare (baselineInstructionSetSelected);
    // resetEngine below does all a pending bypass restart would do and more, so the flag is
    // cleared.
    restartAfterBypass = false;
    resetEngine();
}

void SorvanelAudioProcessor::prepareDelayLine()
{
    // At least one sample keeps the buffer non-empty for any rate and constant. assign allocates,
    // so only preparation and reset call this, never the audio path.
    auto n = static_cast<int> (std::ceil (engineSampleRate * engine::kDelayLineSeconds));
    if (n < 1)
        n = 1;
    delayLine.size = n;
    delayLine.buffer.assign (static_cast<size_t> (n), 0.0f);
    delayLine.writeIndex = 0;
}

void SorvanelAudioProcessor::resetEngine()
{
    prepareDelayLine();
    resynchroniseEngine();
}

void SorvanelAudioProcessor::resynchroniseEngine() noexcept
{
    // Targets come from the same cache processBlock reads, so after this jump the next block's
    // setTargetValue calls find the smoothers already at rest.
    const auto targets = EngineTargets::read (parameterCache);

    // Every global smoother except power jumps straight to its target.
    for (size_t i = 0; i < engine::kNumGlobalSmoothers; ++i)
        if (i != engine::gPower)
            globalSmoothers[i].setCurrentAndTargetValue (targets.global[i]);

    // The processed signal fades in from the untouched input.
    auto& power = globalSmoothers[engine::gPower];
    // Jumping to zero before setting the target makes power ramp up. Swapping these two lines
    // would leave it jumped to full with no fade.
    power.setCurrentAndTargetValue (0.0f);
    power.setTargetValue (targets.global[engine::gPower]);

    // The main and copy voice states are cleared, so filter and voice history from before the
    // reset does not carry into the next block.
    mainState.clear();
    for (auto& s : copyStates)
        s.clear();

    for (size_t q = 0; q < copySmoothers.size(); ++q)
        for (size_t k = 0; k < engine::kNumCopies; ++k)
            copySmoothers[q][k].setCurrentAndTargetValue (targets.copy[q][k]);
}

//==============================================================================
void SorvanelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();
    // Both counts are clamped to the channels the buffer really has, so a host passing fewer
    // channels than the bus layout is never indexed past them.
    const auto numIn = std::min (getTotalNumInputChannels(), numChannels);
    const auto numOut = std::min (getTotalNumOutputChannels(), numChannels);

    // Output channels that have no input start out holding leftover data; with one input and two
    // outputs, channel 1 is zeroed here.
    for (auto ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // With no input or no output channel there is nothing to render, and the buffer is left as it
    // is.
    if (numIn <= 0 || numOut <= 0)
        return;

    // After bypass the delay line is cleared rather than re-sized, which avoids prepareDelayLine's
    // allocation on the audio thread.
    if (restartAfterBypass)
    {
        restartAfterBypass = false;
        delayLine.clear();
        resynchroniseEngine();
    }

    // Only the targets move each block; the smoothers glide toward them over the ramp lengths set
    // in prepareToPlay.
    const auto targets = EngineTargets::read (parameterCache);
    for (size_t i = 0; i < engine::kNumGlobalSmoothers; ++i)
        globalSmoothers[i].setTargetValue (targets.global[i]);
    for (size_t q = 0; q < copySmoothers.size(); ++q)
        for (size_t k = 0; k < engine::kNumCopies; ++k)
            copySmoothers[q][k].setTargetValue (targets.copy[q][k]);

    // Built fresh each block from the members, so the renderer works on this processor's delay
    // line, states and smoothers.
    auto engine = engineState();
    // Read on every block, so switching to the reference renderer applies at once, unlike the
    // baseline flag.
    if (referenceRendererSelected)
        ReferenceRenderer::render (engine, buffer, numIn, numOut);
    else
        blockRenderer.render (engine, buffer, numIn, numOut);
}

EngineState SorvanelAudioProcessor::engineState() noexcept
{
    return { engineSampleRate, delayLine, mainState, copyStates, globalSmoothers, copySmoothers, lfoPhaseOffsets };
}

// Same fields as engineState, but offered as a read-only view for tests and diagnostics.
EngineStateView SorvanelAudioProcessor::getEngineState() const noexcept
{
    return { engineSampleRate, delayLine, mainState, copyStates, globalSmoothers, copySmoothers, lfoPhaseOffsets };
}

void SorvanelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Setting the flag before the base class handles the bypassed block makes the next
    // processBlock resynchronise.
    restartAfterBypass = true;
    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

//==============================================================================
// Full state, presets and undo live in state/; these are the calls into it.

juce::ValueTree SorvanelAudioProcessor::captureFullState() { return liveState.capture(); }

bool SorvanelAudioProcessor::applyFullState (const juce::ValueTree& state, bool restorePresetStatus)
{
    return liveState.apply (state, restorePresetStatus);
}

StateSnapshot SorvanelAudioProcessor::captureStateSnapshot() const { return liveState.captureSnapshot(); }

bool SorvanelAudioProcessor::applyFullState (const StateSnapshot& state, bool restorePresetStatus)
{
    return liveState.apply (state, restorePresetStatus);
}

// Host save and restore go through liveState, the same path applyFullState uses.
void SorvanelAudioProcessor::getStateInformation (juce::MemoryBlock& destData) { liveState.save (destData); }

void SorvanelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    liveState.restore (data, sizeInBytes);
}

void SorvanelAudioProcessor::setParameterValue (const juce::String& parameterID, float plainValue)
{
    liveState.setParameterValue (parameterID, plainValue);
}

float SorvanelAudioProcessor::getParameterValue (const juce::String& parameterID) const
{
    return liveState.getParameterValue (parameterID);
}

void SorvanelAudioProcessor::setCurrentPreset (const juce::String& name, bool isUser, bool modified)
{
    presetStatus.set (name, isUser, modified);
}

void SorvanelAudioProcessor::resetCurrentPreset() { presetStatus.reset(); }

void SorvanelAudioProcessor::beginUndoTransaction (const juce::String& name) { undoTransactions.begin (name); }
void SorvanelAudioProcessor::endUndoTransaction() { undoTransactions.end(); }
void SorvanelAudioProcessor::abandonUndoTransaction() { undoTransactions.abandon(); }

bool SorvanelAudioProcessor::isCurrentStateEquivalentTo (const juce::ValueTree& state)
{
    return undoTransactions.isCurrentStateEquivalentTo (state);
}

bool SorvanelAudioProcessor::isCurrentStateEquivalentTo (const StateSnapshot& state)
{
    return undoTransactions.isCurrentStateEquivalentTo (state);
}

bool SorvanelAudioProcessor::applyUndoSnapshot (const juce::ValueTree& state)
{
    return undoTransactions.applySnapshot (state);
}

bool SorvanelAudioProcessor::applyUndoSnapshot (const StateSnapshot& state)
{
    return undoTransactions.applySnapshot (state);
}

// Factory names are fixed in FactoryPresets, while user names come from presetStore on each call.
juce::StringArray SorvanelAudioProcessor::getFactoryPresetNames() { return FactoryPresets::getNames(); }
juce::StringArray SorvanelAudioProcessor::getUserPresetNames() { return presetStore.getPresetNames(); }

void SorvanelAudioProcessor::loadFactoryPreset (const juce::String& name) { presetOperations.loadFactoryPreset (name); }
bool SorvanelAudioProcessor::saveUserPreset (const juce::String& name) { return presetOperations.saveUserPreset (name); }
bool SorvanelAudioProcessor::loadUserPreset (const juce::String& name) { return presetOperations.loadUserPreset (name); }
bool SorvanelAudioProcessor::deleteUserPreset (const juce::String& name) { return presetOperations.deleteUserPreset (name); }

bool SorvanelAudioProcessor::renameUserPreset (const juce::String& oldName, const juce::String& newName)
{
    return presetOperations.renameUserPreset (oldName, newName);
}

juce::String SorvanelAudioProcessor::findUserPresetReplacedBy (const juce::String& typedName)
{
    return presetOperations.findUserPresetReplacedBy (typedName);
}

juce::String SorvanelAudioProcessor::getCurrentPresetName() { return presetStatus.getName(); }
juce::String SorvanelAudioProcessor::getCurrentPresetDisplayName() { return presetStatus.getDisplayName(); }
bool SorvanelAudioProcessor::isCurrentPresetUser() { return presetStatus.isUser(); }

bool SorvanelAudioProcessor::canUndo() { return undoTransactions.canUndo(); }
bool SorvanelAudioProcessor::canRedo() { return undoTransactions.canRedo(); }
void SorvanelAudioProcessor::undo() { undoTransactions.undo(); }
void SorvanelAudioProcessor::redo() { undoTransactions.redo(); }

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Each plugin instance gets its own processor; the host takes ownership of the pointer.
    return new SorvanelAudioProcessor();
}
