#include "competition_board_row_growth.h"

#include <cstdio>
#include <string>
#include <vector>

#include "alternated_runs.h"
#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "competition_board_cases.h"
#include "heavy_career.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::bench::competition_board {

namespace {

// The window thread's time of one refresh of what `board.rows` holds, and of the events it
// leaves (the repaint of what changed).
double timed_refresh(Board& board) {
    const double start = thread_cpu_ms();
    board.parts.presenter->refresh_leaderboard();
    QCoreApplication::processEvents();
    return thread_cpu_ms() - start;
}

}  // namespace

int run_row_growth(int rows) {
    quelvar::config::override_competition_enabled_for_test(true);
    CaseApp args;
    QApplication qt(args.argc, args.argv);
    Board board;
    if (!board.open()) return 1;
    quelvar::bench::career_records::install_heavy_career(*board.window.app);
    nlohmann::ordered_json full = nlohmann::ordered_json::array();
    for (int i = 0; i < rows; ++i) full.push_back(board_row(i, false));
    board.show(full);
    if (board.parts.screen->shown_rows() != rows) {
        std::fprintf(stderr, "the board shows %d of %d rows\n", board.parts.screen->shown_rows(), rows);
        return 1;
    }
    // Many rounds: the hub's own timers land in some of them.
    constexpr int kRounds = 31;
    std::vector<double> same;
    std::vector<double> changed;
    for (int round = 0; round < kRounds; ++round) same.push_back(timed_refresh(board));
    for (int round = 0; round < kRounds; ++round) {
        // A row further down each time, its points one more: its rank stays.
        nlohmann::ordered_json& row = board.rows[static_cast<std::size_t>((round * 97) % rows)];
        row["score"] = row["score"].get<int>() + 1;
        changed.push_back(timed_refresh(board));
    }
    const std::string name = "rows" + std::to_string(rows);
    print_value((name + "_same_ms").c_str(), quelvar::bench::median(same));
    print_value((name + "_changed_ms").c_str(), quelvar::bench::median(changed));
    return 0;
}

}  // namespace quelvar::bench::competition_board
