// Faults of the co-op mode that players met, each kept mended, and the roads of a session's end:
// a stage code made from a cleared draw, a copy reported while the clipboard refused it, the
// participant's own finish, the organizer's finish without every result, the rows a refused
// leaderboard write left owed when the next tournament begins, and the credits a finished
// session gives once. Reached as a player does: the tournament opened from the main
// menu, the Co-op tab clicked, the panel's and the action row's buttons pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/atomic_file_seam.h"
#include "fixtures/qt_app.h"
#include "services/modes/coop/coop_session_rules.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_coop.h"
#include "unit/app/modes/coop/coop_clicks.h"
#include "unit/app/modes/coop/coop_records.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_coop_faults {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::MainWindowHub;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::ui::BoxResult;
namespace coop = quelvar::modes::coop;
namespace cn = quelvar::ui::tournament::names;
using coop_records::drawn_race;
using coop_records::organizer_last_stage;
using coop_records::participant_done;
using coop_records::roster;
using coop_records::stage_entry;

class CoopFault : public MainWindowHub {
protected:
    // The program started with the tournament's Co-op tab open.
    void open_coop() {
        start();
        app().content.startup_content_scan_completed = true;
        coop_clicks::open_coop_tab(app(), root());
        settle();
    }
    // `record` is this machine's co-op session, saved and on screen.
    void hold(const ordered_json& record) {
        app().progress.coop_progress = record;
        app().save_tournament();
        app()._coop_refresh_ui();
        settle();
    }
    // The career file no longer changes: what the last step left to do (its redraws and their
    // saves) is done before a press is judged by what it wrote.
    void settle() {
        std::string before = sandbox.career_bytes();
        for (int round = 0; round < 50; ++round) {
            pump_events(100);
            const std::string now = sandbox.career_bytes();
            if (now == before) return;
            before = now;
        }
    }
    std::string hint() {
        auto* label = find<QLabel>(cn::COOP_MESSAGE_LABEL);
        return label ? label->text().toStdString() : std::string("<no hint line>");
    }
    std::string tr(std::string_view key) {
        return app().tr(key, {{"sync_button", app().tr("btn_coop_sync_code")}});
    }
    bool pressable(std::string_view name) {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible() && widget->isEnabled();
    }
    // Nothing lies over the control's middle, where a click lands.
    bool reachable(std::string_view name) {
        QWidget* widget = find<QWidget>(name);
        if (!widget) return false;
        QWidget* hit = root().childAt(widget->mapTo(&root(), widget->rect().center()));
        return hit == widget || widget->isAncestorOf(hit);
    }
    // A click on the control once the player can reach it: the cover that a finished
    // tournament's box leaves while it is on its way goes first.
    void press(std::string_view name) {
        ASSERT_TRUE(quelvar::testing::app::pump_until([&] { return reachable(name); }, 5000)) << name;
        click_control(name);
    }
    std::vector<std::string> boxes() const { return sandbox.boxes.lines(); }
    ordered_json clipboard_code() {
        const auto decoded = quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString());
        return decoded.data.value_or(ordered_json::object());
    }
    ordered_json stats() { return app().get_current_achievements_local_stats(); }
    ordered_json coop_leaderboard() { return app().get_coop_leaderboard_records("pro"); }
    // The finished-tournament box a player reads for a score.
    std::string finished_box(int score, int restarts, double time) {
        return app().tr("msgbox_finish_title") + " | " +
               app().tr("msgbox_tournament_finished", {{"score", std::to_string(score)},
                                                       {"restarts", std::to_string(restarts)},
                                                       {"time", quelvar::app::QuelvarApp::format_time(time)}});
    }
    // Waits for a box that reads `line` ("<title> | <message>").
    bool pump_until_box(const std::string& line) {
        return quelvar::testing::app::pump_until(
            [&] {
                const std::vector<std::string> all = boxes();
                return std::find(all.begin(), all.end(), line) != all.end();
            },
            5000);
    }
    // The action row's next-stage (or Finish) button pressed, answered `answer` when it asks.
    void press_next_stage(std::optional<BoxResult> answer = std::nullopt) {
        if (answer) sandbox.boxes.answers.push_back(*answer);
        ASSERT_TRUE(pressable(cn::NEXT_STAGE_BUTTON)) << "the next-stage button cannot be pressed";
        press(cn::NEXT_STAGE_BUTTON);
        pump_events(200);
    }
};

