// The history window reached by clicks on the running program with the competition switched on
// and the stand-in backend behind it: the competition screen's History button and the tab bar's
// open it over the main window with the channel's results as the moderators left them; its
// restore button asks once and its close button takes it away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "app/screens/competition/competition_history_presenter.h"
#include "unit/app/screens/competition/history_window_driver.h"
#include "config/competition_gate.h"
#include "fixtures/qt_app.h"
#include "services/competition/backend_calls.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"
#include "ui/screens/competition/object_names.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_history_clicks {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
namespace ch = quelvar::ui::competition_history;
namespace cs = quelvar::app::competition_screen;
namespace names = quelvar::ui::competition_screen::names;

class CompetitionHistoryWindowClicks : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        // Skipping returns from SetUp at once, so neither the hub nor the competition override is
        // set up in such a build.
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
        quelvar::config::override_competition_enabled_for_test(true);
        // Seen before: the first visit's information window would open over the clicks once the
        // visit is some hundreds of milliseconds old, which a busy machine reaches mid-case.
        quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
        start();
        app().competition.competition_backend_client = rig.client;
        app().select_main_menu_mode("competition");
        wait_uncovered();
        // A linked channel with three results the moderators decided on.
        app().competition.primary_competition_channel_id = channel;
        app().competition.primary_competition_channel_title = "Me";
        // The order of sending matters: the window lists the newest first, so the joker result is
        // expected on top and the single one at the bottom.
        accepted = send(52, "single");
        rejected = send(47, "triple");
        hidden = send(61, "joker");
        backend.accept_submission(accepted);
        backend.reject_submission(rejected, "cutting_corner");
        // The hidden result is accepted first and hidden afterwards, which makes it a restorable
        // one, unlike the rejected one.
        backend.accept_submission(hidden);
        backend.hide_submission(hidden, "dead_video");
        // The channel was written straight into the state, so the displays that depend on it are
        // refreshed by hand; the tab bar's History button shows for a linked channel.
        app().update_competition_user_display();
        app().update_competition_submission_status();
        app().mode_screens.refresh_mode_tab_bar();
        pump_events(20);
    }
    void TearDown() override {
        // A case that stopped early may leave its modal window open.
        if (QWidget* open = history_window()) open->close();
        pump_events(20);
        // The override outlives the fixture, so it is cleared for the tests that follow.
        quelvar::config::override_competition_enabled_for_test(std::nullopt);
    }
    std::string tr(const std::string& key) { return app().tr(key); }

    // Sent, and in the local history as pending.
    std::string send(int score, const std::string& mode) {
        // The video id is built from the mode, for example "vid-joker", so results sent in
        // different modes have different videos.
        const auto sent = submit_result_to_server(rig.client, {{"video_id", "vid-" + mode},
                                                               {"youtube_channel_id", channel},
                                                               {"preset_id", "pro"},
                                                               {"mode_id", mode},
                                                               {"score", score}});
        // A fatal assertion cannot be used in a function that returns a value; a failed send is
        // recorded and the id falls back to an empty string.
        EXPECT_TRUE(sent.success) << sent.error;
        const std::string id = sent.data.value("submission_id", "");
        app().append_competition_submission_history(
            channel, {{"submission_id", id}, {"preset_id", "pro"}, {"mode_id", mode}, {"score", score},
                      {"status", "pending"}});
        return id;
    }
    ch::CompetitionHistoryDialog* history_window() {
        for (auto* dialog : root().findChildren<ch::CompetitionHistoryDialog*>(ch::DIALOG_NAME)) {
            // A closed dialog can remain a child of the main window until it is deleted, so being
            // found is not enough.
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
    // The window a click opened, once filled.
    ch::CompetitionHistoryDialog* wait_filled() {
        ch::CompetitionHistoryDialog* dialog = history_window();
        EXPECT_TRUE(dialog) << "no history window opened";
        // The caller has to assert on the returned pointer, since this helper can only record the
        // failure and hand back null.
        if (!dialog) return nullptr;
        EXPECT_TRUE(pump_until([dialog] { return !dialog->is_loading(); }, 30000));
        pump_events(20);
        return dialog;
    }
    std::vector<std::string> list_lines(ch::CompetitionHistoryDialog& dialog) {
        return quelvar::testing::history_window::list_lines(dialog);
    }
    void click_in_window(QWidget* widget) {
        // This ends the helper, not the test that called it.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        pump_events(20);
    }

    // Declared before the rig, which takes its address from it; members are built in this order
    // and destroyed in reverse.
    quelvar::testing::StandInBackend backend;
    quelvar::testing::ClientRig rig{backend.url()};
    std::string channel = "UCme";
    std::string accepted, rejected, hidden;
    // Last, so that the loads still running end before the rest goes.
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionHistoryWindowClicks, TheScreensHistoryButtonOpensTheChannelsResultsOverTheMainWindow) {
    ASSERT_TRUE(quelvar::testing::main_window_hub::shown_in(root(), names::HISTORY_BUTTON));
    click_control(names::HISTORY_BUTTON);
    ch::CompetitionHistoryDialog* dialog = wait_filled();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isModal());
    // The dialog is a window of its own with its geometry in screen coordinates, so the main
    // window's corner is mapped to the screen before the two are compared.
    const QRect main_window(root().mapToGlobal(QPoint(0, 0)), root().size());
    EXPECT_TRUE(main_window.contains(dialog->geometry())) << "over the main window";

    // Builds a row's title from the app's own texts, so that the mode and status words are not
    // written out twice; a score of 61 becomes "61 pts" between them.
    const auto title = [this](const std::string& mode, int score, const std::string& status) {
        return tr("spin_mode_" + mode) + " | " + std::to_string(score) + " pts | " +
               tr("competition_submission_status_" + status);
    };
    // Three results give five lines: the hidden one is followed by its bare reason, the rejected
    // one by its reason set into a sentence, and the accepted one by nothing.
    EXPECT_EQ(list_lines(*dialog),
              (std::vector<std::string>{
                  title("joker", 61, "hidden"), app().get_competition_reason_display("dead_video"),
                  title("triple", 47, "rejected"),
                  app().tr("competition_submission_reason",
                           {{"reason", app().get_competition_reason_display("cutting_corner")}}),
                  title("single", 52, "accepted")}));
    EXPECT_FALSE(dialog->restore_controls(accepted));
    EXPECT_FALSE(dialog->restore_controls(rejected));

    ASSERT_TRUE(dialog->restore_controls(hidden));
    ASSERT_TRUE(quelvar::testing::history_window::click_restore(*dialog, hidden));
    pump_events(20);
    // The button must be disabled soon after the click, without waiting for the box that announces
    // the answer.
    EXPECT_FALSE(dialog->restore_controls(hidden)->button_enabled);
    ASSERT_TRUE(quelvar::testing::history_window::click_restore(*dialog, hidden));  // disabled: nothing more is sent
    pump_events(20);
    // The answer arrives from a worker, so the box is awaited before the requests are counted; a
    // second request from the disabled button would make the count two.
    ASSERT_TRUE(pump_until([this] { return !sandbox.boxes.empty(); }, 30000));
    EXPECT_EQ(sandbox.boxes.seen.back().line(),
              tr("competition_history_title") + " | " + tr("competition_restore_request_sent"));
    EXPECT_EQ(backend.requests_to("/functions/v1/submit-competition-restore-request").size(), 1u);
    EXPECT_EQ(dialog->restore_controls(hidden)->button_text.toStdString(), tr("competition_restore_requested"));

    click_in_window(dialog->close_button());
    EXPECT_EQ(history_window(), nullptr) << "the close button takes the window";
    // A modal window left behind would keep blocking input to the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CompetitionHistoryWindowClicks, TheTabBarsHistoryButtonOpensTheSameWindow) {
    ASSERT_TRUE(quelvar::testing::main_window_hub::shown_in(root(), quelvar::ui::MODE_TAB_COMPETITION_HISTORY_NAME))
        << "a linked channel shows the tab bar's History";
    click_control(quelvar::ui::MODE_TAB_COMPETITION_HISTORY_NAME);
    ch::CompetitionHistoryDialog* dialog = wait_filled();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->view().rows.size(), 3u);
    // At least one load is asked for, not exactly one, because the case is about the strikes being
    // fetched and not about how often.
    EXPECT_GE(backend.requests_to("/rest/v1/rpc/fetch_channel_strikes").size(), 1u);
    click_in_window(dialog->close_button());
    EXPECT_EQ(history_window(), nullptr);
}

}  // namespace test_competition_history_clicks
