// What a host sees of the built Sorvanel.vst3: the scan's description, the
// factory's class information, the 106 parameters, the bus layouts, latency
// and tail.

#include "HostFixture.h"
#include "support/ExpectedParameterLayout.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vsttypes.h>

using namespace sorvanel_host;

namespace
{
using namespace expectedlayout;

float expectedNormalisedDefault (const ExpectedParameter& e)
{
    switch (e.kind)
    {
        case Kind::floating: return juce::NormalisableRange<float> (e.start, e.end, 0.01f, e.skew).convertTo0to1 (e.defaultValue);
        case Kind::integer:  return (e.defaultValue - e.start) / (e.end - e.start);
        case Kind::boolean:  return e.defaultValue;
    }
    return -1.0f;
}

// The framework's default value text: floats with two decimals, ints as whole
// numbers, bools "On"/"Off".
juce::String expectedDefaultText (const ExpectedParameter& e)
{
    switch (e.kind)
    {
        case Kind::floating: return juce::String (e.defaultValue, 2);
        case Kind::integer:  return juce::String (juce::roundToInt (e.defaultValue));
        case Kind::boolean:  return e.defaultValue >= 0.5f ? "On" : "Off";
    }
    return {};
}

// The longest path a copy can take: the 260 ms delay cap, the 12 ms grain
// offset and one 35 ms grain.
constexpr double kLongestCopyPathSeconds = 0.260 + 0.012 + 0.035;
} // namespace

//==============================================================================
// The scan: what a host stores about the plug-in in its plug-in list.
TEST (HostScan, BundleHoldsOneEffectWithItsIdentity)
{
    auto found = scanBundle();
    ASSERT_EQ (found.size(), 1) << "bundle: " << bundlePath();
    const auto& d = *found.getFirst();

    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Sorvanel");
    EXPECT_EQ (d.descriptiveName, "Sorvanel");
    EXPECT_EQ (d.manufacturerName, "Kelbrin Audio");
    EXPECT_EQ (d.version, "1.1.1");
    // JUCE 7's VST3 host puts the class's VST3 subcategories, '|'-separated,
    // into the description's category.
    EXPECT_EQ (d.category, "Fx|Modulation|Spatial");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_TRUE (d.hasSharedContainer == false);
}

TEST_F (HostTest, InstanceReportsNameNoMidiAndAnEditor)
{
    auto& p = plugin->get();
    EXPECT_EQ (p.getName(), "Sorvanel");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // One program: the wrapper publishes no program list and no
    // program-change parameter, so JUCE's VST3 host counts no programs.
    EXPECT_EQ (p.getNumPrograms(), 0);

    const auto info = p.getPluginDescription();
    EXPECT_EQ (info.manufacturerName, "Kelbrin Audio");
    EXPECT_EQ (info.version, "1.1.1");
    EXPECT_EQ (info.category, "Fx|Modulation|Spatial");
    EXPECT_FALSE (info.isInstrument);

    // One input and one output bus, stereo and enabled by default.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

// The wrapper publishes a program list for the one program, and validators
// scan it: every program needs a name.
TEST_F (HostTest, TheOneProgramIsListedWithAName)
{
    using namespace Steinberg;

    struct FindComponent : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin->get().getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "Default");
    units->release();
}

//==============================================================================
// The factory and class information, read straight from the module's
// GetPluginFactory as a host's scanner does.
TEST (HostFactory, ClassInformationMatchesItsIdentity)
{
    using namespace Steinberg;

    const auto binary = moduleBinary();
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (binary.getFullPathName())) << binary.getFullPathName();

    // The entry and exit points each platform's hosts call around the factory.
#if JUCE_WINDOWS
    using EntryFn = bool (PLUGIN_API*)();
    const char* entryName = "InitDll";
    const char* exitName = "ExitDll";
#else
    using EntryFn = bool (*) (void*);
    const char* entryName = "ModuleEntry";
    const char* exitName = "ModuleExit";
