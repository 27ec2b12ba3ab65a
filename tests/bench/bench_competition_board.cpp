// The competition board with a full page of channel icons against the same board with the
// shipped avatars: two hundred rows (the board's default limit) whose icons are cached as
// 1,024-pixel JPEG files, then as PNG files, against a floor of the same rows without icons. The
// screen and its presenter are the real ones, in the real main window, offscreen.
//
// Each case runs in a process of its own (the program runs itself with `--case`), so that each
// has its own peak of resident memory and its first display meets cold caches. A process runs
// all its refreshes fast or all of them slow, by as much as twice, whatever it does: a ratio of
// two processes' figures would take one process's luck. So every ratio is either of two figures
// taken in one process in alternating rounds, or the median of the ratios of several pairs of
// processes, each pair run back to back. A round (`--runs N` of them, 3 by default) runs:
// - once, "jpeg", "floor", "png": each icon board's first display beside the floor's;
// - three times, "floor400", "floor", "table", "heavy", "history", "history_table": each first
//   display beside the one it is compared with (the floor at 400 rows beside the floor, the
//   floor and the heavy career beside the plain table, the history dialog beside its table);
// - once each, "memory", "icons", "icon_memory", "growth".
// "heavy" is the floor's rows on a heavy career (every preset and its co-op record with a long
// history in every spin mode): what the board reads of the career per refresh.
// Figures of the floor, icon and heavy cases, as medians over their processes:
// - the window thread's processor time of the first refresh: the refresh itself and everything
//   the thread does until every row shows its picture (the icons' arrival included) and the
//   board is painted;
// - that of a later refresh, once everything is shown;
// - the process's peak resident memory:
//   <case> first refresh N ms  later refresh N ms  peak rss N MB  decodes N
//   first displays: N pairs of processes run back to back for each icon ratio, N for the others
// Printed with each icon case's figures against the floor:
//   first refresh ratio X        the median of the pairs' ratios of first refreshes
//   later refresh ratio X        in each icon process, once its first display is done, its board
//                                switched between the floor's rows and its own for 15 rounds,
//                                each shown and warmed before its refreshes are timed: the median
//                                of the rounds' ratios; then the median of the processes'
//   later refresh N ms against the floor's N ms in the same process
//   peak rss over floor N MB     the medians' difference
// and for the heavy career:
//   heavy career first display ratio to a plain table X   its first display over the table's, the
//                                                 median of the pairs' ratios
//   heavy career refresh ratio to the empty career X       in each heavy process, the career
//                                                 switched between the heavy one and the empty
//                                                 one (a copy of its records put back) for 15
//                                                 rounds: the median of the rounds' ratios of a
//                                                 later refresh, then of the processes'
//   heavy career refresh N ms against the empty career's N ms in the same process
// And, in the same run, against references of plain Qt tables of the same rows (200 rows of 9
// columns with a 24-pixel picture each, in a window of the board's size, shown):
//   plain table first display N ms, floor at 400 rows N ms     medians over their processes
//   first display ratio to a plain table X        the floor's first display (painted) over the
//                                                 table's, the median of the pairs' ratios
//   400 rows over 200 rows X                      the floor's first display at 400 rows over 200,
//                                                 the median of the pairs' ratios
//   held by 200 rows N MB                         resident memory of the board at 200 rows over empty
//   after shrinking to 1 row N MB over the empty board
//   longest window stall while 200 icons arrive N ms   the window thread's longest run between two
//                                                 ticks of a 1 ms timer while the icons are downloaded
//                                                 from the stand-in backend over loopback and shown
//   memory after 200 icons and the board back to 1 row N MB over before   resident memory once
//                                                 200 1,024-pixel PNG icons came from the stand-in
//                                                 backend, were shown, and every icon worker ended
//   history dialog first display N ms, its plain table N ms   medians over their processes
//   history dialog first display ratio to a plain table X   200 history rows through set_view, the
//                                                 median of the pairs' ratios
//   board paints during first display N           the fewest paints of the board's rows seen in
//                                                 the first display of any case (the window is
//                                                 measured uncovered: 0 would be a display unseen)
//   refresh at 1,600 and 3,200 rows N and N ms, one changed row N and N ms   the medians of
//                                                 the growth processes' figures (below)
//   refresh 3,200 rows over 1,600 rows X          a later refresh with nothing changed, on the
//                                                 heavy career, the board switched between 1,600
//                                                 and 3,200 rows for 11 rounds in one process:
//                                                 the median of the rounds' ratios, then of the
//                                                 processes'
//   one changed row 3,200 rows over 1,600 rows X  the same with one row's points changed each time
// The memory figures stay each process's own: what a process holds takes no timing luck.
// Run by hand: build the target quelvar_bench_competition_board.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include "alternated_runs.h"
#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "bench_window.h"
#include "competition_board_alternation.h"
#include "competition_board_cases.h"
#include "competition_board_icon_memory.h"
#include "competition_board_row_growth.h"
#include "config/competition_gate.h"
#include "fixtures/temp_dir.h"
#include "heavy_career.h"
#include "services/competition/channel_avatar_files.h"
#include "ui/screens/competition/competition_screen.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
namespace cs = quelvar::app::competition_screen;

