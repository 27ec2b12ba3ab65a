// The program's start-up against a bare Qt Widgets window of the same size whose start-up
// cover is hidden 200 ms after it shows: started in turn (after one unmeasured run each), each
// run ending by itself once the cover is gone and the event loop idle; the program as a
// returning player starts it, as it starts while the overlay is not set up yet, and as it first
// starts with a new data folder (nothing kept from a run before). Prints the
// medians of wall and CPU time at the window's first paint, the first idle and the idle with
// the cover gone, and the program's ratio to the bare window; run by hand (`--runs N`, 15 by
// default).
#include <cstdio>
#include <string>
#include <vector>

#include "startup_runs.h"

namespace {

using namespace quelvar::bench::startup;

struct Series {
    std::map<std::string, std::vector<double>> wall;
    std::map<std::string, std::vector<double>> cpu;
    int failed = 0;
};

const std::vector<std::pair<std::string, std::string>>& marks_shown() {
    static const std::vector<std::pair<std::string, std::string>> shown = {
        {"shown", "window shown (first paint)"}, {"first_idle", "first idle"}, {"cover_gone_idle", "cover gone, idle"}};
    return shown;
}

void run_once(const fs::path& program, const fs::path& home, Series* into) {
    StartedRun run(program, home, home / "marks.txt", "cover");
    const int status = run.wait(std::chrono::seconds(60));
    const auto marks = run.marks();
    if (status != 0 || marks.size() != marks_shown().size()) {
        if (into) ++into->failed;
        std::fprintf(stderr, "%s: status %d, %zu marks\n", program.filename().c_str(), status, marks.size());
        return;
    }
    if (!into) return;
    for (const auto& [name, mark] : marks) {
        into->wall[name].push_back(mark.wall_ms);
        into->cpu[name].push_back(mark.cpu_ms);
    }
}

void print_table(const char* title, const Series& quelvar, const Series& yardstick) {
    std::printf("%s\n", title);
    std::printf("%-28s %20s %20s %16s\n", "mark", "program wall / CPU", "bare wall / CPU", "ratio wall / CPU");
    for (const auto& [name, label] : marks_shown()) {
        const double qw = median(quelvar.wall.at(name));
        const double qc = median(quelvar.cpu.at(name));
        const double bw = median(yardstick.wall.at(name));
        const double bc = median(yardstick.cpu.at(name));
        std::printf("%-28s %9.1f / %8.1f %9.1f / %8.1f %7.2f / %6.2f\n", label.c_str(), qw, qc, bw, bc,
                    bw > 0 ? qw / bw : 0.0, bc > 0 ? qc / bc : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = runs_from(argc, argv, 15);
    quelvar::testing::TempDir first_home;
    quelvar::testing::TempDir returning_home;
    quelvar::testing::TempDir bare_home;
    const fs::path program = program_from(argc, argv);
    const fs::path bare = bare_window_program();
    // The first run of each writes its data folder and warms the caches: not counted. The other
    // program home keeps the overlay not set up, so that each of its starts is held by the
    // set-up screen as a first start is.
    run_once(program, first_home.path(), nullptr);
    run_once(program, returning_home.path(), nullptr);
    if (!make_returning_player(returning_home.path())) {
        std::fprintf(stderr, "no local profile after the first run\n");
        return 1;
    }
    run_once(bare, bare_home.path(), nullptr);
    Series first;
    Series returning;
    Series fresh;
    Series yardstick;
    for (int i = 0; i < runs; ++i) {
        run_once(program, returning_home.path(), &returning);
        run_once(bare, bare_home.path(), &yardstick);
        run_once(program, first_home.path(), &first);
        const quelvar::testing::TempDir new_home;
        run_once(program, new_home.path(), &fresh);
    }
    if (returning.failed || first.failed || fresh.failed || yardstick.failed) {
        std::printf("failed runs: returning %d, overlay not set up %d, first start %d, bare window %d\n",
                    returning.failed, first.failed, fresh.failed, yardstick.failed);
        return 1;
    }
    std::printf("%d runs each, alternated; medians in ms\n", runs);
    print_table("a returning player's start (the overlay set up):", returning, yardstick);
    print_table("the overlay not set up yet (the set-up screen holds the window):", first, yardstick);
    print_table("a first start (a new data folder each run):", fresh, yardstick);
    return 0;
}
