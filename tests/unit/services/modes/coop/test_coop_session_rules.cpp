// The co-op record's own answers, table by table.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_session_rules.h"

namespace coop_session_rules_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::coop;

// Checks the questions the program asks of a co-op record: whether all results are in, whether a
// participant may finish, which hint to show, whether a sync code can be offered, what a reset
// would lose and what follows a spin. Each test holds its own table, and no state passes between
// them. Records are written as raw JSON text and go through this helper, which throws on malformed
// text, so a typing slip in a row fails its test instead of passing as a null record.
ordered_json parse(const char* text) { return ordered_json::parse(text); }

TEST(CoopSessionRules, AllResultsReceivedNeedsEveryRosterNickname) {
    struct Row {
        const char* session;
        bool expected;
    };
    // What counts is the nickname as a key: an empty object under "Ada" is a received result. An
    // empty roster answers false, although nobody is missing, and so does a record without
    // current_stage_results. In the last row the name is an element of an array, not a key, and
    // doesn't count.
    const Row rows[] = {
        {R"(null)", false},
        {R"({"participants": [], "current_stage_results": {}})", false},
        {R"({"participants": [{"nickname": "Ada"}]})", false},
        {R"({"participants": [{"nickname": "Ada"}, {"nickname": "Bo"}], "current_stage_results": {"Ada": {}}})", false},
        {R"({"participants": [{"nickname": "Ada"}, {"nickname": "Bo"}],
             "current_stage_results": {"Ada": {}, "Bo": {}}})",
         true},
        // Older records list the nicknames themselves.
        {R"({"participants": ["Ada"], "current_stage_results": {"Ada": {}}})", true},
        {R"({"participants": [{"nickname": "Ada"}], "current_stage_results": ["Ada"]})", false},
    };
    for (const Row& row : rows) EXPECT_EQ(coop_all_results_received(parse(row.session)), row.expected) << row.session;
}

TEST(CoopSessionRules, ParticipantReadyToFinishOnlyAwaitingNextWithEveryStageRaced) {
    struct Row {
        bool active;
        const char* role;
        const char* phase;
        const char* session;
        bool expected;
    };
    // Role, phase, the active flag and the number of results must all agree. A stage count of 0 is
    // treated like an absent one, so the 5 passed in applies: four results are too few and five
    // are enough. Results that aren't a list count as none, even for a single stage.
    const Row rows[] = {
        {true, "participant", "awaiting_next", R"({"stage_count": 2, "stage_results": [{}, {}]})", true},
        {true, "participant", "awaiting_next", R"({"stage_count": 3, "stage_results": [{}, {}]})", false},
        // No stage count of its own: the tournament's (5 here).
        {true, "participant", "awaiting_next", R"({"stage_count": 0, "stage_results": [{}, {}, {}, {}]})", false},
        {true, "participant", "awaiting_next", R"({"stage_results": [{}, {}, {}, {}, {}]})", true},
        {true, "participant", "racing", R"({"stage_count": 1, "stage_results": [{}]})", false},
        {true, "organizer", "awaiting_next", R"({"stage_count": 1, "stage_results": [{}]})", false},
        {false, "participant", "awaiting_next", R"({"stage_count": 1, "stage_results": [{}]})", false},
        {true, "participant", "awaiting_next", R"({"stage_count": 1, "stage_results": "x"})", false},
    };
    for (const Row& row : rows) {
        // The final 5 is the tournament's stage count, used when the record has none.
        EXPECT_EQ(is_coop_participant_ready_to_finish(row.active, row.role, row.phase, parse(row.session), 5),
                  row.expected)
            << row.role << " " << row.phase << " " << row.session;
    }
}

TEST(CoopSessionRules, SetupHintFollowsRoleRosterAndSessionId) {
    // The field other is the preset on which another tournament is active, or empty when there is
    // none.
    struct Row {
        const char* role;
        const char* phase;
        const char* session;
        const char* other;
        const char* key;
    };
    // The order of the checks shows in the rows. Outside setup there is no hint. Next, a
    // tournament on another preset wins over role and session id. After that the role decides,
    // with an empty role read as organizer, and a blank session id counts as none. All are ready
    // once the roster reaches player_count: 2 of 2 is enough, 2 of 3 is not. The last row has 0 of
    // 0 but no session id, so it stays at the first organizer hint.
    const Row rows[] = {
        {"organizer", "tournament", R"({})", "", ""},
        {"organizer", "setup", R"({})", "pro", "coop_hint_active_tournament_on_other_preset"},
        {"participant", "setup", R"({"session_id": "abc"})", "pro", "coop_hint_active_tournament_on_other_preset"},
        {"participant", "setup", R"({"session_id": "abc"})", "", "coop_hint_participant_invite_accepted"},
        {"participant", "setup", R"({"session_id": "   "})", "", "coop_hint_participant_setup"},
        {"organizer", "setup", R"({})", "", "coop_hint_organizer_setup"},
        {"", "setup", R"(null)", "", "coop_hint_organizer_setup"},
        {"organizer", "setup", R"({"session_id": "abc"})", "", "coop_hint_organizer_invite_sent"},
        {"organizer", "setup", R"({"session_id": "abc", "player_count": 2, "participants": [{}, {}]})", "",
         "coop_hint_organizer_all_ready"},
        {"organizer", "setup", R"({"session_id": "abc", "player_count": 3, "participants": [{}, {}]})", "",
         "coop_hint_organizer_invite_sent"},
        {"organizer", "setup", R"({"player_count": 0, "participants": []})", "", "coop_hint_organizer_setup"},
    };
    for (const Row& row : rows) {
        const CoopHintSpec hint = get_coop_setup_hint_spec(row.role, row.phase, parse(row.session), row.other);
        EXPECT_EQ(hint.key, row.key) << row.role << " " << row.phase << " " << row.session;
        // The hint about another preset is the one that carries a value, so its arguments are
        // checked on their own after the loop.
        if (std::string(row.other).empty()) {
            EXPECT_EQ(hint.kwargs, ordered_json::object());
        }
    }
    EXPECT_EQ(get_coop_setup_hint_spec("organizer", "setup", {}, "pro").kwargs, parse(R"({"preset_id": "pro"})"));
}