// ---------------------------------------------------------------- a hint before the tournament is opened

// The hint line is the tournament screen's, and the screen stores a hint to come back to: one
// given while a returning player is still on the academy is stored all the same.
TEST_F(CoopFault, AHintBeforeTheTournamentScreenIsOpenedIsStillRemembered) {
    start();
    ASSERT_EQ(app().tournament.main_menu_mode, "academy");
    app().progress.coop_progress = coop_records::organizer_session("tournament", "Ada", "Ben");
    app()._coop_show_hint("coop_hint_organizer_next_stage");
    EXPECT_EQ(app().progress.coop_progress["last_hint"]["key"], "coop_hint_organizer_next_stage");
}

// ---------------------------------------------------------------- a stage code from a cleared draw

TEST_F(CoopFault, AnEmptySlotIsNotDrawn) {
    const ordered_json whole = drawn_race();
    auto with = [&](const char* slot, ordered_json value) {
        ordered_json draw = whole;
        draw[slot] = std::move(value);
        return draw;
    };
    struct Row {
        const char* name;
        ordered_json selection;
        bool drawn;
    };
    const std::vector<Row> rows = {
        {"the whole draw", whole, true},
        {"cleared to empty texts, as Next stage and Restart left it",
         {{"car", ""}, {"track", ""}, {"weather", ""}, {"sun", ""}, {"date", ""}}, false},
        {"cleared to nothing, as a new stage and a reloaded save leave it",
         {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}}, false},
        {"a car not drawn yet", with("car", ""), false},
        {"a track row without its id", with("track", {{"ID", " "}, {"Name", "Spa"}}), false},
        {"an empty weather row", with("weather", ordered_json::object()), false},
        {"no start time", with("sun", ""), false},
        {"a blank start time", with("sun", "  "), false},
        {"no selection at all", nullptr, false},
    };
    // A stage still waiting for a result, so that only the draw decides.
    const ordered_json session = coop_records::organizer_session("tournament", "Ada", "Ben");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(coop::coop_selection_complete(row.selection), row.drawn);
        EXPECT_EQ(coop::coop_sync_code_available("organizer", "tournament", session, row.selection, false), row.drawn)
            << "Copy code is enabled exactly when the draw is whole";
    }
}

TEST_F(CoopFault, TheStageCodeWaitsForTheWholeDrawAfterNextStageAndRestart) {
    open_coop();
    struct Row {
        const char* name;
        ordered_json record;
        std::string_view button;
    };
    ordered_json stage_one_done = organizer_last_stage("s-1", true, true);
    stage_one_done["current_stage"] = 1;
    stage_one_done["stage_count"] = 3;
    ordered_json finished = organizer_last_stage("s-2", true, true);
    finished["phase"] = "complete";
    const std::vector<Row> rows = {
        {"Next stage after every result of stage 1", stage_one_done, cn::NEXT_STAGE_BUTTON},
        {"Restart after the finish", finished, cn::COOP_RESTART_BUTTON},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app().tournament.current_selection = drawn_race();
        app().tournament.remaining_spins = 0;
        hold(row.record);
        ASSERT_TRUE(pressable(row.button));
        press(row.button);
        pump_events(200);
        ASSERT_EQ(app().get_coop_phase(), "tournament");
        EXPECT_FALSE(pressable(cn::COOP_SYNC_BUTTON)) << "Copy code before the first spin";

        // What the enabled button used to do: give up every spin, save, say "copied".
        QApplication::clipboard()->setText("before");
        const int spins = app().tournament.remaining_spins;
        const std::string bytes = sandbox.career_bytes();
        const std::string hint_before = hint();
        EXPECT_FALSE(app().on_coop_sync_code());
        pump_events(20);
        EXPECT_EQ(QApplication::clipboard()->text(), "before") << "no code made";
        EXPECT_EQ(app().tournament.remaining_spins, spins) << "the spins are kept";
        EXPECT_EQ(sandbox.career_bytes(), bytes) << "nothing saved";
        EXPECT_EQ(hint(), hint_before);
        EXPECT_NE(hint(), tr("coop_hint_organizer_stage_set"));
    }
}

