#include "competition_board_row_growth.h"

#include <cstdio>
#include <string>
#include <vector>

#include "alternated_runs.h"
#include "app/hub/quelvar_app.h"
#include "competition_board_alternation.h"
#include "competition_board_cases.h"
#include "heavy_career.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::bench::competition_board {

namespace {

// Enough rounds that the median of their ratios outvotes those that a burst of the machine's
// other work fell into; a round of both sizes costs about 0.2 s.
constexpr int kRounds = 11;

nlohmann::ordered_json board_rows(int count) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i) rows.push_back(board_row(i, false));
    return rows;
}

}  // namespace

int run_row_growth(int fewer, int more) {
    quelvar::config::override_competition_enabled_for_test(true);
    CaseApp args;
    QApplication qt(args.argc, args.argv);
    Board board;
    if (!board.open()) return 1;
    quelvar::bench::career_records::install_heavy_career(*board.window.app);
    const nlohmann::ordered_json fewer_rows = board_rows(fewer);
    const nlohmann::ordered_json more_rows = board_rows(more);
    bool shown_all = true;
    // Each switch shows the size's rows as they were made: a row changed in its last round is
    // written back then, outside the timing.
    const auto enter = [&](const nlohmann::ordered_json& rows) {
        return [&board, &rows, &shown_all] {
            board.show(rows);
            shown_all = shown_all && board.parts.screen->shown_rows() == static_cast<int>(rows.size());
        };
    };
    int changes = 0;
    // A row further down each time, its points one more: its rank stays.
    const auto change_one_row = [&] {
        nlohmann::ordered_json& row = board.rows[static_cast<std::size_t>((changes++ * 97) % board.rows.size())];
        row["score"] = row["score"].get<int>() + 1;
    };
    const std::vector<Alternation> figures =
        alternate_refreshes(board, kRounds, enter(fewer_rows), enter(more_rows), {nullptr, change_one_row});
    if (!shown_all) {
        std::fprintf(stderr, "the board did not show all of its %d or %d rows\n", fewer, more);
        return 1;
    }
    const Alternation& same = figures[0];
    const Alternation& changed = figures[1];
    for (const auto& [count, ms] : {std::pair{fewer, &Alternation::base_ms}, std::pair{more, &Alternation::other_ms}}) {
        const std::string name = "rows" + std::to_string(count);
        print_value((name + "_same_ms").c_str(), quelvar::bench::median(same.*ms));
        print_value((name + "_changed_ms").c_str(), quelvar::bench::median(changed.*ms));
    }
    print_value("growth_same_ratio", same.ratio());
    print_value("growth_changed_ratio", changed.ratio());
    return 0;
}

}  // namespace quelvar::bench::competition_board
