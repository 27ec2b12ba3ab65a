// What one look at the results file costs while a race runs: the count and the read of the new
// lines, as the poll makes them, after the overlay has appended one signed line to a file already
// holding 1 KB to 100 MB of valid lines. The reader goes on from where it stopped, so the cost
// should not grow with the file. Next to it the start-up count over the whole file, and a look at
// what an attacker or a broken disk may put at the path: a 2 GiB sparse file and a FIFO.
// The looks report the growth of the process's peak memory over their run ("peak_growth_kib").
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "fixtures/temp_dir.h"
#include "services/progress/result_signature.h"
#include "services/results/new_results.h"

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
namespace results = quelvar::results;

namespace {

const std::string kSessionKey = "4711";

std::string signed_line(std::int64_t n) {
    const std::string message =
        "[2024-05-01 18:22:10] FINISHED | Cars: 12 | Pos: 3 | Gap: 1.25s | Time: 120.5 | Restarts: 0 | "
        "Track: Spa | Car: Abarth 500 | Max damage: 4.5% | Max body damage: 2% | Session key: " +
        kSessionKey + " | Session mode: tournament | Lesson:  | Driver " + std::to_string(n) + " | Stage 3/5";
    return message + std::string(progress::RESULT_SIG_SEP) + progress::compute_result_signature(message) + "\n";
}

long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void append(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot append to " + file.string());
    }
    ::close(fd);
}

// A results file of at least `bytes` bytes of signed lines, one per size for the whole run; each
// benchmark takes it back to that size first, as the lines the last one appended are gone.
struct ResultsFile {
    quelvar::testing::TempDir dir;
    fs::path path = dir / "results.txt";
    std::uintmax_t base_size = 0;
    std::int64_t base_lines = 0;
    std::int64_t lines = 0;

    explicit ResultsFile(std::size_t bytes) {
        std::string block;
        while (block.size() < std::min<std::size_t>(bytes, 1 << 20)) block += signed_line(base_lines++);
        const std::int64_t per_block = base_lines;
        quelvar::testing::write_file(path, block);
        for (base_size = block.size(); base_size < bytes; base_size += block.size()) {
            append(path, block);
            base_lines += per_block;
        }
    }
    void reset() {
        fs::resize_file(path, base_size);
        lines = base_lines;
    }
};

ResultsFile& results_file(benchmark::State& state) {
    static std::map<std::size_t, std::unique_ptr<ResultsFile>> files;
    auto& slot = files[static_cast<std::size_t>(state.range(0))];
    if (!slot) slot = std::make_unique<ResultsFile>(static_cast<std::size_t>(state.range(0)));
    slot->reset();
    state.counters["file_kib"] = static_cast<double>(slot->base_size) / 1024.0;
    return *slot;
}

// The poll's two reads: how many complete lines there are, and the verified new ones when the
// count passed the watermark.
std::size_t poll(const fs::path& file, std::int64_t& watermark) {
    const std::optional<std::int64_t> count = results::get_results_line_count(file, {});
    if (!count || *count <= watermark) return 0;
    const auto accepted = results::find_all_verified_new_results(file, watermark, kSessionKey, {});
    watermark = *count;
    return accepted.size();
}

void BM_PollAfterOneNewLine(benchmark::State& state) {
    ResultsFile& file = results_file(state);
    // The watermark as the program takes it at start-up.
    std::int64_t watermark = results::get_results_line_count(file.path, {}).value_or(-1);
    if (watermark != file.lines) state.SkipWithError("the start-up count is not the number of lines written");
    const long peak_before = peak_resident_kib();
    std::size_t accepted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        append(file.path, signed_line(file.lines++));
        state.ResumeTiming();
        accepted += poll(file.path, watermark);
    }
    if (accepted != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a new line was not accepted");
    state.counters["peak_growth_kib"] = static_cast<double>(peak_resident_kib() - peak_before);
}
// A fixed number of looks, so that the lines they append (some 600 KiB) leave each file near its size.
BENCHMARK(BM_PollAfterOneNewLine)
    ->Iterations(2000)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMicrosecond);

// The start-up count reads the whole file once; a path never looked at before each time, so
// nothing is remembered.
void BM_StartUpCountOfTheWholeFile(benchmark::State& state) {
    ResultsFile& file = results_file(state);
    static std::int64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path alias = file.dir / ("alias_" + std::to_string(round++) + ".txt");
        fs::create_hard_link(file.path, alias);
        state.ResumeTiming();
        benchmark::DoNotOptimize(results::get_results_line_count(alias, {}));
        state.PauseTiming();
        fs::remove(alias);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpCountOfTheWholeFile)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMillisecond);

// What is at the path is no results file the program may read: both reads of each look are
// refused at once.
void poll_refused(benchmark::State& state, const fs::path& file) {
    const long peak_before = peak_resident_kib();
    for (auto _ : state) {
        const auto count = results::get_results_line_count(file, {});
        const auto accepted = results::find_all_verified_new_results(file, 0, kSessionKey, {});
        if (count || !accepted.empty()) {
            state.SkipWithError("the file was read");
            break;
        }
    }
    state.counters["peak_growth_kib"] = static_cast<double>(peak_resident_kib() - peak_before);
}

void BM_PollOfASparse2GiBFile(benchmark::State& state) {
    quelvar::testing::TempDir dir;
    const fs::path file = dir / "results.txt";
    quelvar::testing::write_file(file, signed_line(0));
    fs::resize_file(file, 2ull << 30);
    poll_refused(state, file);
}
BENCHMARK(BM_PollOfASparse2GiBFile)->Unit(benchmark::kMicrosecond);

void BM_PollOfAFifo(benchmark::State& state) {
    quelvar::testing::TempDir dir;
    const fs::path file = dir / "results.txt";
    if (::mkfifo(file.c_str(), 0600) != 0) {
        state.SkipWithError("cannot make a FIFO");
        return;
    }
    poll_refused(state, file);
}
BENCHMARK(BM_PollOfAFifo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
