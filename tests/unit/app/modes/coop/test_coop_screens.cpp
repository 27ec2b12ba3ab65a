// The tournament screen in co-op as each machine shows it, reached as a player does: the
// tournament opened from the main menu, the Co-op tab clicked, codes pasted into the panel's
// entry and applied by its button; and the reset's question in co-op. Each state is pictured
// for the gallery.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "services/modes/coop/coop_handshake.h"
#include "unit/app/modes/coop/coop_records.h"
#include "services/modes/coop/coop_stage_codes.h"
#include "services/progress/coop_codes.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_status.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_coop_screens {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::MainWindowHub;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
namespace coop = quelvar::modes::coop;
using coop_records::drawn_race;
using coop_records::roster;
namespace cn = quelvar::ui::tournament::names;
namespace mw_names = quelvar::ui::main_window::names;

ordered_json organizer_tournament() { return coop_records::organizer_session("tournament", "Ada", "Ben"); }

class CoopScreens : public MainWindowHub {
protected:
    void SetUp() override {
        MainWindowHub::SetUp();
        // The shipped content list, so that the race a stage code names shows the names a
        // player reads, not the ids the code carries.
        sandbox.use_shipped_assets({"whitelist.csv"});
        start();
        app().content.startup_content_scan_completed = true;
        click(mw_names::MODE_BUTTON_TOURNAMENT);
        wait_uncovered();
        click_control(quelvar::ui::MODE_TAB_COOP_NAME);
        pump_events(200);
        ASSERT_TRUE(app().coop.coop_mode_active) << "the Co-op tab switched the mode";
    }

    std::string hint() {
        auto* label = find<QLabel>(cn::COOP_MESSAGE_LABEL);
        return label ? label->text().toStdString() : std::string("<no hint line>");
    }
    std::string tr(std::string_view key) {
        return app().tr(key, {{"sync_button", app().tr("btn_coop_sync_code")}, {"apply_button", app().tr("btn_coop_apply")}});
    }
    // The code pasted into the entry and applied, as the player does it.
    void paste_and_apply(const ordered_json& code) {
        QApplication::clipboard()->setText(QString::fromStdString(quelvar::progress::encode_coop_bundle(code)));
        auto* entry = find<QLineEdit>(cn::COOP_CODE_ENTRY);
        ASSERT_NE(entry, nullptr);
        entry->setFocus();
        QTest::keySequence(entry, QKeySequence(QKeySequence::Paste));
        click(cn::COOP_APPLY_BUTTON);
        pump_events(50);
    }
    void hold(const ordered_json& record) {
        app().progress.coop_progress = record;
        app().save_tournament();
        app()._coop_refresh_ui();
        pump_events(20);
    }
    // What the action row shows a player: each of Next stage (or Finish), Spin and Start race
    // with its caption, and whether it can be pressed.
    struct RowButton {
        std::string caption;
        bool shown = false;
        bool enabled = false;
    };
    std::vector<RowButton> action_row() {
        std::vector<RowButton> row;
        for (std::string_view name : {cn::NEXT_STAGE_BUTTON, cn::ROLL_BUTTON, cn::START_RACE_BUTTON}) {
            auto* button = find<QPushButton>(name);
            row.push_back(button ? RowButton{button->text().toStdString(), button->isVisible(), button->isEnabled()}
                                 : RowButton{"<missing>"});
        }
        return row;
    }
    // A finished tournament offers nothing more to race on either machine: the last stage's
    // button in its finish form, no spin, no start, none of them pressable.
    void expect_finished_row() {
        const std::vector<RowButton> finished = {{app().tr("btn_coop_finish"), true, false},
                                                 {app().tr("btn_roll") + " 0/3", true, false},
                                                 {app().tr("btn_start_race"), true, false}};
        const std::vector<RowButton> row = action_row();
        for (std::size_t i = 0; i < finished.size(); ++i) {
            SCOPED_TRACE(finished[i].caption);
            EXPECT_EQ(row[i].caption, finished[i].caption);
            EXPECT_EQ(row[i].shown, finished[i].shown);
            EXPECT_EQ(row[i].enabled, finished[i].enabled);
        }
    }
    void picture(const char* name) {
        app()._coop_refresh_ui();
        pump_events(50);
        quelvar::testing::save_to_gallery(root(), name);
    }
};

