#pragma once
// How the board's later refresh grows with its rows: the real board on the heavy career (a
// backend may send thousands of rows, the board asks for 200), switched between `fewer` and
// `more` rows in alternating rounds in one process, each size shown and warmed, then refreshed
// with nothing changed and with one row changed each time (its points): the window thread's
// processor time of each refresh and the events it leaves. Prints, for the parent process,
// `value rows<n>_same_ms` and `value rows<n>_changed_ms` for either size (the medians of the
// rounds' medians) and `value growth_same_ratio` and `growth_changed_ratio` (the medians of the
// rounds' ratios of `more` over `fewer`).

namespace quelvar::bench::competition_board {

int run_row_growth(int fewer, int more);

}  // namespace quelvar::bench::competition_board
