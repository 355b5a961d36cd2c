/*
 * Names the parameters and builds the host's layout: the global parameters first, then the fields
 * of each copy in turn, each copy's IDs made by makeVoiceParamID. Both ID tables list their names
 * in the order of the GlobalParam and CopyField enums, which index them in globalParameterID,
 * copyFieldName and ParameterCache. buildParameterLayout pushes the parameters in that same order,
 * so the host's order and the enums agree.
 */
#include "engine/ParameterLayout.h"

// Entry g is the ID of GlobalParam value g, and ParameterCache reads globals[g] through it.
const std::array<const char*, kNumGlobalParameters> kGlobalParameterIDs {
    "power",    "spread",  "depth",    "timing",       "humanize",  "dryLevel",
    "mainMute", "mainSolo", "mainPan", "mainDistance", "mainDelay", "mainNote",
    "mainPitch", "mainHpf", "mainLpf", "mix",          "output"
};

// Suffixes of the copies' IDs, in CopyField order.
const std::array<const char*, kNumCopyFields> kCopyFieldNames {
    "active", "mute", "solo", "pan", "distance", "delay", "note", "pitch", "gain", "hpf", "lpf"
};

juce::ParameterID makeParameterID (const juce::String& id)
{
    // Every parameter gets version hint 1.
    return juce::ParameterID { id, 1 };
}

juce::String makeVoiceParamID (const juce::String& field, int copyIndex)
{
    // The index is zero-based and the name one-based: index 2 with "gain" gives "voice3_gain".
    return "voice" + juce::String (copyIndex + 1) + "_" + field;
}

namespace
{
// With a skew below one, NormalisableRange gives more of a control's travel to the low end, here
// the low cutoffs of the 20 to 20000 filter ranges.
constexpr float kCutoffSkew = 0.35f;

juce::NormalisableRange<float> floatRange (float start, float end, float skew = 1.0f)
{
    // An interval of 0.01 snaps every float parameter to hundredths.
    return { start, end, 0.01f, skew };
}

std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, const juce::String& name,
                                                       juce::NormalisableRange<float> range, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (makeParameterID (id), name, range, defaultValue);
}

// JUCE 7's int parameter does not report itself as discrete, so hosts would
// see a continuous control instead of one step per semitone.
struct SteppedIntParameter final : juce::AudioParameterInt
{
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};

std::unique_ptr<juce::RangedAudioParameter> makeInt (const juce::String& id, const juce::String& name, int lo, int hi,
                                                     int defaultValue)
{
    return std::make_unique<SteppedIntParameter> (makeParameterID (id), name, lo, hi, defaultValue);
}

std::unique_ptr<juce::RangedAudioParameter> makeBool (const juce::String& id, const juce::String& name,
                                                      bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (makeParameterID (id), name, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    // The order of these pushes is the host order, and it matches GlobalParam one for one.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    params.push_back (makeBool ("power", "Power", true));
    params.push_back (makeFloat ("spread", "Spread", floatRange (0.0f, 150.0f), 100.0f));
    params.push_back (makeFloat ("depth", "Depth", floatRange (1.0f, 25.0f), 25.0f));
    params.push_back (makeFloat ("timing", "Timing", floatRange (0.0f, 60.0f), 16.0f));
    params.push_back (makeFloat ("humanize", "Humanize", floatRange (0.0f, 100.0f), 38.0f));
    params.push_back (makeFloat ("dryLevel", "Dry Level", floatRange (-48.0f, 12.0f), 0.0f));
    params.push_back (makeBool ("mainMute", "Main Mute", false));
    params.push_back (makeBool ("mainSolo", "Main Solo", false));
    params.push_back (makeFloat ("mainPan", "Main Pan", floatRange (-100.0f, 100.0f), 0.0f));
    params.push_back (makeFloat ("mainDistance", "Main Distance", floatRange (0.0f, 100.0f), 0.0f));
    params.push_back (makeFloat ("mainDelay", "Main Delay", floatRange (0.0f, 80.0f), 0.0f));
    params.push_back (makeInt ("mainNote", "Main Note", -12, 12, 0));
    params.push_back (makeFloat ("mainPitch", "Main Pitch", floatRange (-50.0f, 50.0f), 0.0f));
    params.push_back (makeFloat ("mainHpf", "Main HPF", floatRange (20.0f, 20000.0f, kCutoffSkew), 20.0f));
    params.push_back (makeFloat ("mainLpf", "Main LPF", floatRange (20.0f, 20000.0f, kCutoffSkew), 20000.0f));
    params.push_back (makeFloat ("mix", "Mix", floatRange (0.0f, 100.0f), 68.0f));
    params.push_back (makeFloat ("output", "Output", floatRange (-18.0f, 18.0f), 0.0f));

    // Copy i's fields are pushed in CopyField order, after all the globals.
    for (int i = 0; i < engine::kNumCopies; ++i)
    {
        const auto n = juce::String (i + 1);
        const auto fi = static_cast<float> (i);
        const auto id = [i] (const char* field) { return makeVoiceParamID (field, i); };

        // Copies 0 and 1 default to a mirrored pair: pan -35 and 35, pitch -7 and 7, delay 12 and
        // 18. Later copies start centred and unshifted, with delay 14 + 2i, so copy 3 gets 20.
        const float pan = i == 0 ? -35.0f : (i == 1 ? 35.0f : 0.0f);
        const float delay = i == 0 ? 12.0f : (i == 1 ? 18.0f : 14.0f + 2.0f * fi);
        const float pitch = i == 0 ? -7.0f : (i == 1 ? 7.0f : 0.0f);

        // Only the first two copies are active by default.
        params.push_back (makeBool (id ("active"), "Voice Active " + n, i < 2));
        params.push_back (makeBool (id ("mute"), "Voice Mute " + n, false));
        params.push_back (makeBool (id ("solo"), "Voice Solo " + n, false));
        params.push_back (makeFloat (id ("pan"), "Voice Pan " + n, floatRange (-100.0f, 100.0f), pan));
        // Distance defaults to 22 + 4i, so copy 2 gets 30. Gain below defaults to -4 - 0.4i, so
        // copy 2 gets -4.8.
        params.push_back (makeFloat (id ("distance"), "Voice Distance " + n, floatRange (0.0f, 100.0f), 22.0f + 4.0f * fi));
        params.push_back (makeFloat (id ("delay"), "Voice Delay " + n, floatRange (0.0f, 80.0f), delay));
        params.push_back (makeInt (id ("note"), "Voice Note " + n, -12, 12, 0));
        params.push_back (makeFloat (id ("pitch"), "Voice Pitch " + n, floatRange (-50.0f, 50.0f), pitch));
        params.push_back (makeFloat (id ("gain"), "Voice Gain " + n, floatRange (-48.0f, 12.0f), -4.0f - 0.4f * fi));
        params.push_back (makeFloat (id ("hpf"), "Voice HPF " + n, floatRange (20.0f, 20000.0f, kCutoffSkew), 20.0f));
        params.push_back (makeFloat (id ("lpf"), "Voice LPF " + n, floatRange (20.0f, 20000.0f, kCutoffSkew), 20000.0f));
    }

    // The layout is built from the vector's range and takes each parameter's unique_ptr.
    return { params.begin(), params.end() };
}
