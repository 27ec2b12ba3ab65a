// The competition history window's first display against a plain Qt table of the same rows: 200
// and 400 submissions (every third one rejected with a reason, every fifth one hidden and
// restorable, some of those with a status line) and a few strikes, each shown in a window over a
// main window of the program's size, offscreen. The figure is the window thread's processor time
// from building the window to its first painted frame; the table's window is built, filled and
// shown the same way. The cases alternate for `--runs N` rounds (7 by default); medians:
//   <rows> rows: history window N ms  plain table N ms  ratio X
//   history 400 rows over 200 rows X
// Then a short history over 400, 800 and 1,600 strikes, which scroll in their own frame, against
// a plain table of the strikes' two lines, the same way:
//   <strikes> strikes: history window N ms  plain table N ms  ratio X     (median of the rounds' ratios)
//   history 1,600 strikes over 400 strikes X
// Then a later refresh of a window already showing 1,600 and of one showing 3,200 rows, every
// title changed (two sets of titles in turn): set_view and the events it leaves, the two windows
// kept open and refreshed in turn for 3 * N rounds, so that a busy machine slows both alike:
//   refresh at 1,600 and 3,200 rows N and N ms, every title changed, R rounds (medians)
//   history refresh 3,200 rows over 1,600 rows X
// Run by hand: build the target quelvar_bench_competition_history.
#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "alternated_runs.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/foundation/fonts.h"

namespace {

namespace ch = quelvar::ui::competition_history;

double thread_cpu_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Everything the window thread has to do before the frame is on screen.
void settle() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// `titles` picks one of two sets of titles: every row's title differs between them.
ch::HistoryView history_view(int rows, int titles = 0) {
    ch::HistoryView view;
    view.texts = {"Competition history", "No competition submissions yet.", "Strikes", "No strikes on your channel.",
                  "Close"};
    for (int i = 0; i < rows; ++i) {
        const std::string id = "sub-" + std::to_string(i);
        const int score = 500 - i + titles * 10000;
        ch::HistoryRowView row{id, QStringLiteral("Triple | %1 pts | Accepted").arg(score), {}, {}, std::nullopt};
        if (i % 3 == 1) {
            row.title = QStringLiteral("Triple | %1 pts | Rejected").arg(score);
            row.rejection_reason = QStringLiteral("Reason: Cutting corners on the second stage of the run");
        }
        if (i % 5 == 2) {
            row.title = QStringLiteral("Joker | %1 pts | Hidden").arg(score);
            row.hidden_reason = QStringLiteral("Video is unavailable");
            row.restore = ch::RestoreControlsView{i % 2 ? QStringLiteral("Restore requested") : QString(),
                                                  i % 2 ? QStringLiteral("Restore requested")
                                                        : QStringLiteral("Request restore"),
                                                  i % 2 == 0};
        }
        view.rows.push_back(row);
    }
    for (int i = 0; i < 5; ++i)
        view.strikes.push_back({"Cutting corners", "active | 2026-11-02 | expires 2027-02-02", i % 2 == 0});
    return view;
}

// The history window as the program opens it: the loading window, then the rows.
double history_case(QWidget& root, const ch::HistoryView& view) {
    const double start = thread_cpu_ms();
    {
        ch::CompetitionHistoryDialog dialog(&root, "Competition history");
        dialog.show_loading(&root);
        dialog.set_view(view, &root);
        settle();
        const double shown = thread_cpu_ms() - start;
        dialog.hide();
        return shown;
    }
}

// A channel with `strikes` strikes under a short history: the strikes scroll in their own frame.
ch::HistoryView strikes_view(int strikes) {
    ch::HistoryView view = history_view(2);
    view.strikes.clear();
    for (int i = 0; i < strikes; ++i) {
        view.strikes.push_back({i % 2 ? QStringLiteral("Implausible physics") : QStringLiteral("Cutting corners"),
                                QStringLiteral("active | 2026-11-%1 | expires 2027-02-02").arg(10 + i % 20),
                                i % 2 == 0});
    }
    return view;
}

// What a plain table shows of the window: the submissions' texts, or the strikes' lines.
std::vector<QStringList> row_texts(const ch::HistoryView& view) {
    std::vector<QStringList> texts;
    for (const ch::HistoryRowView& row : view.rows)
        texts.push_back({row.title, row.rejection_reason, row.hidden_reason,
                         row.restore ? row.restore->button_text : QString()});
    return texts;
}
std::vector<QStringList> strike_texts(const ch::HistoryView& view) {
    std::vector<QStringList> texts;
    for (const ch::StrikeRowView& strike : view.strikes) texts.push_back({strike.reason, strike.meta});
    return texts;
}

// The yardstick: a window of the same size holding a plain table of the same rows' texts.
double table_case(QWidget& root, const std::vector<QStringList>& texts, QSize size) {
    const double start = thread_cpu_ms();
    QDialog window(&root);
    window.setModal(true);
    auto* layout = new QVBoxLayout(&window);
    const int columns = texts.empty() ? 1 : static_cast<int>(texts.front().size());
    auto* table = new QTableWidget(static_cast<int>(texts.size()), columns, &window);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    for (int r = 0; r < table->rowCount(); ++r) {
        const QStringList& row = texts[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns; ++c) table->setItem(r, c, new QTableWidgetItem(row[c]));
    }
    layout->addWidget(table);
    window.resize(size);
    window.show();
    settle();
    const double shown = thread_cpu_ms() - start;
    window.hide();
    return shown;
}

// A window left open on its rows; each refresh shows the other set of titles.
class Refreshed {
public:
    Refreshed(QWidget& root, int rows)
        : root_(root), dialog_(&root, "Competition history"), views_{history_view(rows, 0), history_view(rows, 1)} {
        dialog_.show_loading(&root);
        dialog_.set_view(views_[0], &root);
        settle();
    }
    ~Refreshed() { dialog_.hide(); }

