// Co-op standings on the organizer's machine, the final code, a participant taking it, and the
// restart of a finished tournament.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_standings.h"

namespace coop_standings_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;
using Names = std::vector<std::string>;

// Places 1 to 10 score; a place outside the map earns nothing. The expected totals below come from
// these values, so changing one means working them out again.
const quelvar::rules::PointsMap kPoints = {{1, 15}, {2, 12}, {3, 9}, {4, 7}, {5, 6},
                                           {6, 5},  {7, 4},  {8, 3}, {9, 2}, {10, 1}};

// One history entry. Tests that need a broken or partly filled entry write the object by hand.
ordered_json stage(int number, ordered_json position, double time, int restarts) {
    return {{"stage", number}, {"position", position}, {"time", time}, {"restarts", restarts}};
}

// Ids count up from 0 in the order given, so the first name gets id 0. A blank name still uses up
// an id.
ordered_json roster(std::initializer_list<const char*> names) {
    ordered_json list = ordered_json::array();
    int id = 0;
    for (const char* name : names) list.push_back({{"nickname", name}, {"internal_id", id++}});
    return list;
}

// Each row must have a "p" key, since a const json object may not be indexed with a key it lacks.
Names order_of(const ordered_json& rows) {
    Names names;
    for (const ordered_json& row : rows) names.push_back(row["p"]);
    return names;
}

// The pointer leads into the given rows and is valid only as long as they are. Callers dereference
// it at once, so the names they ask for have to be in the standings.
const ordered_json* row_of(const ordered_json& rows, const std::string& name) {
    for (const ordered_json& row : rows) {
        if (row["p"] == name) return &row;
    }
    return nullptr;
}

// Totals are summed entry by entry. One bad entry sets the unreadable flag but neither throws nor
// spoils what the good ones gave.
TEST(CoopStandings, TotalsOfStageEntries) {
    struct Row {
        const char* name;
        ordered_json entries;
        std::int64_t points;
        double time;
        std::int64_t restarts;
        bool unreadable;
    };
    // Places 1 and 3 give 15 + 9 = 24. Places 11 and 0 give no points, yet their times and
    // restarts still add up to 15.0 and 3. Empty or null fields count as 0 without raising the
    // flag, whereas "first" as a place raises it and leaves the 15 points of the entry before it.
    // A history that is not a list at all counts as empty, not as unreadable.
    const Row rows[] = {
        {"places 1 and 3", {stage(1, 1, 100.1234, 1), stage(2, 3, 50.5, 2)}, 24, 150.6234, 3, false},
        {"places 11 and 0 score nothing but count", {stage(1, 11, 10.0, 1), stage(2, 0, 5.0, 2)}, 0, 15.0, 3, false},
        {"nothing stored counts as 0", {ordered_json::object(), {{"position", ""}, {"time", nullptr}}}, 0, 0.0, 0,
         false},
        {"texts convert", {{{"position", "2"}, {"time", "10.5"}, {"restarts", "1"}}}, 12, 10.5, 1, false},
        {"a broken place", {stage(1, 1, 10.0, 0), {{"position", "first"}}}, 15, 10.0, 0, true},
        {"an entry that is no record", {stage(1, 1, 10.0, 0), "x"}, 15, 10.0, 0, true},
        {"no list", "x", 0, 0.0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CoopStageTotals totals = sum_coop_stage_entries(row.entries, kPoints);
        EXPECT_EQ(totals.points, row.points);
        // The total is a sum of doubles, so it is compared with a small tolerance. It is not
        // rounded at this point.
        EXPECT_DOUBLE_EQ(totals.time, row.time);
        EXPECT_EQ(totals.restarts, row.restarts);
        EXPECT_EQ(totals.unreadable, row.unreadable);
    }
    // Rounding to three decimals happens when the row is made: 150.6234 becomes 150.623. The row
    // has no done flag yet; that depends on the whole session and not on one player's entries.
    EXPECT_EQ(coop_standings_row("Ada", sum_coop_stage_entries(rows[0].entries, kPoints)).dump(),
              R"({"p":"Ada","pts":24,"t":150.623,"r":3})");
}

// B leads on points in spite of the most restarts. Among the 25s, A has no restarts, then E, F and
// D have one each and are ordered by time, and C with two comes last although 100.0 is a faster
// time. E and F are equal throughout and keep their input order. G has no values and H has
// unreadable points, so both count 0 points, and H's -1 restarts put it ahead of G's 0.
TEST(CoopStandings, RankingByPointsRestartsThenTimeKeepingTies) {
    const ordered_json rows = ordered_json::parse(R"([
        {"p": "A", "pts": 25, "r": 0, "t": 1.0},
        {"p": "B", "pts": 30, "r": 5, "t": 900.0},
        {"p": "C", "pts": 25, "r": 2, "t": 100.0},
        {"p": "D", "pts": 25, "r": 1, "t": 530.0},
        {"p": "E", "pts": 25, "r": 1, "t": 512.3},
        {"p": "F", "pts": 25, "r": 1, "t": 512.3},
        {"p": "G"},
        {"p": "H", "pts": "lots", "r": -1}
    ])");
    EXPECT_EQ(order_of(rank_coop_standings(rows)), (Names{"B", "A", "E", "F", "D", "C", "H", "G"}));
    // Input that is no list gives an empty list, so the result can be looped over in either case.
    EXPECT_EQ(rank_coop_standings("x"), ordered_json::array());
}

