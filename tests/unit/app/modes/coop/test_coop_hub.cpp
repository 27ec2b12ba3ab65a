// The co-op operations on the hub, over the sandbox: which hint and which code each role and
// phase give, the nickname lock, every handler's refusals (the record and the career file left
// as they were), the Solo/Co-op switch, and the faults the hub mends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include "fixtures/app_sandbox.h"
#include "services/modes/coop/coop_handshake.h"
#include "unit/app/modes/coop/coop_records.h"
#include "services/modes/coop/coop_stage_codes.h"
#include "services/modes/coop/coop_stage_results.h"
#include "services/progress/coop_codes.h"

namespace test_coop_hub {

using namespace quelvar::testing::app;
using nlohmann::ordered_json;
namespace coop = quelvar::modes::coop;
using coop_records::drawn_race;
using coop_records::roster;

// Puts the co-op handlers of a sandboxed hub through tables of session records and codes, and
// checks the hint, clipboard, message boxes, live record and saved career file that result.
// CoopHub starts a hub before each test; its helpers plant a session record, hand an encoded code
// to the apply handler and read back what was copied or saved. CoopRefusals adds a runner that
// spoils one good code in a different way per row and expects one box and no other change.
// Planting a record also saves the career, so any snapshot of the file has to be taken after it.
ordered_json organizer(const char* phase) { return coop_records::organizer_session(phase, "Org", "Ann"); }

// The session id "s-1", preset "pro" and names Org and Ann are the baseline that the refusal
// tables depart from, for example with "s-2" or "amateur". With a stage count of 2, passing stage
// 2 puts the participant on the last stage.
ordered_json participant(const char* phase, int stage = 1) {
    return {{"role", "participant"},
            {"session_id", "s-1"},
            {"preset_id", "pro"},
            {"player_count", 2},
            {"organizer_name", "Org"},
            {"participant_name", "Ann"},
            {"current_stage", stage},
            {"stage_count", 2},
            {"phase", phase},
            {"stage_results", ordered_json::array()},
            {"last_standings", ordered_json::array()}};
}

// The organizer's stage code of `stage` (its roster only on stage 1).
ordered_json stage_code(int stage) {
    ordered_json session = organizer("tournament");
    session["current_stage"] = stage;
    return coop::coop_create_stage_code(session, drawn_race(), coop::CoopStageCodeInputs{});
}

class CoopHub : public HubTest {
protected:
    // The nickname goes in after the hub has started, because it is set on the running app. It
    // matches the name in participant(), so this machine plays as Ann. A test that starts the hub
    // again has to set the name again, as the Invite test does.
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
        app().vars.name.set("Ann");
    }

    // `record` is this machine's co-op session, saved.
    void hold(const ordered_json& record) {
        // The flag and the record are written directly, without select_coop_mode, so no Solo/Co-op
        // swap takes place. Saving at the end brings the career file in line with the record,
        // which lets a later byte comparison show only what the handler under test wrote.
        app().coop.coop_mode_active = true;
        app().progress.coop_progress = record;
        app().save_tournament();
    }
    // The code is encoded to text first, so the handler has to decode it just as it would a code
    // sent by another player.
    void paste(const ordered_json& code) { app().on_coop_apply_code(quelvar::progress::encode_coop_bundle(code)); }
    std::string tr(std::string_view key, const std::map<std::string, std::string>& fields = {}) {
        return app().tr(key, fields);
    }
    // Recorded boxes are compared as the title, " | " and the text, so a wrong title fails a check
    // as surely as a wrong message.
    std::string error_box(std::string_view key, const std::map<std::string, std::string>& fields = {}) {
        return tr("msgbox_error_title") + " | " + tr(key, fields);
    }
    // The code on the clipboard, or null.
    ordered_json clipboard_code() {
        // Text that doesn't decode, such as the "before" marker, gives null. Looking up a key in
        // that null value gives null again, so a check on "bundle_type" fails by comparison and
        // doesn't throw.
        const auto decoded =
            quelvar::progress::decode_coop_bundle(QApplication::clipboard()->text().toStdString());
        return decoded.data.value_or(ordered_json());
    }
    // Reads the session back from the saved career, not from the app's memory, so checks made
    // through it also prove that the change was saved.
    ordered_json saved_session() { return sandbox.saved_career().value("coop_progress", ordered_json()); }
};

