#include "competition_board_icon_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_factory.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "app/shell/crash_guard.h"
#include "bench_window.h"
#include "competition_board_cases.h"
#include "config/competition_gate.h"
#include "stand_in_backend.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::bench::competition_board {

namespace {

using nlohmann::ordered_json;
namespace cs = quelvar::app::competition_screen;

// A channel's icon as a channel serves it in PNG, 1,024 pixels a side.
QByteArray served_png() {
    QImage image(1024, 1024, QImage::Format_ARGB32);
    QRadialGradient ground(QPointF(512, 512), 720);
    ground.setColorAt(0, QColor("#f5b041"));
    ground.setColorAt(1, QColor("#7d3c98"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(image.rect(), ground);
    painter.setBrush(QColor("#1abc9c"));
    painter.setPen(QPen(Qt::white, 24));
    painter.drawEllipse(QPointF(512, 512), 340, 340);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Qt's events until `done`, or three minutes.
template <class Done>
bool run_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

int run_icon_memory(int rows) {
    quelvar::config::override_competition_enabled_for_test(true);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "quelvar_bench_competition_board";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    quelvar::testing::StandInBackend backend;
    quelvar::testing::ScriptedAnswer icon;
    icon.body = served_png().toStdString();
    icon.content_type = "image/png";
    backend.script("GET", "/functions/v1/youtube-channel-avatar", icon);
    int status = 1;
    {
        quelvar::bench::BenchWindow window({"avatars", "insignia"});
        quelvar::app::QuelvarApp& app = *window.app;
        window.root->resize(1450, 900);
        window.root->show();
        app.select_main_menu_mode("competition");
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const cs::CompetitionScreenParts parts = cs::find_competition_screen(window.root);
        if (!parts.presenter) {
            std::fprintf(stderr, "the competition screen was not built\n");
            return 1;
        }
        quelvar::competition::BackendClient client;
        client.config.url = backend.url();
        client.config.publishable_key = quelvar::testing::StandInBackend::DEFAULT_KEY;
        client.config.youtube_proxy_enabled = true;
        app.competition.competition_backend_client = client;
        ordered_json shown = ordered_json::array();
        parts.presenter->hooks().get_visible_competition_records = [&shown] { return shown; };
        parts.presenter->hooks().refresh_competition_leaderboard = [](bool) {};
        const auto show = [&](ordered_json next) {
            shown = std::move(next);
            const PaintWatch watch(parts.screen->rows_table()->viewport());
            parts.presenter->refresh_leaderboard();
            settle_painted(watch, 0);
        };
        const ordered_json one_row = ordered_json::array({board_row(0, false)});
        show(one_row);
        const int idle_workers = quelvar::app::running_worker_count();
        const double before = resident_mb();

        ordered_json full = ordered_json::array();
        for (int i = 0; i < rows; ++i) full.push_back(board_row(i, true));
        // The first display queues every icon's download; each one that arrives is decoded for
        // its row and shown.
        show(full);
        const auto every_icon_shown = [&] {
            const auto& table = parts.screen->view().table.rows;
            return static_cast<int>(table.size()) == rows &&
                   std::all_of(table.begin(), table.end(),
                               [](const auto& row) { return row.avatar_key.starts_with("icon:"); });
        };
        if (!run_until(every_icon_shown)) {
            std::fprintf(stderr, "the icons never arrived\n");
        } else {
            show(one_row);
            // Every icon worker has ended, whatever it does before it goes.
            const bool settled = run_until([&] {
                const auto& c = app.competition;
                return c.youtube_avatar_download_queue.empty() && c.youtube_avatar_downloads_in_progress.empty() &&
                       app.profile.channel_icons.decodes_pending() == 0 &&
                       quelvar::app::running_worker_count() <= idle_workers;
            });
            if (!settled || parts.screen->shown_rows() != 1) {
                std::fprintf(stderr, "the board did not come back to one row with its workers ended\n");
            } else {
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                const double after = resident_mb();
                rusage usage{};
                ::getrusage(RUSAGE_SELF, &usage);
                print_value("icon_memory_before_mb", before);
                print_value("icon_memory_peak_mb", static_cast<double>(usage.ru_maxrss) / 1024.0);
                print_value("icon_memory_after_mb", after);
                status = 0;
            }
        }
    }
    backend.stop();
    return status;
}

}  // namespace quelvar::bench::competition_board