// ---------------------------------------------------------------- a copy the clipboard refused

TEST_F(CoopFault, ACopyTheClipboardRefusedIsReportedAndChangesNothing) {
    // A shader patch that passes the content check, so that a new invite gets as far as the copy.
    sandbox.world().world.write_dwrite_dll({0, 3, 0, 0});
    open_coop();
    ordered_json invited = coop_records::organizer_session("setup", "Ada", "Ben");
    invited["participants"] = roster({"Ada"});
    ordered_json confirming = participant_done("s-1");
    confirming["phase"] = "awaiting_stage";
    confirming["stage_results"] = ordered_json::array();
    ordered_json finished = organizer_last_stage("s-1", true, true);
    finished["phase"] = "complete";
    struct Row {
        const char* name;
        ordered_json record;
        int spins_left;
        const char* kind;  // the code a clipboard that takes it holds
    };
    const std::vector<Row> rows = {
        {"the organizer's first invite", {{"role", "organizer"}, {"session_id", ""}, {"phase", "setup"}}, 0,
         "quelvar_coop_invite"},
        {"the invite again", invited, 0, "quelvar_coop_invite"},
        {"the stage code with spins left", coop_records::organizer_session("tournament", "Ada", "Ben"), 2,
         "quelvar_coop_stage"},
        {"the final code", finished, 0, "quelvar_coop_final"},
        {"the participant's confirmation", confirming, 0, "quelvar_coop_confirm"},
        {"the participant's result", participant_done("s-1"), 0, "quelvar_coop_result"},
    };
    const std::string refused_box = app().tr("msgbox_error_title") + " | " + tr("coop_error_not_copied");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A hint that no copy shows, in place of the last row's flash.
        app()._coop_show_hint("coop_hint_organizer_next_stage");
        app().tournament.current_selection = drawn_race();
        app().tournament.remaining_spins = row.spins_left;
        hold(row.record);
        ASSERT_TRUE(pressable(cn::COOP_SYNC_BUTTON));

        app().coop.put_on_clipboard = [](const std::string&) { return false; };
        QApplication::clipboard()->setText("before");
        const std::string bytes = sandbox.career_bytes();
        const std::string hint_before = hint();
        const std::size_t boxes_before = boxes().size();
        const bool pictured = &row == &rows.front();
        if (pictured) {
            // The player reads the box and closes it with its button.
            sandbox.boxes.hand_to = [](quelvar::ui::MessageDialog& box) {
                quelvar::testing::save_to_gallery(box, "coop_copy_not_copied_box");
                ASSERT_TRUE(box.primary_button());
                QTest::mouseClick(box.primary_button(), Qt::LeftButton);
            };
        }
        press(cn::COOP_SYNC_BUTTON);
        if (pictured) {
            EXPECT_TRUE(quelvar::testing::app::pump_until(
                [this, boxes_before] {
                    return sandbox.boxes.seen.size() > boxes_before && sandbox.boxes.seen.back().closed_by_hand;
                },
                5000));
            sandbox.boxes.hand_to = nullptr;
        }
        pump_events(50);
        ASSERT_EQ(boxes().size(), boxes_before + 1) << "the refusal is told";
        EXPECT_EQ(boxes().back(), refused_box);
        EXPECT_EQ(hint(), hint_before) << "no \"copied\" and no \"invite sent\"";
        EXPECT_EQ(app().progress.coop_progress, row.record) << "no session made, nothing given up";
        EXPECT_EQ(app().tournament.remaining_spins, row.spins_left);
        EXPECT_EQ(sandbox.career_bytes(), bytes) << "nothing saved";

        // The same press with a clipboard that takes the code: the row did reach the copy.
        app().coop.put_on_clipboard = nullptr;
        press(cn::COOP_SYNC_BUTTON);
        pump_events(50);
        EXPECT_EQ(boxes().size(), boxes_before + 1) << "no box for a copy that worked";
        EXPECT_EQ(clipboard_code().value("bundle_type", ""), row.kind);
        EXPECT_NE(hint(), hint_before);
    }

    // The organizer's last spin puts the stage code on the clipboard by itself; refused there,
    // the hint asks for the copy instead of saying it was made.
    app().tournament.current_selection = drawn_race();
    app().tournament.remaining_spins = 0;
    hold(coop_records::organizer_session("tournament", "Ada", "Ben"));
    app().coop.put_on_clipboard = [](const std::string&) { return false; };
    const std::size_t boxes_before = boxes().size();
    app().handle_coop_organizer_post_spin();
    pump_events(20);
    ASSERT_EQ(boxes().size(), boxes_before + 1);
    EXPECT_EQ(boxes().back(), refused_box);
    EXPECT_EQ(hint(), tr("coop_hint_organizer_stage_rolled"));
    app().coop.put_on_clipboard = nullptr;
}

