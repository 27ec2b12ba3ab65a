// Reporting a record with the hub running, the competition on and the stand-in backend on
// loopback: a row loaded from the stand-in is reported by clicks (its Report button, the two
// menus, Send); the window is gone before the report is answered and the status line says it
// is on its way; two reports can be on their way at once, each ends in its own box and the last
// answer holds the status line; each refusal (a repeated report, the daily limit, maintenance, a
// transport that throws) ends in its box on its own; Cancel sends nothing; and the pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "app/screens/competition/competition_screen_factory.h"
#include "config/competition_gate.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_calls.h"
#include "ui/dialogs/competition_report/competition_report_dialog.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/object_names.h"
#include "unit/app/screens/competition/board_rows.h"
#include "unit/app/dialogs/settings/settings_dialog_clicks.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_report_clicks {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
namespace qc = quelvar::competition;
namespace cr = quelvar::ui::competition_report;
namespace names = quelvar::ui::competition_screen::names;

constexpr const char* REPORT_PATH = "/functions/v1/submit-competition-report";

// Sends every exchange through libcurl; a report of a submission the test holds waits before it
// leaves, and every report throws while the test has broken the wire.
class ReportWire final : public qc::HttpTransport {
public:
    qc::HttpExchange send(const qc::HttpRequest& request, double timeout, std::size_t max_body_bytes) override {
        if (request.url.ends_with(REPORT_PATH)) {
            if (broken) throw std::runtime_error("the report's wire broke");
            while (holds(request.body)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return qc::curl_transport().send(request, timeout, max_body_bytes);
    }
    void hold(const std::string& submission_id) {
        const std::lock_guard lock(mutex_);
        held_.insert(marker(submission_id));
    }
    void release(const std::string& submission_id) {
        const std::lock_guard lock(mutex_);
        held_.erase(marker(submission_id));
    }
    void release_all() {
        const std::lock_guard lock(mutex_);
        held_.clear();
    }
    std::atomic<bool> broken = false;

private:
    // How the report's body names its submission.
    static std::string marker(const std::string& submission_id) {
        return R"("submission_id": ")" + submission_id + '"';
    }
    bool holds(const std::string& body) {
        const std::lock_guard lock(mutex_);
        for (const std::string& held : held_)
            if (body.find(held) != std::string::npos) return true;
        return false;
    }
    std::mutex mutex_;
    std::set<std::string> held_;
};

// A box as the player found it: what it says, whether it stands over another window, and
// whether a report window was still there behind it.
struct BoxSeen {
    std::string line;
    bool has_parent = true;
    bool report_window_open = true;
};

class CompetitionReportOnTheHub : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
        quelvar::config::override_competition_enabled_for_test(true);
        // Seen before: the first visit's information window would open over the clicks once the
        // visit is some hundreds of milliseconds old, which a busy machine reaches mid-case.
        quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
        start();
        rig.client.transport = &wire;
        app().competition.competition_backend_client = rig.client;
        app().set_primary_competition_channel("UCme", "Ada Racing");
        // The player reads each box and closes it with its own button.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            seen.push_back({box.windowTitle().toStdString() + " | " + box.body()->toPlainText().toStdString(),
                            box.parentWidget() != nullptr, windows_left() > 0});
            if (picture_box) quelvar::testing::save_to_gallery(box, picture_box);
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    }
    void TearDown() override {
        // A test that stopped early must not leave a report waiting for good.
        wire.release_all();
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }

    std::string tr(const std::string& key) { return app().tr(key); }
    // The report window on show, if any.
    cr::CompetitionReportDialog* window() {
        for (auto* dialog : root().findChildren<cr::CompetitionReportDialog*>(cr::DIALOG_NAME))
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    // Report windows not yet destroyed, on show or not.
    int windows_left() { return static_cast<int>(root().findChildren<cr::CompetitionReportDialog*>(cr::DIALOG_NAME).size()); }
    // Destroyed windows go with the deferred deletions, which the plain pump leaves alone.
    bool windows_gone() {
        return pump_until(
            [this] {
                pump_events(5);
                return windows_left() == 0;
            },
            30000);
    }
    // The player's picks in the open window, by the labels shown, then Send.
    void pick_and_send(const std::string& reason, const std::string& stage) {
        cr::CompetitionReportDialog* open = window();
        ASSERT_NE(open, nullptr);
        namespace clicks = quelvar::testing::settings_dialog_clicks;
        clicks::pick(open, cr::REASON_MENU, QString::fromStdString(tr(reason)));
        if (!stage.empty()) clicks::pick(open, cr::STAGE_MENU, QString::fromStdString(tr(stage)));
        QTest::mouseClick(open->send_button(), Qt::LeftButton);
        pump_events(10);
    }
    // Another player's record reported from the hub, as its row's Report would.
    void open_report(const std::string& submission_id) {
        app().start_competition_report({{"submission_id", submission_id}, {"target_channel_id", "UC2"}});
        ASSERT_NE(window(), nullptr);
    }
    bool box_count_reaches(std::size_t count) {
        return pump_until([&] { return seen.size() >= count; }, 30000);
    }
    std::string attempt_line(const std::string& submission_id, const std::string& reason, const std::string& stage) {
        return "Competition report submit attempt: submission_id=" + submission_id +
               " | reporter_channel_id=UCme | reason=" + reason + " | stage_scope=" + stage;
    }
    std::vector<std::string> report_bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : backend.requests_to(REPORT_PATH)) bodies.push_back(request.body);
        return bodies;
    }
    std::string status() { return app().competition.competition_leaderboard_status.get(); }
    std::string leaderboard_line() { return find<QLabel>(names::LEADERBOARD_STATUS_LABEL)->text().toStdString(); }

    std::vector<BoxSeen> seen;
    const char* picture_box = nullptr;
    quelvar::testing::StandInBackend backend;
    quelvar::testing::ClientRig rig{backend.url()};
    ReportWire wire;
    quelvar::testing::LogCapture log;
    // Last, so that every report's worker ends before the wire, the rig and the stand-in go.
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionReportOnTheHub, ARowFromTheStandInIsReportedByClicksAndTheWindowGoesBeforeTheAnswer) {
    const std::string mode = app().competition.competition_spin_mode;
    const std::string id = backend.add_accepted_row({{"preset_id", "pro"},
                                                     {"mode_id", mode},
                                                     {"score", 64},
                                                     {"restarts", 1},
                                                     {"time_seconds", 2890.5},
                                                     {"youtube_channel_id", "UC2"},
                                                     {"youtube_channel_title", "Night Rider"},
                                                     {"video_url", "https://youtu.be/bbbbbbbbbbb"},
                                                     {"public_avatar_source", "local_avatar"}});
    app().select_main_menu_mode("competition");
    wait_uncovered();
    app().refresh_competition_leaderboard(true);
    const auto parts = quelvar::app::competition_screen::find_competition_screen(&root());
    ASSERT_NE(parts.screen, nullptr);
    ASSERT_TRUE(pump_until(
        [&] { return !app().competition.competition_refresh_in_progress && parts.screen->shown_rows() == 1; }, 30000));
    // The check a load starts reads no board while nothing is tracked; let it end all the same.
    ASSERT_TRUE(pump_until([this] { return !app().competition.competition_notification_check_in_progress; }, 30000));
    const std::size_t board_loads = backend.requests_to("/rest/v1/competition_leaderboard_view").size();

    ASSERT_NO_FATAL_FAILURE(quelvar::testing::competition_board::click_row_control(
        root(), *parts.screen, 0, quelvar::ui::competition_screen::RowPart::report));
    ASSERT_NE(window(), nullptr) << "the row's Report opens the report window";
    wire.hold(id);
    pick_and_send("competition_report_reason_cutting_corner", "competition_report_stage_2");
    EXPECT_EQ(window(), nullptr) << "a valid Send takes the window away at once";
    EXPECT_TRUE(windows_gone()) << "the window is destroyed, not only hidden";
    EXPECT_EQ(leaderboard_line(), tr("competition_report_sending"));
    const std::string attempt = attempt_line(id, "cutting_corner", "2");
    EXPECT_TRUE(pump_until([&] { return log.count(attempt) == 1; }, 30000)) << "the attempt is logged before the request";
    pump_events(20);
    EXPECT_TRUE(seen.empty()) << "no answer while the report waits";
    EXPECT_TRUE(report_bodies().empty());
    EXPECT_EQ(leaderboard_line(), tr("competition_report_sending"));
    quelvar::testing::save_to_gallery(root(), "competition_report_sending_status");

    picture_box = "competition_report_sent";
    wire.release(id);
    ASSERT_TRUE(box_count_reaches(1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].line, tr("competition_title") + " | " + tr("competition_report_sent"));
    EXPECT_FALSE(seen[0].has_parent) << "the box stands on its own";
    EXPECT_EQ(report_bodies(), std::vector<std::string>{R"({"submission_id": ")" + id +
                                                        R"(", "reporter_youtube_channel_id": "UCme", )"
                                                        R"("reason": "cutting_corner", "stage_scope": "2"})"});
    EXPECT_EQ(leaderboard_line(), tr("competition_report_sent"));
    EXPECT_EQ(parts.screen->shown_rows(), 1) << "the reported record stays on show";
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_leaderboard_view").size(), board_loads)
        << "a report does not reload the board";
    EXPECT_EQ(log.count(attempt), 1u);
    EXPECT_EQ(log.count("Competition report submit result: success"), 1u);
}

