// The results of a co-op stage on both machines: the result code, the organizer taking it,
// advancing the stage and leaving a player out.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_session_rules.h"
#include "services/modes/coop/coop_stage_results.h"
#include "unit/services/modes/coop/coop_code_changes.h"

namespace coop_stage_results_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;

// The table of refusals spells this id out once more with blanks around it, so a change here has
// to be made there too.
const char* const kId = "sess-1";

// The default stage 3 is the stage result() reports, so the two fit together without changes. Each
// player starts with an empty history, and the single track and car entries let the advance test
// see that stage_tracks is left alone.
ordered_json organizer(std::int64_t stage = 3) {
    return {{"role", "organizer"},
            {"session_id", kId},
            {"preset_id", "pro"},
            {"player_count", 3},
            {"stage_count", 5},
            {"current_stage", stage},
            {"phase", "tournament"},
            {"participants",
             {{{"nickname", "Ada"}, {"internal_id", 0}},
              {{"nickname", "Bo"}, {"internal_id", 1}},
              {{"nickname", "Cy"}, {"internal_id", 2}}}},
            {"current_stage_results", ordered_json::object()},
            {"all_stage_results", {{"Ada", ordered_json::array()}, {"Bo", ordered_json::array()}, {"Cy", ordered_json::array()}}},
            {"stage_tracks", {"spa"}},
            {"stage_cars", {"abarth"}}};
}

// Bo's valid result for organizer(). 101.25 is exact in binary, so comparisons after storing need
// no tolerance.
ordered_json result(ordered_json changes = ordered_json::object()) {
    ordered_json code = {{"bundle_type", "quelvar_coop_result"}, {"session_id", kId}, {"preset_id", "pro"},
                         {"stage", 3},        {"participant", "Bo"}, {"position", 2},
                         {"time", 101.25},    {"restarts", 1}};
    return coop_test::with_changes(std::move(code), changes);
}

// The participant's side: the name is trimmed, the time is cut to three decimals, and the dump
// comparison pins the key order of the code.
TEST(CoopStageResults, ResultCodeCarriesTheRaceRounded) {
    struct Row {
        ordered_json session;
        double time;
        ordered_json stage;
        double sent_time;
    };
    // The stage falls back to 1 both when current_stage is missing and when it is 0. 95.12345 goes
    // out as 95.123.
    const Row rows[] = {
        {{{"session_id", kId}, {"preset_id", "pro"}, {"participant_name", "  Bo "}, {"current_stage", 2}}, 95.12345, 2,
         95.123},
        {{{"session_id", kId}, {"preset_id", "pro"}, {"participant_name", "Bo"}}, 100.0625, 1, 100.062},  // an exact tie goes to even
        {{{"session_id", kId}, {"preset_id", "pro"}, {"participant_name", "Bo"}, {"current_stage", 0}}, 1.0015, 1, 1.002},
    };
    for (const Row& row : rows) {
        const ordered_json code = coop_create_result_code(row.session, 4, row.time, 2);
        EXPECT_EQ(code.dump(), ordered_json({{"bundle_type", "quelvar_coop_result"},
                                             {"session_id", kId},
                                             {"preset_id", "pro"},
                                             {"stage", row.stage},
                                             {"participant", "Bo"},
                                             {"position", 4},
                                             {"time", row.sent_time},
                                             {"restarts", 2}})
                                   .dump());
    }
}

