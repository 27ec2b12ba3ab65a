#pragma once
// How the board's later refresh grows with its rows: the real board on the heavy career with
// `rows` rows (a backend may send thousands, the board asks for 200), shown once, then refreshed
// with nothing changed and with one row changed each time (its points), the window thread's
// processor time of each refresh and the events it leaves, the median of many. Prints
// `value rows<rows>_same_ms` and `value rows<rows>_changed_ms` for the parent process.

namespace quelvar::bench::competition_board {

int run_row_growth(int rows);

}  // namespace quelvar::bench::competition_board
