// Two machines in one test: two application objects, each over its own user data and window,
// passing the real code texts through the clipboard by clicks on each tournament screen's copy
// and apply, from the invite to the final code of a two-stage tournament.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "services/progress/coop_codes.h"
#include "services/results/result_values.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/modes/coop/coop_records.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_coop_two_machines {

using nlohmann::ordered_json;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;
namespace mwh = quelvar::testing::main_window_hub;
namespace cn = quelvar::ui::tournament::names;
namespace mw_names = quelvar::ui::main_window::names;

// One player's machine: its own user data, window and application object, on the tournament
// screen in co-op.
struct Machine {
    explicit Machine(const char* nickname) {
        box.use_shipped_assets({"localization.json"});
        // The test's balance: a tournament of two stages.
        nlohmann::json balance = nlohmann::json::parse(quelvar::testing::read_file(
            std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "balance_settings.json"));
        balance["stages_count"] = 2;
        write_file(box.assets / "balance_settings.json", balance.dump());
        // A game folder with the shader patch: without it no invite leaves the machine.
        box.world().world.write_dwrite_dll({0, 3, 0, 0});
        write_file(box.settings_file(), R"({"locale": "en"})");
        write_file(box.cfg.get_local_profile_path(),
                   std::string(R"({"local_nickname": ")") + nickname + R"(", "overlay_setup_completed": true})");
    }
    void start() {
        box.start_hub();
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->startup_cover(); }, 5000));
        app().content.startup_content_scan_completed = true;
        mwh::click_in(root(), mw_names::MODE_BUTTON_TOURNAMENT);
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->content()->cover_shown(); }, 5000));
        mwh::click_control_in(root(), quelvar::ui::MODE_TAB_COOP_NAME);
        pump_events(200);
        ASSERT_TRUE(app().coop.coop_mode_active);
    }
    quelvar::app::QuelvarApp& app() { return box.app(); }
    QMainWindow& root() { return *box.hub->root(); }

    // The copy button, as the player clicks it; what it put on the clipboard.
    ordered_json copy() {
        QApplication::clipboard()->clear();
        mwh::click_control_in(root(), cn::COOP_SYNC_BUTTON);
        pump_events(20);
        const auto decoded = quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString());
        return decoded.data.value_or(ordered_json::object());
    }
    // The clipboard pasted into the code entry and applied.
    void paste_and_apply() {
        auto* entry = mwh::find_in<QLineEdit>(root(), cn::COOP_CODE_ENTRY);
        ASSERT_NE(entry, nullptr);
        entry->setFocus();
        QTest::keySequence(entry, QKeySequence(QKeySequence::Paste));
        mwh::click_control_in(root(), cn::COOP_APPLY_BUTTON);
        pump_events(20);
        // A stage whose content is not installed here only informs.
        app().close_missing_content_dialog();
    }
    // The race of the stage booked as the result routing books it.
    void race(const char* position, double time) {
        quelvar::results::RaceResultValues values;
        values.reason = "FINISHED";
        values.position_text = position;
        values.time_seconds = time;
        if (app().get_coop_role() == "organizer") {
            app()._process_coop_organizer_result(values);
        } else {
            app()._process_coop_participant_result(values);
        }
        // The stage's message waits for the game to be gone, then its box is acknowledged and
        // the waiting cover leaves the window.
        ASSERT_TRUE(pump_until(
            [this] {
                auto* cover = mwh::find_in<QWidget>(root(), mw_names::WAITING_LABEL);
                return cover == nullptr || !cover->isVisible();
            },
            10000));
    }
    // The organizer's three spins of a stage; the last ends in the stage code on the clipboard.
    void spin_three_times() {
        app().tournament.current_selection = coop_records::drawn_race();
        for (int spin = 0; spin < 3; ++spin) {
            app().tournament.remaining_spins -= 1;
            app().handle_coop_organizer_post_spin();
        }
        pump_events(20);
    }
    ordered_json session() { return app().progress.coop_progress; }

    AppSandbox box;
};

