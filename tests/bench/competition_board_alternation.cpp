#include "competition_board_alternation.h"

#include <QCoreApplication>

#include "alternated_runs.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "competition_board_cases.h"

namespace quelvar::bench::competition_board {

namespace {

// The first refreshes after a switch may still meet what it left (the last of its events, the
// other state's rows in the processor's caches): they are not timed.
constexpr int kWarmRefreshes = 3;
// Each takes a millisecond or so, and the hub's own timers (the dispatch pump, the start's
// checks) fall into some of them: the median of several.
constexpr int kTimedRefreshes = 7;

// The state `enter()` puts the board in, warmed, and one figure per measure.
void timed_round(Board& board, const std::function<void()>& enter, const std::vector<std::function<void()>>& measures,
                 std::vector<Alternation>& figures, std::vector<double> Alternation::*state) {
    enter();
    for (int i = 0; i < kWarmRefreshes; ++i) timed_refresh(board);
    for (std::size_t m = 0; m < measures.size(); ++m)
        (figures[m].*state).push_back(median_refresh(board, kTimedRefreshes, measures[m]));
}

}  // namespace

double timed_refresh(Board& board) {
    const double start = thread_cpu_ms();
    board.parts.presenter->refresh_leaderboard();
    QCoreApplication::processEvents();
    return thread_cpu_ms() - start;
}

double median_refresh(Board& board, int count, const std::function<void()>& before) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        if (before) before();
        times.push_back(timed_refresh(board));
    }
    return quelvar::bench::median(times);
}

double Alternation::ratio() const { return quelvar::bench::median_ratio(other_ms, base_ms); }

void Alternation::print(const std::string& name) const {
    print_value((name + "_base_ms").c_str(), quelvar::bench::median(base_ms));
    print_value((name + "_other_ms").c_str(), quelvar::bench::median(other_ms));
    print_value((name + "_ratio").c_str(), ratio());
}

std::vector<Alternation> alternate_refreshes(Board& board, int rounds, const std::function<void()>& enter_base,
                                             const std::function<void()>& enter_other,
                                             const std::vector<std::function<void()>>& measures) {
    std::vector<Alternation> figures(measures.size());
    for (int round = 0; round < rounds; ++round) {
        timed_round(board, enter_base, measures, figures, &Alternation::base_ms);
        timed_round(board, enter_other, measures, figures, &Alternation::other_ms);
    }
    return figures;
}

Alternation alternate_refreshes(Board& board, int rounds, const std::function<void()>& enter_base,
                                const std::function<void()>& enter_other) {
    return alternate_refreshes(board, rounds, enter_base, enter_other, {std::function<void()>()}).front();
}

}  // namespace quelvar::bench::competition_board
