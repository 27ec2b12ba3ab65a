/*
 * Checks how a stored submission history is brought in line with what the backend reports, using
 * hand-built answers and no transport. Four answers (board, rejected, restorable, strikes) are
 * filed into a HistoryLoad, which is then reconciled with the history and with the tracked
 * submissions a callback supplies. The result holds the new history, a restore map, the tracked
 * updates and flags for what changed. Accepted entries that the board answer left out have to be
 * looked up and added to the load before reconciling, because an accepted entry without a board
 * row is turned to hidden.
 */
#include <gtest/gtest.h>

#include "services/competition/history_reconcile.h"

namespace quelvar::competition {
namespace test_competition_history_reconcile {

BackendAnswer load_ok(ordered_json data) { return BackendAnswer{true, std::move(data), {}}; }
BackendAnswer load_failed() { return BackendAnswer{false, nullptr, "supabase_circuit_open"}; }

// update() overwrites a key in place and appends a new one, so extra can change a default (mode_id
// from joker to triple) or add a field such as hidden_reason at the end. ordered_json keeps that
// order, and it counts in the comparisons below.
ordered_json history_entry(const char* id, const char* status, ordered_json extra = ordered_json::object()) {
    ordered_json e = {{"submission_id", id}, {"preset_id", "pro"}, {"mode_id", "joker"},
                      {"score", 10},         {"status", status},   {"reason_code", nullptr}};
    e.update(extra);
    return e;
}

// With lb_ok false the board argument is ignored and a failed answer takes its place; the other
// three loads succeed, strikes with an empty list.
HistoryLoad history_load(bool lb_ok, ordered_json board, ordered_json rejected, ordered_json restorable) {
    return assemble_history_load(lb_ok ? load_ok(std::move(board)) : load_failed(), load_ok(std::move(rejected)),
                                 load_ok(std::move(restorable)), load_ok(ordered_json::array()));
}

// Answers an empty object for whichever preset is asked, so no entry finds a tracked submission to
// update.
TrackedByMode no_tracked() {
    return [](const std::string&) { return ordered_json::object(); };
}


TEST(CompetitionHistoryReconcile, LoadFiling) {
    const HistoryLoad all_failed = assemble_history_load(
        test_competition_history_reconcile::load_failed(), test_competition_history_reconcile::load_failed(),
        test_competition_history_reconcile::load_failed(), test_competition_history_reconcile::load_failed());
    EXPECT_FALSE(all_failed.lb_lookup_success);
    EXPECT_TRUE(all_failed.lb_records_by_id.empty());
    EXPECT_TRUE(all_failed.rejected_map.empty());
    EXPECT_TRUE(all_failed.restore_rows.empty());
    EXPECT_TRUE(all_failed.strikes_list.empty());

    // Board rows are filed by id: the second "a" replaces the first, so its score is 2, and the
    // number 42 becomes the key "42". Rows with an empty or absent id, and the bare "x", are
    // dropped, leaving two. A rejected row prefers submission_id and falls back to id, giving r2
    // and r1. Restore rows stay unfiltered, and strikes that are not a list become an empty one.
    const HistoryLoad filed = assemble_history_load(
        load_ok({{{"id", "a"}, {"score", 1}},
                 {{"id", ""}},
                 {{"score", 3}},
                 {{"id", "a"}, {"score", 2}},
                 {{"id", 42}},
                 "x"}),
        load_ok(
            {{{"submission_id", ""}, {"id", "r1"}}, {{"submission_id", "r2"}, {"id", "zz"}}, {{"submission_id", ""}}}),
        load_ok({"kept as it came"}), load_ok({{"not", "a list"}}));
    EXPECT_TRUE(filed.lb_lookup_success);
    EXPECT_EQ(filed.lb_records_by_id.size(), 2u);
    EXPECT_EQ(filed.lb_records_by_id["a"]["score"], 2);
    EXPECT_TRUE(filed.lb_records_by_id.contains("42"));
    EXPECT_TRUE(filed.rejected_map.contains("r1"));
    EXPECT_TRUE(filed.rejected_map.contains("r2"));
    EXPECT_EQ(filed.rejected_map.size(), 2u);
    EXPECT_EQ(filed.restore_rows, ordered_json({"kept as it came"}));
    EXPECT_TRUE(filed.strikes_list.empty());
}

// The digit opening a case name is the rule it exercises, and the loop reads it. A board row
// outranks a rejection for a pending entry, and status case is ignored. Becoming accepted or
// rejected removes hidden_reason; becoming hidden sets it, to null when no restore row gives one,
// and leaves reason_code alone.
TEST(CompetitionHistoryReconcile, StatusRules) {
    const ordered_json board = {{{"id", "on"}, {"public_avatar_id", "avatar_03"}}};
    const ordered_json rejected = {{{"submission_id", "on"}, {"reason", "x"}},
                                   {{"submission_id", "rej"}, {"reason", "cutting_corner"}}};
    const ordered_json restorable = {
        {{"submission_id", "res"}, {"restore_status", "pending"}, {"leaderboard_hidden_reason", "dead_video"}}};
    const struct {
        const char* name;
        bool lb_ok;
        ordered_json before;
        ordered_json after;
    } cases[] = {
        {"1: pending on the board, rejected too", true, history_entry("on", "pending", {{"hidden_reason", "old"}}),
         history_entry("on", "accepted")},
        {"2: pending and rejected", true, history_entry("rej", "Pending", {{"hidden_reason", "old"}}),
         history_entry("rej", "rejected", {{"reason_code", "cutting_corner"}})},
        {"3: accepted and gone", true, history_entry("gone", "accepted"),
         history_entry("gone", "hidden", {{"hidden_reason", nullptr}})},
        {"3: a failed lookup never hides", false, history_entry("gone", "accepted"), history_entry("gone", "accepted")},
        {"3: gone with a restore request", true, history_entry("res", "accepted"),
         history_entry("res", "hidden", {{"hidden_reason", "dead_video"}})},
        {"4: hidden and back", true, history_entry("on", "hidden", {{"hidden_reason", "dead_video"}}),
         history_entry("on", "accepted")},
        {"5: accepted on the board but restorable", true, history_entry("res", "accepted"),
         history_entry("res", "hidden", {{"hidden_reason", "dead_video"}})},
        {"5: rejected and restorable keeps its reason", true,
         history_entry("res", "rejected", {{"reason_code", "abuse_ai_bug"}}),
         history_entry("res", "hidden", {{"reason_code", "abuse_ai_bug"}, {"hidden_reason", "dead_video"}})},
        {"no rule: rejected stays", true, history_entry("rej", "rejected"), history_entry("rej", "rejected")},
        {"no rule: an empty id", true, history_entry("  ", "pending"), history_entry("  ", "pending")},
        {"no rule: hidden and restorable", true, history_entry("res", "hidden"), history_entry("res", "hidden")},
    };
    for (const auto& c : cases) {
        // The entry under test alone, its row on the board when the case needs it.
        HistoryLoad data =
            history_load(c.lb_ok, c.name[0] == '5' || c.before["submission_id"] == "on" ? board : ordered_json::array(),
                         rejected, restorable);
        // Rule 3 would also hide "res" if it were off the board. Giving it a board row leaves the
        // restorable list as the only cause, so rule 5 is what gets tested.
        if (c.name[0] == '5') data.lb_records_by_id["res"] = {{"id", "res"}};
        const HistoryReconciliation out =
            reconcile_competition_history(data, ordered_json::array({c.before}), no_tracked());
        // The missing-entry passes add the other ids at the front: the entry under test is last.
        EXPECT_EQ(out.history.back(), c.after) << c.name;
        // The restore map comes from the restorable rows alone, so it is the same in each case,
        // the failed board lookup included.
        EXPECT_EQ(out.restore_map, ordered_json({{"res", {{"status", "pending"}, {"hidden_reason", "dead_video"}}}}))
            << c.name;
    }
}

// The expected order c1, b1, a2, a1, old is what results from adding restorable rows, then board
// rows, then rejected ones, each at the front and skipping ids already there. So a1 is hidden
// despite its board row, and b1 accepted despite its rejection.
TEST(CompetitionHistoryReconcile, MissingEntriesArriveInFront) {
    const HistoryLoad data = history_load(
        true,
        {{{"id", "b1"},
          {"preset_id", "pro"},
          {"mode_id", "single"},
          {"score", 5},
          {"time_seconds", 61.5},
          {"restarts", 1},
          {"created_at", "2026-03-04T05:06:07.123+00:00"}},
         {{"id", "a1"}, {"score", 9}},
         {{"id", "old"}}},
        {{{"submission_id", "c1"}, {"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 2}, {"reason", "dead_video"}},
         {{"submission_id", "b1"}, {"reason", "x"}}},
        {{{"submission_id", " a1 "},
          {"leaderboard_hidden_reason", "cutting_corner"},
          {"created_at", "2026-01-01T00:00:00Z"},
          {"time_seconds", 10},
          {"restarts", 0}},
         {{"submission_id", ""}, {"id", "a2"}}});
    const ordered_json history = {history_entry("old", "accepted")};
    const HistoryReconciliation out = reconcile_competition_history(data, history, no_tracked());
    ASSERT_EQ(out.history.size(), 5u);
    EXPECT_EQ(out.history[0]["submission_id"], "c1");
    EXPECT_EQ(out.history[1]["submission_id"], "b1");
    EXPECT_EQ(out.history[2]["submission_id"], "a2");
    EXPECT_EQ(out.history[3]["submission_id"], "a1");
    EXPECT_EQ(out.history[4]["submission_id"], "old");
    EXPECT_EQ(
        out.history[0].dump(),
        R"({"submission_id":"c1","preset_id":"pro","mode_id":"joker","score":2,"status":"rejected","reason_code":"dead_video"})");
    // created_at is cut to whole seconds without a zone: 05:06:07.123+00:00 ends as 05:06:07.
    EXPECT_EQ(
        out.history[1].dump(),
        R"({"submission_id":"b1","preset_id":"pro","mode_id":"single","score":5,"time_seconds":61.5,"restarts":1,)"
        R"("status":"accepted","created_at":"2026-03-04T05:06:07"})");
    // Built from the restorable row, whose padded id is trimmed. Its missing preset, mode and
    // score become null; the score of 9 on the board is not brought in.
    EXPECT_EQ(out.history[3].dump(),
              R"({"submission_id":"a1","preset_id":null,"mode_id":null,"score":null,"time_seconds":10,"restarts":0,)"
              R"("status":"hidden","hidden_reason":"cutting_corner","created_at":"2026-01-01T00:00:00"})");
    EXPECT_TRUE(out.history_changed);
    EXPECT_TRUE(out.refresh_leaderboard);

    // Nothing new and nothing moved: nothing to save or refresh; the restore map still replaces.
    const HistoryReconciliation still = reconcile_competition_history(
        history_load(true, {{{"id", "old"}}}, ordered_json::array(), ordered_json::array()), history, no_tracked());
    EXPECT_FALSE(still.history_changed);
    EXPECT_FALSE(still.refresh_leaderboard);
    EXPECT_EQ(still.history, history);
    EXPECT_TRUE(still.restore_map.empty());
}

// Of four entries two yield updates. s3 has no mode to look under, and s4 finds a tracked
// submission with another id, so both are left out although the board accepts them.
TEST(CompetitionHistoryReconcile, TrackedSubmissionsFollowTheirEntries) {
    const ordered_json tracked_joker = {{"id", "s1"},
                                        {"status", "pending"},
                                        {"reason", "kept?"},
                                        {"leaderboard_visibility", "public"},
                                        {"public_avatar_id", "avatar_01"}};
    const ordered_json tracked_triple = {
        {"id", "s2"}, {"status", "accepted"}, {"reason", "stays"}, {"leaderboard_visibility", "public"}};
    const ordered_json tracked_single = {{"id", "other"}, {"status", "pending"}};
    int asked = 0;
    const TrackedByMode tracked = [&](const std::string& preset) {
        ++asked;
        if (preset != "pro") return ordered_json::object();
        return ordered_json{{"joker", tracked_joker}, {"triple", tracked_triple}, {"single", tracked_single}};
    };
    const HistoryLoad data = history_load(
        true,
        {{{"id", "s1"},
          {"public_avatar_id", "avatar_05"},
          {"public_avatar_source", "youtube_icon"},
          {"youtube_channel_thumbnail_url", ""}},
         {{"id", "s3"}},
         {{"id", "s4"}}},
        ordered_json::array(),
        {{{"submission_id", "s2"}, {"leaderboard_hidden_reason", "dead_video"}, {"restore_status", nullptr}}});
    const ordered_json history = {
        history_entry("s1", "pending"), history_entry("s2", "accepted", {{"mode_id", "triple"}}),
        history_entry("s3", "pending", {{"mode_id", ""}}), history_entry("s4", "pending", {{"mode_id", "single"}})};
    const HistoryReconciliation out = reconcile_competition_history(data, history, tracked);
    // Four entries share the preset pro, and the callback runs once, so its answer is reused
    // within a run.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(out.tracked_updates.size(), 2u);
    const ordered_json& accepted = out.tracked_updates[0].updated_submission;
    EXPECT_EQ(out.tracked_updates[0].mode_id, "joker");
    EXPECT_EQ(out.tracked_updates[0].old_submission, tracked_joker);
    EXPECT_EQ(accepted["status"], "accepted");
    EXPECT_EQ(accepted["leaderboard_visibility"], "public");
    EXPECT_TRUE(accepted["leaderboard_hidden_reason"].is_null());
    EXPECT_TRUE(accepted["reason"].is_null());
    EXPECT_EQ(accepted["public_avatar_id"], "avatar_05");
    EXPECT_EQ(accepted["public_avatar_source"], "youtube_icon");
    // An empty value on the board row is not copied, so the key is not created; the avatar id and
    // source, which have values, are.
    EXPECT_FALSE(accepted.contains("youtube_channel_thumbnail_url"));
    const ordered_json& hidden = out.tracked_updates[1].updated_submission;
    // Hiding changes only visibility and its reason: the tracked status stays accepted and reason
    // is kept, whereas acceptance above cleared reason to null.
    EXPECT_EQ(hidden["status"], "accepted");
    EXPECT_EQ(hidden["leaderboard_visibility"], "hidden");
    EXPECT_EQ(hidden["leaderboard_hidden_reason"], "dead_video");
    EXPECT_EQ(hidden["reason"], "stays");
}

// Only s200 to s204 need a lookup. The repeated s0 is already on the board, and p is pending, a
// status that a missing board row does not change.
TEST(CompetitionHistoryReconcile, AcceptedEntriesPastTheBoardLimitAreLookedUpNotHidden) {
    // The board answer stops at its limit: 205 accepted entries, 200 of them in the answer.
    ordered_json history = ordered_json::array();
    ordered_json board = ordered_json::array();
    for (int i = 0; i < 205; ++i) {
        const std::string id = "s" + std::to_string(i);
        history.push_back(history_entry(id.c_str(), "accepted"));
        if (i < 200) board.push_back({{"id", id}});
    }
    history.push_back(history_entry("s0", "accepted"));
    history.push_back(history_entry("p", "pending"));
    HistoryLoad data = history_load(true, board, ordered_json::array(), ordered_json::array());
    const std::vector<ordered_json> batches = off_board_accepted_id_batches(history, data);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], ordered_json({"s200", "s201", "s202", "s203", "s204"}));
    // Stands in for the answer to the lookup. Without these rows the five entries would count as
    // gone from the board, and the reconcile below would hide them.
    add_board_rows(data, {{{"id", "s200"}}, {{"id", "s201"}}, {{"id", "s202"}}, {{"id", "s203"}}, {{"id", "s204"}}});
    const HistoryReconciliation out = reconcile_competition_history(data, history, no_tracked());
    EXPECT_FALSE(out.history_changed);
    for (const ordered_json& e : out.history) {
        if (e["submission_id"] != "p") {
            EXPECT_EQ(e["status"], "accepted") << e["submission_id"];
        }
    }

    // Fifty ids a request; nothing to ask after a failed board load, which hides nothing anyway.
    ordered_json many = ordered_json::array();
    // 120 ids split into 50, 50 and 20, so the last batch may be short.
    for (int i = 0; i < 120; ++i) many.push_back(history_entry(("m" + std::to_string(i)).c_str(), "accepted"));
    const std::vector<ordered_json> split = off_board_accepted_id_batches(
        many, history_load(true, ordered_json::array(), ordered_json::array(), ordered_json::array()));
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].size(), 50u);
    EXPECT_EQ(split[2].size(), 20u);
    EXPECT_TRUE(
        off_board_accepted_id_batches(many, history_load(false, {}, ordered_json::array(), ordered_json::array()))
            .empty());
}

}  // namespace test_competition_history_reconcile
}  // namespace quelvar::competition
