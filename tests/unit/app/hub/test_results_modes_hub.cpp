// The co-op, high-stakes and knockout bookings of a race result and of a race that ended
// without one, on a real application object: the session and rounds as saved in the career
// file on disk, the result boxes as queued for the game's exit, and what closing them does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"
#include "services/progress/storage.h"
#include "services/results/result_values.h"
#include "ui/foundation/sound.h"

namespace {

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
using nlohmann::ordered_json;
using quelvar::results::RaceResultValues;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;
using Strings = std::vector<std::string>;

// The templates print the values handed to them, so comparing a box text also checks its points,
// capped time, payout and penalty. Their order and wording have to match the strings expected in
// the cases below.
const char* const kTexts = R"({"en": {
    "msgbox_finish_stage_title": "Stage over",
    "msgbox_stage_result": "pos={position} pts={points} restarts={restarts} time={time}",
    "msgbox_stage_result_dnf": "{status} restarts={restarts} time={time} penalty={penalty}",
    "tournament_status_dsq": "DSQ",
    "tournament_status_dnf": "DNF",
    "msgbox_high_stakes_result_dnf": "hs dnf payout={payout}",
    "msgbox_high_stakes_result_win": "hs win pos={position} payout={payout}",
    "msgbox_high_stakes_result_loss": "hs loss pos={position} payout={payout}",
    "msgbox_knockout_result_dnf": "ko dnf stage={stage} prize={prize}",
    "msgbox_knockout_result_win": "ko win stage={stage} pos={position} prize={prize}",
    "msgbox_knockout_result_loss": "ko loss stage={stage} pos={position} prize={prize}"
}})";

// A result line's values as the prelude hands them over.
RaceResultValues result(const char* position, double time, std::int64_t restarts, std::string reason = {},
                        std::optional<double> damage = std::nullopt) {
    RaceResultValues values;
    // The position stays text, as in the result line, so "07" can be passed on and shown
    // unchanged.
    values.position_text = position;
    values.time_seconds = time;
    values.restarts = restarts;
    // These two reasons mark a disqualification here; with another reason, or none, the values
    // count as a normal finish.
    values.disqualified = reason == "AUTO_SHIFTER_USED" || reason == "WEATHER_TIME_CHANGED";
    // Parsed details exist only when a damage value is given. The other results leave them empty,
    // and their bookings are expected to store a damage of 0.0.
    if (damage) {
        values.parsed.emplace();
        values.parsed->reason = reason;
        values.parsed->max_body_damage_percent = *damage;
    }
    // The move comes last because the reason is still compared and copied above.
    values.reason = std::move(reason);
    return values;
}

// A row without a stage number or damage, as an organizer's session may hold it from before. The
// bookings under test write the damage as well.
ordered_json entry(int position, double time, int restarts) {
    return {{"position", position}, {"time", time}, {"restarts", restarts}};
}

// ordered_json compares objects key by key in their order. The stage must therefore come first and
// the damage last, or an equal row would be reported as different.
ordered_json staged(int stage, int position, double time, int restarts) {
    ordered_json row = {{"stage", stage}};
    row.update(entry(position, time, restarts));
    row["max_body_damage_percent"] = 0.0;
    return row;
}

// The order matters: the first participant is the one under whose name the organizer's results are
// stored.
ordered_json participants(std::initializer_list<const char*> names) {
    ordered_json list = ordered_json::array();
    for (const char* name : names) list.push_back({{"nickname", name}});
    return list;
}

// Fixture for the other modes. Its tests call the booking steps directly, then compare the career
// file and the queue of boxes; no box is opened, because the boxes wait for a game exit that these
// tests do not play.
class ResultsModesHub : public HubTest {
protected:
    void SetUp() override {
        // Places 1..10 worth 15, 12, 9, 7, ...; ten-minute stages, a 10 s penalty, five stages.
        sandbox.use_shipped_assets({"balance_settings.json"});
        sandbox.write_localization(kTexts);
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // The two restarts are what a race without a result is booked with. A result line brings
        // its own count, so the other cases show different numbers.
        write_file(sandbox.cfg.MOD_SETTINGS, "RESTART_COUNT=2\nRACE_STARTED=1\n");
        start_hub();
    }
    void TearDown() override {
        // The application is ended while the log capture is alive; members of this class are
        // destroyed before those of its base. Dropping the global sound afterwards keeps a
        // recorder installed by one test out of the next.
        sandbox.hub.reset();
        ui::install_app_sound(nullptr);
    }

