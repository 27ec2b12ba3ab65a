#pragma once
// What the competition board's benchmark cases share: the window thread's processor time, the
// process's resident memory, the board's rows and channel icons, the real main window on the
// competition screen, and Qt's events run until a change is painted.
// The reference cases (a plain Qt table of the same rows, the history dialog and its plain
// table) and the board's memory and icon-arrival cases live in competition_board_cases.cpp;
// each prints `value <name> <number>` lines for the parent process.
#include <time.h>

#include <cstdio>
#include <string>

#include <QApplication>
#include <QByteArray>
#include <QObject>

#include <nlohmann/json.hpp>

#include "app/screens/competition/competition_screen_factory.h"
#include "bench_window.h"
#include "config/competition_gate.h"
#include "stand_in_backend.h"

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

// A channel's icon as channels serve it, 1,024 pixels a side, in `format` ("JPEG" or "PNG"): a
// disc on a shaded ground, its colours from `i`.
QByteArray channel_icon(int i, const char* format);

// `backend` answers every channel icon's download with channel_icon(0, format).
void serve_channel_icons(quelvar::testing::StandInBackend& backend, const char* format);

// The Qt application's arguments for one case, offscreen unless told otherwise.
struct CaseApp {
    int argc = 1;
    char name[40] = "quelvar_bench_competition_board";
    char* argv[2] = {name, nullptr};
    CaseApp();
};

// The real main window on the competition screen, uncovered, whose rows come from `rows` (the
// backend is not asked for them).
struct Board {
    quelvar::bench::BenchWindow window{{"avatars", "insignia"}};
    quelvar::app::competition_screen::CompetitionScreenParts parts;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();

    bool open();
    // The rows shown and painted.
    void show(nlohmann::ordered_json shown);
    bool every_icon_shown() const;
    // Channel icons are asked of `backend`.
    void use_backend(const quelvar::testing::StandInBackend& backend);
};

// The board of a case whose channel icons come from the stand-in backend, served in `format`:
// `body(board, backend)` gives the case's exit status. The board ends before the backend.
template <class Body>
int with_served_board(const char* format, Body body) {
    quelvar::config::override_competition_enabled_for_test(true);
    CaseApp args;
    QApplication qt(args.argc, args.argv);
    quelvar::testing::StandInBackend backend;
    serve_channel_icons(backend, format);
    int status = 1;
    {
        Board board;
        if (!board.open()) return 1;
        board.use_backend(backend);
        status = body(board, backend);
    }
    backend.stop();
    return status;
}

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
