// The program's memory and threads once it is up and idle against the bare window of the start-up
// benchmark: each started in turn (after one unmeasured run each) and read 5 s after its cover
// is gone: resident and private dirty memory, the peak resident, the threads (by name) and the CPU
// spent in the fifth second. Prints medians and the program's ratio; run by hand (`--runs N`, 5 by
// default; `--first-start`: the start the overlay set-up screen holds, not a returning player's).
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "startup_runs.h"

namespace {

using namespace quelvar::bench::startup;

struct Reading {
    double rss_mb = 0;
    double private_mb = 0;
    double peak_mb = 0;
    double threads = 0;
    double idle_cpu_ms = 0;
    std::multiset<std::string> thread_names;
};

// A "Key:   123 kB" line's number, in MB.
double kb_field(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    double total = 0;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) total += std::atof(line.c_str() + key.size() + 1) / 1024.0;
    }
    return total;
}

double cpu_ms_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i >= 12) ticks += std::atof(field.c_str());
    }
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::optional<Reading> read_once(const fs::path& program, const fs::path& home) {
    StartedRun run(program, home, home / "marks.txt", "");
    if (!run.wait_for_mark("cover_gone_idle", std::chrono::seconds(60))) {
        std::fprintf(stderr, "%s: the cover never went\n", program.filename().c_str());
        return std::nullopt;
    }
    const fs::path proc = "/proc/" + std::to_string(run.pid());
    // The timers of the start (the update check, the set-up gate, the notices) run in the first
    // seconds; the fifth is the idle one.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double cpu_before = cpu_ms_of(run.pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Reading reading;
    reading.idle_cpu_ms = cpu_ms_of(run.pid()) - cpu_before;
    reading.rss_mb = kb_field(proc / "status", "VmRSS");
    reading.peak_mb = kb_field(proc / "status", "VmHWM");
    reading.threads = kb_field(proc / "status", "Threads") * 1024.0;
    // Dirty pages only: whether a clean page counts as private depends on who else maps it.
    reading.private_mb = kb_field(proc / "smaps_rollup", "Private_Dirty");
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        reading.thread_names.insert(name);
    }
    return reading;
}

std::string names_of(const std::multiset<std::string>& names) {
    std::string text;
    for (auto it = names.begin(); it != names.end(); it = names.upper_bound(*it)) {
        if (!text.empty()) text += ", ";
        text += *it;
        if (const auto count = names.count(*it); count > 1) text += " ×" + std::to_string(count);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = runs_from(argc, argv, 5);
    quelvar::testing::TempDir program_home;
    quelvar::testing::TempDir bare_home;
    const fs::path program = program_from(argc, argv);
    const fs::path bare = bare_window_program();
    read_once(program, program_home.path());
    // A returning player's start, unless asked for the one the set-up screen holds.
    const bool first_start = std::any_of(argv + 1, argv + argc, [](const char* arg) { return std::string(arg) == "--first-start"; });
    if (!first_start && !make_returning_player(program_home.path())) return 1;
    read_once(bare, bare_home.path());
    std::vector<Reading> quelvar;
    std::vector<Reading> yardstick;
    for (int i = 0; i < runs; ++i) {
        if (auto reading = read_once(program, program_home.path())) quelvar.push_back(*reading);
        if (auto reading = read_once(bare, bare_home.path())) yardstick.push_back(*reading);
    }
    if (quelvar.empty() || yardstick.empty()) return 1;
    const auto med = [](const std::vector<Reading>& all, double Reading::*field) {
        std::vector<double> values;
        for (const auto& reading : all) values.push_back(reading.*field);
        return median(values);
    };
    std::printf("%d runs each, alternated; medians, 5 s after the cover is gone (%s)\n", runs,
                first_start ? "the overlay not set up" : "a returning player");
    std::printf("%-22s %12s %12s %8s\n", "", "program", "bare", "ratio");
    const std::vector<std::pair<const char*, double Reading::*>> rows = {{"resident MB", &Reading::rss_mb},
                                                                        {"private dirty MB", &Reading::private_mb},
                                                                        {"peak resident MB", &Reading::peak_mb},
                                                                        {"threads", &Reading::threads},
                                                                        {"CPU in the 5th s, ms", &Reading::idle_cpu_ms}};
    for (const auto& [label, field] : rows) {
        const double q = med(quelvar, field);
        const double b = med(yardstick, field);
        std::printf("%-22s %12.1f %12.1f %8.2f\n", label, q, b, b > 0 ? q / b : 0.0);
    }
    std::printf("program's threads: %s\n", names_of(quelvar.back().thread_names).c_str());
    std::printf("bare window's threads: %s\n", names_of(yardstick.back().thread_names).c_str());
    return 0;
}