namespace cb = quelvar::bench::competition_board;
using cb::board_row;
using cb::thread_cpu_ms;
using quelvar::bench::median;

constexpr int kRows = 200;
constexpr int kIconSide = 1024;
// Rounds of a board's two states in one process, a few tens of milliseconds each: the median of
// fifteen rounds' ratios outvotes those that a burst of the machine's other work fell into.
constexpr int kAlternations = 15;
// The processes of a round, in the order they run; each first display that a ratio compares is
// run just before or after the other.
const std::array<std::string, 3> kIconCases = {"jpeg", "floor", "png"};
const std::array<std::string, 6> kFirstDisplayCases = {"floor400", "floor", "table",
                                                       "heavy",    "history", "history_table"};
// A process's luck can move a first display by half or more, in either process of a pair: more
// pairs than rounds of the rest, so that the median outvotes the pairs whose two processes
// drew differently. Each of these processes takes well under a second.
constexpr int kFirstDisplaysPerRound = 3;
// The cases whose figures are each one process's own: the memory, the icons' arrival, the
// board's growth past the rows it asks for.
const std::array<std::string, 4> kOwnCases = {"memory", "icons", "icon_memory", "growth"};

struct Figures {
    double first_ms = 0;
    double later_ms = 0;
    double peak_mb = 0;
    int decodes = 0;
};

// The later refreshes of the board shown by `run_case`, timed in alternating rounds against
// another state of the same board in the same process: the floor's rows against the icon rows,
// or the empty career against the heavy one.
void alternate_states(cb::Board& board, const std::string& which, const ordered_json& empty_career) {
    quelvar::app::QuelvarApp& app = *board.window.app;
    if (which == "jpeg" || which == "png") {
        const ordered_json icon_rows = board.rows;
        ordered_json floor_rows = ordered_json::array();
        for (std::size_t i = 0; i < icon_rows.size(); ++i) floor_rows.push_back(board_row(static_cast<int>(i), false));
        cb::alternate_refreshes(
            board, kAlternations, [&] { board.show(floor_rows); }, [&] { board.show(icon_rows); })
            .print(which + "_alternated");
        return;
    }
    if (which != "heavy") return;
    // The career not installed; a switch puts it back in place of the other. Nothing the board
    // shows changes with it: the warming refreshes are all it needs.
    ordered_json parked = empty_career;
    bool heavy = true;
    const auto career = [&](bool wanted) {
        return [&, wanted] {
            if (heavy == wanted) return;
            std::swap(app.progress.preset_progress, parked);
            heavy = wanted;
        };
    };
    cb::alternate_refreshes(board, kAlternations, career(false), career(true)).print("heavy_alternated");
}