TEST(CoopTwoMachines, AnInviteToTheFinalCodeOfATwoStageTournament) {
    quelvar::testing::ensure_qapplication();
    Machine organizer("Ada");
    ASSERT_NO_FATAL_FAILURE(organizer.start());
    Machine guest("Ben");
    ASSERT_NO_FATAL_FAILURE(guest.start());
    guest.app()._coop_reset_to_setup("participant");

    // Invite, confirm, start.
    const ordered_json invite = organizer.copy();
    ASSERT_EQ(invite.value("bundle_type", ""), "quelvar_coop_invite") << organizer.box.boxes.lines().size();
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "awaiting_stage");
    EXPECT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_confirm");
    organizer.paste_and_apply();
    ASSERT_EQ(organizer.app().get_coop_participants().size(), 2u);
    mwh::click_control_in(organizer.root(), cn::COOP_START_BUTTON);
    pump_events(20);
    ASSERT_EQ(organizer.app().get_coop_phase(), "tournament");

    for (int stage = 1; stage <= 2; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        organizer.spin_three_times();
        const auto stage_code =
            quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString()).data;
        ASSERT_TRUE(stage_code);
        EXPECT_EQ((*stage_code)["bundle_type"], "quelvar_coop_stage");
        EXPECT_EQ((*stage_code)["stage"], stage);
        guest.paste_and_apply();
        ASSERT_EQ(guest.app().get_coop_phase(), "racing");

        organizer.race(stage == 1 ? "1" : "3", 300.5);
        guest.race(stage == 1 ? "2" : "1", 301.25);
        ASSERT_EQ(guest.app().get_coop_phase(), "awaiting_next");
        EXPECT_EQ(guest.copy().value("bundle_type", ""), "quelvar_coop_result");
        organizer.paste_and_apply();
        EXPECT_TRUE(organizer.app().coop_all_results_received(organizer.session()));
        organizer.app().on_coop_next_stage();
        pump_events(20);
    }
    ASSERT_EQ(organizer.app().get_coop_phase(), "complete");
    const ordered_json final_code = quelvar::progress::decode_coop_bundle(
                                        QApplication::clipboard()->text().toStdString())
                                        .data.value_or(ordered_json::object());
    ASSERT_EQ(final_code.value("bundle_type", ""), "quelvar_coop_final");
    guest.paste_and_apply();
    ASSERT_EQ(guest.app().get_coop_phase(), "complete");

    // Both machines show the same final standings; each leaderboard holds its finished rows.
    EXPECT_EQ(guest.session()["last_standings"], final_code["standings"]);
    EXPECT_EQ(organizer.app().get_coop_leaderboard_records("pro").size(), 2u);
    EXPECT_EQ(guest.app().get_coop_leaderboard_records("pro").size(), 2u);

    // Each object started again over its own user data holds the same session.
    const ordered_json organizer_session = organizer.session();
    const ordered_json guest_session = guest.session();
    organizer.box.start_hub();
    guest.box.start_hub();
    EXPECT_EQ(organizer.app().progress.coop_progress["session_id"], organizer_session["session_id"]);
    EXPECT_EQ(guest.app().progress.coop_progress["session_id"], guest_session["session_id"]);
    EXPECT_EQ(guest.app().progress.coop_progress["last_standings"], guest_session["last_standings"]);
}

TEST(CoopTwoMachines, AStageOneCodeJoinsAPlayerWhoNeverAppliedTheInvite) {
    quelvar::testing::ensure_qapplication();
    Machine organizer("Ada");
    ASSERT_NO_FATAL_FAILURE(organizer.start());
    Machine guest("Ben");
    ASSERT_NO_FATAL_FAILURE(guest.start());

    ordered_json session = coop_records::organizer_session("tournament", "Ada", "Ben");
    organizer.app().progress.coop_progress = session;
    organizer.app().save_tournament();
    organizer.spin_three_times();
    guest.paste_and_apply();
    const ordered_json joined = guest.session();
    EXPECT_EQ(joined["role"], "participant");
    EXPECT_EQ(joined["session_id"], "s-1");
    EXPECT_EQ(joined["participant_name"], "Ben");
    EXPECT_EQ(joined["organizer_name"], "Ada");
    EXPECT_EQ(joined["phase"], "racing");
    EXPECT_EQ(joined["stage_count"], 2);
    EXPECT_EQ(guest.app().tournament.current_selection["track"]["ID"], "spa");
}

}  // namespace test_coop_two_machines
