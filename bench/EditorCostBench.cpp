// What an open editor costs its host: the built Sorvanel.vst3 loaded through
// JUCE's VST3 hosting, audio processed at real time on a host audio thread,
// the editor at its default size in a real window. Each run measures for a
// few seconds how much of one core the process (and the X server) used,
// with the editor closed and open, with and without host automation of
// "Mix" and "Main Pan"; the runs are interleaved and repeated, and the
// differences of the medians are printed at the end.
//
// Run it on its own X server: scripts/editor-cost.sh, or
//     tests/host/run-on-xvfb.sh EditorCostBench [benchmark flags]
// (run-on-xvfb.sh names its server's process in SORVANEL_XVFB_PID, which is
// how the X server's share is read).
#include "WindowHarness.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <iomanip>
#include <map>
#include <optional>

namespace
{
using sorvanel_host::WindowHarness;

constexpr double kMeasureSeconds = 4.0;
// After opening the editor or starting automation, before measuring.
constexpr int kSettleMs = 1000;
// The automation's periods: slow sweeps, as a host's drawn curves are.
constexpr double kMixPeriodSeconds = 2.3, kMainPanPeriodSeconds = 3.1;

//==============================================================================
// CPU time in nanoseconds: this process's (every thread, also the ones that
// have ended), and another process's from /proc (the sum of its threads).
double processCpuNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e9 + (double) t.tv_nsec;
}

std::optional<double> otherProcessCpuNanoseconds (int pid)
{
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task");
    if (! tasks.isDirectory())
        return std::nullopt;
    double total = 0.0;
    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        total += task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
    return total;
}

int xServerPid() { return juce::SystemStats::getEnvironmentVariable ("SORVANEL_XVFB_PID", "0").getIntValue(); }

//==============================================================================
// The host's automation: every block's worth of time it sets "Mix" and
// "Main Pan" along slow sine sweeps, as a host plays back drawn curves.
class HostAutomation : private juce::Thread
{
public:
    HostAutomation (juce::AudioProcessorParameter& mixParameter, juce::AudioProcessorParameter& panParameter)
        : juce::Thread ("host automation"), mix (mixParameter), pan (panParameter)
    {
    }

    ~HostAutomation() override { stop(); }

    void start() { startThread(); }
    void stop() { stopThread (5000); }

private:
    void run() override
    {
        sorvanel_host::BlockPacer pacer (1000.0 * WindowHarness::kBlockSize / WindowHarness::kSampleRate);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        while (! threadShouldExit())
        {
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            mix.setValueNotifyingHost (sweep (seconds, kMixPeriodSeconds));
            pan.setValueNotifyingHost (sweep (seconds, kMainPanPeriodSeconds));
            pacer.waitForNextBlock (*this);
        }
    }

    static float sweep (double seconds, double period)
    {
        return (float) (0.5 + 0.45 * std::sin (juce::MathConstants<double>::twoPi * seconds / period));
    }

    juce::AudioProcessorParameter& mix;
    juce::AudioProcessorParameter& pan;
};

//==============================================================================
WindowHarness* harness = nullptr;

enum class Editor { closed, open };
enum class Host { idle, automating };

