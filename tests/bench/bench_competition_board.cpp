// The competition board with a full page of channel icons against the same board with the
// shipped avatars: two hundred rows (the board's default limit) whose icons are cached as
// 1,024-pixel JPEG files, then as PNG files, against a floor of the same rows without icons. The
// screen and its presenter are the real ones, in the real main window, offscreen.
//
// Each case runs in a process of its own (the program runs itself with `--case`), so that each
// has its own peak of resident memory; the cases alternate for `--runs N` rounds (3 by default).
// A fourth case, "heavy", is the floor's rows on a heavy career (every preset and its co-op
// record with a long history in every spin mode): what the board reads of the career per refresh.
// Figures, as medians over the rounds:
// - the window thread's processor time of the first refresh: the refresh itself and everything
//   the thread does until every row shows its picture (the icons' arrival included) and the
//   board is painted;
// - that of a later refresh, once everything is shown;
// - the process's peak resident memory.
// Printed with each icon case's ratio to the floor:
//   first refresh ratio X / later refresh ratio X / peak rss over floor N MB
// and for the heavy career:
//   heavy career first display ratio to a plain table X   its first display over the table's
//   heavy career refresh ratio to the empty career X       its later refresh over the floor's
// And, in the same run, against references of plain Qt tables of the same rows (200 rows of 9
// columns with a 24-pixel picture each, in a window of the board's size, shown):
//   first display ratio to a plain table X        the floor's first display (painted) over the table's
//   400 rows over 200 rows X                      the floor's first display at 400 rows over 200
//   held by 200 rows N MB                         resident memory of the board at 200 rows over empty
//   after shrinking to 1 row N MB over the empty board
//   longest window stall while 200 icons arrive N ms   the window thread's longest run between two
//                                                 ticks of a 1 ms timer while the icons are downloaded
//                                                 from the stand-in backend over loopback and shown
//   memory after 200 icons and the board back to 1 row N MB over before   resident memory once
//                                                 200 1,024-pixel PNG icons came from the stand-in
//                                                 backend, were shown, and every icon worker ended
//   history dialog first display ratio to a plain table X   200 history rows through set_view
//   board paints during first display N           the fewest paints of the board's rows seen in
//                                                 the first display of any case (the window is
//                                                 measured uncovered: 0 would be a display unseen)
//   refresh 3,200 rows over 1,600 rows X          a later refresh with nothing changed, on the
//                                                 heavy career, at 3,200 rows over 1,600
//   one changed row 3,200 rows over 1,600 rows X  the same with one row's points changed each time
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
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include "alternated_runs.h"
#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "bench_window.h"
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

constexpr int kRows = 200;
constexpr int kIconSide = 1024;
const std::array<std::string, 4> kCases = {"floor", "jpeg", "png", "heavy"};
// The cases that print `value` lines: the floor at twice the rows, the references, the memory,
// the icons' arrival and the board's growth past the rows it asks for.
const std::array<std::string, 9> kValueCases = {"floor400",    "table",    "memory",  "icons",   "history",
                                                "history_table", "icon_memory", "rows1600", "rows3200"};

struct Figures {
    double first_ms = 0;
    double later_ms = 0;
    double peak_mb = 0;
    int decodes = 0;
};

// One case in this process: the window, the rows (and their icons copied from `icons`), the two
// refreshes. The figures go to standard output as one line.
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
        std::vector<double> later;
        for (int round = 0; round < 21; ++round) {
            const double start = thread_cpu_ms();
            parts.presenter->refresh_leaderboard();
            QCoreApplication::processEvents();
            later.push_back(thread_cpu_ms() - start);
        }
        figures.later_ms = quelvar::bench::median(later);
        figures.decodes = app.profile.channel_icons.decodes_requested() - decodes_before;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        figures.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        if (row_count != kRows) cb::print_value("floor400_first_ms", figures.first_ms);
        std::printf("figures %s %.3f %.3f %.2f %d\n", which.c_str(), figures.first_ms, figures.later_ms,
                    figures.peak_mb, figures.decodes);
        std::fflush(stdout);
        status = 0;
    }
    return status;
}

