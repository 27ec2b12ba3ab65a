#pragma once
// A display reporter that also keeps each benchmark's time (the median when repetitions give
// one, otherwise the last run) and the last value of each counter, so that a program can hold
// one benchmark to a multiple of another once both have run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvar::bench {

class TimesReporter : public benchmark::BenchmarkReporter {
public:
    explicit TimesReporter(benchmark::BenchmarkReporter* display) : display_(display) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            auto& seen = times_[run.run_name.function_name];
            if (median || !seen.median) seen = {run.GetAdjustedRealTime(), median};
            for (const auto& [name, counter] : run.counters) counters_[name] = counter.value;
        }
        display_->ReportRuns(runs);
    }

    void Finalize() override { display_->Finalize(); }

    // In the benchmark's own unit; nothing when it did not run.
    std::optional<double> time(const std::string& benchmark) const {
        const auto found = times_.find(benchmark);
        if (found == times_.end()) return std::nullopt;
        return found->second.time;
    }
    std::optional<double> counter(const std::string& name) const {
        const auto found = counters_.find(name);
        if (found == counters_.end()) return std::nullopt;
        return found->second;
    }

private:
    struct Time {
        double time = 0;
        bool median = false;
    };
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::map<std::string, Time> times_;
    std::map<std::string, double> counters_;
};

// Runs the benchmarks the command line picks through a TimesReporter, then hands it to `report`.
template <typename Report>
int run_and_report(int argc, char** argv, Report&& report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimesReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    report(reporter);
    return 0;
}

}  // namespace quelvar::bench