// ---------------------------------------------------------------- hints

TEST_F(CoopHub, TheSetUpHintOfEachRecord) {
    struct Row {
        const char* name;
        ordered_json record;
        std::string key;
    };
    // No session id here: with two names for two players, the full roster alone has to decide the
    // hint.
    ordered_json full = {{"role", "organizer"}, {"phase", "setup"}, {"player_count", 2}, {"participants", roster({"Org", "Ann"})}};
    // Two names for three players, so the invite is out but one seat is still open.
    ordered_json invited = {{"role", "organizer"}, {"phase", "setup"}, {"session_id", "s-1"}, {"player_count", 3},
                            {"participants", roster({"Org", "Ann"})}};
    // The id of a single space in the fourth row has to count as no id, or the participant would
    // be told that an invite had been accepted. Outside set-up the key is empty.
    const std::vector<Row> rows = {
        {"fresh organizer", {{"role", "organizer"}, {"session_id", ""}, {"phase", "setup"}}, "coop_hint_organizer_setup"},
        {"invite out, roster short", invited, "coop_hint_organizer_invite_sent"},
        {"full roster, even without an id", full, "coop_hint_organizer_all_ready"},
        {"participant without an invite", {{"role", "participant"}, {"session_id", " "}, {"phase", "setup"}},
         "coop_hint_participant_setup"},
        {"participant holding an id", {{"role", "participant"}, {"session_id", "s-1"}, {"phase", "setup"}},
         "coop_hint_participant_invite_accepted"},
        {"outside set-up", organizer("tournament"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hold(row.record);
        EXPECT_EQ(app().get_coop_setup_hint_spec().first, row.key);
    }
}

TEST_F(CoopHub, TheOrganizersHintAfterAStageEvent) {
    struct Row {
        int current_stage;
        std::optional<int> stage_count;
        bool all_in;
        const char* key;
    };
    // The hint depends on two questions: whether this is the last stage, and whether each rostered
    // player has a result. Stage 1 of 2 with all in is a completed stage, while stage 2 of 2 with
    // all in is ready to finish. Stage 3 of 5 shows that the comparison is with the count, not
    // with a fixed number.
    const std::vector<Row> rows = {
        {1, 2, false, "coop_hint_organizer_race_done"},
        {1, 2, true, "coop_hint_organizer_stage_complete"},
        {2, 2, false, "coop_hint_organizer_final_stage_waiting"},
        {2, 2, true, "coop_hint_organizer_finish_ready"},
        {3, 5, true, "coop_hint_organizer_stage_complete"},
        {1, std::nullopt, true, "coop_hint_organizer_finish_ready"},  // no count: every stage is the last
    };
    for (const Row& row : rows) {
        ordered_json session = organizer("tournament");
        session["current_stage"] = row.current_stage;
        if (row.stage_count) session["stage_count"] = *row.stage_count; else session.erase("stage_count");
        // Org's own result is present in each row, so Ann's is the one that separates waiting from
        // complete.
        session["current_stage_results"]["Org"] = {{"position", 1}};
        if (row.all_in) session["current_stage_results"]["Ann"] = {{"position", 2}};
        EXPECT_EQ(app()._coop_organizer_stage_hint_key(session), row.key) << row.current_stage;
    }
}

// ---------------------------------------------------------------- copy and lock

TEST_F(CoopHub, EachRoleAndPhaseCopiesItsCode) {
    struct Row {
        ordered_json record;
        const char* kind;  // empty: nothing copied
    };
    // An awaiting_next participant with a last race to report; the position and time are what its
    // result code is built from.
    ordered_json raced = participant("awaiting_next");
    raced["last_race_position"] = 3;
    raced["last_race_time"] = 95.25;
    // An organizer gives out stage and final codes, a participant confirm and result codes. In
    // set-up, while racing and after completion a participant has nothing to send.
    const std::vector<Row> rows = {
        {organizer("tournament"), "quelvar_coop_stage"},
        {organizer("complete"), "quelvar_coop_final"},
        {participant("awaiting_stage"), "quelvar_coop_confirm"},
        {raced, "quelvar_coop_result"},
        {participant("racing"), ""},
        {participant("setup"), ""},
        {participant("complete"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record.dump());
        hold(row.record);
        // Set for each row because the organizer's stage code is built from the current selection,
        // which the held record doesn't contain.
        app().tournament.current_selection = drawn_race();
        // The marker replaces the code left by the previous row; without it, a row that copies
        // nothing could not be told from one that copied the same thing again.
        QApplication::clipboard()->setText("before");
        const bool copied = app().on_coop_sync_code();
        EXPECT_EQ(copied, std::string(row.kind) != "");
        if (std::string(row.kind).empty()) {
            EXPECT_EQ(QApplication::clipboard()->text(), "before");
        } else {
            EXPECT_EQ(clipboard_code()["bundle_type"], row.kind);
        }
    }
    // The result code carries the last race.
    hold(raced);
    ASSERT_TRUE(app().on_coop_sync_code());
    EXPECT_EQ(clipboard_code()["position"], 3);
    EXPECT_EQ(clipboard_code()["participant"], "Ann");

    // A stage not fully drawn has no code yet; publishing one gives up the spins left.
    hold(organizer("tournament"));
    app().tournament.current_selection = drawn_race();
    // One empty slot in the selection is enough to hold the code back.
    app().tournament.current_selection["sun"] = nullptr;
    EXPECT_FALSE(app().on_coop_sync_code());
    app().tournament.current_selection = drawn_race();
    // Two spins are still left on a complete draw, so copying the code succeeds and takes the
    // counter from 2 to 0. Once the code is out, the stage can't be rolled again.
    app().tournament.remaining_spins = 2;
    const std::string bytes = sandbox.career_bytes();
    ASSERT_TRUE(app().on_coop_sync_code());
    EXPECT_EQ(app().tournament.remaining_spins, 0);
    EXPECT_NE(sandbox.career_bytes(), bytes) << "the spins given up are saved";
}

TEST_F(CoopHub, TheNicknameLock) {
    struct Row {
        bool coop_on;
        ordered_json record;
        bool locked;
    };
    // An organizer is locked as soon as the session id is more than blanks, even in set-up, and
    // stays locked after completion. A participant is locked only between set-up and completion.
    // With co-op off, or with a null record, the name is free whatever else is stored.
    const std::vector<Row> rows = {
        {true, {{"role", "organizer"}, {"session_id", "  "}, {"phase", "setup"}}, false},
        {true, {{"role", "organizer"}, {"session_id", "s-1"}, {"phase", "setup"}}, true},
        {true, organizer("complete"), true},
        {true, participant("awaiting_stage"), true},
        {true, participant("racing"), true},
        {true, participant("complete"), false},
        {true, participant("setup"), false},
        {false, participant("racing"), false},
        {true, nullptr, false},
    };
    for (const Row& row : rows) {
        // Set directly and not saved, since the lock is worked out from the live flag and record.
        app().coop.coop_mode_active = row.coop_on;
        app().progress.coop_progress = row.record;
        EXPECT_EQ(app().is_coop_nickname_locked(), row.locked) << row.record.dump() << row.coop_on;
    }
}

// ---------------------------------------------------------------- refusals

// One refusal: the code as changed, on this machine's record, and the box it gives.
struct Refusal {
    const char* name;
    ordered_json local;
    // Changes a copy of the good code in place; an empty function leaves the code valid, so that
    // the local record alone must cause the refusal.
    std::function<void(ordered_json&)> change;
    std::string key;
    // Values for the placeholders in the message; left empty when the text has none.
    std::map<std::string, std::string> fields = {};
};

class CoopRefusals : public CoopHub {
protected:
    // Each row holds its record, notes the file bytes and the number of boxes, spoils a fresh copy
    // of the good code and pastes it. The good code should be acceptable apart from the row's
    // change or record, otherwise another check could refuse it first and give a different
    // message.
    void expect_refusals(const ordered_json& good_code, const std::vector<Refusal>& rows) {
        for (const Refusal& row : rows) {
            SCOPED_TRACE(row.name);
            hold(row.local);
            const std::string bytes = sandbox.career_bytes();
            // Boxes pile up over the rows of a table, so the check is for exactly one more than
            // before, not for one in total.
            const std::size_t boxes_before = boxes().size();
            // A fresh copy per row keeps one row's change from leaking into the next.
            ordered_json code = good_code;
            row.change(code);
            paste(code);
            // Fatal on failure, because the next check reads the last box and would have nothing
            // to read if the list were empty.
            ASSERT_EQ(boxes().size(), boxes_before + 1);
            std::map<std::string, std::string> fields = row.fields;
            EXPECT_EQ(boxes().back(), row.key.starts_with("coop_whitelist")
                                          ? tr("coop_whitelist_warning_title") + " | " + tr(row.key, fields)
                                          : error_box(row.key, fields));
            EXPECT_EQ(app().progress.coop_progress, row.local);
            EXPECT_EQ(sandbox.career_bytes(), bytes) << "nothing saved";
        }
    }
    // Display names, not ids: a code with "amateur" pasted into a "pro" session is reported as
    // Amateur against the current Pro.
    const std::map<std::string, std::string> kAmateur = {{"preset", "Amateur"}, {"current_preset", "Pro"}};
};

// Builds the change for one field, so set("position", 0) overwrites just the position. The value
// is captured by copy, but the key only as a pointer, so pass a string literal or something else
// that outlives the row.
auto set(const char* key, ordered_json value) {
    return [key, value](ordered_json& code) { code[key] = value; };
}

TEST_F(CoopRefusals, Confirm) {
    const ordered_json good = coop::coop_create_confirm(participant("awaiting_stage"), "Ann");
    ordered_json org_alone = organizer("setup");
    // Ann is taken out of the roster, so that her confirm is a new arrival and a refusal can't
    // come from her already being listed.
    org_alone["participants"] = roster({"Org"});
    expect_refusals(good, {
        {"blank nickname", org_alone, set("participant", " "), "coop_error_invalid_code"},
        {"control character", org_alone, set("participant", "A\x01n"), "coop_error_invalid_code"},
        {"another preset", org_alone, set("preset_id", "amateur"), "coop_error_difficulty_mismatch", kAmateur},
        {"another session", org_alone, set("session_id", "s-2"), "coop_error_session_mismatch"},
        {"the organizer's own name", org_alone, set("participant", "Org"), "coop_error_duplicate_nickname",
         {{"nickname", "Org"}}},
        {"no session here", {{"role", "organizer"}, {"session_id", ""}, {"phase", "setup"}}, [](ordered_json&) {},
         "coop_error_session_mismatch"},
    });
}

TEST_F(CoopRefusals, Result) {
    // A valid result from Ann for stage 1, with position 2 and time 100.5. Rows 0 and 100 test the
    // position from both sides, and "inf" is a string where a number is due.
    const ordered_json good = coop::coop_create_result_code(participant("awaiting_next"), 2, 100.5, 0);
    const ordered_json running = organizer("tournament");
    // The code is left unchanged for this record, so the completed phase is the only ground for
    // refusing it.
    ordered_json finished = organizer("complete");
    expect_refusals(good, {
        {"position 0", running, set("position", 0), "coop_error_invalid_code"},
        {"position 100", running, set("position", 100), "coop_error_invalid_code"},
        {"a time that is no number", running, set("time", "inf"), "coop_error_invalid_code"},
        {"another preset", running, set("preset_id", "amateur"), "coop_error_difficulty_mismatch", kAmateur},
        {"another session", running, set("session_id", "s-2"), "coop_error_session_mismatch"},
        {"the next stage", running, set("stage", 2), "coop_error_result_other_stage",
         {{"stage", "2"}, {"current", "1"}}},
        {"a player not in the roster", running, set("participant", "Bob"), "coop_error_unknown_participant"},
        // Taken after the last stage closed, it was reported as recorded and never counted.
        {"after completion", finished, [](ordered_json&) {}, "coop_error_result_after_finish"},
    });
}

TEST_F(CoopRefusals, Stage) {
    // This participant is already on stage 2, so the untouched stage 1 code counts as an earlier
    // one.
    ordered_json racing_two = participant("racing", 2);
    ordered_json foreign_roster = stage_code(1);
    // The good code is for stage 1 and therefore carries a roster; the row about another session
    // removes it so that the id mismatch is what gets reported. In the joining row the roster
    // holds "anna" while this machine plays as Ann, so a name that merely begins alike must not
    // count as being named.
    expect_refusals(stage_code(1), {
        {"no car", participant("awaiting_stage"), set("car", ""), "coop_error_invalid_code"},
        {"another preset", participant("awaiting_stage"), set("preset_id", "amateur"),
         "coop_error_difficulty_mismatch", kAmateur},
        {"another session without a roster", participant("awaiting_stage"),
         [](ordered_json& code) { code.erase("roster"); code["session_id"] = "s-2"; }, "coop_error_session_mismatch"},
        {"joining without being named", {{"role", "participant"}, {"session_id", ""}, {"phase", "setup"}},
         set("roster", {"Org", "anna"}), "coop_error_unknown_participant"},
        {"seventeen standings rows", participant("awaiting_stage"),
         [](ordered_json& code) {
             code["standings"] = ordered_json::array();
             // Gives P0 to P16, seventeen rows that each have a name and points, so that their
             // number is the reason for refusal and not their content.
             for (int i = 0; i < 17; ++i) code["standings"].push_back({{"p", "P" + std::to_string(i)}, {"pts", 0}});
         },
         "coop_error_invalid_code"},
        // An earlier stage would rewind the participant, whose result the organizer then refuses.
        {"an earlier stage", racing_two, [](ordered_json&) {}, "coop_error_earlier_stage_code",
         {{"stage", "1"}, {"current", "2"}}},
    });
}

TEST_F(CoopRefusals, Final) {
    // Written out by hand with two complete standings rows, Ann on 25 and Org on 18, which the
    // rows below empty or replace.
    ordered_json good = {{"bundle_type", "quelvar_coop_final"},
                         {"session_id", "s-1"},
                         {"preset_id", "pro"},
                         {"standings", {{{"p", "Ann"}, {"pts", 25}}, {{"p", "Org"}, {"pts", 18}}}}};
    expect_refusals(good, {
        {"no standings", participant("awaiting_next"), set("standings", ordered_json::array()), "coop_error_invalid_code"},
        {"a row without a name", participant("awaiting_next"), set("standings", {{{"pts", 3}}}),
         "coop_error_invalid_code"},
        {"another preset", participant("awaiting_next"), set("preset_id", "amateur"), "coop_error_difficulty_mismatch",
         kAmateur},
        {"another session", participant("awaiting_next"), set("session_id", "s-2"), "coop_error_session_mismatch"},
        // On the organizer's own machine it would book the standings again and show score 0.
        {"the organizer's own machine", organizer("complete"), [](ordered_json&) {}, "coop_error_own_final"},
    });
}

TEST_F(CoopRefusals, Invite) {
    // A game folder whose shader patch passes the content check, so that the checks after it are
    // reached too.
    sandbox.world().world.write_dwrite_dll({0, 3, 0, 0});
    // Started a second time so that the hub runs with the game folder just prepared; the nickname
    // is then set anew.
    sandbox.start_hub();
    app().vars.name.set("Ann");
    const ordered_json good = coop::coop_create_invite("s-9", "pro", 2, "Org", 2, {}).invite;
    // The same blank organizer record that switching to co-op for the first time creates. An
    // invite has to be accepted on top of it, turning this machine from organizer into
    // participant.
    const ordered_json stub = {{"role", "organizer"}, {"session_id", ""}, {"phase", "setup"}};
    expect_refusals(good, {
        {"five players", stub, set("player_count", 5), "coop_error_invalid_code"},
        {"one player", stub, set("player_count", 1), "coop_error_invalid_code"},
        {"a name too long", stub, set("organizer", std::string(31, 'x')), "coop_error_invalid_code"},
        {"another preset", stub, set("preset_id", "amateur"), "coop_error_difficulty_mismatch", kAmateur},
        {"the organizer plays under this machine's name", stub, set("organizer", "Ann"),
         "coop_error_duplicate_nickname", {{"nickname", "Ann"}}},
    });
    // The same invite under another name is taken: the refusal above was the name's alone.
    hold(stub);
    // Proves that the good invite passes each check, without which the refusals above could all
    // have had some other cause. The box text is printed on failure to show which check stopped
    // it.
    paste(good);
    EXPECT_EQ(app().get_coop_phase(), "awaiting_stage") << sandbox.boxes.text();
    EXPECT_EQ(app().progress.coop_progress["organizer_name"], "Org");
}

// ---------------------------------------------------------------- the switch

TEST_F(CoopHub, TheSwitchKeepsSoloAndCoopApartAndRedrawsOnce) {
    auto& a = app();
    QWidget frame;
    int redraws = 0;
    auto& slot = a.main_window.screens["tournament"];
    slot.frame = &frame;
    slot.visible = true;
    // A counter takes the place of the screen's refresh, so a switch that redraws twice, or not at
    // all, shows up as a number.
    slot.refresh_all = [&redraws] { ++redraws; };
    a.tournament.main_menu_mode = "tournament";

    // 42 points, stage 3 and a drawn race mark the Solo state; they must disappear on entering
    // co-op and come back unchanged on leaving.
    a.vars.points.set(42);
    a.vars.stage.set(3);
    a.tournament.current_selection = drawn_race();
    // Copied by value, because the live selection is swapped out by the switch.
    const ordered_json solo_selection = a.tournament.current_selection;

    a.select_coop_mode(true);
    EXPECT_TRUE(a.coop.coop_mode_active);
    EXPECT_EQ(redraws, 1) << "one forced redraw after the swap";
    EXPECT_EQ(a.get_coop_role(), "organizer");
    // The first entry creates a fresh organizer record with an empty id, in set-up and with no
    // participants.
    EXPECT_EQ(a.progress.coop_progress["session_id"], "");
    EXPECT_EQ(a.get_coop_phase(), "setup");
    EXPECT_TRUE(a.get_coop_participants().empty());
    EXPECT_NE(a.vars.points.get(), 42);
    // 7 marks the co-op side in the same way, and is expected back when co-op is entered again.
    a.vars.points.set(7);

    redraws = 0;
    a.select_coop_mode(false);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(a.vars.points.get(), 42);
    EXPECT_EQ(a.vars.stage.get(), 3);
    EXPECT_EQ(a.tournament.current_selection, solo_selection);

    // The tab of the mode in force does nothing; the other goes back into co-op with its own copy.
    redraws = 0;
    // Solo is already in force here, so its tab must not cause a redraw.
    a.select_tournament_tab("solo");
    EXPECT_EQ(redraws, 0);
    a.select_tournament_tab("coop");
    EXPECT_EQ(a.vars.points.get(), 7);

    // With the custom list co-op is refused: nothing changes.
    a.select_coop_mode(false);
    a.settings.app_settings["whitelist_mode"] = "custom";
    // Reset after leaving co-op, which redraws by itself; from here both ways in, the direct
    // switch and the tab, must leave the count at 0.
    redraws = 0;
    a.select_coop_mode(true);
    a.select_tournament_tab("coop");
    EXPECT_FALSE(a.coop.coop_mode_active);
    EXPECT_EQ(a.vars.points.get(), 42);
    EXPECT_EQ(redraws, 0);
    // The frame is a local widget that is destroyed when the test body ends, while the screen slot
    // belongs to the app and lives on, so the pointer is cleared first.
    slot.frame = nullptr;
}

TEST_F(CoopHub, EnteringCoopAsAnOrganizerUnderWayRestartsTheTournament) {
    auto& a = app();
    a.coop.coop_mode_active = true;
    a.progress.coop_progress = organizer("tournament");
    // Cleared here so that the co-op state put aside on leaving holds false, and again after
    // leaving so that the Solo state does too. A true at the end can then only come from entering
    // co-op with a tournament under way.
    a.tournament.tournament_started = false;
    a.select_coop_mode(false);
    a.tournament.tournament_started = false;
    a.select_coop_mode(true);
    EXPECT_TRUE(a.tournament.tournament_started);
}

// ---------------------------------------------------------------- after a spin

TEST_F(CoopHub, TheLastOfThreeSpinsPutsTheStageCodeOnTheClipboard) {
    hold(organizer("tournament"));
    app().tournament.current_selection = drawn_race();
    app().tournament.remaining_spins = 3;
    QApplication::clipboard()->setText("before");
    LogCapture log;
    for (int spin = 1; spin <= 3; ++spin) {
        // The test lowers the counter itself in place of a real spin, then calls the handler that
        // follows one. The counter goes 3, 2, 1, 0: the first two calls log the "rolled" hint, and
        // the third logs "set" and copies the code.
        app().tournament.remaining_spins -= 1;
        app().handle_coop_organizer_post_spin();
        if (spin < 3) {
            EXPECT_EQ(QApplication::clipboard()->text(), "before") << spin;
        }
    }
    EXPECT_EQ(log.count("Co-op hint: coop_hint_organizer_stage_rolled"), 2u);
    EXPECT_EQ(log.count("Co-op hint: coop_hint_organizer_stage_set"), 1u);
    EXPECT_EQ(clipboard_code()["bundle_type"], "quelvar_coop_stage");
    EXPECT_EQ(clipboard_code()["track"], "spa");

    // In set-up, or on a participant's machine, a spin leaves the clipboard and the hint alone.
    for (const ordered_json& record : {organizer("setup"), participant("racing")}) {
        hold(record);
        QApplication::clipboard()->setText("before");
        // Zero spins left is the state in which the organizer's code was copied above, so here
        // only the phase or the role can keep the handler quiet.
        app().tournament.remaining_spins = 0;
        LogCapture quiet;
        app().handle_coop_organizer_post_spin();
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
        EXPECT_EQ(quiet.count("Co-op hint:"), 0u);
    }
}

// ---------------------------------------------------------------- mends

TEST_F(CoopHub, TheOrganizersOwnEntryCannotBeExcluded) {
    hold(organizer("tournament"));
    const std::string bytes = sandbox.career_bytes();
    // The refusal has to come before the confirmation question; no answer is queued at this point,
    // and none may be needed.
    app().on_coop_exclude_participant("Org");
    EXPECT_TRUE(boxes().empty()) << "not even asked";
    EXPECT_EQ(app().progress.coop_progress, organizer("tournament"));
    EXPECT_EQ(sandbox.career_bytes(), bytes);

    // Excluding another player does ask first, so the answer has to be queued before the call.
    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
    app().on_coop_exclude_participant("Ann");
    EXPECT_EQ(saved_session()["participants"], roster({"Org"}));
}

TEST_F(CoopHub, NicknamesFromCodesAreEscapedInTheirBoxes) {
    ordered_json org_alone = organizer("setup");
    org_alone["participants"] = roster({"Org"});
    hold(org_alone);
    // The confirm comes from a player whose nickname contains markup, and is pasted on a machine
    // where Org is alone in the roster, so it is accepted and the name reaches both the box and
    // the record.
    paste(coop::coop_create_confirm(participant("awaiting_stage"), "<b>Al</b>"));
    ASSERT_FALSE(boxes().empty());
    // Read as markup, the name would have made the line bold and lost its tags.
    EXPECT_EQ(boxes().back(), tr("msgbox_info_title") + " | " + tr("coop_confirm_added", {{"nickname", "<b>Al</b>"}}));
    // The newcomer is appended last. Escaping belongs to display only: if the stored name were
    // escaped, it would no longer match the name in that player's later codes.
    EXPECT_EQ(saved_session()["participants"].back()["nickname"], "<b>Al</b>") << "stored as sent";
}

}  // namespace test_coop_hub