    double refresh() {
        shown_ = 1 - shown_;
        const double start = thread_cpu_ms();
        dialog_.set_view(views_[static_cast<std::size_t>(shown_)], &root_);
        settle();
        return thread_cpu_ms() - start;
    }

private:
    QWidget& root_;
    ch::CompetitionHistoryDialog dialog_;
    std::array<ch::HistoryView, 2> views_;
    int shown_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    std::ignore = quelvar::ui::register_app_fonts();
    quelvar::ui::apply_default_application_font();
    QWidget root;
    root.resize(1450, 900);
    root.show();
    settle();

    const int runs = quelvar::bench::runs_from(argc, argv, 7);
    std::map<int, std::vector<double>> history, table;
    QSize dialog_size;
    for (int round = 0; round < runs + 1; ++round) {
        for (const int rows : {200, 400}) {
            const ch::HistoryView view = history_view(rows);
            if (dialog_size.isEmpty()) {
                ch::CompetitionHistoryDialog sizing(&root, "Competition history");
                sizing.set_view(view, &root);
                dialog_size = sizing.size();
            }
            const double ours = history_case(root, view);
            settle();
            const double plain = table_case(root, row_texts(view), dialog_size);
            settle();
            // The first round warms the caches (fonts, style sheets, glyphs) for both.
            if (round == 0) continue;
            history[rows].push_back(ours);
            table[rows].push_back(plain);
        }
    }
    std::printf("window thread's processor time of the first display, %d rounds (medians)\n", runs);
    for (const int rows : {200, 400}) {
        const double ours = quelvar::bench::median(history[rows]);
        const double plain = quelvar::bench::median(table[rows]);
        std::printf("%d rows: history window %8.1f ms  plain table %7.1f ms  ratio %.2f\n", rows, ours, plain,
                    ours / plain);
    }
    std::printf("history 400 rows over 200 rows %.2f\n",
                quelvar::bench::median(history[400]) / quelvar::bench::median(history[200]));

    // Strikes past the window's bound, at twice and four times the first count.
    std::map<int, std::vector<double>> struck, struck_table;
    for (int round = 0; round < runs + 1; ++round) {
        for (const int strikes : {400, 800, 1600}) {
            const ch::HistoryView view = strikes_view(strikes);
            const double ours = history_case(root, view);
            settle();
            const double plain = table_case(root, strike_texts(view), dialog_size);
            settle();
            if (round == 0) continue;
            struck[strikes].push_back(ours);
            struck_table[strikes].push_back(plain);
        }
    }
    for (const int strikes : {400, 800, 1600}) {
        std::printf("%d strikes: history window %8.1f ms  plain table %7.1f ms  ratio %.2f\n", strikes,
                    quelvar::bench::median(struck[strikes]), quelvar::bench::median(struck_table[strikes]),
                    quelvar::bench::median_ratio(struck[strikes], struck_table[strikes]));
    }
    std::printf("history 1,600 strikes over 400 strikes %.2f\n",
                quelvar::bench::median(struck[1600]) / quelvar::bench::median(struck[400]));

    std::map<int, std::vector<double>> refreshes;
    {
        Refreshed small(root, 1600);
        Refreshed large(root, 3200);
        // The first round lays out both title sets once.
        for (int round = 0; round < 3 * runs + 1; ++round) {
            const double at_small = small.refresh();
            const double at_large = large.refresh();
            if (round == 0) continue;
            refreshes[1600].push_back(at_small);
            refreshes[3200].push_back(at_large);
        }
    }
    const double small_ms = quelvar::bench::median(refreshes[1600]);
    const double large_ms = quelvar::bench::median(refreshes[3200]);
    std::printf("refresh at 1,600 and 3,200 rows %.2f and %.2f ms, every title changed, %d rounds (medians)\n",
                small_ms, large_ms, 3 * runs);
    std::printf("history refresh 3,200 rows over 1,600 rows %.2f\n", large_ms / small_ms);
    return 0;
}