#endif
    using ExitFn = bool (PLUGIN_API*)();
    using FactoryFn = IPluginFactory* (PLUGIN_API*)();
    auto moduleEntry = reinterpret_cast<EntryFn> (library.getFunction (entryName));
    auto moduleExit = reinterpret_cast<ExitFn> (library.getFunction (exitName));
    auto getFactory = reinterpret_cast<FactoryFn> (library.getFunction ("GetPluginFactory"));
    ASSERT_NE (moduleEntry, nullptr);
    ASSERT_NE (moduleExit, nullptr);
    ASSERT_NE (getFactory, nullptr);
#if JUCE_WINDOWS
    ASSERT_TRUE (moduleEntry());
#else
    ASSERT_TRUE (moduleEntry (library.getNativeHandle()));
#endif

    {
        IPluginFactory* factory = getFactory();
        ASSERT_NE (factory, nullptr);

        PFactoryInfo info;
        ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
        EXPECT_STREQ (info.vendor, "Kelbrin Audio");
        EXPECT_STRNE (info.url, "");
        EXPECT_STRNE (info.email, "");
        EXPECT_EQ (info.flags, 0x10) << "Unicode class information only";

        IPluginFactory2* factory2 = nullptr;
        ASSERT_EQ (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), kResultOk);
        ASSERT_NE (factory2, nullptr);

        struct ExpectedClass
        {
            const char* category;
            const char* subCategories;
            FUID cid;
        };
        constexpr uint32 kbrn = ('K' << 24) | ('b' << 16) | ('r' << 8) | 'n';
        constexpr uint32 svnl = ('S' << 24) | ('v' << 16) | ('n' << 8) | 'l';
        const ExpectedClass expected[] {
            { "Audio Module Class", "Fx|Modulation|Spatial", FUID (0xABCDEF01, 0x9182FAEB, kbrn, svnl) },
            { "Component Controller Class", "Fx|Modulation|Spatial", FUID (0xABCDEF01, 0x1234ABCD, kbrn, svnl) },
            { "Plugin Compatibility Class", "", FUID (0xABCDEF01, 0xC0DEF00D, kbrn, svnl) },
        };

        const auto numClasses = factory->countClasses();
        juce::StringArray seen;
        for (int32 i = 0; i < numClasses; ++i)
        {
            PClassInfo2 c;
            ASSERT_EQ (factory2->getClassInfo2 (i, &c), kResultOk);
            seen.add (c.category);
        }
        // The audio module, then the edit controller. Debian's JUCE 7.0.5
        // wrapper does not export the third class, "Plugin Compatibility
        // Class" (JUCE added it in a later release), so a host sees two
        // classes; should the framework be upgraded, this fails and the third
        // class is checked below.
        EXPECT_EQ (numClasses, 2) << "classes: " << seen.joinIntoString (", ");
        ASSERT_GE (numClasses, 2) << "classes: " << seen.joinIntoString (", ");
        ASSERT_LE (numClasses, 3) << "classes: " << seen.joinIntoString (", ");

        for (int32 i = 0; i < numClasses; ++i)
        {
            PClassInfo2 c;
            ASSERT_EQ (factory2->getClassInfo2 (i, &c), kResultOk);
            const auto* e = std::find_if (std::begin (expected), std::end (expected),
                                          [&c] (const ExpectedClass& x) { return std::strcmp (x.category, c.category) == 0; });
            ASSERT_NE (e, std::end (expected)) << "unexpected class category " << c.category;
            if (i < 3)
                EXPECT_STREQ (c.category, expected[i].category) << "class " << i << " is out of order";

            SCOPED_TRACE (c.category);
            EXPECT_STREQ (c.name, "Sorvanel");
            EXPECT_STREQ (c.vendor, "Kelbrin Audio");
            EXPECT_STREQ (c.version, "1.1.1");
            EXPECT_STREQ (c.subCategories, e->subCategories);
            EXPECT_EQ (c.cardinality, PClassInfo::kManyInstances);
            EXPECT_EQ (c.classFlags, 0u);
            // The SDK version text is the bundled SDK's: Debian's JUCE 7.0.5
            // carries VST3 SDK 3.7.2, so its wrapper reports "VST 3.7.2", not
            // 3.7.12.
            EXPECT_STREQ (c.sdkVersion, kVstVersionString);
            EXPECT_TRUE (FUID::fromTUID (c.cid) == e->cid)
                << "class ID of " << c.category << " differs";
        }

        factory2->release();
        factory->release();
    }

    EXPECT_TRUE (moduleExit());
    library.close();
}

