/*
 * Collects each finished run's adjusted CPU time per iteration, keyed by run name, and keeps
 * single, median and mean values separately. At Finalize it prints the ratio for every
 * subject/peer pair registered through declare, then the usual console summary.
 */
#include "PeerRatioReporter.h"

#include <iomanip>
#include <ostream>

std::vector<std::pair<std::string, std::string>>& PeerRatioReporter::pairs()
{
    // A function-local static exists on first use, so declare works from static initialisers in
    // other files regardless of their order.
    static std::vector<std::pair<std::string, std::string>> declared;
    return declared;
}

void PeerRatioReporter::declare (const std::string& subject, const std::string& peer)
{
    pairs().emplace_back (subject, peer);
}

void PeerRatioReporter::ReportRuns (const std::vector<Run>& runs)
{
    for (const auto& run : runs)
    {
        if (run.error_occurred)
            continue;

        // The key does not include aggregate_name, so a benchmark's iterations and its aggregates
        // share one entry.
        auto& t = timings[run.run_name.str()];
        const auto perIteration = run.GetAdjustedCPUTime();
        // With repetitions each iteration run overwrites single, so it holds the last repetition.
        if (run.run_type == Run::RT_Iteration)
            t.single = perIteration;
        else if (run.aggregate_name == "median")
            t.median = perIteration;
        else if (run.aggregate_name == "mean")
            t.mean = perIteration;
    }
    ConsoleReporter::ReportRuns (runs);
}

double PeerRatioReporter::cpuTimeOf (const std::string& name) const
{
    const auto it = timings.find (name);
    if (it == timings.end())
        return 0.0;
    const auto& t = it->second;
    // Prefers median, then mean, then the single run; an absent or all-zero entry yields 0.
    return t.median > 0.0 ? t.median : (t.mean > 0.0 ? t.mean : t.single);
}

void PeerRatioReporter::Finalize()
{
    auto& out = GetOutputStream();
    for (const auto& [subject, peer] : pairs())
    {
        const auto s = cpuTimeOf (subject);
        const auto p = cpuTimeOf (peer);
        // Skips a pair when either side failed, was not run, or was filtered out.
        if (s <= 0.0 || p <= 0.0)
            continue;
        out << "ratio " << subject << " / " << peer << " = " << std::fixed << std::setprecision (3) << s / p
            << '\n';
    }
    ConsoleReporter::Finalize();
}
