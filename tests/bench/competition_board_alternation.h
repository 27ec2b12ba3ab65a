#pragma once
// Later refreshes of one board in two states, timed in alternating rounds in one process. A
// process runs all its refreshes fast or all of them slow, by as much as twice, whatever it
// does: a ratio of two processes' figures takes one process's luck, while two states timed in
// the same process share it. Each round enters the base state, then the other; each is shown
// (painted) and warmed by a few refreshes before its own are timed, so that what the switch
// itself costs (the rows written again, their repaint) stays out of the figures.
#include <functional>
#include <string>
#include <vector>

namespace quelvar::bench::competition_board {

struct Board;

// The window thread's time of one refresh of what `board.rows` holds, and of the events it
// leaves (the repaint of what changed).
double timed_refresh(Board& board);

// The median of `count` timed refreshes, `before()` run ahead of each outside the timing.
double median_refresh(Board& board, int count, const std::function<void()>& before = {});

// Each round's figure of either state: the median of its timed refreshes in that round.
struct Alternation {
    std::vector<double> base_ms;
    std::vector<double> other_ms;
    double ratio() const;
    // Prints `value <name>_base_ms`, `<name>_other_ms` (the medians of the rounds' figures) and
    // `<name>_ratio` (the median of the rounds' ratios) for the parent process.
    void print(const std::string& name) const;
};

// `rounds` rounds of `enter_base()` then `enter_other()`, each of which puts the board in its
// state and shows it; in each state, one figure per entry of `measures`: timed refreshes with
// that entry run ahead of each (an empty one: nothing changes between them).
std::vector<Alternation> alternate_refreshes(Board& board, int rounds, const std::function<void()>& enter_base,
                                             const std::function<void()>& enter_other,
                                             const std::vector<std::function<void()>>& measures);

// The same with nothing changed between the timed refreshes.
Alternation alternate_refreshes(Board& board, int rounds, const std::function<void()>& enter_base,
                                const std::function<void()>& enter_other);

}  // namespace quelvar::bench::competition_board