//==============================================================================
TEST_F (HostTest, Exposes106ParametersInLayoutOrderWithNamesDefaultsAndTexts)
{
    const auto& params = plugin->parameters();
    const auto expected = expectedParameterLayout();
    ASSERT_EQ (expected.size(), 105u);
    ASSERT_EQ (params.size(), 106);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        auto* p = params[(int) i];
        SCOPED_TRACE ("position " + std::to_string (i + 1) + ": " + e.id.toStdString());

        EXPECT_EQ (p->getName (128), e.name);
        EXPECT_EQ (p->getLabel(), "") << "no unit label";
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_NEAR (p->getDefaultValue(), expectedNormalisedDefault (e), 1.0e-6f);
        EXPECT_NEAR (p->getValue(), expectedNormalisedDefault (e), 1.0e-6f) << "a new instance is at its defaults";
        EXPECT_EQ (p->getText (p->getDefaultValue(), 128), expectedDefaultText (e));
        EXPECT_EQ (p->getCurrentValueAsText(), expectedDefaultText (e));

        // The host ID: the ID string's hash with the top bit cleared.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (expectedHostParameterID (e.id)));

        // Steps as the host gets them (VST3 stepCount + 1); the int
        // parameters are checked in IntParametersAreSteppedForTheHost.
        if (e.kind == Kind::floating)
            EXPECT_FALSE (p->isDiscrete());
        if (e.kind == Kind::boolean)
        {
            EXPECT_TRUE (p->isDiscrete());
            EXPECT_EQ (p->getNumSteps(), 2);
        }
    }

    // The wrapper's own Bypass comes last, and the host finds it as the bypass.
    auto* bypass = params.getLast();
    EXPECT_EQ (bypass->getName (128), "Bypass");
    EXPECT_EQ (bypass, plugin->get().getBypassParameter());
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

// An int parameter reaches the host as "a stepped parameter with
// one step per whole number" (VST3 stepCount 24 for -12..12). JUCE 7.0.5's
// juce::AudioParameterInt does not report isDiscrete(), so its VST3 wrapper
// publishes stepCount 0 (continuous) unless the layout's int parameters
// override isDiscrete() to return true.
TEST_F (HostTest, IntParametersAreSteppedForTheHost)
{
    const auto expected = expectedParameterLayout();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (expected[i].kind != Kind::integer)
            continue;
        auto* p = plugin->parameters()[(int) i];
        SCOPED_TRACE (expected[i].id);
        EXPECT_TRUE (p->isDiscrete());
        EXPECT_EQ (p->getNumSteps(), 25);
    }
}

TEST_F (HostTest, HostParameterIDsOfTheWorkedExamples)
{
    EXPECT_EQ (expectedHostParameterID ("power"), 106858757u);
    EXPECT_EQ (expectedHostParameterID ("mix"), 108124u);

    auto* power = dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->parameters()[0]);
    auto* mix = dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->parameters()[15]);
    ASSERT_NE (power, nullptr);
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (power->getParameterID(), "106858757");
    EXPECT_EQ (mix->getParameterID(), "108124");
}