TEST_F(CoopScreens, TheOrganizersSetUpUntilEveryoneIsIn) {
    EXPECT_EQ(hint(), tr("coop_hint_organizer_setup"));
    hold({{"role", "organizer"}, {"session_id", "s-1"}, {"preset_id", "pro"}, {"player_count", 2}, {"stage_count", 2},
          {"current_stage", 1}, {"phase", "setup"}, {"participants", roster({"Ada"})},
          {"current_stage_results", ordered_json::object()}, {"all_stage_results", {{"Ada", ordered_json::array()}}}});
    app()._coop_show_setup_hint();
    EXPECT_EQ(hint(), tr("coop_hint_organizer_invite_sent"));
    picture("coop_organizer_setup");

    ordered_json participant = {{"session_id", "s-1"}, {"preset_id", "pro"}};
    paste_and_apply(coop::coop_create_confirm(participant, "Ben"));
    EXPECT_EQ(app().get_coop_participants().size(), 2u);
    EXPECT_EQ(hint(), tr("coop_hint_organizer_all_ready"));
    auto* start = find(cn::COOP_START_BUTTON);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isVisible() && start->isEnabled());
    picture("coop_organizer_all_ready");
}

TEST_F(CoopScreens, TheOrganizerWaitsForResultsThenCompletes) {
    ordered_json record = organizer_tournament();
    record["current_stage_results"]["Ada"] = {{"position", 2}, {"time", 301.5}, {"restarts", 0}};
    app().tournament.current_selection = drawn_race();
    app().tournament.remaining_spins = 0;  // the three spins are used
    hold(record);
    app()._coop_show_hint(app()._coop_organizer_stage_hint_key(record));
    EXPECT_EQ(hint(), tr("coop_hint_organizer_race_done"));
    picture("coop_organizer_waiting_results");

    // The last stage with every result in: the next-stage button completes the tournament.
    record["current_stage"] = 2;
    record["all_stage_results"] = {{"Ada", {{{"stage", 1}, {"position", 2}, {"time", 300.0}, {"restarts", 0}}}},
                                   {"Ben", {{{"stage", 1}, {"position", 1}, {"time", 298.0}, {"restarts", 1}}}}};
    record["current_stage_results"] = {{"Ada", {{"position", 1}, {"time", 301.5}, {"restarts", 0}}},
                                       {"Ben", {{"position", 3}, {"time", 310.25}, {"restarts", 0}}}};
    hold(record);
    app().on_coop_next_stage();
    pump_events(400);
    EXPECT_EQ(app().get_coop_phase(), "complete");
    EXPECT_EQ(hint(), tr("coop_hint_organizer_finished"));
    const auto final_code = quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString());
    ASSERT_TRUE(final_code.data);
    EXPECT_EQ((*final_code.data)["bundle_type"], "quelvar_coop_final");
    app()._coop_refresh_ui();
    pump_events(50);
    expect_finished_row();
    // What is left to do: the final code again, a new tournament or the same one again.
    EXPECT_TRUE(find(cn::COOP_SYNC_BUTTON)->isEnabled());
    EXPECT_TRUE(find(cn::COOP_START_BUTTON)->isVisible() && find(cn::COOP_START_BUTTON)->isEnabled());
    EXPECT_TRUE(find(cn::COOP_RESTART_BUTTON)->isVisible() && find(cn::COOP_RESTART_BUTTON)->isEnabled());
    picture("coop_organizer_complete");
}

