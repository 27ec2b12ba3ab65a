// Reporting a record with the hub running, the competition on and the stand-in backend on
// loopback: a row loaded from the stand-in is reported by clicks (its Report button, the two
// menus, Send), the backend gets the report's body, Send waits disabled for the answer and the
// window goes once the report went through; each refusal (a repeated report, the daily limit,
// maintenance, a transport that throws) shows its box over the window and gives Send back; one
// window at a time; an answer after Cancel still reaches the status line; and the pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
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

// Sends every exchange through libcurl; the report's own request waits while the test holds
// it, or throws when the test has broken it.
class ReportWire final : public qc::HttpTransport {
public:
    qc::HttpExchange send(const qc::HttpRequest& request, double timeout, std::size_t max_body_bytes) override {
        if (request.url.ends_with(REPORT_PATH)) {
            if (broken) throw std::runtime_error("the report's wire broke");
            while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return qc::curl_transport().send(request, timeout, max_body_bytes);
    }
    std::atomic<bool> held = false;
    std::atomic<bool> broken = false;
};

// A box as the player found it: what it says, what it stands over, and whether the report
// window behind it could send again.
struct BoxSeen {
    std::string line;
    std::string over;
    bool send_enabled = false;
};

class CompetitionReportOnTheHub : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
        quelvar::config::override_competition_enabled_for_test(true);
        start();
        rig.client.transport = &wire;
        app().competition.competition_backend_client = rig.client;
        app().set_primary_competition_channel("UCme", "Ada Racing");
        // The player reads each box and closes it with its own button.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            cr::CompetitionReportDialog* open = window();
            seen.push_back({box.windowTitle().toStdString() + " | " + box.body()->toPlainText().toStdString(),
                            box.parentWidget() ? box.parentWidget()->objectName().toStdString() : "",
                            open && open->send_button()->isEnabled()});
            if (picture_box) quelvar::testing::save_to_gallery(box, picture_box);
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    std::string tr(const std::string& key) { return app().tr(key); }
    // The report window on show, if any.
    cr::CompetitionReportDialog* window() {
        for (auto* dialog : root().findChildren<cr::CompetitionReportDialog*>(cr::DIALOG_NAME))
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    int windows_open() {
        int open = 0;
        for (auto* dialog : root().findChildren<cr::CompetitionReportDialog*>(cr::DIALOG_NAME))
            open += dialog->isVisible();
        return open;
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
    std::vector<std::string> report_bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : backend.requests_to(REPORT_PATH)) bodies.push_back(request.body);
        return bodies;
    }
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

TEST_F(CompetitionReportOnTheHub, ARowFromTheStandInIsReportedByClicksAndTheWindowGoesOnceItWentThrough) {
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

    click_control(names::row_report(0));
    cr::CompetitionReportDialog* open = window();
    ASSERT_NE(open, nullptr) << "the row's Report opens the report window";
    wire.held = true;
    pick_and_send("competition_report_reason_cutting_corner", "competition_report_stage_2");
    EXPECT_EQ(leaderboard_line(), tr("competition_report_sending"));
    EXPECT_FALSE(open->send_button()->isEnabled()) << "Send waits for the answer";
    EXPECT_TRUE(open->isVisible());
    quelvar::testing::save_to_gallery(*open, "competition_report_sending");
    QTest::mouseClick(open->send_button(), Qt::LeftButton);
    pump_events(20);

    wire.held = false;
    ASSERT_TRUE(box_count_reaches(1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].line, tr("competition_title") + " | " + tr("competition_report_sent"));
    EXPECT_NE(seen[0].over, cr::DIALOG_NAME) << "the window is gone before the box";
    EXPECT_TRUE(pump_until([this] { return windows_open() == 0; }));
    EXPECT_EQ(report_bodies(), std::vector<std::string>{R"({"submission_id": ")" + id +
                                                        R"(", "reporter_youtube_channel_id": "UCme", )"
                                                        R"("reason": "cutting_corner", "stage_scope": "2"})"})
        << "one report, however often Send was clicked";
    EXPECT_EQ(leaderboard_line(), tr("competition_report_sent"));
    EXPECT_EQ(parts.screen->shown_rows(), 1) << "the reported record stays on show";
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_leaderboard_view").size(), board_loads)
        << "a report does not reload the board";
    EXPECT_EQ(log.count("Competition report submit attempt: submission_id=" + id +
                        " | reporter_channel_id=UCme | reason=cutting_corner | stage_scope=2"),
              1u);
    EXPECT_EQ(log.count("Competition report submit result: success"), 1u);
}