    // Called again between cases to get a fresh application. The files stay, so the career of the
    // case before is still on disk and each case sets the session or round it depends on.
    void start_hub() {
        sandbox.start_hub();
        // Both flags are raised so that expect_race_closed proves that each was cleared, whichever
        // of them a booking looks at.
        app().tournament.awaiting_race_result = true;
        app().launch.pending_stage_start = true;
        // The capture lives as long as the test, over several restarts. The mark makes hints()
        // leave out the lines of earlier cases.
        log_mark = log.texts().size();
    }

    // The session is put in memory only; it reaches the disk through the booking. The panel starts
    // on "all_time" so that a later "session" shows that the booking switched it.
    void coop(const char* role, ordered_json session) {
        session["role"] = role;
        app().coop.coop_mode_active = true;
        app().coop.coop_side_panel_mode = "all_time";
        app().progress.coop_progress = std::move(session);
    }
    // A missing or unreadable career fails the test but still gives an empty object, so the
    // comparisons that follow fail too instead of ending the program.
    ordered_json saved_career() const {
        const auto read = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
        EXPECT_TRUE(read.data.has_value()) << "no career file";
        return read.data.value_or(ordered_json::object());
    }
    // A career without this key gives null, which differs from an empty session.
    ordered_json saved_session() const { return saved_career().value("coop_progress", ordered_json()); }
    // "title | message" of every box waiting for the game's exit.
    Strings queued() {
        // Reads the queue itself and not the boxes on screen, so no events have to be run and the
        // order of queueing is kept.
        Strings out;
        for (const auto& dialog : app().launch._pending_ac_exit_dialogs)
            out.push_back(dialog.title + " | " + dialog.message);
        return out;
    }
    // The co-op hints asked for since the hub was started.
    Strings hints() const {
        Strings out;
        const Strings lines = log.texts();
        for (std::size_t i = log_mark; i < lines.size(); ++i) {
            const auto at = lines[i].find("Co-op hint: ");
            // "Co-op hint: " is twelve characters long, so what remains is the bare text key.
            if (at != std::string::npos) out.push_back(lines[i].substr(at + 12));
        }
        return out;
    }
    // Whether the co-op leaderboard of this tree keeps records (another preset is used to ask).
    bool coop_leaderboard_built() {
        // The probe is recorded under "beginner", because the tests read the "pro" table and must
        // not find it there.
        return app().record_coop_tournament_standings(
            "beginner", ordered_json::array({{{"p", "probe"}, {"pts", 1}, {"t", 1.0}, {"r", 0}}}));
    }
    ordered_json coop_record(const std::string& name) {
        // Null means that no record of this name exists under "pro". The tests use that to show
        // that a machine did not feed the table.
        for (const auto& record : app().get_coop_leaderboard_records("pro")) {
            if (record.value("name", "") == name) return record;
        }
        return nullptr;
    }
    void expect_race_closed() {
        EXPECT_FALSE(app().tournament.awaiting_race_result);
        EXPECT_FALSE(app().launch.pending_stage_start);
    }

    LogCapture log;
    std::size_t log_mark = 0;
};

// ---------------------------------------------------------------- co-op organizer