TEST_F(CoopScreens, TheParticipantRacesAStageThenCompletes) {
    hold({{"role", "participant"}, {"session_id", "s-1"}, {"preset_id", "pro"}, {"player_count", 2},
          {"organizer_name", "Ben"}, {"participant_name", "Ada"}, {"current_stage", 1}, {"phase", "awaiting_stage"},
          {"stage_results", ordered_json::array()}, {"last_standings", ordered_json::array()}});
    ordered_json organizer = organizer_tournament();
    organizer["participants"] = roster({"Ben", "Ada"});
    paste_and_apply(coop::coop_create_stage_code(organizer, drawn_race(), coop::CoopStageCodeInputs{}));
    EXPECT_EQ(app().get_coop_phase(), "racing");
    EXPECT_EQ(hint(), tr("coop_hint_participant_stage_ready"));
    EXPECT_EQ(app().tournament.current_selection["car"]["ID"], "abarth500");
    auto* roll = find<QPushButton>(cn::ROLL_BUTTON);
    ASSERT_NE(roll, nullptr);
    const std::string caption = roll->text().toStdString();
    EXPECT_TRUE(caption.starts_with(app().tr("btn_roll") + " 0/")) << caption << ": the stage's race came drawn, no spin is left";
    EXPECT_EQ(app().tournament.remaining_spins, 0);
    picture("coop_participant_racing");
    // Nothing of the stage is installed here: the dialog said so, and the player closes it.
    ASSERT_FALSE(app().content.content_scan_ok);
    app().close_missing_content_dialog();

    // Both stages raced, the last one's result sent: the organizer's final code ends it.
    ordered_json raced = app().progress.coop_progress;
    raced["current_stage"] = 2;
    raced["phase"] = "awaiting_next";
    raced["stage_results"] = {{{"stage", 1}, {"position", 2}, {"time", 305.0}, {"restarts", 0}},
                              {{"stage", 2}, {"position", 1}, {"time", 306.5}, {"restarts", 0}}};
    hold(raced);
    paste_and_apply({{"bundle_type", "quelvar_coop_final"},
                     {"session_id", "s-1"},
                     {"preset_id", "pro"},
                     {"standings",
                      {{{"p", "Ada"}, {"pts", 27}, {"t", 611.5}, {"r", 0}, {"done", true}},
                       {{"p", "Ben"}, {"pts", 24}, {"t", 608.25}, {"r", 1}, {"done", true}}}}});
    pump_events(400);
    EXPECT_EQ(app().get_coop_phase(), "complete");
    EXPECT_EQ(hint(), "") << "the hint area is blank after a final code";
    expect_finished_row();
    EXPECT_FALSE(find(cn::COOP_SYNC_BUTTON)->isEnabled()) << "a finished participant has no code to send";
    picture("coop_participant_complete");
}

// The tournament's reset, pressed in co-op: the question says what a co-op reset does (the
// session goes back to set-up, the solo progress stays) instead of promising the tournament
// under way a new first stage, and the fresh co-op progress is the local player's, under the
// profile's nickname. The same button in Solo still asks the solo question.
class CoopResetFault : public CoopScreens {
protected:
    // The question the reset asks, pictured when `name` is given, answered by a click on Yes or No.
    std::string ask_reset(bool yes, const char* name = nullptr) {
        std::string asked;
        sandbox.boxes.hand_to = [&](quelvar::ui::MessageDialog& box) {
            asked = box.body()->toPlainText().toStdString();
            if (name) quelvar::testing::save_to_gallery(box, name);
            const auto& buttons = box.button_widgets();
            ASSERT_EQ(buttons.size(), 2u) << asked;
            QPushButton* answer = yes ? buttons.front() : buttons.back();
            EXPECT_EQ(answer->text().toStdString(), yes ? "Yes" : "No");
            QTest::mouseClick(answer, Qt::LeftButton);
        };
        click_control(cn::RESET_BUTTON);
        EXPECT_TRUE(pump_until([&] { return !asked.empty(); }, 5000)) << "no question; boxes:\n" << sandbox.boxes.text();
        sandbox.boxes.hand_to = nullptr;
        return asked;
    }
    std::string shown_nickname() {
        auto* entry = find<QLineEdit>(quelvar::ui::MODE_TAB_NICKNAME_ENTRY_NAME);
        return entry ? entry->text().toStdString() : std::string("<no nickname entry>");
    }
};