// Some cases carry two faults at once to pin the order of the checks: the session comes before the
// stage, and the stage before the player. A refusal must hand back the session as it was.
TEST(CoopStageResults, ApplyResultChecksInOrderAndLeavesTheSessionOnRefusal) {
    // The stage number still matches here, so only the phase can cause the refusal.
    ordered_json complete = organizer();
    complete["phase"] = "complete";
    // Without an id the session must not match a code whose id is empty too; that code is already
    // invalid, so two empty ids never count as the same session.
    ordered_json no_id = organizer();
    no_id.erase("session_id");
    struct Row {
        const char* name;
        ordered_json session;
        ordered_json code;
        std::optional<CoopErrorCode> error;
    };
    // Places 1 to 99 are valid. The twenty-digit place is more than a 64-bit integer holds, and
    // "1e999" more than a double; both must be refused, not wrapped or clamped. Unlike a stage
    // code, a result must be for the current stage exactly, so 2 and 4 both fail against 3. In
    // "B\x1bo" the escape ends before the o only because o is no hex digit; a letter from a to f
    // there would become part of the number.
    const Row rows[] = {
        {"accepted", organizer(), result(), std::nullopt},
        {"session id with blanks", organizer(), result({{"session_id", " sess-1 "}}), std::nullopt},
        {"empty session id on both sides", no_id, result({{"session_id", ""}}), CoopErrorCode::invalid_code},
        {"no session on this machine", no_id, result(), CoopErrorCode::session_mismatch},
        {"foreign session and wrong stage", organizer(), result({{"session_id", "other"}, {"stage", 2}}),
         CoopErrorCode::session_mismatch},
        {"previous stage", organizer(), result({{"stage", 2}}), CoopErrorCode::wrong_stage},
        {"next stage", organizer(), result({{"stage", 4}}), CoopErrorCode::wrong_stage},
        {"wrong stage and unknown player", organizer(), result({{"stage", 2}, {"participant", "Zed"}}),
         CoopErrorCode::wrong_stage},
        {"tournament already complete", complete, result(), CoopErrorCode::wrong_stage},
        {"letter case differs", organizer(), result({{"participant", "bo"}}), CoopErrorCode::unknown_participant},
        {"position 0", organizer(), result({{"position", 0}}), CoopErrorCode::invalid_code},
        {"position 99", organizer(), result({{"position", 99}}), std::nullopt},
        {"position 100", organizer(), result({{"position", 100}}), CoopErrorCode::invalid_code},
        {"position beyond 64 bits", organizer(), result({{"position", "99999999999999999999"}}),
         CoopErrorCode::invalid_code},
        {"negative time", organizer(), result({{"time", -1.0}}), CoopErrorCode::invalid_code},
        {"infinite time", organizer(), result({{"time", std::numeric_limits<double>::infinity()}}),
         CoopErrorCode::invalid_code},
        {"time text beyond a double", organizer(), result({{"time", "1e999"}}), CoopErrorCode::invalid_code},
        {"nickname too long", organizer(), result({{"participant", std::string(31, 'B')}}),
         CoopErrorCode::invalid_code},
        {"nickname with a control character", organizer(), result({{"participant", "B\x1bo"}}),
         CoopErrorCode::invalid_code},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CoopApplyOutcome applied = coop_apply_result(row.session, row.code);
        EXPECT_EQ(applied.error, row.error);
        if (row.error) {
            // The outcome has a session even on refusal, and it equals the input, so a caller that
            // stores it anyway changes nothing.
            EXPECT_EQ(applied.session, row.session);
            continue;
        }
        EXPECT_EQ(applied.session["current_stage_results"]["Bo"],
                  (ordered_json{{"position", row.code["position"]}, {"time", 101.25}, {"restarts", 1}}));
        // With the results reset to the empty object they started as, what remains must equal the
        // input. That proves that accepting a result touches nothing else in the session.
        ordered_json rest = applied.session;
        rest["current_stage_results"] = ordered_json::object();
        EXPECT_EQ(rest, row.session);
    }
}

// Results are stored by player name, so a corrected code overwrites the first one and adds no
// second entry. The texts "5" and "120.5" have to be stored as numbers, which the dump shows by
// the missing quotes.
TEST(CoopStageResults, ASecondResultOfAPlayerReplacesTheFirst) {
    ordered_json session = coop_apply_result(organizer(), result()).session;
    session = coop_apply_result(session, result({{"position", "5"}, {"time", "120.5"}, {"restarts", 0}})).session;
    EXPECT_EQ(session["current_stage_results"].dump(),
              R"({"Bo":{"position":5,"time":120.5,"restarts":0}})");
}