// ---------------------------------------------------------------- the ends of a session

TEST_F(CoopFault, TheParticipantFinishesOnItsOwnMachine) {
    open_coop();
    // One stage of two raced: there is nothing to finish yet.
    ordered_json half = participant_done("s-7");
    half["stage_results"] = {stage_entry(1, 1, 300.0, 0)};
    hold(half);
    EXPECT_FALSE(pressable(cn::NEXT_STAGE_BUTTON)) << "Finish after one stage of two";

    hold(participant_done("s-7"));
    const std::string bytes = sandbox.career_bytes();
    press_next_stage(BoxResult::no);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), app().tr("msgbox_finish_title") + " | " + app().tr("coop_finish_without_host_confirm"));
    EXPECT_EQ(app().get_coop_phase(), "awaiting_next") << "No finishes nothing";
    EXPECT_EQ(sandbox.career_bytes(), bytes);

    press_next_stage(BoxResult::yes);
    EXPECT_EQ(app().get_coop_phase(), "complete");
    const ordered_json saved = sandbox.saved_career()["coop_progress"];
    EXPECT_EQ(saved["phase"], "complete") << "the finish is saved";
    // Ada's own totals replace the stale row and are marked done; Ben's row stays as it came.
    const ordered_json standings = saved["last_standings"];
    ASSERT_EQ(standings.size(), 2u);
    EXPECT_EQ(standings[0]["p"], "Ada");
    EXPECT_EQ(standings[0]["pts"], 27);
    EXPECT_DOUBLE_EQ(standings[0]["t"].get<double>(), 601.5);
    EXPECT_EQ(standings[0]["done"], true);
    EXPECT_EQ(standings[1]["p"], "Ben");
    EXPECT_FALSE(standings[1].contains("done"));
    // The co-op leaderboard of this machine holds Ada's own result only.
    const ordered_json board = coop_leaderboard();
    ASSERT_EQ(board.size(), 1u) << board.dump();
    EXPECT_EQ(board[0].value("name", ""), "Ada");
    EXPECT_EQ(board[0].value("score", 0), 27) << board.dump();
    EXPECT_EQ(stats()["coop_tournament_points_earned"], 27);
    EXPECT_EQ(hint(), "") << "nothing left to do";
    EXPECT_FALSE(sandbox.saved_career()["coop_progress"].contains("last_hint"));
    EXPECT_TRUE(pump_until_box(finished_box(27, 0, 601.5)));
    EXPECT_FALSE(pressable(cn::COOP_SYNC_BUTTON)) << "no code goes to the organizer";
}

