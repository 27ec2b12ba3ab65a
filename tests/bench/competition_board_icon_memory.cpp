/*
 * Runs one lambda on a served board and measures resident memory with the same single icon-less
 * row shown before and after a page of icons, so the two figures compare like with like. Both
 * waits pump events, and each must succeed before the next step starts. The three values are
 * printed together at the end, so a failed wait returns 1 with none of them printed.
 */
#include "competition_board_icon_memory.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "app/shell/crash_guard.h"
#include "competition_board_cases.h"
#include "ui/screens/competition/competition_screen.h"

namespace quelvar::bench::competition_board {

int run_icon_memory(int rows) {
    return with_served_board("PNG", [rows](Board& board, quelvar::testing::StandInBackend&) {
        quelvar::app::QuelvarApp& app = *board.window.app;
        const nlohmann::ordered_json one_row = nlohmann::ordered_json::array({board_row(0, false)});
        board.show(one_row);
        // Counted while no icon has been asked for: workers already running now must not hold up
        // the wait for the icon workers' end.
        const int idle_workers = quelvar::app::running_worker_count();
        const double before = resident_mb();

        nlohmann::ordered_json full = nlohmann::ordered_json::array();
        for (int i = 0; i < rows; ++i) full.push_back(board_row(i, true));
        // The first display queues every icon's download; each one that arrives is decoded for
        // its row and shown.
        board.show(full);
        // Each of the two waits gets this limit for itself, so a slow run may take close to six
        // minutes.
        constexpr auto limit = std::chrono::minutes(3);
        if (!wait_for_events_until([&] { return board.every_icon_shown(); }, limit)) {
            std::fprintf(stderr, "the icons never arrived\n");
            return 1;
        }
        board.show(one_row);
        // Every icon worker has ended, whatever it does before it goes.
        const bool settled = wait_for_events_until(
            [&] {
                // An empty queue alone is not enough: a download may still be in progress, a
                // fetched picture may await decoding, and a worker may outlive both.
                const auto& c = app.competition;
                return c.youtube_avatar_download_queue.empty() && c.youtube_avatar_downloads_in_progress.empty() &&
                       app.profile.channel_icons.decodes_pending() == 0 &&
                       quelvar::app::running_worker_count() <= idle_workers;
            },
            limit);
        if (!settled || board.parts.screen->shown_rows() != 1) {
            std::fprintf(stderr, "the board did not come back to one row with its workers ended\n");
            return 1;
        }
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double after = resident_mb();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        print_value("icon_memory_before_mb", before);
        // Linux gives ru_maxrss in kilobytes, so 204800 prints as 200. It is the highest value
        // since the process started, not just since the icons were asked for.
        print_value("icon_memory_peak_mb", static_cast<double>(usage.ru_maxrss) / 1024.0);
        print_value("icon_memory_after_mb", after);
        return 0;
    });
}

}  // namespace quelvar::bench::competition_board