// One run: the editor as asked, the host idle or automating, then a few
// seconds of the host's message loop, measured.
void editorCost (benchmark::State& state, Editor editor, Host host)
{
    auto& h = *harness;
    if (editor == Editor::open && ! h.openEditor())
    {
        state.SkipWithError (h.lastError().toRawUTF8());
        return;
    }

    auto* mix = h.parameter ("mix");
    auto* pan = h.parameter ("mainPan");
    if (mix == nullptr || pan == nullptr)
    {
        state.SkipWithError ("the plug-in has no \"mix\" or \"mainPan\"");
        return;
    }
    HostAutomation automation (*mix, *pan);
    if (host == Host::automating)
        automation.start();
    WindowHarness::pump (kSettleMs);

    const auto server = xServerPid();
    double processShare = 0.0, serverShare = -1.0;
    for (auto _ : state)
    {
        const auto serverBefore = server > 0 ? otherProcessCpuNanoseconds (server) : std::nullopt;
        const auto before = processCpuNanoseconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();

        WindowHarness::pump ((int) (kMeasureSeconds * 1000.0));

        const auto wallNs = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1.0e6;
        processShare = 100.0 * (processCpuNanoseconds() - before) / wallNs;
        const auto serverAfter = server > 0 ? otherProcessCpuNanoseconds (server) : std::nullopt;
        if (serverBefore.has_value() && serverAfter.has_value())
            serverShare = 100.0 * (*serverAfter - *serverBefore) / wallNs;
    }

    automation.stop();
    h.closeEditor();
    // The host's parameters come to rest where the defaults are, for the next run.
    mix->setValueNotifyingHost (mix->getDefaultValue());
    pan->setValueNotifyingHost (pan->getDefaultValue());
    WindowHarness::pump (200);

    state.counters["process%"] = processShare;
    if (serverShare >= 0.0)
        state.counters["xserver%"] = serverShare;
}

void registerRuns()
{
    struct Run
    {
        const char* name;
        Editor editor;
        Host host;
    };
    const Run runs[] = {
        { "EditorCost/closed/idle", Editor::closed, Host::idle },
        { "EditorCost/open/idle", Editor::open, Host::idle },
        { "EditorCost/closed/automating", Editor::closed, Host::automating },
        { "EditorCost/open/automating", Editor::open, Host::automating },
    };
    for (const auto& run : runs)
        benchmark::RegisterBenchmark (run.name, editorCost, run.editor, run.host)
            ->Iterations (1)
            ->UseRealTime()
            ->Unit (benchmark::kMillisecond);
}

//==============================================================================
// Console output as usual, then what opening the editor adds: the open run's
// median share of a core less the closed run's, for the process and the X
// server.
class EditorCostReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so a log or a pipe reads plainly.
    EditorCostReporter() : ConsoleReporter (isatty (STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || ! (isMedian || run.run_type == Run::RT_Iteration))
                continue;
            auto& figures = medians[run.run_name.function_name];
            for (const auto& [name, counter] : run.counters)
                if (isMedian || figures.count (name) == 0)
                    figures[name] = counter.value;
        }
        ConsoleReporter::ReportRuns (runs);
    }

    void Finalize() override
    {
        auto& out = GetOutputStream();
        out << std::fixed << std::setprecision (2);
        for (const auto* host : { "idle", "automating" })
        {
            const auto closed = medians.find (std::string ("EditorCost/closed/") + host);
            const auto open = medians.find (std::string ("EditorCost/open/") + host);
            if (closed == medians.end() || open == medians.end())
                continue;
            out << "editor open, host " << host << ":";
            for (const auto* counter : { "process%", "xserver%" })
            {
                const auto c = closed->second.find (counter), o = open->second.find (counter);
                if (c == closed->second.end() || o == open->second.end())
                    continue;
                out << "  " << counter << " " << c->second << " -> " << o->second << " (" << std::showpos
                    << o->second - c->second << std::noshowpos << " % of a core)";
            }
            out << '\n';
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, std::map<std::string, double>> medians;
};

// Both JUCE copies in a host process ask X for atoms a bare Xvfb lacks; a
// host survives those errors, as the window tests do.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);

    // Interleaved and repeated unless the caller says otherwise.
    std::vector<char*> arguments (argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", interleaving = "--benchmark_enable_random_interleaving=true";
    const auto given = [&] (const char* flag)
    {
        return std::any_of (arguments.begin(), arguments.end(), [flag] (const char* a) { return juce::String (a).startsWith (flag); });
    };
    if (! given ("--benchmark_repetitions"))
        arguments.push_back (repetitions.data());
    if (! given ("--benchmark_enable_random_interleaving"))
        arguments.push_back (interleaving.data());
    auto count = (int) arguments.size();

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    WindowHarness h;
    if (! h.load())
    {
        std::cerr << "EditorCostBench: " << h.lastError() << std::endl;
        return 1;
    }
    harness = &h;

    registerRuns();
    EditorCostReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    harness = nullptr;
    h.unload();
    return 0;
}
