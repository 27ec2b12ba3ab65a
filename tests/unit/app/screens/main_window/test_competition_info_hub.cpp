// The competition's information window on the running hub: offered once, the first time the
// competition is shown, with its flag on disk before the window comes up; opened again by the
// tab bar's "i"; nothing at all while the competition is switched off. And a start in the
// competition loads its board once the first screen is up.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "config/competition_gate.h"
#include "fixtures/competition_switch.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "ui/dialogs/competition_info/competition_info_dialog.h"
#include "ui/main_window/object_names.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_info_hub {

using nlohmann::ordered_json;
using quelvar::testing::LogCapture;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
namespace names = quelvar::ui::main_window::names;
namespace ci = quelvar::ui::competition_info;

// Well past the window's delay after a show: a window that was going to come has come.
constexpr int SETTLE_MS = 1500;

class CompetitionInfoHub : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    ordered_json settings_on_disk() const {
        return ordered_json::parse(quelvar::testing::read_file(sandbox.settings_file()));
    }
    ci::CompetitionInfoDialog* info_window() { return presenter().competition_info_dialog.data(); }
    // The information windows on screen, whoever holds them.
    int windows_shown() const {
        int shown = 0;
        for (QWidget* each : QApplication::topLevelWidgets()) {
            if (each->objectName() == QStringLiteral("competition_info_dialog") && each->isVisible()) ++shown;
        }
        return shown;
    }
    // The competition put on show as its tab does (the tournament on the way would stop at its
    // missing-content window in this empty game folder).
    void go_to_competition() {
        app().select_main_menu_mode("competition");
        ASSERT_EQ(app().tournament.main_menu_mode, "competition");
    }
    void leave_for_the_academy() {
        click(names::MODE_BUTTON_ACADEMY);
        wait_uncovered();
        ASSERT_EQ(app().tournament.main_menu_mode, "academy");
    }
    void wait_for_window() {
        ASSERT_TRUE(pump_until([this] { return info_window() && info_window()->isVisible(); }, 10000));
    }
    void close_window_by_its_button() {
        QTest::mouseClick(info_window()->close_button(), Qt::LeftButton);
        pump_events(20);
        EXPECT_TRUE(info_window() == nullptr || info_window()->closed());
        EXPECT_EQ(windows_shown(), 0);
    }
};

TEST_F(CompetitionInfoHub, TheFirstVisitOffersTheWindowOnceWithItsFlagStoredFirst) {
    quelvar::config::override_competition_enabled_for_test(true);
    start();
    EXPECT_FALSE(settings_on_disk().contains("competition_info_shown"));

    ASSERT_NO_FATAL_FAILURE(go_to_competition());
    // On disk already, while the window is still to come.
    EXPECT_EQ(settings_on_disk().value("competition_info_shown", false), true);
    EXPECT_EQ(info_window(), nullptr);

    ASSERT_NO_FATAL_FAILURE(wait_for_window());
    EXPECT_EQ(windows_shown(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), info_window()) << "the window holds the input until closed";
    EXPECT_EQ(info_window()->windowTitle().toStdString(), app().tr("competition_info_title"));
    EXPECT_TRUE(info_window()->rules_text()->toPlainText().contains(QStringLiteral("Submit result")));
    quelvar::testing::save_to_gallery(*info_window(), "competition_info_dialog");

    ASSERT_NO_FATAL_FAILURE(close_window_by_its_button());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Away and into the competition again: nothing more is offered.
    ASSERT_NO_FATAL_FAILURE(leave_for_the_academy());
    ASSERT_NO_FATAL_FAILURE(go_to_competition());
    pump_events(SETTLE_MS);
    EXPECT_EQ(windows_shown(), 0);

    // Nor after a restart that opens in the competition.
    start();
    ASSERT_EQ(app().tournament.main_menu_mode, "competition");
    pump_events(SETTLE_MS);
    EXPECT_EQ(windows_shown(), 0);
}