TEST_F(CompetitionReportOnTheHub, EachRefusalShowsItsBoxOverTheWindowAndGivesSendBack) {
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
        picture_box = c.key == "competition_report_rate_limited" ? "competition_report_refused" : nullptr;
        pick_and_send("competition_report_reason_dead_video", "");
        ASSERT_TRUE(box_count_reaches(1)) << c.name;
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].line, tr(c.box_title) + " | " + tr(c.key)) << c.name;
        EXPECT_EQ(seen[0].over, cr::DIALOG_NAME) << c.name << ": the box stands over the open window";
        EXPECT_TRUE(seen[0].send_enabled) << c.name << ": Send is back before the box";
        EXPECT_EQ(app().competition.competition_leaderboard_status.get(), tr(c.key)) << c.name;
        EXPECT_EQ(report_bodies().size(), c.reaches_backend ? 1u : 0u) << c.name;
        cr::CompetitionReportDialog* open = window();
        ASSERT_NE(open, nullptr) << c.name << ": a refused report keeps the window";
        EXPECT_EQ(open->reason_menu()->currentText().toStdString(), tr("competition_report_reason_dead_video"));
        QTest::mouseClick(open->cancel_button(), Qt::LeftButton);
        ASSERT_TRUE(pump_until([this] { return windows_open() == 0; })) << c.name;
        backend.clear_scripts();
        backend.set_maintenance(false);
        wire.broken = false;
    }
    EXPECT_GE(log.count("Competition report submit result: failed | response="), 4u);
    EXPECT_EQ(log.count("Competition report submit result: failed | response=the report's wire broke"), 1u);
}

TEST_F(CompetitionReportOnTheHub, OneWindowAtATimeAndAnAnswerAfterCancelStillReachesTheStatusLine) {
    ASSERT_NO_FATAL_FAILURE(open_report("sub-3"));
    cr::CompetitionReportDialog* first = window();
    app().start_competition_report({{"submission_id", "sub-4"}, {"target_channel_id", "UC5"}});
    EXPECT_EQ(windows_open(), 1) << "a second report brings the open window forward";
    EXPECT_EQ(window(), first);
    EXPECT_EQ(first->focusWidget(), first->reason_menu());

    wire.held = true;
    pick_and_send("competition_report_reason_abuse_ai_bug", "competition_report_stage_all");
    QTest::mouseClick(first->cancel_button(), Qt::LeftButton);
    ASSERT_TRUE(pump_until([this] { return windows_open() == 0; }));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(app().competition.competition_leaderboard_status.get(), tr("competition_report_sending"));
    wire.held = false;
    ASSERT_TRUE(box_count_reaches(1));
    EXPECT_EQ(seen[0].line, tr("competition_title") + " | " + tr("competition_report_sent"));
    EXPECT_NE(seen[0].over, cr::DIALOG_NAME);
    EXPECT_EQ(app().competition.competition_leaderboard_status.get(), tr("competition_report_sent"));
    ASSERT_EQ(report_bodies().size(), 1u);
    EXPECT_NE(report_bodies()[0].find(R"("submission_id": "sub-3")"), std::string::npos) << report_bodies()[0];
}

}  // namespace test_competition_report_clicks