// Runs this program on one case and reads its figures line.
std::optional<Figures> run_child(const char* self, const std::string& which, const fs::path& icons,
                                 std::map<std::string, std::vector<double>>& values) {
    const std::string command =
        std::string("\"") + self + "\" --case " + which + " --icons \"" + icons.string() + "\" 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    std::optional<Figures> figures;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), out)) {
        char name[32] = {};
        Figures read;
        double value = 0;
        if (std::sscanf(line.data(), "value %31s %lf", name, &value) == 2) {
            values[name].push_back(value);
            figures = figures.value_or(Figures{});
            continue;
        }
        if (std::sscanf(line.data(), "figures %31s %lf %lf %lf %d", name, &read.first_ms, &read.later_ms, &read.peak_mb,
                        &read.decodes) == 5)
            figures = read;
    }
    if (::pclose(out) != 0) return std::nullopt;
    return figures;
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
    if (only == "rows1600") return cb::run_row_growth(1600);
    if (only == "rows3200") return cb::run_row_growth(3200);
    if (!only.empty()) return run_case(only, icons);

    const int runs = quelvar::bench::runs_from(argc, argv, 3);
    quelvar::testing::TempDir folder;
    {
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int qt_argc = 1;
        QGuiApplication qt(qt_argc, argv);
        for (int i = 0; i < kRows; ++i) {
            for (const auto& [ending, format] : {std::pair{"jpeg", "JPEG"}, std::pair{"png", "PNG"}}) {
                const QByteArray bytes = cb::channel_icon(i, format);
                QFile file(QString::fromStdString((folder.path() / (std::to_string(i) + "." + ending)).string()));
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                    std::fprintf(stderr, "cannot write the icons\n");
                    return 1;
                }
            }
        }
    }
    std::map<std::string, std::vector<Figures>> series;
    std::map<std::string, std::vector<double>> values;
    for (int round = 0; round < runs; ++round) {
        for (const std::string& which : kCases) {
            const std::optional<Figures> figures = run_child(argv[0], which, folder.path(), values);
            if (!figures) {
                std::fprintf(stderr, "the %s case failed\n", which.c_str());
                return 1;
            }
            series[which].push_back(*figures);
        }
        for (const std::string& which : kValueCases) {
            if (!run_child(argv[0], which, folder.path(), values)) {
                std::fprintf(stderr, "the %s case failed\n", which.c_str());
                return 1;
            }
        }
    }
    const auto value_of = [&](const std::string& name) { return quelvar::bench::median(values[name]); };
    const auto median_of = [&](const std::string& which, double Figures::*field) {
        std::vector<double> values;
        for (const Figures& each : series[which]) values.push_back(each.*field);
        return quelvar::bench::median(values);
    };
    std::printf("%d rows, icons of %d pixels a side, %d rounds (medians)\n", kRows, kIconSide, runs);
    for (const std::string& which : kCases) {
        std::printf("%-5s first refresh %8.1f ms  later refresh %7.2f ms  peak rss %7.1f MB  decodes %d\n",
                    which.c_str(), median_of(which, &Figures::first_ms), median_of(which, &Figures::later_ms),
                    median_of(which, &Figures::peak_mb), series[which].back().decodes);
    }
    for (const std::string& which : {std::string("jpeg"), std::string("png")}) {
        std::printf("%s: first refresh ratio %.2f\n", which.c_str(),
                    median_of(which, &Figures::first_ms) / median_of("floor", &Figures::first_ms));
        std::printf("%s: later refresh ratio %.2f\n", which.c_str(),
                    median_of(which, &Figures::later_ms) / median_of("floor", &Figures::later_ms));
        std::printf("%s: peak rss over floor %.1f MB\n", which.c_str(),
                    median_of(which, &Figures::peak_mb) - median_of("floor", &Figures::peak_mb));
    }
    const double floor_first = median_of("floor", &Figures::first_ms);
    std::printf("heavy career first display ratio to a plain table %.2f\n",
                median_of("heavy", &Figures::first_ms) / value_of("table_first_ms"));
    std::printf("heavy career refresh ratio to the empty career %.2f\n",
                median_of("heavy", &Figures::later_ms) / median_of("floor", &Figures::later_ms));
    std::printf("plain table first display %.1f ms, floor at %d rows %.1f ms\n", value_of("table_first_ms"), 2 * kRows,
                value_of("floor400_first_ms"));
    std::printf("first display ratio to a plain table %.2f\n", floor_first / value_of("table_first_ms"));
    std::printf("400 rows over 200 rows %.2f\n", value_of("floor400_first_ms") / floor_first);
    std::printf("held by 200 rows %.1f MB\n", value_of("memory_full_mb") - value_of("memory_empty_mb"));
    std::printf("after shrinking to 1 row %.1f MB over the empty board\n",
                value_of("memory_shrunk_mb") - value_of("memory_empty_mb"));
    std::printf("longest window stall while 200 icons arrive %.1f ms (%.0f icons downloaded)\n",
                value_of("icon_stall_ms"), value_of("icon_downloads"));
    std::printf("memory after %d icons and the board back to 1 row %.1f MB over before (peak %.1f MB)\n", kRows,
                value_of("icon_memory_after_mb") - value_of("icon_memory_before_mb"), value_of("icon_memory_peak_mb"));
    std::printf("history dialog first display %.1f ms, its plain table %.1f ms\n", value_of("history_first_ms"),
                value_of("history_table_first_ms"));
    std::printf("history dialog first display ratio to a plain table %.2f\n",
                value_of("history_first_ms") / value_of("history_table_first_ms"));
    std::printf("refresh at 1,600 and 3,200 rows %.2f and %.2f ms, one changed row %.2f and %.2f ms\n",
                value_of("rows1600_same_ms"), value_of("rows3200_same_ms"), value_of("rows1600_changed_ms"),
                value_of("rows3200_changed_ms"));
    std::printf("refresh 3,200 rows over 1,600 rows %.2f\n", value_of("rows3200_same_ms") / value_of("rows1600_same_ms"));
    std::printf("one changed row 3,200 rows over 1,600 rows %.2f\n",
                value_of("rows3200_changed_ms") / value_of("rows1600_changed_ms"));
    const std::vector<double>& paints = values["first_display_paints"];
    std::printf("board paints during first display %.0f\n",
                paints.empty() ? 0.0 : *std::min_element(paints.begin(), paints.end()));
    return 0;
}
