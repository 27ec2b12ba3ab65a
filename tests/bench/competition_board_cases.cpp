/*
 * Fills the real competition screen, the history dialog or a plain Qt table with generated rows
 * and prints what the change cost in window-thread processor time or resident memory. On the
 * board, `Board::show` stores the rows in `rows`, and the hook set by `Board::open` hands them to
 * the presenter as it refreshes, so `open` must have succeeded before `show`. Timed fills run from
 * a clock reading until `settle_painted` finds that the painting counted by `PaintWatch` has
 * stopped, which puts layout and repaint inside the figure. Icon arrival is measured differently,
 * by the gaps between ticks of a timer while downloads come in.
 */
#include "competition_board_cases.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "bench_window.h"
#include "config/competition_gate.h"
#include "stand_in_backend.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/foundation/theme.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::bench::competition_board {

namespace {

using nlohmann::ordered_json;
namespace cs = quelvar::app::competition_screen;
namespace ch = quelvar::ui::competition_history;

// Shared by the board, the plain table of the same rows and the dialog's parent window, so that
// their figures are for windows of one size.
constexpr QSize kWindow(1450, 900);

// A plain table in a window of `size`, shown and idle; `fill` then fills it while timed.
template <class Fill>
int time_plain_table(QSize size, int columns, const char* value_name, Fill fill) {
    // Declared ahead of `qt` because QApplication keeps references to argc and argv for its whole
    // life, and because the platform variable must be set before Qt reads it.
    CaseApp args;
    QApplication qt(args.argc, args.argv);
    QMainWindow window;
    window.resize(size);
    auto* table = new QTableWidget(0, columns, &window);
    window.setCentralWidget(table);
    window.show();
    // Lets the empty window finish showing first, so its own first paints stay out of the figure.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Made after those paints, the watch starts at zero, which is why `settle_painted` below is
    // given 0.
    const PaintWatch watch(table->viewport());
    const double start = thread_cpu_ms();
    fill(*table);
    settle_painted(watch, 0);
    print_value(value_name, thread_cpu_ms() - start);
    return 0;
}

}  // namespace

CaseApp::CaseApp() {
    // A platform already set in the environment wins, so a case can still be run on a visible
    // display.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool Board::open() {
    window.root->resize(kWindow);
    window.root->show();
    window.app->select_main_menu_mode("competition");
    window.wait_uncovered();
    parts = cs::find_competition_screen(window.root);
    if (!parts.presenter) {
        std::fprintf(stderr, "the competition screen was not built\n");
        return false;
    }
    // The lambda holds `this` and returns a copy of `rows` as they are at the time of the call, so
    // the board has to stay where it is while the presenter can refresh.
    parts.presenter->hooks().get_visible_competition_records = [this] { return rows; };
    parts.presenter->hooks().refresh_competition_leaderboard = [](bool) {};
    return true;
}

void Board::show(ordered_json shown) {
    // Stored before the refresh, since the presenter reads the rows back through the hook during
    // it.
    rows = std::move(shown);
    const PaintWatch watch(parts.screen->rows_table()->viewport());
    parts.presenter->refresh_leaderboard();
    settle_painted(watch, 0);
}

bool Board::every_icon_shown() const {
    const auto& shown = parts.screen->view().table.rows;
    // A table that has not caught up with `rows` counts as not shown; with both empty the answer
    // is true.
    if (shown.size() != rows.size()) return false;
    return std::all_of(shown.begin(), shown.end(), [](const auto& row) { return row.avatar_key.starts_with("icon:"); });
}

void Board::use_backend(const quelvar::testing::StandInBackend& backend) {
    quelvar::competition::BackendClient client;
    client.config.url = backend.url();
    client.config.publishable_key = quelvar::testing::StandInBackend::DEFAULT_KEY;
    client.config.youtube_proxy_enabled = true;
    window.app->competition.competition_backend_client = client;
}

// The hues wrap at 360: for i = 10 the ground runs from 370 % 360 = 10 to 490 % 360 = 130, and the
// disc takes 530 % 360 = 170. The same `i` and format always draw the same picture.
QByteArray channel_icon(int i, const char* format) {
    constexpr int side = 1024;
    QImage image(side, side, QImage::Format_RGB32);
    QLinearGradient ground(0, 0, side, side);
    ground.setColorAt(0, QColor::fromHsv((i * 37) % 360, 180, 230));
    ground.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(image.rect(), ground);
    painter.setBrush(QColor::fromHsv((i * 53) % 360, 220, 250));
    painter.setPen(QPen(Qt::white, 24));
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), side / 3.0, side / 3.0);
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is written at quality 90; -1 leaves any other format at Qt's default.
    image.save(&buffer, format, std::string_view(format) == "JPEG" ? 90 : -1);
    return bytes;
}

