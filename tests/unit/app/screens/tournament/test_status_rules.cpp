// The status panel's decisions: standings texts, caption keys, the co-op result card and the
// co-op player menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/tournament/status_rules.h"
#include "services/rules/scoring.h"

namespace status_rules_test {

using nlohmann::ordered_json;
using namespace quelvar::app::tournament;

// Place to points, kept in the test so that no balance file is needed. Places after 10 are absent,
// which lets the tests check that such a place earns 0.
quelvar::rules::PointsMap shipped_points() {
    return {{1, 15}, {2, 12}, {3, 9}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {10, 1}};
}

TEST(StatusRules, HeaderKeysFollowTheShownColumnsWithoutTheHiddenFinish) {
    const std::vector<std::string_view> expected = {"knockout_table_stage",     "knockout_table_status",
                                                    "knockout_table_track",     "knockout_table_car",
                                                    "tournament_result_score",  "tournament_result_restarts",
                                                    "tournament_result_time"};
    EXPECT_EQ(standings_header_keys(), expected);
    // The hidden column still has its key when asked for by name. An unknown column gives an empty
    // key.
    EXPECT_EQ(standings_header_key("finish"), "knockout_table_finish");
    EXPECT_EQ(standings_header_key("nothing"), "");
}

TEST(StatusRules, TheFirstCardTellsTheStageStateInCoop) {
    EXPECT_EQ(result_card_caption_keys(true).stage, "tournament_result_status");
    EXPECT_EQ(result_card_caption_keys(false).stage, "tournament_result_stage");
    EXPECT_EQ(result_card_caption_keys(false).score, "tournament_result_score");
    EXPECT_EQ(result_card_caption_keys(true).restarts, "tournament_result_restarts");
}

TEST(StatusRules, StandingsRowsKeepTheShownColumnsAndTotalsDefaultToZero) {
    // The rows go from full to sparse: missing fields, a null and a number in place of text. The
    // fields stand in another order than the cells, which follow the shown columns, with restarts
    // before time.
    const ordered_json rows = ordered_json::parse(R"([
        {"stage": "1", "status": "Completed", "finish": "P2", "track": "Monza", "car": "Abarth",
         "score": "12", "time": "01:40.000", "restarts": "1", "active": false},
        {"stage": "2", "status": "In progress", "finish": "TBD", "track": "Spa", "car": "Ferrari",
         "score": "TBD", "time": "TBD", "restarts": "TBD", "active": true},
        {"stage": "3", "status": "", "active": false},
        {"stage": 4, "track": null}
    ])");
    // An empty totals object gives zeros and not blanks.
    const auto view = standings_view(rows, ordered_json::object(), "Result");
    ASSERT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.rows[0].cells,
              (std::vector<std::string>{"1", "Completed", "Monza", "Abarth", "12", "1", "01:40.000"}));
    EXPECT_FALSE(view.rows[0].active);
    EXPECT_TRUE(view.rows[1].active);
    EXPECT_EQ(view.rows[2].cells, (std::vector<std::string>{"3", "", "", "", "", "", ""}));
    EXPECT_EQ(view.rows[3].cells[0], "4") << "a number shows as its text";
    EXPECT_EQ(view.totals.label, "Result");
    EXPECT_EQ(view.totals.score, "0");
    EXPECT_EQ(view.totals.restarts, "0");
    EXPECT_EQ(view.totals.time, "00:00.000");

    // Numbers are turned into text here, and 612.5 seconds is 10 minutes and 12.5 seconds.
    const auto totals = standings_view(ordered_json::array(), {{"score", 57}, {"restarts", 3}, {"time", 612.5}}, "R");
    EXPECT_TRUE(totals.rows.empty());
    EXPECT_EQ(totals.totals.score, "57");
    EXPECT_EQ(totals.totals.restarts, "3");
    EXPECT_EQ(totals.totals.time, "10:12.500");
}

// ---------------------------------------------------------------- the co-op card

ordered_json organizer_session(const char* phase) {
    // Each player covers a different case: Ada has two plain results, Bo one plus a current result
    // whose numbers are written as strings, Cy one without a position and one at place 14, outside
    // the points table.
    ordered_json s = ordered_json::parse(R"({
        "role": "organizer", "current_stage": 3, "stage_count": 4,
        "participants": [{"nickname": "Ada"}, {"nickname": "Bo"}, {"nickname": "Cy"}],
        "all_stage_results": {
            "Ada": [{"stage": 1, "position": 1, "time": 100.5, "restarts": 0},
                    {"stage": 2, "position": 3, "time": 110.0, "restarts": 2}],
            "Bo":  [{"stage": 1, "position": 2, "time": 101.0, "restarts": 1}],
            "Cy":  [{"stage": 1, "time": 130.0, "restarts": 1},
                    {"stage": 2, "position": 14, "time": 140.0}]
        },
        "current_stage_results": {"Bo": {"position": "2", "time": "99.25", "restarts": "1"}}
    })");
    s["phase"] = phase;
    return s;
}