// One case in this process: the window, the rows (and their icons copied from `icons`), the two
// refreshes, then the alternation of its states. The figures go to standard output as one line.
int run_case(const std::string& which, const fs::path& icons, int row_count = kRows) {
    quelvar::config::override_competition_enabled_for_test(true);
    cb::CaseApp args;
    QApplication qt(args.argc, args.argv);
    int status = 1;
    {
        cb::Board board;
        if (!board.open()) return 1;
        quelvar::app::QuelvarApp& app = *board.window.app;
        const cs::CompetitionScreenParts& parts = board.parts;
        const ordered_json empty_career = app.progress.preset_progress;
        if (which == "heavy") quelvar::bench::career_records::install_heavy_career(app);
        const bool with_icons = which == "jpeg" || which == "png";
        ordered_json rows = ordered_json::array();
        for (int i = 0; i < row_count; ++i) {
            rows.push_back(board_row(i, with_icons));
            if (!with_icons) continue;
            const std::optional<std::string> path = app.get_competition_record_youtube_avatar_cache_path(rows.back());
            if (!path) {
                std::fprintf(stderr, "no cache path for row %d\n", i);
                return 1;
            }
            fs::copy_file(icons / (std::to_string(i) + "." + which), *path, fs::copy_options::overwrite_existing);
        }
        // The rows the board would have loaded; the backend is not asked.
        board.rows = rows;
        const auto all_shown = [&] {
            if (!with_icons) return static_cast<int>(parts.screen->view().table.rows.size()) == row_count;
            return board.every_icon_shown();
        };

        Figures figures;
        const int decodes_before = app.profile.channel_icons.decodes_requested();
        const cb::PaintWatch painted(parts.screen->rows_table()->viewport());
        const double first_start = thread_cpu_ms();
        parts.presenter->refresh_leaderboard();
        cb::settle_painted(painted, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!all_shown() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        figures.first_ms = thread_cpu_ms() - first_start;
        cb::print_value("first_display_paints", painted.paints());
        if (!all_shown()) {
            std::fprintf(stderr, "%s: the rows never showed their pictures\n", which.c_str());
            return 1;
        }
        // A later refresh, as the board's own refreshes come (a view switch, a load's answer):
        // everything it shows is at hand. Each takes about a millisecond, so the hub's own timers
        // (the dispatch pump, the start's checks) fall into some of them: the median of many.
        figures.later_ms = cb::median_refresh(board, 21);
        figures.decodes = app.profile.channel_icons.decodes_requested() - decodes_before;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        figures.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        if (row_count != kRows) cb::print_value("floor400_first_ms", figures.first_ms);
        std::printf("figures %s %.3f %.3f %.2f %d\n", which.c_str(), figures.first_ms, figures.later_ms,
                    figures.peak_mb, figures.decodes);
        std::fflush(stdout);
        alternate_states(board, which, empty_career);
        if (!all_shown()) {
            std::fprintf(stderr, "%s: the rows lost their pictures\n", which.c_str());
            return 1;
        }
        status = 0;
    }
    return status;
}

// What one process printed.
struct Child {
    std::optional<Figures> figures;
    std::map<std::string, double> values;
};

// Runs this program on one case and reads what it prints.
std::optional<Child> run_child(const char* self, const std::string& which, const fs::path& icons) {
    const std::string command =
        std::string("\"") + self + "\" --case " + which + " --icons \"" + icons.string() + "\" 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    Child child;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), out)) {
        char name[64] = {};
        Figures read;
        double value = 0;
        if (std::sscanf(line.data(), "value %63s %lf", name, &value) == 2) {
            child.values[name] = value;
            continue;
        }
        if (std::sscanf(line.data(), "figures %63s %lf %lf %lf %d", name, &read.first_ms, &read.later_ms, &read.peak_mb,
                        &read.decodes) == 5)
            child.figures = read;
    }
    if (::pclose(out) != 0) return std::nullopt;
    return child;
}

// One run of a list of cases, each by its name.
using Chain = std::map<std::string, Child>;

// The first display a case took: its figures' first refresh, or the value it names so.
double first_display_ms(const Chain& chain, const std::string& which) {
    const Child& child = chain.at(which);
    if (child.figures) return child.figures->first_ms;
    return child.values.at(which + "_first_ms");
}

// Runs `cases` in turn; fails with the first case that fails.
template <class Cases>
std::optional<Chain> run_chain(const char* self, const Cases& cases, const fs::path& icons) {
    Chain chain;
    for (const std::string& which : cases) {
        std::optional<Child> child = run_child(self, which, icons);
        if (!child || (!child->figures && child->values.empty())) {
            std::fprintf(stderr, "the %s case failed\n", which.c_str());
            return std::nullopt;
        }
        chain[which] = std::move(*child);
    }
    return chain;
}