void serve_channel_icons(quelvar::testing::StandInBackend& backend, const char* format) {
    quelvar::testing::ScriptedAnswer icon;
    icon.body = channel_icon(0, format).toStdString();
    icon.content_type = std::string_view(format) == "JPEG" ? "image/jpeg" : "image/png";
    backend.script("GET", "/functions/v1/youtube-channel-avatar", icon);
}

// The first two fields of statm are total and resident size in pages, so 25,600 resident pages of
// 4,096 bytes give 100 MB. If the file can't be read, the result is 0.
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Ids differ by `i` and scores fall by one a row, so rows built in order are already ranked: row 3
// has 497 points, 0 restarts and 2703 seconds.
ordered_json board_row(int i, bool icon) {
    const std::string n = std::to_string(i);
    ordered_json row = {{"id", "s" + n},
                        {"youtube_channel_id", "UCbench" + n},
                        {"youtube_channel_title", "Channel number " + n},
                        {"score", 500 - i},
                        {"restarts", i % 3},
                        {"time_seconds", 2700.0 + i},
                        {"video_url", "https://youtu.be/v" + n},
                        {"status", "accepted"}};
    if (icon) {
        row["public_avatar_source"] = "youtube_icon";
        row["youtube_channel_thumbnail_url"] = "https://yt3.example/" + n + ".jpg";
    }
    return row;
}

// The filter sits on the application rather than on `scope`, so widgets created inside the scope
// later are counted too. QApplication and `scope` must both outlive the watch.
PaintWatch::PaintWatch(QWidget* scope) : scope_(scope) { qApp->installEventFilter(this); }
PaintWatch::~PaintWatch() { qApp->removeEventFilter(this); }

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == scope_ || scope_->isAncestorOf(widget)) ++paints_;
    }
    // Watching only: false lets the event go on to its widget.
    return false;
}

// Three rounds in a row without a paint end the wait, and a new paint sets the count back to 0.
// Quiet rounds count only once a paint beyond `paints_before` has been seen, so a change that
// paints nothing runs through all 2000 rounds.
void settle_painted(const PaintWatch& watch, int paints_before) {
    int quiet = 0;
    for (int round = 0; round < 2000 && quiet < 3; ++round) {
        const int before = watch.paints();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.paints() > paints_before && watch.paints() == before) ++quiet;
        if (watch.paints() != before) quiet = 0;
    }
}

int run_plain_table(int rows) {
    return time_plain_table(kWindow, 9, "table_first_ms", [rows](QTableWidget& table) {
        QPixmap picture(24, 24);
        picture.fill(QColor("#5d6d7e"));
        const QIcon icon(picture);
        table.setIconSize(QSize(24, 24));
        // The rows must exist before the items are set, as QTableWidget drops an item for a cell
        // outside its range.
        table.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            // Building the row's JSON and texts is part of the timed fill. Row 75, for one, shows
            // place 76 and the time 45:15.000.
            const ordered_json row = board_row(r, false);
            const QString texts[] = {QString::number(r + 1),
                                     QString(),
                                     QString::fromStdString(row["youtube_channel_title"].get<std::string>()),
                                     QString::number(row["score"].get<int>()),
                                     QString::number(row["restarts"].get<int>()),
                                     QStringLiteral("45:%1.000").arg(r % 60, 2, 10, QChar('0')),
                                     QStringLiteral("\u2610"),
                                     QStringLiteral("Watch"),
                                     QStringLiteral("Report")};
            for (int c = 0; c < 9; ++c) {
                auto* item = new QTableWidgetItem(texts[c]);
                if (c == 1) item->setIcon(icon);
                // The table takes ownership of the item.
                table.setItem(r, c, item);
            }
        }
    });
}

namespace {

// The remainders mix the row shapes: row 0 is hidden with a restore button, row 1 accepted with a
// rejection reason, row 2 has neither, and row 6 has both reasons and the button.
ch::HistoryView history_view(int rows) {
    ch::HistoryView view;
    view.texts = {"Competition history", "No submissions yet.", "Strikes", "No strikes.", "Close"};
    for (int i = 0; i < rows; ++i) {
        ch::HistoryRowView row;
        row.submission_id = "sub-" + std::to_string(i);
        row.title = QStringLiteral("Joker | %1 pts | %2").arg(500 - i).arg(i % 3 ? "accepted" : "hidden");
        if (i % 5 == 1) row.rejection_reason = QStringLiteral("Reason: the video does not show the whole race.");
        if (i % 3 == 0) {
            row.hidden_reason = QStringLiteral("Hidden: reported by other players.");
            row.restore = ch::RestoreControlsView{QString(), QStringLiteral("Restore"), true};
        }
        view.rows.push_back(std::move(row));
    }
    view.strikes.push_back({QStringLiteral("Cutting corners"), QStringLiteral("active | 2025-03-01"), true});
    return view;
}

}  // namespace