// During the tournament the current results are added to the history, and done tells who has
// already sent the current stage.
TEST(CoopStandings, MergedStandingsDuringTheTournament) {
    const ordered_json session = {
        {"phase", "tournament"},
        {"stage_count", 5},
        {"participants", roster({"Ada", " Bo ", "Cy", ""})},
        {"all_stage_results",
         {{"Ada", {stage(1, 1, 100.0, 0), stage(2, 3, 110.0, 1)}}, {"Bo", {stage(1, 2, 105.0, 0)}}, {"Gone", {stage(1, 4, 1.0, 0)}}}},
        {"current_stage_results", {{"Bo", {{"position", 1}, {"time", 99.9996}, {"restarts", 0}}}}},
    };
    // Bo: 12 + 15 = 27 points and 105.0 + 99.9996, rounded to 205.0. The roster's " Bo " must be
    // trimmed to meet the stored results under "Bo". Ada has 15 + 9 = 24 and no current result, so
    // she is not done. Gone has left the roster but keeps a row through its history, Cy has a row
    // without any results, and the empty nickname gets none.
    const ordered_json rows = coop_compute_standings_merged(session, kPoints);
    EXPECT_EQ(rows.dump(), ordered_json::parse(R"([
        {"p": "Bo", "pts": 27, "t": 205.0, "r": 0, "done": true},
        {"p": "Ada", "pts": 24, "t": 210.0, "r": 1, "done": false},
        {"p": "Gone", "pts": 7, "t": 1.0, "r": 0, "done": false},
        {"p": "Cy", "pts": 0, "t": 0.0, "r": 0, "done": false}
    ])").dump());
}

TEST(CoopStandings, FullTiesFollowTheRosterThenTheFirstSeenName) {
    // The history map lists the names in another order than the roster; every copy of the
    // session must still rank them alike.
    const ordered_json session = {
        {"participants", roster({"Cy", "Ada", "Bo"})},
        {"all_stage_results", {{"Zed", ordered_json::array()}, {"Bo", ordered_json::array()}, {"Ada", ordered_json::array()}}},
        {"current_stage_results", {{"Yan", ordered_json::object()}}},
    };
    // All five have zero points, restarts and time, so only the order of collection decides: first
    // the roster, then Zed from the history, then Yan, who is known from the current results
    // alone.
    EXPECT_EQ(order_of(coop_compute_standings_merged(session, kPoints)), (Names{"Cy", "Ada", "Bo", "Zed", "Yan"}));
}