// The local stage count is 5 while the session says 4, so a card shows which of the two it used.
CoopCardInputs organizer(const char* phase, std::string viewed = {}) {
    return {organizer_session(phase), "organizer", phase, std::move(viewed), 5, shipped_points()};
}

// The expected card reads: current stage, stage total, finished, points, time, restarts.
struct CardCase {
    const char* name;
    CoopCardInputs in;
    CoopCard expected;
};

TEST(StatusRules, CoopCardByRolePhaseAndViewedPlayer) {
    // The second own result has no position, so it adds time and restarts but no points: 12 + 0
    // points, 101.0 + 50.0 = 151.0 seconds, 1 + 2 = 3 restarts.
    ordered_json participant = ordered_json::parse(R"({
        "role": "participant", "phase": "awaiting_stage", "current_stage": 2, "stage_count": 3,
        "participant_name": "Bo",
        "stage_results": [{"position": 2, "time": 101.0, "restarts": 1}, {"time": 50.0, "restarts": 2}],
        "last_standings": [{"p": "Ada", "pts": 27, "t": 210.5, "r": 2, "done": true},
                           {"p": "Bo", "pts": 12, "t": 101.0, "r": 1, "done": false}]
    })");
    ordered_json empty_roster = organizer_session("tournament");
    empty_roster["participants"] = ordered_json::array();
    // Bo's current result counts at once: places 2 and 2 give 12 + 12 = 24 points, 101.0 + 99.25 =
    // 200.25 seconds, 2 restarts. Cy earns nothing but keeps 130.0 + 140.0 = 270.0 seconds, and a
    // missing restart count adds 0. The participant cases pass their phase separately while the
    // record keeps awaiting_stage, so the card has to follow the phase passed in.
    const std::vector<CardCase> cases = {
        {"setup shows pending zeros whatever the record holds", organizer("setup", "Ada"), {3, 4, false, 0, 0.0, 0}},
        {"organizer, nobody chosen: the first roster entry, pending before its result",
         organizer("tournament"), {3, 4, false, 24, 210.5, 2}},
        {"organizer: a result for the current stage counts at once and shows done",
         organizer("tournament", "Bo"), {3, 4, true, 24, 200.25, 2}},
        {"organizer: a missing position is place 99 and one outside the table earns 0; time and restarts count",
         organizer("tournament", "Cy"), {3, 4, false, 0, 270.0, 1}},
        {"organizer complete: as many stages as the most advanced player is done",
         organizer("complete", "Ada"), {3, 4, true, 24, 210.5, 2}},
        {"organizer complete: a result in hand counts as a raced stage",
         organizer("complete", "Bo"), {3, 4, true, 24, 200.25, 2}},
        {"organizer, empty roster, nobody chosen: zeros and done",
         {empty_roster, "organizer", "tournament", "", 5, shipped_points()}, {3, 4, true, 0, 0.0, 0}},
        {"participant, nobody chosen: its own results", {participant, "participant", "awaiting_stage", "", 5,
                                                         shipped_points()}, {2, 3, false, 12, 151.0, 3}},
        {"participant awaiting the next stage is done", {participant, "participant", "awaiting_next", "Bo", 5,
                                                         shipped_points()}, {2, 3, true, 12, 151.0, 3}},
        {"participant viewing another: the last standings", {participant, "participant", "racing", "Ada", 5,
                                                             shipped_points()}, {2, 3, true, 27, 210.5, 2}},
        {"participant viewing a name missing from the standings", {participant, "participant", "racing", "Zed", 5,
                                                                   shipped_points()}, {2, 3, false, 0, 0.0, 0}},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The times are compared exactly. That works because they are all halves and quarters,
        // which a double holds and adds without rounding, so new cases should keep to such values.
        EXPECT_EQ(coop_status_card(c.in), c.expected);
    }
}

TEST(StatusRules, CompleteOrganizerPendingWhenBehindTheMostAdvanced) {
    CoopCardInputs in = organizer("complete", "Bo");
    // Without the current result Bo has one raced stage against two for Ada and Cy, so the card is
    // pending and counts place 2 alone, 12 points.
    in.session["current_stage_results"] = ordered_json::object();
    const CoopCard card = coop_status_card(in);
    EXPECT_FALSE(card.finished) << "one finished stage against two";
    EXPECT_EQ(card.points, 12);
    // The reference is capped at the session's stage count.
    in.session["stage_count"] = 1;
    // The cap lowers the reference from two stages to one, and Bo's single stage is now enough.
    EXPECT_TRUE(coop_status_card(in).finished);
}

TEST(StatusRules, CoopStageTotalIsTheSessionsWhenItHasOne) {
    CoopCardInputs in = organizer("tournament");
    EXPECT_EQ(coop_status_card(in).stage_total, 4) << "the session's four, not the local five";
    // A missing count and a count of 0 both fall back to the local five. A count written as text
    // is read as a number.
    in.session.erase("stage_count");
    EXPECT_EQ(coop_status_card(in).stage_total, 5);
    in.session["stage_count"] = 0;
    EXPECT_EQ(coop_status_card(in).stage_total, 5);
    in.session["stage_count"] = "6";
    EXPECT_EQ(coop_status_card(in).stage_total, 6);
}