TEST_F(CompetitionReportOnTheHub, TwoReportsOnTheirWayAtOnceEachEndInTheirBoxAndTheLastAnswerHoldsTheLine) {
    // sub-7 was reported before: its second report is refused as a repeat.
    ASSERT_TRUE(qc::submit_report_to_server(rig.client, "sub-7", "UCme", "cutting_corner", "1").success);
    backend.clear_requests();
    wire.hold("sub-7");
    wire.hold("sub-4");
    ASSERT_NO_FATAL_FAILURE(open_report("sub-7"));
    pick_and_send("competition_report_reason_abuse_ai_bug", "competition_report_stage_all");
    ASSERT_TRUE(windows_gone());
    ASSERT_NO_FATAL_FAILURE(open_report("sub-4")) << "the window opens again while a report is on its way";
    pick_and_send("competition_report_reason_dead_video", "");
    ASSERT_TRUE(windows_gone());
    EXPECT_TRUE(pump_until([&] {
        return log.count(attempt_line("sub-7", "abuse_ai_bug", "all")) == 1 &&
               log.count(attempt_line("sub-4", "dead_video", "all")) == 1;
    }, 30000));
    EXPECT_EQ(status(), tr("competition_report_sending"));
    EXPECT_TRUE(seen.empty());

    // The later report is answered first; the earlier one's answer comes last and keeps the line.
    wire.release("sub-4");
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(status(), tr("competition_report_sent"));
    wire.release("sub-7");
    ASSERT_TRUE(box_count_reaches(2));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].line, tr("competition_title") + " | " + tr("competition_report_sent"));
    EXPECT_EQ(seen[1].line, tr("competition_title") + " | " + tr("competition_report_duplicate"));
    EXPECT_EQ(status(), tr("competition_report_duplicate"));
    const std::vector<std::string> bodies = report_bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_NE(bodies[0].find(R"("submission_id": "sub-4")"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[1].find(R"("submission_id": "sub-7")"), std::string::npos) << bodies[1];
    EXPECT_EQ(log.count("Competition report submit result: success"), 1u);
    EXPECT_EQ(log.count("Competition report submit result: failed | response="), 1u);
}