// Advancing files each current result in its player's history, tagged with the stage being left,
// then empties the current results and counts the stage up.
TEST(CoopStageResults, AdvanceMovesTheResultsIntoTheHistory) {
    ordered_json session = organizer(3);
    // Only Ada has the damage field, which shows that a result is moved whole and not rebuilt from
    // a fixed set of keys.
    session["current_stage_results"] = {{"Bo", {{"position", 2}, {"time", 101.25}, {"restarts", 1}}},
                                        {"Ada", {{"position", 1}, {"time", 99.5}, {"restarts", 0},
                                                 {"max_body_damage_percent", 12.5}}}};
    // Bo has an older entry, so the new one must be appended after it. Ada has no history list at
    // all, so one has to be created.
    session["all_stage_results"]["Bo"] = {{{"stage", 1}, {"position", 3}}};
    session["all_stage_results"].erase("Ada");
    const ordered_json advanced = coop_advance_stage(session);
    EXPECT_EQ(advanced["current_stage"], 4);
    EXPECT_EQ(advanced["current_stage_results"], ordered_json::object());
    // The new entry says stage 3, not 4: the tag has to be taken before the counter moves. It also
    // stands first, ahead of the result's own keys.
    EXPECT_EQ(advanced["all_stage_results"]["Bo"].dump(),
              R"([{"stage":1,"position":3},{"stage":3,"position":2,"time":101.25,"restarts":1}])");
    EXPECT_EQ(advanced["all_stage_results"]["Ada"].dump(),
              R"([{"stage":3,"position":1,"time":99.5,"restarts":0,"max_body_damage_percent":12.5}])");
    // Cy sent nothing for this stage, and no entry is made up for a missing result.
    EXPECT_EQ(advanced["all_stage_results"]["Cy"], ordered_json::array());
    EXPECT_EQ(advanced["phase"], "tournament");
    EXPECT_EQ(advanced["stage_tracks"], session["stage_tracks"]);

    // No results: only the stage moves; a record without a stage counts from 1.
    ordered_json empty = organizer(2);
    const ordered_json moved = coop_advance_stage(empty);
    EXPECT_EQ(moved["current_stage"], 3);
    EXPECT_EQ(moved["all_stage_results"], empty["all_stage_results"]);
    empty.erase("current_stage");
    EXPECT_EQ(coop_advance_stage(empty)["current_stage"], 2);
}

// Whether all results are in is judged against the roster, so taking out the one player still
// missing completes the stage without a new result.
TEST(CoopStageResults, ExcludingTheLastMissingPlayerCompletesTheStage) {
    ordered_json session = organizer();
    session["current_stage_results"] = {{"Ada", {{"position", 1}}}, {"Bo", {{"position", 2}}}};
    EXPECT_FALSE(coop_all_results_received(session));
    const std::optional<ordered_json> excluded = coop_exclude_participant(session, "Cy");
    ASSERT_TRUE(excluded.has_value());
    EXPECT_TRUE(coop_all_results_received(*excluded));
    EXPECT_EQ((*excluded)["participants"].size(), 2u);
    // The player's history goes too, even though it is an empty list.
    EXPECT_FALSE((*excluded)["all_stage_results"].contains("Cy"));
    // The planned player count stays at 3 with two entries left, and Bo keeps id 1. Ids are not
    // renumbered, because id 0 marks the organizer.
    EXPECT_EQ((*excluded)["player_count"], 3);
    EXPECT_EQ((*excluded)["participants"][1]["internal_id"], 1);

    // A player with a current result loses it with the roster entry.
    const ordered_json without_bo = *coop_exclude_participant(session, "Bo");
    EXPECT_FALSE(without_bo["current_stage_results"].contains("Bo"));
    // An unknown name, or a known one in other letter case, is not an error: the optional has a
    // value and it is the unchanged session. The empty optional is kept for the organizer's entry.
    EXPECT_EQ(*coop_exclude_participant(session, "Zed"), session);
    EXPECT_EQ(*coop_exclude_participant(session, "cy"), session);
}

TEST(CoopStageResults, TheOrganizersOwnEntryCannotBeExcluded) {
    ordered_json session = organizer();
    EXPECT_FALSE(coop_exclude_participant(session, "Ada").has_value());
    // Whatever its place, the entry with id 0 is the organizer's.
    std::swap(session["participants"][0], session["participants"][1]);
    EXPECT_FALSE(coop_exclude_participant(session, "Ada").has_value());
    // After the swap Bo has id 1 but stands first, and the first entry is refused as well. Cy,
    // neither first nor id 0, can still go.
    EXPECT_FALSE(coop_exclude_participant(session, "Bo").has_value());
    EXPECT_TRUE(coop_exclude_participant(session, "Cy").has_value());
}

}  // namespace coop_stage_results_test