TEST_F(CoopFault, TheOrganizerFinishesWithoutEveryResult) {
    open_coop();
    app().tournament.current_selection = drawn_race();
    app().tournament.remaining_spins = 0;
    struct Quiet {
        const char* name;
        ordered_json record;
    };
    ordered_json not_last = organizer_last_stage("s-1", false, true);
    not_last["stage_count"] = 3;
    ordered_json own_missing = organizer_last_stage("s-1", true, true);
    own_missing["current_stage_results"].erase("Ada");
    // Where the organizer must wait, the button does nothing and asks nothing.
    for (const Quiet& row : std::vector<Quiet>{{"a result missing before the last stage", not_last},
                                               {"the organizer's own result missing", own_missing}}) {
        SCOPED_TRACE(row.name);
        hold(row.record);
        const std::string bytes = sandbox.career_bytes();
        const std::size_t boxes_before = boxes().size();
        if (pressable(cn::NEXT_STAGE_BUTTON)) press(cn::NEXT_STAGE_BUTTON);
        pump_events(50);
        EXPECT_EQ(boxes().size(), boxes_before);
        EXPECT_EQ(app().progress.coop_progress, row.record);
        EXPECT_EQ(sandbox.career_bytes(), bytes);
    }

    // The last stage with Ada's result and Cy's in, Ben's missing: asked, No keeps waiting.
    const ordered_json waiting = organizer_last_stage("s-1", false, true);
    hold(waiting);
    const std::string bytes = sandbox.career_bytes();
    press_next_stage(BoxResult::no);
    EXPECT_EQ(boxes().back(), app().tr("msgbox_finish_title") + " | " + app().tr("coop_finish_without_host_confirm"));
    EXPECT_EQ(app().progress.coop_progress, waiting);
    EXPECT_EQ(sandbox.career_bytes(), bytes);

    QApplication::clipboard()->clear();
    press_next_stage(BoxResult::yes);
    const ordered_json saved = sandbox.saved_career()["coop_progress"];
    EXPECT_EQ(saved["phase"], "complete");
    EXPECT_EQ(saved["current_stage"], 2) << "the last stage, not one more";
    EXPECT_EQ(saved["all_stage_results"]["Ada"].size(), 2u);
    EXPECT_EQ(saved["all_stage_results"]["Cy"].size(), 2u);
    EXPECT_EQ(saved["all_stage_results"]["Ben"].size(), 1u) << "Ben has one stage fewer";
    // The final code is on the clipboard at once; Ben's row is not done.
    const ordered_json final_code = clipboard_code();
    ASSERT_EQ(final_code.value("bundle_type", ""), "quelvar_coop_final");
    std::map<std::string, bool> done;
    for (const ordered_json& row : final_code["standings"]) done[row["p"]] = row.value("done", false);
    EXPECT_EQ(done, (std::map<std::string, bool>{{"Ada", true}, {"Ben", false}, {"Cy", true}}));
    // The leaderboard takes the finished players only: Ada (15 + 15) and Cy (9 + 9).
    std::map<std::string, int> board;
    for (const ordered_json& row : coop_leaderboard()) board[row.value("name", "")] = row.value("score", 0);
    EXPECT_EQ(board, (std::map<std::string, int>{{"Ada", 30}, {"Cy", 18}}));
    EXPECT_EQ(hint(), tr("coop_hint_organizer_finished"));
    EXPECT_TRUE(pump_until_box(finished_box(30, 1, 599.0)));
    EXPECT_TRUE(pressable(cn::COOP_SYNC_BUTTON)) << "the final code can be copied again";
}