bool write_icons(const fs::path& folder) {
    for (int i = 0; i < kRows; ++i) {
        for (const auto& [ending, format] : {std::pair{"jpeg", "JPEG"}, std::pair{"png", "PNG"}}) {
            const QByteArray bytes = cb::channel_icon(i, format);
            QFile file(QString::fromStdString((folder / (std::to_string(i) + "." + ending)).string()));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
        }
    }
    return true;
}

// Everything a run gathered, and the figures it prints.
struct Gathered {
    std::vector<Chain> icon_chains;
    std::vector<Chain> first_chains;
    std::vector<Chain> own;

    std::vector<const Chain*> all() const {
        std::vector<const Chain*> chains;
        for (const std::vector<Chain>* kind : {&icon_chains, &first_chains, &own})
            for (const Chain& chain : *kind) chains.push_back(&chain);
        return chains;
    }
    // The median over every process of `which` of a field of its figures.
    double figure(const std::string& which, double Figures::*field) const {
        std::vector<double> found;
        for (const Chain* chain : all())
            if (const auto it = chain->find(which); it != chain->end() && it->second.figures)
                found.push_back(*it->second.figures.*field);
        return median(found);
    }
    int decodes(const std::string& which) const {
        for (const Chain* chain : all())
            if (const auto it = chain->find(which); it != chain->end() && it->second.figures)
                return it->second.figures->decodes;
        return 0;
    }
    std::vector<double> all_values(const std::string& name) const {
        std::vector<double> found;
        for (const Chain* chain : all())
            for (const auto& [which, child] : *chain)
                if (const auto it = child.values.find(name); it != child.values.end()) found.push_back(it->second);
        return found;
    }
    // The median over every process that printed it.
    double value(const std::string& name) const { return median(all_values(name)); }
    // The median over `chains` of the ratio of two first displays run back to back.
    static double pair_ratio(const std::vector<Chain>& chains, const std::string& over, const std::string& under) {
        std::vector<double> overs, unders;
        for (const Chain& chain : chains) {
            overs.push_back(first_display_ms(chain, over));
            unders.push_back(first_display_ms(chain, under));
        }
        return quelvar::bench::median_ratio(overs, unders);
    }
};