TEST_F (HostTest, ParameterTextFollowsTheValue)
{
    // Spread 0..150: a quarter of the range is 37.50; Main Note -12..12 at 1 is 12.
    auto* spread = plugin->parameterNamed ("Spread");
    auto* note = plugin->parameterNamed ("Main Note");
    auto* power = plugin->parameterNamed ("Power");
    ASSERT_TRUE (spread != nullptr && note != nullptr && power != nullptr);
    EXPECT_EQ (spread->getText (0.25f, 128), "37.50");
    EXPECT_EQ (note->getText (1.0f, 128), "12");
    EXPECT_EQ (note->getText (0.0f, 128), "-12");
    EXPECT_EQ (power->getText (0.0f, 128), "Off");
}

//==============================================================================
TEST_F (HostTest, AcceptsMatchingMonoAndStereoLayouts)
{
    using CS = juce::AudioChannelSet;
    auto& p = plugin->get();

    EXPECT_TRUE (p.checkBusesLayoutSupported (HostedPlugin::layout (CS::mono(), CS::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (HostedPlugin::layout (CS::stereo(), CS::stereo())));

    ASSERT_TRUE (plugin->setLayout (CS::mono(), CS::mono()));
    EXPECT_EQ (p.getTotalNumInputChannels(), 1);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);

    ASSERT_TRUE (plugin->setLayout (CS::stereo(), CS::stereo()));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST_F (HostTest, RefusesMismatchedAndSurroundLayoutsAndKeepsTheCurrentOne)
{
    using CS = juce::AudioChannelSet;
    auto& p = plugin->get();

    struct Case
    {
        const char* what;
        CS in, out;
    };
    const Case refused[] {
        { "mono in, stereo out", CS::mono(), CS::stereo() },
        { "stereo in, mono out", CS::stereo(), CS::mono() },
        { "stereo in, 5.1 out", CS::stereo(), CS::create5point1() },
        { "5.1 in, 5.1 out", CS::create5point1(), CS::create5point1() },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (p.checkBusesLayoutSupported (HostedPlugin::layout (c.in, c.out)));
        EXPECT_FALSE (plugin->setLayout (c.in, c.out));
        EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), CS::stereo());
        EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), CS::stereo());
    }
}

//==============================================================================
TEST_F (HostTest, LatencyIsZeroSamples)
{
    for (const auto rate : sweepRates())
    {
        plugin->prepare (rate, 512);
        EXPECT_EQ (plugin->get().getLatencySamples(), 0) << rate;
        plugin->release();
    }
}

// The tail deliberately covers the longest path a copy can take (about
// 0.31 s): the wrapper sends it in samples at the current rate, and JUCE's
// host turns it back into seconds.
TEST_F (HostTest, TailCoversTheLongestCopyPath)
{
    for (const auto rate : sweepRates())
    {
        SCOPED_TRACE (rate);
        plugin->prepare (rate, 512);
        const auto tail = plugin->get().getTailLengthSeconds();
        EXPECT_GE (tail, kLongestCopyPathSeconds);
        EXPECT_LE (tail, 0.32);
        EXPECT_NEAR (tail * rate, std::round (0.31 * rate), 0.5) << "0.31 s in whole samples";
        plugin->release();
    }
}

// A VST3 host may switch buses on and off as it likes (activateBus), and JUCE
// 7.0.5's wrapper accepts that by design: the processor keeps the stereo
// input it refuses to disable and is fed silence on it. So at host level a
// disabled input with a stereo output is accepted, and the plug-in processes
// silence: no output, nothing non-finite. (The processor's own refusal of the
// layout is checked in the engine tests, where isBusesLayoutSupported is
// called directly.)
TEST_F (HostTest, DisabledInputBusIsProcessedAsSilence)
{
    using CS = juce::AudioChannelSet;
    ASSERT_TRUE (plugin->setLayout (CS::disabled(), CS::stereo()));
    plugin->prepare (48000.0, 256);

    Random random (4u);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto stats = processNoise (*plugin, random, buffer, 50);
    EXPECT_TRUE (stats.clean()) << stats;
    EXPECT_EQ (stats.maxAbs, 0.0f) << stats;
}