// done means different things by phase and by caller, so each session is put through both the
// merged standings and the final code.
TEST(CoopStandings, DoneAfterTheLastStageAndInTheFinalCode) {
    struct Row {
        const char* name;
        ordered_json session;
        std::vector<std::pair<std::string, bool>> merged_done;
        std::vector<std::pair<std::string, bool>> final_done;
    };
    // In a finished tournament done is measured by the stages held, not those planned: Ada with
    // three entries is done although five were planned, and Bo with two is not. With no history
    // nobody is done, even in the complete phase. During the tournament the merged rows ask for a
    // current result, which only Bo has, while the final code looks at the history, where both
    // have the one stage held.
    const Row rows[] = {
        {"five stages planned, three held",
         {{"phase", "complete"},
          {"stage_count", 5},
          {"participants", roster({"Ada", "Bo"})},
          {"all_stage_results",
           {{"Ada", {stage(1, 1, 1.0, 0), stage(2, 1, 1.0, 0), stage(3, 1, 1.0, 0)}},
            {"Bo", {stage(1, 2, 1.0, 0), stage(2, 2, 1.0, 0)}}}}},
         {{"Ada", true}, {"Bo", false}},
         {{"Ada", true}, {"Bo", false}}},
        {"no history at all",
         {{"phase", "complete"}, {"stage_count", 3}, {"participants", roster({"Ada", "Bo"})}},
         {{"Ada", false}, {"Bo", false}},
         {{"Ada", false}, {"Bo", false}}},
        {"the current stage counts in the standings but not in the final code",
         {{"phase", "tournament"},
          {"stage_count", 2},
          {"participants", roster({"Ada", "Bo"})},
          {"all_stage_results", {{"Ada", {stage(1, 1, 1.0, 0)}}, {"Bo", {stage(1, 2, 1.0, 0)}}}},
          {"current_stage_results", {{"Bo", {{"position", 1}, {"time", 1.0}, {"restarts", 0}}}}}},
         {{"Ada", false}, {"Bo", true}},
         {{"Ada", true}, {"Bo", true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ordered_json merged = coop_compute_standings_merged(row.session, kPoints);
        for (const auto& [name, done] : row.merged_done) EXPECT_EQ((*row_of(merged, name))["done"], done) << name;
        const ordered_json code = coop_create_final_code(row.session, kPoints);
        for (const auto& [name, done] : row.final_done) {
            EXPECT_EQ((*row_of(code["standings"], name))["done"], done) << name;
        }
    }
}

TEST(CoopStandings, FinalCodeRecord) {
    const ordered_json session = {
        {"session_id", "sess-1"},
        {"preset_id", "pro"},
        {"phase", "complete"},
        {"stage_count", 2},
        {"participants", roster({"Ada", "Bo"})},
        {"all_stage_results",
         {{"Ada", {stage(1, 3, 100.0, 0), stage(2, 1, 90.0, 1)}}, {"Bo", {stage(1, 1, 95.0, 0), stage(2, 3, 99.0, 0)}}}},
    };
    // Both have 24 points, Bo from 15 + 9 and Ada from 9 + 15. Bo ranks first through fewer
    // restarts, although Ada's total time of 190.0 is lower: time is looked at only when restarts
    // are equal too.
    EXPECT_EQ(coop_create_final_code(session, kPoints).dump(), ordered_json::parse(R"({
        "bundle_type": "quelvar_coop_final", "session_id": "sess-1", "preset_id": "pro",
        "standings": [
            {"p": "Bo", "pts": 24, "t": 194.0, "r": 0, "done": true},
            {"p": "Ada", "pts": 24, "t": 190.0, "r": 1, "done": true}
        ]})").dump());
    // A session without an id still gives a code record, with the key present and empty.
    EXPECT_EQ(coop_create_final_code(ordered_json::object(), kPoints)["session_id"], "");
}

// A participant takes the final standings: they are ranked again on arrival, stored as
// last_standings, and the phase becomes complete. A refused code must leave the session unchanged.
TEST(CoopStandings, ApplyFinalCodeOnAParticipant) {
    const ordered_json participant = {{"role", "participant"}, {"session_id", "sess-1"}, {"phase", "awaiting_next"},
                                      {"participant_name", "Bo"}};
    const auto final_code = [](ordered_json standings, const char* session_id = "sess-1") {
        return ordered_json{{"bundle_type", "quelvar_coop_final"},
                            {"session_id", session_id},
                            {"preset_id", "pro"},
                            {"standings", std::move(standings)}};
    };
    // Sent out of order, so the receiver has to sort: Bo by points, then Ada before Cy by time,
    // 512.3 against 530.0. Ada's row has no done flag and must get true as its default, while Cy's
    // explicit false has to survive.
    const ordered_json unsorted = ordered_json::parse(R"([
        {"p": "Cy", "pts": 25, "r": 1, "t": 530.0, "done": false},
        {"p": "Ada", "pts": 25, "r": 1, "t": 512.3},
        {"p": "Bo", "pts": 30, "r": 2, "t": 600.0, "done": true}
    ])");
    // The blanks around the id in the code must not cause a mismatch.
    const CoopApplyOutcome applied = coop_apply_final_code(participant, final_code(unsorted, " sess-1 "));
    ASSERT_FALSE(applied.error.has_value());
    EXPECT_EQ(applied.session["phase"], "complete");
    EXPECT_EQ(applied.session["participant_name"], "Bo");
    EXPECT_EQ(applied.session["last_standings"].dump(), ordered_json::parse(R"([
        {"p": "Bo", "pts": 30, "r": 2, "t": 600.0, "done": true},
        {"p": "Ada", "pts": 25, "r": 1, "t": 512.3, "done": true},
        {"p": "Cy", "pts": 25, "r": 1, "t": 530.0, "done": false}
    ])").dump());

    // Same session id, but the organizer's role. The id alone is not enough, because this code is
    // meant for participants.
    ordered_json organizer = participant;
    organizer["role"] = "organizer";
    // Here the session id is empty, as before any tournament was joined. It must end in a
    // mismatch.
    ordered_json bare = {{"role", "participant"}, {"session_id", ""}, {"phase", "setup"}};
    ordered_json seventeen = ordered_json::array();
    for (int i = 0; i < 17; ++i) seventeen.push_back({{"p", "P" + std::to_string(i)}});
    struct Row {
        const char* name;
        ordered_json session;
        ordered_json code;
        CoopErrorCode error;
    };
    // The first three cases carry a valid code that does not belong on this machine; the others
    // carry the right session id and a fault in the standings. Empty standings are refused here,
    // though a stage code may come without any.
    const Row refusals[] = {
        {"the organizer's own machine", organizer, final_code(unsorted), CoopErrorCode::session_mismatch},
        {"another session", participant, final_code(unsorted, "sess-2"), CoopErrorCode::session_mismatch},
        {"no session here", bare, final_code(unsorted), CoopErrorCode::session_mismatch},
        {"empty standings", participant, final_code(ordered_json::array()), CoopErrorCode::invalid_code},
        {"a row without p", participant, final_code({{{"pts", 3}}}), CoopErrorCode::invalid_code},
        {"seventeen rows", participant, final_code(seventeen), CoopErrorCode::invalid_code},
        {"a name too long", participant, final_code({{{"p", std::string(31, 'x')}}}), CoopErrorCode::invalid_code},
        {"an infinite total time", participant,
         final_code({{{"p", "Ada"}, {"t", std::numeric_limits<double>::infinity()}}}), CoopErrorCode::invalid_code},
    };
    for (const Row& row : refusals) {
        SCOPED_TRACE(row.name);
        const CoopApplyOutcome refused = coop_apply_final_code(row.session, row.code);
        EXPECT_EQ(refused.error, row.error);
        EXPECT_EQ(refused.session, row.session);
    }
    // Sixteen is the largest count taken. These rows hold nothing but "p", so points, restarts and
    // time are optional in a final code.
    ordered_json sixteen = seventeen;
    sixteen.erase(16);
    EXPECT_FALSE(coop_apply_final_code(participant, final_code(sixteen)).error.has_value());
}

// The old session is filled with leftovers on purpose: results, tracks, cars, standings, a blank
// roster entry and the history of a player who left.
TEST(CoopStandings, RestartKeepsTheRosterUnderANewSession) {
    const ordered_json session = {
        {"role", "organizer"},
        {"session_id", "old"},
        {"preset_id", "pro"},
        {"player_count", 3},
        {"stage_count", 2},
        {"current_stage", 3},
        {"phase", "complete"},
        {"participants", {{{"nickname", "Ada"}, {"internal_id", 0}}, {{"nickname", ""}, {"internal_id", 1}}, {{"nickname", "Cy"}, {"internal_id", 4}}}},
        {"current_stage_results", {{"Ada", {{"position", 1}}}}},
        {"all_stage_results", {{"Ada", {stage(1, 1, 1.0, 0)}}, {"Gone", {stage(1, 2, 1.0, 0)}}}},
        {"stage_tracks", {"spa", "monza"}},
        {"stage_cars", {"a", "b"}},
        {"last_standings", {{{"p", "Ada"}}}},
        {"last_hint", "coop_hint_organizer_finished"},
    };
    const ordered_json restarted = coop_restart_session(session, "new-id");
    // Starting from a copy keeps the key order, so comparing dumps also demands that the fields
    // are replaced in place. Whatever is not assigned below must carry over unchanged, including
    // the roster with its blank entry and the ids 0, 1 and 4.
    ordered_json expected = session;
    expected["session_id"] = "new-id";
    expected["current_stage"] = 1;
    expected["current_stage_results"] = ordered_json::object();
    // Histories are rebuilt from the names in the roster and not by emptying the old ones. So Gone
    // disappears, Cy gets a list it did not have, and the blank nickname gets none.
    expected["all_stage_results"] = {{"Ada", ordered_json::array()}, {"Cy", ordered_json::array()}};
    expected["stage_tracks"] = ordered_json::array();
    expected["stage_cars"] = ordered_json::array();
    expected["last_standings"] = ordered_json::array();
    expected["phase"] = "tournament";
    EXPECT_EQ(restarted.dump(), expected.dump());
    // A null session must not throw; it gives a record whose histories are an empty object.
    EXPECT_EQ(coop_restart_session(nullptr, "x")["all_stage_results"], ordered_json::object());
}

}  // namespace coop_standings_test