void print_figures(const Gathered& run, int runs) {
    std::printf("%d rows, icons of %d pixels a side, %d rounds (medians)\n", kRows, kIconSide, runs);
    std::printf("first displays: %zu pairs of processes run back to back for each icon ratio, %zu for the others\n",
                run.icon_chains.size(), run.first_chains.size());
    for (const std::string which : {"floor", "jpeg", "png", "heavy"}) {
        std::printf("%-5s first refresh %8.1f ms  later refresh %7.2f ms  peak rss %7.1f MB  decodes %d\n",
                    which.c_str(), run.figure(which, &Figures::first_ms), run.figure(which, &Figures::later_ms),
                    run.figure(which, &Figures::peak_mb), run.decodes(which));
    }
    for (const std::string which : {"jpeg", "png"}) {
        const std::string alternated = which + "_alternated";
        std::printf("%s: first refresh ratio %.2f\n", which.c_str(),
                    Gathered::pair_ratio(run.icon_chains, which, "floor"));
        std::printf("%s: later refresh ratio %.2f\n", which.c_str(), run.value(alternated + "_ratio"));
        std::printf("%s: later refresh %.2f ms against the floor's %.2f ms in the same process\n", which.c_str(),
                    run.value(alternated + "_other_ms"), run.value(alternated + "_base_ms"));
        std::printf("%s: peak rss over floor %.1f MB\n", which.c_str(),
                    run.figure(which, &Figures::peak_mb) - run.figure("floor", &Figures::peak_mb));
    }
    std::printf("heavy career first display ratio to a plain table %.2f\n",
                Gathered::pair_ratio(run.first_chains, "heavy", "table"));
    std::printf("heavy career refresh ratio to the empty career %.2f\n", run.value("heavy_alternated_ratio"));
    std::printf("heavy career refresh %.2f ms against the empty career's %.2f ms in the same process\n",
                run.value("heavy_alternated_other_ms"), run.value("heavy_alternated_base_ms"));
    std::printf("plain table first display %.1f ms, floor at %d rows %.1f ms\n", run.value("table_first_ms"),
                2 * kRows, run.value("floor400_first_ms"));
    std::printf("first display ratio to a plain table %.2f\n", Gathered::pair_ratio(run.first_chains, "floor", "table"));
    std::printf("400 rows over 200 rows %.2f\n", Gathered::pair_ratio(run.first_chains, "floor400", "floor"));
    std::printf("held by 200 rows %.1f MB\n", run.value("memory_full_mb") - run.value("memory_empty_mb"));
    std::printf("after shrinking to 1 row %.1f MB over the empty board\n",
                run.value("memory_shrunk_mb") - run.value("memory_empty_mb"));
    std::printf("longest window stall while 200 icons arrive %.1f ms (%.0f icons downloaded)\n",
                run.value("icon_stall_ms"), run.value("icon_downloads"));
    std::printf("memory after %d icons and the board back to 1 row %.1f MB over before (peak %.1f MB)\n", kRows,
                run.value("icon_memory_after_mb") - run.value("icon_memory_before_mb"),
                run.value("icon_memory_peak_mb"));
    std::printf("history dialog first display %.1f ms, its plain table %.1f ms\n", run.value("history_first_ms"),
                run.value("history_table_first_ms"));
    std::printf("history dialog first display ratio to a plain table %.2f\n",
                Gathered::pair_ratio(run.first_chains, "history", "history_table"));
    std::printf("refresh at 1,600 and 3,200 rows %.2f and %.2f ms, one changed row %.2f and %.2f ms\n",
                run.value("rows1600_same_ms"), run.value("rows3200_same_ms"), run.value("rows1600_changed_ms"),
                run.value("rows3200_changed_ms"));
    std::printf("refresh 3,200 rows over 1,600 rows %.2f\n", run.value("growth_same_ratio"));
    std::printf("one changed row 3,200 rows over 1,600 rows %.2f\n", run.value("growth_changed_ratio"));
    const std::vector<double> paints = run.all_values("first_display_paints");
    std::printf("board paints during first display %.0f\n",
                paints.empty() ? 0.0 : *std::min_element(paints.begin(), paints.end()));
}

}  // namespace

int main(int argc, char** argv) {
    std::string only;
    fs::path icons;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--case") only = argv[i + 1];
        if (std::string(argv[i]) == "--icons") icons = argv[i + 1];
    }
    if (only == "floor400") return run_case("floor", icons, 2 * kRows);
    if (only == "table") return cb::run_plain_table(kRows);
    if (only == "memory") return cb::run_board_memory(kRows);
    if (only == "icons") return cb::run_icon_arrival(kRows);
    if (only == "history") return cb::run_history_dialog(kRows);
    if (only == "history_table") return cb::run_history_table(kRows);
    if (only == "icon_memory") return cb::run_icon_memory(kRows);
    if (only == "growth") return cb::run_row_growth(1600, 3200);
    if (!only.empty()) return run_case(only, icons);

    const int runs = quelvar::bench::runs_from(argc, argv, 3);
    quelvar::testing::TempDir folder;
    {
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int qt_argc = 1;
        QGuiApplication qt(qt_argc, argv);
        if (!write_icons(folder.path())) {
            std::fprintf(stderr, "cannot write the icons\n");
            return 1;
        }
    }
    Gathered run;
    for (int round = 0; round < runs; ++round) {
        std::optional<Chain> chain = run_chain(argv[0], kIconCases, folder.path());
        if (!chain) return 1;
        run.icon_chains.push_back(std::move(*chain));
        for (int pair = 0; pair < kFirstDisplaysPerRound; ++pair) {
            if (!(chain = run_chain(argv[0], kFirstDisplayCases, folder.path()))) return 1;
            run.first_chains.push_back(std::move(*chain));
        }
        if (!(chain = run_chain(argv[0], kOwnCases, folder.path()))) return 1;
        run.own.push_back(std::move(*chain));
    }
    print_figures(run, runs);
    return 0;
}