TEST_F(CompetitionInfoHub, TheInfoButtonOpensOneWindowThatAnotherAskFocuses) {
    quelvar::config::override_competition_enabled_for_test(true);
    quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
    start();
    ASSERT_NO_FATAL_FAILURE(go_to_competition());
    pump_events(SETTLE_MS);
    EXPECT_EQ(windows_shown(), 0) << "seen before: not offered";

    click_control(quelvar::ui::MODE_TAB_COMPETITION_INFO_NAME);
    ASSERT_NO_FATAL_FAILURE(wait_for_window());
    ci::CompetitionInfoDialog* first = info_window();
    app().open_competition_info_dialog();
    pump_events(20);
    EXPECT_EQ(info_window(), first);
    EXPECT_EQ(windows_shown(), 1);

    // Closed, the next press builds a new one.
    ASSERT_NO_FATAL_FAILURE(close_window_by_its_button());
    click_control(quelvar::ui::MODE_TAB_COMPETITION_INFO_NAME);
    ASSERT_NO_FATAL_FAILURE(wait_for_window());
    EXPECT_FALSE(info_window()->closed());
    EXPECT_EQ(windows_shown(), 1);
}

TEST_F(CompetitionInfoHub, AFailedSaveStillOpensTheWindowAndTheNextVisitOffersItAgain) {
    quelvar::config::override_competition_enabled_for_test(true);
    start();
    // The settings file cannot be written over: a folder stands in its place.
    std::filesystem::remove(sandbox.settings_file());
    std::filesystem::create_directory(sandbox.settings_file());
    LogCapture log;

    ASSERT_NO_FATAL_FAILURE(go_to_competition());
    EXPECT_TRUE(log.contains("Failed to save app settings"));
    ASSERT_NO_FATAL_FAILURE(wait_for_window());
    ASSERT_NO_FATAL_FAILURE(close_window_by_its_button());

    ASSERT_NO_FATAL_FAILURE(leave_for_the_academy());
    ASSERT_NO_FATAL_FAILURE(go_to_competition());
    ASSERT_NO_FATAL_FAILURE(wait_for_window());
}

TEST_F(CompetitionInfoHub, WithTheCompetitionOffNothingIsOfferedStoredOrLogged) {
    const quelvar::testing::ScopedCompetitionSwitch off(false);
    start();
    EXPECT_EQ(root().findChild<QWidget*>(QString::fromUtf8(quelvar::ui::MODE_TAB_COMPETITION_INFO_NAME.data())),
              nullptr);
    const std::string before = quelvar::testing::read_file(sandbox.settings_file());
    LogCapture log;
    app()._maybe_show_competition_info_first_time();
    app().open_competition_info_dialog();
    pump_events(SETTLE_MS);
    EXPECT_EQ(windows_shown(), 0);
    EXPECT_EQ(quelvar::testing::read_file(sandbox.settings_file()), before);
    EXPECT_FALSE(log.contains("competition info"));
}

// ---------------------------------------------------------------- the board at start-up

class CompetitionBoardAtStart : public CompetitionInfoHub {
protected:
    quelvar::testing::StandInBackend backend;
    quelvar::testing::ClientRig rig{backend.url()};
    // Last: the board's detached load ends before the backend and the rig go.
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(CompetitionBoardAtStart, AStartInTheCompetitionLoadsTheBoardOnShow) {
    quelvar::config::override_competition_enabled_for_test(true);
    quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
    start();
    ASSERT_NO_FATAL_FAILURE(go_to_competition());
    ASSERT_TRUE(pump_until([this] { return !app().competition.competition_refresh_in_progress; }, 30000));

    // Started again, opening in the competition: the board comes from the server by itself.
    sandbox.start_hub();
    ASSERT_EQ(app().tournament.main_menu_mode, "competition");
    app().competition.competition_backend_client = rig.client;
    backend.add_accepted_row({{"preset_id", "pro"},
                              {"mode_id", app().competition.competition_spin_mode},
                              {"score", 55},
                              {"restarts", 0},
                              {"time_seconds", 600.0},
                              {"youtube_channel_id", "UCfirst"},
                              {"youtube_channel_title", "First Light"}});
    ASSERT_TRUE(pump_until([this] { return !app().competition.competition_public_records.empty(); }, 30000));
    EXPECT_EQ(backend.requests_to(quelvar::testing::backend_paths::kView).size(), 1u);
    EXPECT_EQ(app().competition.competition_public_records.at(0).value("youtube_channel_id", ""), "UCfirst");
}

TEST_F(CompetitionBoardAtStart, AStartElsewhereAsksTheServerForNoBoard) {
    quelvar::config::override_competition_enabled_for_test(true);
    quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en", "competition_info_shown": true})");
    sandbox.start_hub();
    ASSERT_NE(app().tournament.main_menu_mode, "competition");
    app().competition.competition_backend_client = rig.client;
    pump_events(SETTLE_MS);
    EXPECT_TRUE(backend.requests_to(quelvar::testing::backend_paths::kView).empty());
}

}  // namespace test_competition_info_hub