int run_history_dialog(int rows) {
    CaseApp args;
    QApplication qt(args.argc, args.argv);
    QMainWindow root;
    root.resize(kWindow);
    root.show();
    // Built before the clock starts, so the dialog's figure holds only `set_view` and the painting
    // after it.
    const ch::HistoryView view = history_view(rows);
    ch::CompetitionHistoryDialog dialog(&root, view.texts.title);
    // The dialog is already open and painted in its loading state when timing begins, which keeps
    // the cost of opening it out.
    dialog.show_loading(&root);
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const PaintWatch watch(&dialog);
    const int before = watch.paints();
    const double start = thread_cpu_ms();
    dialog.set_view(view, &root);
    settle_painted(watch, before);
    print_value("history_first_ms", thread_cpu_ms() - start);
    return 0;
}

int run_history_table(int rows) {
    const QSize size(quelvar::ui::theme::scale(ch::LIST_WIDTH + 32), quelvar::ui::theme::scale(ch::MAX_HEIGHT));
    return time_plain_table(size, 4, "history_table_first_ms", [rows](QTableWidget& table) {
        // Unlike in the dialog's case, the view is built inside the timed fill.
        const ch::HistoryView view = history_view(rows);
        table.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            const ch::HistoryRowView& row = view.rows[static_cast<std::size_t>(r)];
            // A row without restore controls gets an empty last cell.
            const QString texts[] = {row.title, row.rejection_reason, row.hidden_reason,
                                     row.restore ? row.restore->button_text : QString()};
            for (int c = 0; c < 4; ++c) table.setItem(r, c, new QTableWidgetItem(texts[c]));
        }
    });
}

int run_board_memory(int rows) {
    // Set before the board is built, so the main window starts with the competition enabled.
    quelvar::config::override_competition_enabled_for_test(true);
    CaseApp args;
    QApplication qt(args.argc, args.argv);
    Board board;
    if (!board.open()) return 1;
    // The baseline is taken with the screen open and showing no rows, so the later figures differ
    // from it by what rows add.
    board.show(ordered_json::array());
    const double empty = resident_mb();
    ordered_json full = ordered_json::array();
    for (int i = 0; i < rows; ++i) full.push_back(board_row(i, false));
    board.show(full);
    const double held = resident_mb();
    // `full` lives until the function returns, so its JSON counts in both the full and the shrunk
    // figure; only the board's own copy is replaced here.
    board.show(ordered_json::array({full[0]}));
    const double shrunk = resident_mb();
    // The shrunk figure means something only if the screen really went down to one row.
    if (board.parts.screen->shown_rows() != 1) {
        std::fprintf(stderr, "the board did not shrink\n");
        return 1;
    }
    print_value("memory_empty_mb", empty);
    print_value("memory_full_mb", held);
    print_value("memory_shrunk_mb", shrunk);
    return 0;
}

int run_icon_arrival(int rows) {
    return with_served_board("JPEG", [rows](Board& board, quelvar::testing::StandInBackend& backend) {
        ordered_json full = ordered_json::array();
        for (int i = 0; i < rows; ++i) full.push_back(board_row(i, true));
        // The first display queues every icon's download; what follows is their arrival.
        board.show(full);
        // Processor time of this thread stands still while it waits, so a gap between ticks
        // measures work that kept the timer from firing, not idle waiting for the network.
        double longest = 0;
        double last = thread_cpu_ms();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        // With ticks read at 10.0, 10.4 and 18.4 ms the gaps are 0.4 and 8.0, and the stall is
        // 8.0. The loop's own `every_icon_shown` checks fall into the gaps as well.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = thread_cpu_ms();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
        // The running timer also wakes the wait below, so this limit is noticed even if no
        // download ever answers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!board.every_icon_shown() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        if (!board.every_icon_shown()) {
            std::fprintf(stderr, "the icons never arrived\n");
            return 1;
        }
        print_value("icon_stall_ms", longest);
        // Counts the requests the backend received, which shows whether icons were asked for more
        // than once.
        print_value("icon_downloads",
                    static_cast<double>(backend.requests_to("/functions/v1/youtube-channel-avatar").size()));
        return 0;
    });
}

}  // namespace quelvar::bench::competition_board