TEST_F(ResultsModesHub, OrganizerStoresItsStageUnderItsNameAndQueuesTheStageBox) {
    // The stored row and the box differ on purpose in some cases: 123.4567 s is kept as it is
    // while the box shows 02:03.457. The cap works on both, so 900 s is stored as 600 and shown as
    // 10:00.000.
    struct Case {
        const char* name;
        ordered_json session;
        RaceResultValues values;
        ordered_json stored;  // the organizer's row in the current stage's results
        const char* message;
        // Two questions pick the hint: whether this is the last stage, and whether every
        // participant's result is in. With Bo's row present in stage 2 of 3 it is the
        // stage-complete one; in stage 2 of 2 it is the finish-ready one.
        const char* hint;
    };
    // Ada is first in the list and so is the organizer in all these cases; Bo is the participant
    // whose row must not be touched.
    const ordered_json two = participants({"Ada", "Bo"});
    const Case cases[] = {
        {"before the last stage, no rounding of a single stage",
         {{"participants", two}, {"stage_count", 3}, {"current_stage", 1}},
         result("2", 123.4567, 1, "WIN (GAP)", 12.5),
         {{"position", 2}, {"time", 123.4567}, {"restarts", 1}, {"max_body_damage_percent", 12.5}},
         "pos=2 pts=12 restarts=1 time=02:03.457",
         "coop_hint_organizer_race_done"},
        {"a time past the stage maximum is capped; a place off the table scores nothing",
         {{"participants", two}, {"stage_count", 3}, {"current_stage", 2}},
         result("14", 900.0, 0),
         {{"position", 14}, {"time", 600.0}, {"restarts", 0}, {"max_body_damage_percent", 0.0}},
         "pos=14 pts=0 restarts=0 time=10:00.000",
         "coop_hint_organizer_race_done"},
        {"disqualified: position 99 with the stage time of a DNF",
         {{"participants", two}, {"stage_count", 3}, {"current_stage", 1}},
         result("1", 80.0, 1, "AUTO_SHIFTER_USED", 3.0),
         {{"position", 99}, {"time", 610.0}, {"restarts", 1}, {"max_body_damage_percent", 3.0}},
         "DSQ restarts=1 time=10:10.000 penalty=10",
         "coop_hint_organizer_race_done"},
        {"an earlier row of the organizer is replaced, the participant's already in",
         {{"participants", two},
          {"stage_count", 3},
          {"current_stage", 2},
          {"current_stage_results", {{"Ada", entry(5, 1.0, 9)}, {"Bo", entry(1, 95.0, 0)}}}},
         result("3", 101.5, 0),
         {{"position", 3}, {"time", 101.5}, {"restarts", 0}, {"max_body_damage_percent", 0.0}},
         "pos=3 pts=9 restarts=0 time=01:41.500",
         "coop_hint_organizer_stage_complete"},
        {"the last stage with a participant still racing",
         {{"participants", two}, {"stage_count", 2}, {"current_stage", 2}},
         result("1", 90.0, 0),
         {{"position", 1}, {"time", 90.0}, {"restarts", 0}, {"max_body_damage_percent", 0.0}},
         "pos=1 pts=15 restarts=0 time=01:30.000",
         "coop_hint_organizer_final_stage_waiting"},
        {"the last stage with every result in",
         {{"participants", two},
          {"stage_count", 2},
          {"current_stage", 2},
          {"current_stage_results", {{"Bo", entry(2, 91.0, 0)}}}},
         result("1", 90.0, 0),
         {{"position", 1}, {"time", 90.0}, {"restarts", 0}, {"max_body_damage_percent", 0.0}},
         "pos=1 pts=15 restarts=0 time=01:30.000",
         "coop_hint_organizer_finish_ready"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_hub();
        coop("organizer", c.session);
        app()._process_coop_organizer_result(c.values);

        expect_race_closed();
        EXPECT_TRUE(app().launch.ac_close_requested);
        const ordered_json session = saved_session();
        EXPECT_EQ(session["current_stage_results"]["Ada"], c.stored);
        // Only some cases have a row of Bo beforehand. Where there is one, the booking for Ada
        // must leave it equal.
        const ordered_json earlier = c.session.value("current_stage_results", ordered_json::object());
        if (earlier.contains("Bo")) {
            EXPECT_EQ(session["current_stage_results"]["Bo"], earlier.at("Bo"));
        }
        // The stage is advanced by the next-stage action only.
        EXPECT_EQ(session["current_stage"], c.session.at("current_stage"));
        EXPECT_EQ(session["role"], "organizer");
        // Memory and disk must agree, or a restart would continue from a different session than
        // the one shown.
        EXPECT_EQ(app().progress.coop_progress, session);
        EXPECT_EQ(app().coop.coop_side_panel_mode, "session");
        EXPECT_EQ(queued(), Strings{std::string("Stage over | ") + c.message});
        EXPECT_EQ(hints(), Strings{c.hint});
    }
}

// No list, an empty list, a first entry without a nickname and one with an empty nickname all lead
// to the local name. The second participant, Bo, must not be taken in place of the first.
TEST_F(ResultsModesHub, OrganizerNameFallsBackToTheLocalNickname) {
    const ordered_json sessions[] = {
        ordered_json::object(),
        {{"participants", ordered_json::array()}},
        {{"participants", ordered_json::array({ordered_json::object(), {{"nickname", "Bo"}}})}},
        {{"participants", participants({"", "Bo"})}},
    };
    for (const ordered_json& base : sessions) {
        SCOPED_TRACE(base.dump());
        start_hub();
        // The spaces around the name are part of the test: the row is expected under "Kite",
        // trimmed.
        app().data.local_profile = {{"local_nickname", " Kite "}};
        ordered_json session = base;
        session["stage_count"] = 3;
        session["current_stage"] = 1;
        coop("organizer", session);
        app()._process_coop_organizer_result(result("4", 100.0, 0));
        const ordered_json stored = saved_session()["current_stage_results"];
        // A single row rules out a second one stored under the empty name or under Bo.
        ASSERT_EQ(stored.size(), 1u) << stored.dump();
        EXPECT_EQ(stored["Kite"]["position"], 4);
    }
    // A participant list of plain names names the organizer by its first.
    start_hub();
    coop("organizer", {{"participants", ordered_json::array({"Ada", "Bo"})}, {"stage_count", 3}, {"current_stage", 1}});
    app()._process_coop_organizer_result(result("4", 100.0, 0));
    EXPECT_TRUE(saved_session()["current_stage_results"].contains("Ada"));
}

// The first session fails on the stage count. The second is on its last stage, 1 of 1, and fails
// on a position that is no number in the earlier results. All values have to be worked out before
// the session is changed, or half a booking would remain.
TEST_F(ResultsModesHub, BrokenSessionNumbersStopTheBookingBeforeAnythingIsStored) {
    const ordered_json broken[] = {
        {{"participants", participants({"Ada"})}, {"stage_count", "three"}, {"current_stage", 1}},
        {{"participants", participants({"Ada"})},
         {"stage_count", 1},
         {"current_stage", 1},
         {"all_stage_results", {{"Ada", ordered_json::array({{{"position", "first"}}})}}}},
    };
    for (const ordered_json& session : broken) {
        SCOPED_TRACE(session.dump());
        start_hub();
        coop("organizer", session);
        const fs::path career = sandbox.cfg.get_progress_file_path();
        // The text "missing" stands for a file that does not exist, so the comparison after the
        // throw also catches a career created by the failed booking.
        const std::string before = fs::exists(career) ? read_file(career) : "missing";
        EXPECT_ANY_THROW(app()._process_coop_organizer_result(result("1", 90.0, 0)));
        // The closing steps ran; the session was neither changed nor saved, and no box waits.
        expect_race_closed();
        EXPECT_FALSE(app().progress.coop_progress.contains("current_stage_results"));
        EXPECT_EQ(fs::exists(career) ? read_file(career) : "missing", before);
        EXPECT_TRUE(queued().empty());
    }
}

// ---------------------------------------------------------------- co-op participant

TEST_F(ResultsModesHub, ParticipantBooksItsStageAndRanksTheStandings) {
    // Three rows share 20 points to test the order. Cy and Ada, with one restart, come before Di
    // with three, although Di is the fastest; between those two Cy's 190 s beats Ada's 200 s.
    const ordered_json standings = ordered_json::array({
        {{"p", "Ada"}, {"pts", 20}, {"t", 200.0}, {"r", 1}},
        {{"p", "Bo"}, {"pts", 0}, {"t", 0.0}, {"r", 0}},
        {{"p", "Cy"}, {"pts", 20}, {"t", 190.0}, {"r", 1}},
        {{"p", "Di"}, {"pts", 20}, {"t", 150.0}, {"r", 3}},
    });
    struct Case {
        const char* name;
        const char* participant;
        ordered_json earlier;  // stage_results before
        Strings order;         // names of the ranked standings
        ordered_json own;      // the participant's row after, or null
        // Two in each case: the new stage is either added to the first one or takes the place of
        // an earlier entry for stage 2.
        std::size_t entries;
    };
    const Case cases[] = {
        {"own row updated then ranked by points, restarts, time",
         "Bo",
         ordered_json::array({staged(1, 1, 100.0, 0)}),
         {"Bo", "Cy", "Ada", "Di"},
         {{"p", "Bo"}, {"pts", 27}, {"t", 210.254}, {"r", 1}},
         2},
        {"no row of that name: the rows are only ranked",
         "Zed",
         ordered_json::array({staged(1, 1, 100.0, 0)}),
         {"Cy", "Ada", "Di", "Bo"},
         nullptr,
         2},
        {"a stage delivered again replaces its entry and counts once",
         "Bo",
         ordered_json::array({staged(1, 1, 100.0, 0), staged(2, 5, 130.0, 4)}),
         {"Bo", "Cy", "Ada", "Di"},
         {{"p", "Bo"}, {"pts", 27}, {"t", 210.254}, {"r", 1}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_hub();
        coop("participant", {{"participant_name", c.participant},
                             {"stage_count", 5},
                             {"current_stage", 2},
                             {"stage_results", c.earlier},
                             {"last_standings", standings},
                             {"phase", "tournament"}});
        app()._process_coop_participant_result(result("2", 110.2536, 1, "", 7.5));

        expect_race_closed();
        const ordered_json session = saved_session();
        ASSERT_EQ(session["stage_results"].size(), c.entries);
        // The entry of stage 1 has to survive unchanged, whether stage 2 is added or replaced.
        EXPECT_EQ(session["stage_results"][0], c.earlier[0]);
        EXPECT_EQ(
            session["stage_results"][1],
            (ordered_json{
                {"stage", 2}, {"position", 2}, {"time", 110.2536}, {"restarts", 1}, {"max_body_damage_percent", 7.5}}));
        Strings order;
        for (const auto& row : session["last_standings"]) order.push_back(row["p"]);
        EXPECT_EQ(order, c.order);
        // With 27 points Bo leads the table, so the own row is looked for at the top.
        if (!c.own.is_null()) {
            EXPECT_EQ(session["last_standings"][0], c.own);
        }
        if (c.own.is_null()) {
            // For a name that is not in the table no row is invented. Bo's row keeps its zeros and
            // merely moves from second to last.
            EXPECT_EQ(session["last_standings"][3], standings[1]);
        }
        EXPECT_EQ(session["last_race_position"], 2);
        EXPECT_EQ(session["last_race_time"], 110.2536);
        EXPECT_EQ(session["last_race_restarts"], 1);
        // The phase moves on but the stage number stays at 2; finishing a race does not by itself
        // take the participant to the next stage.
        EXPECT_EQ(session["phase"], "awaiting_next");
        EXPECT_EQ(session["current_stage"], 2);
        EXPECT_EQ(app().coop.coop_side_panel_mode, "session");
        EXPECT_EQ(queued(), Strings{"Stage over | pos=2 pts=12 restarts=1 time=01:50.254"});
        EXPECT_EQ(hints(), Strings{"coop_hint_participant_race_done"});
    }
}

// First place and the 70 s are discarded: the stage is booked as position 99 with 600 + 10 = 610
// s, while the three restarts of the result are kept.
TEST_F(ResultsModesHub, ParticipantDisqualifiedBooksADnfStage) {
    coop("participant", {{"participant_name", "Bo"},
                         {"stage_count", 3},
                         {"current_stage", 1},
                         {"last_standings", ordered_json::array({{{"p", "Bo"}, {"pts", 0}}})}});
    app()._process_coop_participant_result(result("1", 70.0, 3, "WEATHER_TIME_CHANGED"));
    const ordered_json session = saved_session();
    EXPECT_EQ(session["stage_results"], ordered_json::array({staged(1, 99, 610.0, 3)}));
    // The row had neither time nor restarts before; the booking adds both keys behind the existing
    // ones.
    EXPECT_EQ(session["last_standings"][0], (ordered_json{{"p", "Bo"}, {"pts", 0}, {"t", 610.0}, {"r", 3}}));
    EXPECT_EQ(queued(), Strings{"Stage over | DSQ restarts=3 time=10:10.000 penalty=10"});
}

// ---------------------------------------------------------------- high stakes and knockout

TEST_F(ResultsModesHub, HighStakesResultIsSettledAndAnnouncedAfterTheExit) {
    struct Case {
        const char* name;
        bool round_open;
        RaceResultValues values;
        Strings boxes;
        // Compared only when a round was open; without one there is no settlement to look at.
        std::int64_t balance;
    };
    const Case cases[] = {
        {"third on top5 at x1.5: the payout shown", true, result("3", 95.0, 0),
         {"Stage over | hs win pos=3 payout=+150 cr"}, 1050},
        {"sixth on top5: the stake lost", true, result("6", 95.0, 0), {"Stage over | hs loss pos=6 payout=-100 cr"},
         900},
        {"disqualified: settled as not finished, no position shown",
         true,
         result("1", 95.0, 0, "WEATHER_TIME_CHANGED"),
         {"Stage over | hs dnf payout=-100 cr"},
         900},
        {"no open round: nothing announced", false, result("1", 95.0, 0), {}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_hub();
        // Without an open round nothing is set here. The career read from disk holds the rounds
        // closed by the earlier cases, which must not count as active.
        if (c.round_open) {
            app().progress.high_stakes_progress = {
                {"silver",
                 {{"balance", 1000},
                  {"active_round", {{"stake_value", 100}, {"target_key", "top5"}, {"started", true}}},
                  {"race_package", {{"sun", "10:00"}}}}}};
        }
        app()._process_high_stakes_result(c.values);
        expect_race_closed();
        // The game's close was asked for whatever the settlement.
        EXPECT_TRUE(app().launch.ac_close_requested);
        EXPECT_FALSE(app().is_high_stakes_round_active());
        EXPECT_EQ(queued(), c.boxes);
        if (c.round_open) {
            EXPECT_EQ(saved_career()["high_stakes"]["silver"]["active_round"], nullptr);
            EXPECT_EQ(saved_career()["high_stakes"]["silver"]["balance"], c.balance);
        }
    }
}

// The balance and stake held back for the screen are released whatever the outcome. The payout
// sound needs both a win and a net gain above zero, so a win that only returns the stake stays
// silent.
TEST_F(ResultsModesHub, ClosingTheHighStakesBoxReleasesTheBalanceAndPaysOutOnlyForAGain) {
    const fs::path sounds = sandbox.box.root / "sounds";
    fs::create_directories(sounds);
    // The content is no real sound. The recording backend notes the call instead of playing, so it
    // is enough that the file exists.
    write_file(sounds / ui::PAYOUT_SOUND, "sound");
    auto backend = std::make_unique<ui::RecordingSoundBackend>();
    // The plain pointer is taken before the backend is moved away. It stays valid as long as the
    // installed sound object owns the backend.
    ui::RecordingSoundBackend* recorder = backend.get();
    ui::install_app_sound(std::make_unique<ui::AppSound>(std::move(backend), sounds, sandbox.box.root / "none.json"));

    struct Case {
        ordered_json settlement;
        int payouts;
    };
    const Case cases[] = {
        {{{"is_win", true}, {"net_delta", 500}}, 1},
        {{{"is_win", true}, {"net_delta", 0}}, 0},
        {{{"is_win", true}, {"net_delta", -50}}, 0},
        {{{"is_win", false}, {"net_delta", 500}}, 0},
        {{{"abandoned", true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settlement.dump());
        recorder->calls.clear();
        // Both values are filled for each case, because the one before has just cleared them and
        // an empty value would prove nothing.
        app().high_stakes._hs_deferred_ui_balance = 1000;
        app().high_stakes._hs_deferred_ui_stake = 100;
        app()._on_hs_result_closed(c.settlement);
        EXPECT_FALSE(app().high_stakes._hs_deferred_ui_balance.has_value());
        EXPECT_FALSE(app().high_stakes._hs_deferred_ui_stake.has_value());
        int payouts = 0;
        for (const auto& call : recorder->calls) {
            // Only the payout file counts, and a Stop call is no playback, so other sounds made
            // while closing do not disturb the number.
            if (call.kind != ui::RecordingSoundBackend::Kind::Stop && call.file.filename() == ui::PAYOUT_SOUND)
                ++payouts;
        }
        EXPECT_EQ(payouts, c.payouts);
    }
}

// Settling a round and closing its box are two steps. The first redraws the screen through the
// store, the second marks it dirty and forces one more redraw, so the two are checked apart.
TEST_F(ResultsModesHub, KnockoutResultIsSettledAndItsBoxRefreshesTheKnockoutScreen) {
    struct Case {
        const char* name;
        ordered_json round;  // null: no open round
        RaceResultValues values;
        Strings boxes;
    };
    const Case cases[] = {
        {"finished, not cleared",
         {{"stage_index", 3}},
         result("4", 95.0, 0),
         {"Stage over | ko loss stage=3 pos=4 prize=0 cr"}},
        {"disqualified",
         {{"stage_index", 2}},
         result("1", 95.0, 0, "AUTO_SHIFTER_USED"),
         {"Stage over | ko dnf stage=2 prize=0 cr"}},
        {"a round without a stage is stage 1",
         ordered_json::object(),
         result("07", 95.0, 0),
         {"Stage over | ko loss stage=1 pos=07 prize=0 cr"}},
        {"no open round", nullptr, result("1", 95.0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_hub();
        app().progress.knockout_progress = ordered_json::object();
        // An empty object is an open round whose stage is taken as 1; only null leaves the
        // knockout progress without a round.
        if (!c.round.is_null()) app().progress.knockout_progress = {{"silver", {{"active_round", c.round}}}};
        std::vector<bool> refreshes;
        // Replaces the redraw by a note of its argument. It has to be set after start_hub, which
        // makes a new application for each case.
        app().mode_screens.refresh_custom_tk_knockout_frame = [&](bool force) { refreshes.push_back(force); };
        app()._process_knockout_result(c.values);
        expect_race_closed();
        EXPECT_TRUE(app().launch.ac_close_requested);
        // An assertion and not an expectation: the code below takes the front of the queue, which
        // must not be empty then.
        ASSERT_EQ(queued(), c.boxes);
        if (c.boxes.empty()) continue;
        app().mode_screens.custom_tk_knockout_dirty = false;
        // The settlement's store redrew the screen already; the box's close does it once more.
        refreshes.clear();
        // The callback is run by hand, as the closing of the box would do it, without opening the
        // box or waiting for an exit.
        app().launch._pending_ac_exit_dialogs.front().callback();
        EXPECT_TRUE(app().mode_screens.custom_tk_knockout_dirty);
        EXPECT_EQ(refreshes, std::vector<bool>{true});
    }
}

// ---------------------------------------------------------------- no valid result

TEST_F(ResultsModesHub, CoopStagesWithoutAResultAreBookedAsNotFinished) {
    // The overlay wrote back two restarts; a DNF takes ten minutes plus the 10 s penalty.
    {
        SCOPED_TRACE("organizer before the last stage: only its row changes");
        coop("organizer", {{"participants", participants({"Ada", "Bo"})},
                           {"stage_count", 3},
                           {"current_stage", 2},
                           {"current_stage_results", {{"Ada", entry(1, 90.0, 0)}, {"Bo", entry(2, 91.0, 0)}}}});
        // The argument asks for the box. The row of Ada is overwritten although it held a first
        // place, since the race that has just ended is the one that counts.
        app()._finish_coop_organizer_without_result(true);
        expect_race_closed();
        const ordered_json session = saved_session();
        EXPECT_EQ(session["current_stage_results"]["Ada"],
                  (ordered_json{{"position", 99}, {"time", 610.0}, {"restarts", 2}, {"max_body_damage_percent", 0.0}}));
        EXPECT_EQ(session["current_stage_results"]["Bo"], entry(2, 91.0, 0));
        EXPECT_EQ(session["current_stage"], 2);
        EXPECT_EQ(app().coop.coop_side_panel_mode, "session");
        EXPECT_EQ(queued(), Strings{"Stage over | DNF restarts=2 time=10:10.000 penalty=10"});
        // Bo's result is already in, so a DNF completes the stage just as a finish would.
        EXPECT_EQ(hints(), Strings{"coop_hint_organizer_stage_complete"});
    }
    {
        SCOPED_TRACE("participant: the DNF entry replaces a stage delivered before, no box asked for");
        start_hub();
        coop("participant",
             {{"participant_name", "Bo"},
              {"stage_count", 3},
              {"current_stage", 2},
              {"stage_results", ordered_json::array({staged(1, 2, 100.0, 0), staged(2, 1, 90.0, 0)})},
              {"last_standings",
               ordered_json::array({{{"p", "Ada"}, {"pts", 20}, {"t", 300.0}, {"r", 0}}, {{"p", "Bo"}, {"pts", 27}}})},
              {"phase", "tournament"}});
        // Passing false leaves the box out, but the entry, the standings, the phase and the hint
        // are done as usual.
        app()._finish_coop_participant_without_result(false);
        expect_race_closed();
        const ordered_json session = saved_session();
        EXPECT_EQ(session["stage_results"], ordered_json::array({staged(1, 2, 100.0, 0), staged(2, 99, 610.0, 2)}));
        // Bo's sums are built again from the two entries: 12 + 0 points, 100 + 610 = 710 s, 0 + 2
        // restarts. The 27 points that included the replaced first place fall to 12, which puts
        // Ada's 20 on top.
        EXPECT_EQ(session["last_standings"], ordered_json::array({{{"p", "Ada"}, {"pts", 20}, {"t", 300.0}, {"r", 0}},
                                                                  {{"p", "Bo"}, {"pts", 12}, {"t", 710.0}, {"r", 2}}}));
        EXPECT_EQ(session["last_race_position"], 99);
        EXPECT_EQ(session["last_race_time"], 610.0);
        EXPECT_EQ(session["last_race_restarts"], 2);
        EXPECT_EQ(session["phase"], "awaiting_next");
        EXPECT_TRUE(queued().empty());
        EXPECT_EQ(hints(), Strings{"coop_hint_participant_race_done"});
    }
}

// The two modes treat show_message differently: a lost stake is announced even with false, while
// knockout keeps quiet. Without an open round neither has anything to announce, but the race is
// still closed.
TEST_F(ResultsModesHub, HighStakesAndKnockoutStagesWithoutAResultAreSettledAsAbandoned) {
    struct Case {
        const char* name;
        bool high_stakes;
        bool round_open;
        bool show_message;
        Strings boxes;
    };
    const Case cases[] = {
        {"high stakes: announced even when no box was asked for",
         true,
         true,
         false,
         {"Stage over | hs dnf payout=-50 cr"}},
        {"high stakes without an open round", true, false, true, {}},
        {"knockout", false, true, true, {"Stage over | ko dnf stage=4 prize=0 cr"}},
        {"knockout, no box asked for", false, true, false, {}},
        {"knockout without an open round", false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_hub();
        // Raised beforehand so that the false checked below shows that the finish clears the
        // request.
        app().launch.ac_close_requested = true;
        app().progress.knockout_progress = ordered_json::object();
        if (c.round_open && c.high_stakes) {
            // The round has a stake but no target, which is enough here: an abandoned round loses
            // its stake of 50 whatever the target was.
            app().progress.high_stakes_progress = {{"silver", {{"balance", 700}, {"active_round", {{"stake_value", 50}}}}}};
        } else if (c.round_open) {
            app().progress.knockout_progress = {{"silver", {{"active_round", {{"stage_index", 4}}}}}};
        }
        if (c.high_stakes) {
            app()._finish_high_stakes_without_result(c.show_message);
        } else {
            app()._finish_knockout_without_result(c.show_message);
        }
        expect_race_closed();
        // The game has gone already: no close is asked for.
        EXPECT_FALSE(app().launch.ac_close_requested);
        EXPECT_EQ(queued(), c.boxes);
        // Saved even when there was nothing to settle.
        const ordered_json career = saved_career();
        if (c.high_stakes && c.round_open) {
            EXPECT_EQ(career["high_stakes"]["silver"]["active_round"], nullptr);
            // The stake is lost: the race ended without a result.
            EXPECT_EQ(career["high_stakes"]["silver"]["balance"], 650);
        }
    }
}

// ---------------------------------------------------------------- the co-op leaderboard

TEST_F(ResultsModesHub, EachMachineFeedsTheCoopLeaderboardOnceItsLastStageIsIn) {
    if (!coop_leaderboard_built()) GTEST_SKIP() << "the co-op leaderboard keeps no records in this tree";
    // Two stages for the sums below: first and third place give 15 + 9 = 24 points, 220.5 s and
    // two restarts.
    const ordered_json history = {{"Ada", ordered_json::array({entry(1, 100.0, 0), entry(3, 120.5, 2)})}};
    {
        SCOPED_TRACE("organizer's last stage: earlier stages plus this one");
        coop("organizer", {{"participants", participants({"Ada", "Bo"})},
                           {"stage_count", 3},
                           {"current_stage", 3},
                           {"preset_id", "pro"},
                           {"all_stage_results", history}});
        app()._process_coop_organizer_result(result("2", 99.9996, 1));
        const ordered_json record = coop_record("Ada");
        ASSERT_FALSE(record.is_null());
        // The second place of this stage adds 12 to the 24 of before. The time, 220.5 + 99.9996 =
        // 320.4996, is recorded rounded as 320.5.
        EXPECT_EQ(record["score"], 36);
        EXPECT_EQ(record["time"], 320.5);
        EXPECT_EQ(record["restarts"], 3);
        // The organizer's machine does not write a record for the participant; that is left to
        // Bo's own machine.
        EXPECT_TRUE(coop_record("Bo").is_null());
    }
    {
        SCOPED_TRACE("organizer's DNF on the last stage: no points, its time and restarts");
        start_hub();
        // A new name keeps this record apart from Ada's, which is still in the table after the
        // restart.
        ordered_json renamed = {{"Eve", history["Ada"]}};
        coop("organizer", {{"participants", participants({"Eve"})},
                           {"stage_count", 3},
                           {"current_stage", 3},
                           {"preset_id", "pro"},
                           {"all_stage_results", renamed}});
        app()._finish_coop_organizer_without_result(false);
        const ordered_json record = coop_record("Eve");
        ASSERT_FALSE(record.is_null());
        EXPECT_EQ(record["score"], 24);
        // The DNF adds no points but its full time and the restarts from the settings file: 220.5
        // + 610 = 830.5 s, and 2 + 2 = 4 restarts.
        EXPECT_EQ(record["time"], 830.5);
        EXPECT_EQ(record["restarts"], 4);
    }
    struct Participant {
        const char* name;
        ordered_json earlier;
        bool dnf;
        bool fed;
    };
    const Participant participants_cases[] = {
        {"Pia", ordered_json::array({staged(1, 1, 100.0, 0)}), false, true},
        {"Quin", ordered_json::array({staged(1, 1, 100.0, 0)}), true, true},
        // A re-delivered second stage does not make two stages out of one.
        {"Rex", ordered_json::array({staged(2, 1, 100.0, 0)}), false, false},
    };
    for (const Participant& p : participants_cases) {
        SCOPED_TRACE(p.name);
        start_hub();
        // The session of a participant carries no preset_id here, so the table has to be found
        // through the selected preset.
        app().progress.selected_preset = "pro";
        coop("participant",
             {{"participant_name", p.name}, {"stage_count", 2}, {"current_stage", 2}, {"stage_results", p.earlier}});
        if (p.dnf) {
            app()._finish_coop_participant_without_result(true);
        } else {
            app()._process_coop_participant_result(result("2", 90.0, 1));
        }
        const ordered_json record = coop_record(p.name);
        // Rex has an entry for stage 2 only, and the new result replaces it. One stage out of two
        // is not a complete tournament, so no record may appear.
        EXPECT_EQ(!record.is_null(), p.fed);
        if (p.fed) {
            // The first stage gives 15 points in both cases; second place adds 12, a DNF adds
            // nothing.
            EXPECT_EQ(record["score"], p.dnf ? 15 : 27);
        }
    }
}

}  // namespace