TEST_F(CoopResetFault, TheQuestionSaysTheSessionGoesBackToSetUpAndTheFreshProgressIsTheLocalPlayers) {
    struct Case {
        const char* role;
        ordered_json session;  // raced under another name than the profile's
        const char* setup_hint;
    };
    ordered_json participant = {{"role", "participant"}, {"session_id", "s-1"}, {"preset_id", "pro"},
                                {"player_count", 2},     {"organizer_name", "Ben"}, {"participant_name", "Kite"},
                                {"current_stage", 1},    {"phase", "awaiting_stage"}};
    const Case cases[] = {
        {"organizer", coop_records::organizer_session("tournament", "Kite", "Ben"), "coop_hint_organizer_setup"},
        {"participant", participant, "coop_hint_participant_setup"},
    };
    const std::string preset = app().get_active_tournament_preset();
    const std::string coop_key = "_coop_" + preset;
    app().progress.preset_progress[preset]["points"] = 21;  // this difficulty's solo tournament
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        app().vars.name.set("Kite");
        app().vars.points.set(27);
        app().tournament.tournament_started = std::string_view(c.role) == "organizer";
        hold(c.session);
        ASSERT_EQ(sandbox.saved_career()["preset_progress"][coop_key]["name"], "Kite");

        const std::string asked = ask_reset(true, c.role == std::string_view("organizer") ? "coop_reset_question" : nullptr);
        EXPECT_EQ(asked, app().tr("msgbox_delete_progress_coop"));
        EXPECT_EQ(asked.find("first stage"), std::string::npos) << asked;

        EXPECT_EQ(app().progress.coop_progress, ordered_json({{"role", c.role}, {"session_id", ""}, {"phase", "setup"}}));
        EXPECT_EQ(hint(), tr(c.setup_hint));
        // The queued second pass over the nickname has run and saved.
        pump_events(100);
        const auto fresh_for_the_local_player = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(app().vars.name.get(), "Ada");
            EXPECT_EQ(shown_nickname(), "Ada");
            const ordered_json saved = sandbox.saved_career()["preset_progress"];
            EXPECT_EQ(saved[coop_key]["name"], "Ada") << "the fresh co-op progress is not the profile's player's";
            EXPECT_EQ(saved[coop_key]["points"], 0);
            EXPECT_EQ(saved[coop_key]["tournament_started"], false);
            EXPECT_EQ(saved[preset]["points"], 21) << "the solo tournament was reset too";
        };
        fresh_for_the_local_player("after the reset");
        start();
        app().content.startup_content_scan_completed = true;
        click(mw_names::MODE_BUTTON_TOURNAMENT);
        wait_uncovered();
        pump_events(200);
        ASSERT_TRUE(app().coop.coop_mode_active);
        fresh_for_the_local_player("after a restart");
    }

    // In Solo the button asks the solo question; No keeps everything.
    click_control(quelvar::ui::MODE_TAB_SOLO_NAME);
    ASSERT_TRUE(pump_until([&] { return !app().coop.coop_mode_active; }, 5000));
    // The switch covers the screen while it redraws; the player waits for the cover to go.
    ASSERT_TRUE(pump_until(
        [&] {
            auto* cover = root().findChild<QWidget*>(QString::fromUtf8(cn::LAYER_TRANSITION_COVER.data()));
            return cover == nullptr || !cover->isVisible();
        },
        10000))
        << "the cover of the switch to Solo stayed up";
    EXPECT_EQ(ask_reset(false), app().tr("msgbox_delete_progress"));
    EXPECT_EQ(app().vars.points.get(), 21);
}

// The organizer's final code brings the participant stars (a clean, restart-free tournament and
// co-op points): the menu's achievements button counts them at once, as a start afterwards does.
class CoopFinalStars : public CoopScreens {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"achievements.json"});
        CoopScreens::SetUp();
    }
    std::string achievements_button() { return find(mw_names::MODE_BUTTON_ACHIEVEMENTS)->text().toStdString(); }
};

TEST_F(CoopFinalStars, TheMenuButtonCountsTheStarsAFinalCodeBrings) {
    hold(coop_records::participant_done("s-1"));
    const std::string before = achievements_button();
    ASSERT_EQ(before, app().tr("main_menu_achievements") + " (0/39)");
    paste_and_apply({{"bundle_type", "quelvar_coop_final"},
                     {"session_id", "s-1"},
                     {"preset_id", "pro"},
                     {"standings",
                      {{{"p", "Ada"}, {"pts", 27}, {"t", 601.5}, {"r", 0}, {"done", true}},
                       {{"p", "Ben"}, {"pts", 24}, {"t", 604.0}, {"r", 0}, {"done", true}}}}});
    ASSERT_EQ(app().get_coop_phase(), "complete");
    const std::string after = achievements_button();

    start();
    const std::string restarted = achievements_button();
    EXPECT_NE(restarted, before) << "the final code brought no star: the test shows nothing";
    EXPECT_EQ(after, restarted) << "the button counted the stars only after a restart";
}

}  // namespace test_coop_screens