TEST(StatusRules, CoopCurrentStageDefaultsToOne) {
    CoopCardInputs in = organizer("tournament");
    in.session.erase("current_stage");
    EXPECT_EQ(coop_status_card(in).current_stage, 1);
    // Stage numbers start at 1, so 0 is treated like a missing value.
    in.session["current_stage"] = 0;
    EXPECT_EQ(coop_status_card(in).current_stage, 1);
    // A null record has no roster, no stage and no count, so each falls back on its own: stage 1,
    // the local five stages, and a finished card with zeros.
    in.session = nullptr;  // no record at all
    const CoopCard none = coop_status_card(in);
    EXPECT_EQ(none.current_stage, 1);
    EXPECT_EQ(none.stage_total, 5);
    EXPECT_TRUE(none.finished) << "nobody to view: done, as an empty roster";
    EXPECT_EQ(none.points, 0);
}

// ---------------------------------------------------------------- the player menu

struct MenuCase {
    const char* name;
    PlayerMenuInputs in;
    bool visible;
    std::vector<std::string> names;
    // Index into the names, or -1 when there is no name to show.
    int current;
};

TEST(StatusRules, PlayerMenuByRoleAndPhase) {
    // A name comes from nickname, or from participant if that is missing. An entry with neither
    // gives an empty name, which the organizer's menu keeps in its place.
    const ordered_json roster = ordered_json::parse(
        R"({"participants": [{"nickname": "Ada"}, {"participant": "Bo"}, {"internal_id": "x"}]})");
    // Rows with an empty or missing name are dropped here, unlike in the roster, so Cy moves from
    // the fourth row to index 1.
    const ordered_json standings = ordered_json::parse(
        R"({"last_standings": [{"p": "Ada"}, {"p": ""}, {"pts": 3}, {"p": "Cy"}]})");
    // One named row is left, and a participant's menu with a single name is hidden.
    const ordered_json alone = ordered_json::parse(R"({"last_standings": [{"p": "Ada"}, {"p": ""}]})");
    // The shared standings carry no own name, so the other participant cases with nobody picked
    // show the first name.
    ordered_json own_is_cy = standings;
    own_is_cy["participant_name"] = "Cy";
    const std::vector<std::string> roster_names = {"Ada", "Bo", ""};
    const std::vector<std::string> standings_names = {"Ada", "Cy"};
    // The inputs read: co-op on, role, phase, record, viewed player. The two roles differ when
    // there is little to list: the organizer's menu is shown even when empty, the participant's
    // needs more than one name.
    const std::vector<MenuCase> cases = {
        {"solo: hidden", {false, "organizer", "tournament", roster, ""}, false, {}, -1},
        {"organizer setup: hidden", {true, "organizer", "setup", roster, ""}, false, {}, -1},
        {"organizer tournament: the roster, empty names kept, the first shown",
         {true, "organizer", "tournament", roster, ""}, true, roster_names, 0},
        {"organizer complete: the viewed player shown", {true, "organizer", "complete", roster, "Bo"}, true,
         roster_names, 1},
        {"an unlisted viewed player shows the first", {true, "organizer", "complete", roster, "Zed"}, true,
         roster_names, 0},
        {"an empty role is the organizer", {true, "", "tournament", roster, ""}, true, roster_names, 0},
        {"organizer tournament without a roster: shown empty", {true, "organizer", "tournament", nullptr, ""}, true,
         {}, -1},
        {"participant setup: hidden", {true, "participant", "setup", standings, ""}, false, {}, -1},
        {"participant racing: the named standings rows", {true, "participant", "racing", standings, "Cy"}, true,
         standings_names, 1},
        {"participant awaiting a stage", {true, "participant", "awaiting_stage", standings, ""}, true,
         standings_names, 0},
        {"participant awaiting the next", {true, "participant", "awaiting_next", standings, ""}, true,
         standings_names, 0},
        {"participant complete", {true, "participant", "complete", standings, ""}, true, standings_names, 0},
        {"participant with one named row: hidden", {true, "participant", "racing", alone, ""}, false, {}, -1},
        {"participant with nobody picked: its own name, as the cards show its results",
         {true, "participant", "racing", own_is_cy, ""}, true, standings_names, 1},
        {"a picked player wins over the own name", {true, "participant", "racing", own_is_cy, "Ada"}, true,
         standings_names, 0},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A hidden menu is checked in full as well: it must have no names and the index -1.
        const auto view = coop_player_menu(c.in);
        EXPECT_EQ(view.visible, c.visible);
        EXPECT_EQ(view.names, c.names);
        EXPECT_EQ(view.current, c.current);
    }
}

}  // namespace status_rules_test