TEST_F(CompetitionReportOnTheHub, EachRefusalEndsInItsOwnBoxWithTheWindowGone) {
    // The first report of sub-7 went through earlier; the stand-in refuses a second one.
    ASSERT_TRUE(qc::submit_report_to_server(rig.client, "sub-7", "UCme", "cutting_corner", "1").success);
    const struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string submission;
        std::string box_title;
        std::string key;
        bool reaches_backend;
    } cases[] = {
        {"a repeated report", [] {}, "sub-7", "competition_title", "competition_report_duplicate", true},
        {"the daily limit, in capitals",
         [this] {
             backend.script("POST", REPORT_PATH,
                            quelvar::testing::ScriptedAnswer{429, R"({"code": "DAILY_REPORT_LIMIT_EXCEEDED"})"});
         },
         "sub-8", "competition_title", "competition_report_rate_limited", true},
        // A code the shown form of the error has cut off is still read.
        {"the daily limit on the third line of a pretty-printed error",
         [this] {
             backend.script("POST", REPORT_PATH,
                            quelvar::testing::ScriptedAnswer{
                                429, "{\n  \"message\": \"Too many reports.\",\n  \"code\": \"daily_report_limit_exceeded\"\n}"});
         },
         "sub-8", "competition_title", "competition_report_rate_limited", true},
        {"the daily limit past the first 300 characters",
         [this] {
             backend.script("POST", REPORT_PATH,
                            quelvar::testing::ScriptedAnswer{
                                429, "{\"message\": \"" + std::string(400, '.') + "\", \"code\": \"daily_report_limit_exceeded\"}"});
         },
         "sub-8", "competition_title", "competition_report_rate_limited", true},
        {"maintenance", [this] { backend.set_maintenance(true); }, "sub-8", "msgbox_error_title",
         "competition_report_failed", false},
        {"a transport that throws", [this] { wire.broken = true; }, "sub-8", "msgbox_error_title",
         "competition_report_failed", false},
    };
    for (const Case& c : cases) {
        seen.clear();
        backend.clear_requests();
        c.arrange();
        ASSERT_NO_FATAL_FAILURE(open_report(c.submission)) << c.name;
        picture_box = c.key == "competition_report_rate_limited" ? "competition_report_refused"
                      : c.key == "competition_report_failed"     ? "competition_report_failed"
                                                                 : nullptr;
        pick_and_send("competition_report_reason_dead_video", "");
        ASSERT_TRUE(box_count_reaches(1)) << c.name;
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].line, tr(c.box_title) + " | " + tr(c.key)) << c.name;
        EXPECT_FALSE(seen[0].has_parent) << c.name << ": the box stands on its own";
        EXPECT_FALSE(seen[0].report_window_open) << c.name << ": the window went with the Send";
        EXPECT_EQ(status(), tr(c.key)) << c.name;
        EXPECT_EQ(report_bodies().size(), c.reaches_backend ? 1u : 0u) << c.name;
        EXPECT_EQ(window(), nullptr) << c.name << ": nothing is left to send again from";
        backend.clear_scripts();
        backend.set_maintenance(false);
        wire.broken = false;
    }
    EXPECT_GE(log.count("Competition report submit result: failed | response="), 4u);
    EXPECT_EQ(log.count("Competition report submit result: failed | response=the report's wire broke"), 1u);
}

TEST_F(CompetitionReportOnTheHub, CancelSendsNothingAndLeavesTheStatusLine) {
    app().update_competition_leaderboard_status("competition_leaderboard_loading");
    const std::string before = status();
    ASSERT_NO_FATAL_FAILURE(open_report("sub-3"));
    namespace clicks = quelvar::testing::settings_dialog_clicks;
    clicks::pick(window(), cr::REASON_MENU, QString::fromStdString(tr("competition_report_reason_cutting_corner")));
    clicks::pick(window(), cr::STAGE_MENU, QString::fromStdString(tr("competition_report_stage_2")));
    QTest::mouseClick(window()->cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(windows_gone());
    // Any worker a Send had started would have reached the stand-in by the time all have ended.
    ASSERT_TRUE(quelvar::testing::wait_for_workers());
    pump_events(20);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(report_bodies().empty());
    EXPECT_EQ(log.count("Competition report submit"), 0u);
    EXPECT_EQ(status(), before);
}

}  // namespace test_competition_report_clicks