// Rows the leaderboard refused at Finish are not left waiting for a later race once the board
// takes writes again: the press that begins the next tournament writes them.
TEST_F(CoopFault, RowsTheBoardRefusedAtFinishAreWrittenWhenTheNextTournamentBegins) {
    open_coop();
    namespace seam = quelvar::files::testing;
    const auto board_on_disk = [this] {
        std::map<std::string, int> board;
        if (!std::filesystem::exists(sandbox.cfg.get_leaderboard_file_path())) return board;
        const ordered_json document =
            ordered_json::parse(quelvar::testing::read_file(sandbox.cfg.get_leaderboard_file_path()));
        const ordered_json::json_pointer list("/seasons/default/presets/pro/coop_leaderboard");
        for (const ordered_json& row : document.value(list, ordered_json::array())) {
            board[row.value("name", "")] = row.value("score", 0);
        }
        return board;
    };
    struct Row {
        const char* name;
        std::string_view button;
        const char* phase;
    };
    for (const Row& row : std::vector<Row>{{"New tournament", cn::COOP_START_BUTTON, "setup"},
                                           {"Restart", cn::COOP_RESTART_BUTTON, "tournament"}}) {
        SCOPED_TRACE(row.name);
        // The board of the row before is gone.
        std::filesystem::remove(sandbox.cfg.get_leaderboard_file_path());
        app().tournament.current_selection = drawn_race();
        app().tournament.remaining_spins = 0;
        hold(organizer_last_stage("s-8", true, true));
        {
            const seam::ScopedWriteFailure refused(
                seam::FailurePlan::rename_refused().only_for(sandbox.cfg.get_leaderboard_file_path()));
            press_next_stage();
            ASSERT_EQ(app().get_coop_phase(), "complete");
        }
        settle();
        EXPECT_EQ(board_on_disk(), (std::map<std::string, int>{})) << "the board took the rows at Finish";
        press(row.button);
        settle();
        ASSERT_EQ(app().get_coop_phase(), row.phase);
        EXPECT_EQ(board_on_disk(), (std::map<std::string, int>{{"Ada", 30}, {"Ben", 24}, {"Cy", 18}}));
        EXPECT_FALSE(sandbox.saved_career()["coop_progress"].contains("leaderboard_rows_due"));
    }
}

TEST_F(CoopFault, CoopPointsAndTheCleanCreditCountOncePerSession) {
    open_coop();
    app().tournament.current_selection = drawn_race();
    app().tournament.remaining_spins = 0;
    // Each step ends a session on this machine; the credits after it. Ada's points: 27 as the
    // participant of s-7 (no restart, no damage); 30 as the organizer of s-8 (one restart).
    struct Step {
        const char* name;
        std::function<void()> end;
        int points;
        int clean;
        int no_restart;
    };
    auto finish_as_participant = [this](ordered_json record) {
        return [this, record] {
            hold(record);
            press_next_stage(BoxResult::yes);
        };
    };
    ordered_json damaged = participant_done("s-9");
    damaged["stage_results"][1]["max_body_damage_percent"] = 4.0;
    const std::vector<Step> steps = {
        {"the participant's own finish", finish_as_participant(participant_done("s-7")), 27, 1, 1},
        {"the same session finished again", [this] { app().finish_coop_participant_locally(); }, 27, 1, 1},
        {"the organizer's final code of that session afterwards",
         [this] {
             ordered_json code = {{"bundle_type", "quelvar_coop_final"},
                                  {"session_id", "s-7"},
                                  {"preset_id", "pro"},
                                  {"standings", {{{"p", "Ada"}, {"pts", 27}, {"t", 601.5}, {"r", 0}, {"done", true}},
                                                 {{"p", "Ben"}, {"pts", 24}, {"t", 603.0}, {"r", 0}, {"done", true}}}}};
             app().on_coop_apply_code(quelvar::progress::encode_coop_bundle(code));
             pump_events(50);
         },
         27, 1, 1},
        {"the organizer's finish of another session",
         [this] {
             hold(organizer_last_stage("s-8", true, true));
             press_next_stage();
         },
         57, 2, 1},
        {"that completion credited again",
         [this] {
             app().bank_coop_tournament_points_on_complete();
             app().apply_achievement_progress_from_coop_completion();
         },
         57, 2, 1},
        {"a damaged car in a third session", finish_as_participant(damaged), 84, 2, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.end();
        ASSERT_EQ(app().get_coop_phase(), "complete");
        const ordered_json now = stats();
        EXPECT_EQ(now.value("coop_tournament_points_earned", -1), step.points);
        EXPECT_EQ(now.value("gentleman_clean_tournaments", -1), step.clean);
        EXPECT_EQ(now.value("flawless_no_restart_tournaments", -1), step.no_restart);
    }
    EXPECT_EQ(stats()["coop_points_banked_session_ids"], ordered_json({"s-7", "s-8", "s-9"}));
    EXPECT_EQ(stats()["coop_completion_credited_session_ids"], ordered_json({"s-7", "s-8", "s-9"}));
}

}  // namespace test_coop_faults