TEST(CoopSessionRules, SyncCodeAvailableOnTheFiveHandOverSteps) {
    // The rows a spin draws: the stage code carries their ids.
    const ordered_json drawn =
        parse(R"({"car": {"ID": "a"}, "track": {"ID": "b"}, "weather": {"ID": "c"}, "sun": "d"})");
    // One missing part of the four is enough to make the draw incomplete.
    const ordered_json no_sun =
        parse(R"({"car": {"ID": "a"}, "track": {"ID": "b"}, "weather": {"ID": "c"}, "sun": null})");
    // Bo's result is still out here, so the organizer's stage is open; in the next record everyone
    // has handed in.
    const ordered_json missing = parse(R"({"participants": [{"nickname": "Ada"}, {"nickname": "Bo"}],
                                           "current_stage_results": {"Ada": {}}})");
    const ordered_json all_in =
        parse(R"({"participants": [{"nickname": "Ada"}], "current_stage_results": {"Ada": {}}})");
    struct Row {
        const char* role;
        const char* phase;
        // Session and selection are references to the records above, so those must be declared
        // before the table and outlive it.
        const ordered_json& session;
        const ordered_json& selection;
        bool other;
        bool expected;
    };
    // In setup the organizer has a code unless another tournament is active. During the tournament
    // it takes a complete draw and at least one result still out. Once complete, neither the draw
    // nor the other tournament matters. A participant has a code in the two awaiting phases alone.
    // Empty role and phase are read as an organizer in setup.
    const Row rows[] = {
        {"organizer", "setup", missing, drawn, false, true},
        {"organizer", "setup", missing, drawn, true, false},
        {"", "", missing, drawn, false, true},
        {"organizer", "tournament", missing, drawn, false, true},
        {"organizer", "tournament", missing, no_sun, false, false},
        {"organizer", "tournament", all_in, drawn, false, false},
        {"organizer", "complete", all_in, no_sun, true, true},
        {"participant", "setup", missing, drawn, false, false},
        {"participant", "awaiting_stage", missing, drawn, false, true},
        {"participant", "racing", missing, drawn, false, false},
        {"participant", "awaiting_next", missing, drawn, true, true},
        {"participant", "complete", missing, drawn, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(coop_sync_code_available(row.role, row.phase, row.session, row.selection, row.other), row.expected)
            << row.role << " " << row.phase << " other=" << row.other;
    }
}

TEST(CoopSessionRules, RosterOrResultsAreWhatAResetWouldDrop) {
    struct Row {
        const char* session;
        bool expected;
    };
    // Role, phase, player count and last hint are not worth a warning, and neither is an empty
    // roster. Any one of the five lists or maps with something in it is enough, whatever the role.
    const Row rows[] = {
        {R"(null)", false},
        {R"({"role": "organizer", "phase": "setup", "session_id": "", "player_count": 3, "last_hint": {"key": "k"}})",
         false},
        {R"({"participants": []})", false},
        {R"({"participants": [{"nickname": "Ada"}]})", true},
        {R"({"current_stage_results": {"Ada": {}}})", true},
        {R"({"all_stage_results": {"Ada": [{}]}})", true},
        {R"({"stage_results": [{}]})", true},
        {R"({"last_standings": [{"p": "Ada"}]})", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(coop_record_holds_roster_or_results(parse(row.session)), row.expected) << row.session;
}

TEST(CoopSessionRules, WhatFollowsAnOrganizersSpin) {
    // The count in remaining matters only when the session is active, the role is organizer and
    // the phase is tournament; otherwise the step is nothing.
    struct Row {
        bool active;
        const char* role;
        const char* phase;
        std::int64_t remaining;
        CoopPostSpinStep step;
    };
    // The boundary lies between 1 and 0: with 1 remaining the stage is merely rolled, with 0 it is
    // set. A count below zero is treated like 0.
    const Row rows[] = {
        {true, "organizer", "tournament", 2, CoopPostSpinStep::stage_rolled},
        {true, "organizer", "tournament", 1, CoopPostSpinStep::stage_rolled},
        {true, "organizer", "tournament", 0, CoopPostSpinStep::stage_set},
        {true, "organizer", "tournament", -1, CoopPostSpinStep::stage_set},
        {false, "organizer", "tournament", 0, CoopPostSpinStep::nothing},
        {true, "participant", "tournament", 0, CoopPostSpinStep::nothing},
        {true, "organizer", "setup", 0, CoopPostSpinStep::nothing},
        {true, "organizer", "complete", 0, CoopPostSpinStep::nothing},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(coop_post_spin_step(row.active, row.role, row.phase, row.remaining), row.step)
            << row.role << " " << row.phase << " " << row.remaining;
    }
    // The step is turned into a hint key by a second function. For nothing the key is empty, so a
    // caller can tell that there is no hint to show.
    EXPECT_EQ(coop_post_spin_hint(CoopPostSpinStep::stage_rolled), "coop_hint_organizer_stage_rolled");
    EXPECT_EQ(coop_post_spin_hint(CoopPostSpinStep::stage_set), "coop_hint_organizer_stage_set");
    EXPECT_EQ(coop_post_spin_hint(CoopPostSpinStep::nothing), "");
}

}  // namespace coop_session_rules_test
