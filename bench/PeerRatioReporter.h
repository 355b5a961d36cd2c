#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Console output as usual, then the CPU-time ratio of every declared subject
// to its peer, both taken from the same run (median when repeated).
class PeerRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Call before the run, e.g. from a static object in a bench file.
    static void declare (const std::string& subject, const std::string& peer);

    void ReportRuns (const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Timing
    {
        double single = 0.0;
        double median = 0.0;
        double mean = 0.0;
    };

    static std::vector<std::pair<std::string, std::string>>& pairs();
    double cpuTimeOf (const std::string& name) const;

    std::map<std::string, Timing> timings;
};
