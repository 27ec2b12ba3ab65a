#pragma once
// What the competition board's benchmark cases share: the window thread's processor time, the
// process's resident memory, the board's rows, and Qt's events run until a change is painted.
// The reference cases (a plain Qt table of the same rows, the history dialog and its plain
// table) and the board's memory and icon-arrival cases live in competition_board_cases.cpp;
// each prints `value <name> <number>` lines for the parent process.
#include <time.h>

#include <cstdio>
#include <string>

#include <QObject>

#include <nlohmann/json.hpp>

class QWidget;

namespace quelvar::bench::competition_board {

inline double thread_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process's resident memory now (not its peak).
double resident_mb();

inline void print_value(const char* name, double value) {
    std::printf("value %s %.3f\n", name, value);
    std::fflush(stdout);
}

// One leaderboard row of the backend's; with `icon`, one that shows its channel's icon.
nlohmann::ordered_json board_row(int i, bool icon);

// Counts the paints of `scope` and of the widgets inside it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* scope);
    ~PaintWatch() override;
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* scope_;
    int paints_ = 0;
};

// Runs Qt's events until `watch` has seen a paint since `paints_before` and a few rounds after it
// paint nothing more (or until nothing comes at all).
void settle_painted(const PaintWatch& watch, int paints_before);

// The cases; each returns the process's exit status.
int run_plain_table(int rows);
int run_history_dialog(int rows);
int run_history_table(int rows);
int run_board_memory(int rows);
int run_icon_arrival(int rows);

}  // namespace quelvar::bench::competition_board
