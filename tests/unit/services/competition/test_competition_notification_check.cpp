/*
 * Pins the check that turns backend answers into competition news. A snapshot of the tracked slots
 * and the answers are first assembled into results; these are then compared with the hub's present
 * state to give a plan of record updates, notifications, modes to refresh and log lines. The two
 * steps are separate because a slot may change between the snapshot and the finish. The plan only
 * describes changes: the tests write the updates and told states into CheckHub themselves, and
 * then run the check again to see that nothing is told twice.
 */
#include <gtest/gtest.h>

#include <map>

#include "services/competition/notification_check.h"
#include "services/competition/notified_state.h"

namespace quelvar::competition {
namespace test_competition_notification_check {

// A successful answer carries data and an empty error; a failed one carries null data and the
// error text.
BackendAnswer check_ok(ordered_json data) { return BackendAnswer{true, std::move(data), {}}; }
BackendAnswer check_failed(std::string error) { return BackendAnswer{false, nullptr, std::move(error)}; }

// The defaults describe a publicly visible record, so a test names just the id, status and
// visibility it cares about.
ordered_json tracked_submission_of(const char* id, const char* status, const char* visibility = "public") {
    return ordered_json{{"id", id},
                        {"status", status},
                        {"leaderboard_visibility", visibility},
                        {"youtube_channel_id", "UC1"},
                        {"mode_id", "joker"}};
}

// Told states by submission id, and the records the slots track now; both as the hub keeps them.
struct CheckHub {
    std::map<std::string, ordered_json> told;
    // Keyed by preset id and mode id, the pair that identifies a slot.
    std::map<std::pair<std::string, std::string>, ordered_json> tracked;
    // Null means no ban has been told yet.
    ordered_json saved_ban = nullptr;
    ordered_json strike_ids = ordered_json::array();

    // The two lookups capture this and read the maps at call time, so the hub must outlive the
    // context. The saved ban and the strike ids are copied instead: changing them later needs a
    // new context.
    NotificationCheckContext context() const {
        NotificationCheckContext c;
        // The id is used untrimmed, and value() throws if the record is not an object or its id is
        // not a string. Null stands for a submission never told about.
        c.notified_state_for = [this](const ordered_json& record) {
            const auto it = told.find(record.value("id", std::string()));
            return it == told.end() ? ordered_json() : it->second;
        };
        c.tracked_now = [this](const std::string& preset, const std::string& mode) {
            const auto it = tracked.find({preset, mode});
            return it == tracked.end() ? ordered_json() : it->second;
        };
        c.saved_ban_state = saved_ban;
        c.notified_strike_ids = strike_ids;
        return c;
    }
    // Every slot of the snapshot still tracks what the snapshot saw.
    void track(const CheckSnapshot& snapshot) {
        for (const CheckSlot& slot : snapshot) tracked[{slot.preset_id, slot.mode_id}] = slot.submission;
    }
};


TEST(CompetitionNotificationCheck, WhatTheWorkerAsksAndFiles) {
    // The odd blanks and the capital in the first record, and the absent id in the third, are
    // there for the checks below.
    const CheckSnapshot snapshot = {{"pro", "joker", tracked_submission_of(" s1 ", "Pending ")},
                                    {"pro", "triple", tracked_submission_of("s2", "accepted")},
                                    {"amateur", "single", ordered_json{{"status", "accepted"}}}};
    // The ids are sent as stored, blanks included, and a record without an id is left out of the
    // request.
    EXPECT_EQ(snapshot_submission_ids(snapshot), ordered_json({" s1 ", "s2"}));
    // "Pending " is the only pending status in the snapshot, so this holds only if blanks and case
    // are ignored. A record with no status does not count.
    EXPECT_TRUE(snapshot_has_pending(snapshot));
    EXPECT_FALSE(snapshot_has_pending({{"pro", "joker", ordered_json{{"id", "x"}}}}));

    NotificationCheckAnswers answers;
    // The bare string and the row with an empty id must be skipped without spoiling the rows
    // around them.
    answers.leaderboard =
        check_ok({{{"id", "s1"}, {"score", 1}}, "not a row", {{"id", ""}}, {{"id", " s1 "}, {"score", 2}}});
    answers.channel_status = check_ok({{"channel_banned", false}});
    // Strike status is matched exactly, unlike submission status: "Active" and " active" are
    // dropped, and so is the 7, which is no record.
    answers.strikes = check_ok({{{"id", "k1"}, {"status", "active"}},
                                {{"id", "k2"}, {"status", "Active"}},
                                {{"id", "k3"}, {"status", " active"}},
                                7});
    // The key is submission_id, or id when that is empty: the first row ends up under "9", its
    // number turned into text. Of the two s1 rows the later reason stays, and the row with neither
    // id is dropped.
    answers.rejected = check_ok({{{
                                      "submission_id",
                                      "",
                                  },
                                  {"id", 9},
                                  {"reason", "r9"}},
                                 {{"submission_id", "s1"}, {"id", "x"}, {"reason", "first"}},
                                 {{"submission_id", "s1"}, {"reason", "later"}},
                                 {{"reason", "no id"}}});
    const NotificationCheckResults results = assemble_notification_check_results(snapshot, "UC1", answers);
    // One result per slot, in snapshot order; the later checks rely on these positions.
    ASSERT_EQ(results.preset_results.size(), 3u);
    // Ids are trimmed on both sides; a later row of an id replaces the earlier one.
    EXPECT_EQ(results.preset_results[0].leaderboard_entry.value("score", 0), 2);
    EXPECT_TRUE(results.preset_results[0].leaderboard_searched);
    EXPECT_TRUE(results.preset_results[1].leaderboard_searched);
    // Searched with a null entry means the submission is gone from the board. Not searched means
    // nothing is known about it, as for the third slot, which has no id to look for.
    EXPECT_TRUE(results.preset_results[1].leaderboard_entry.is_null());
    EXPECT_FALSE(results.preset_results[2].leaderboard_searched);
    EXPECT_EQ(results.active_strikes, ordered_json({{{"id", "k1"}, {"status", "active"}}}));
    EXPECT_EQ(results.rejected_map, ordered_json({{"9", "r9"}, {"s1", "later"}}));
    EXPECT_TRUE(results.channel_success);

    // A failed lookup searches nothing; failed lists give nothing; no channel asks nothing of it.
    NotificationCheckAnswers broken;
    broken.leaderboard = check_failed("supabase_circuit_open");
    broken.channel_status = check_failed("timed out");
    broken.strikes = check_failed("timed out");
    // This answer succeeded, but its data is an object and not a list, so it has to give an empty
    // map.
    broken.rejected = check_ok({{"not", "a list"}});
    const NotificationCheckResults after_failures = assemble_notification_check_results(snapshot, "UC1", broken);
    for (const CheckSlotResult& slot : after_failures.preset_results) EXPECT_FALSE(slot.leaderboard_searched);
    EXPECT_FALSE(after_failures.channel_success);
    EXPECT_TRUE(after_failures.active_strikes.empty());
    EXPECT_TRUE(after_failures.rejected_map.empty());
    // The same answers are reused with an empty channel id: the strikes and rejections they hold
    // are ignored, and the channel counts as a success with a null response, not as a failed
    // check.
    const NotificationCheckResults untracked = assemble_notification_check_results(snapshot, "", answers);
    EXPECT_TRUE(untracked.channel_success);
    EXPECT_TRUE(untracked.channel_response.is_null());
    EXPECT_TRUE(untracked.active_strikes.empty());
    EXPECT_TRUE(untracked.rejected_map.empty());
}

TEST(CompetitionNotificationCheck, Transitions) {
    // The empty source and the null date are there to test merging further down; the
    // classification needs just the presence of a row.
    const ordered_json row = {{"id", "s1"},
                              {"public_avatar_id", "avatar_07"},
                              {"public_avatar_source", ""},
                              {"youtube_channel_thumbnail_url", "https://img/1"},
                              {"avatar_updated_at", nullptr}};
    const ordered_json rejected = {{"s1", "cutting_corner"}};
    const struct {
        const char* name;
        ordered_json old_submission;
        ordered_json entry;
        // Tells a real absence from a failed lookup. For an accepted record with a null entry,
        // true gives AcceptedToHidden and false gives None; without it one failed request would
        // hide each accepted record.
        bool searched;
        // Rejections are applied to pending records: s1 is listed here in the case of an accepted
        // record still on the board, and nothing changes.
        ordered_json rejected_map;
        SubmissionTransition transition;
    } cases[] = {
        {"rejected beats accepted", tracked_submission_of("s1", "pending"), row, true, rejected,
         SubmissionTransition::PendingToRejected},
        {"pending on the board", tracked_submission_of("s1", " Pending"), row, true, ordered_json::object(),
         SubmissionTransition::PendingToAccepted},
        {"pending nowhere", tracked_submission_of("s1", "pending"), nullptr, true, ordered_json::object(),
         SubmissionTransition::None},
        {"accepted gone from the board", tracked_submission_of("s1", "accepted"), nullptr, true, ordered_json::object(),
         SubmissionTransition::AcceptedToHidden},
        {"a failed lookup never hides", tracked_submission_of("s1", "accepted"), nullptr, false, ordered_json::object(),
         SubmissionTransition::None},
        {"hidden and still gone", tracked_submission_of("s1", "accepted", "hidden"), nullptr, true,
         ordered_json::object(), SubmissionTransition::None},
        {"hidden and back", tracked_submission_of("s1", "accepted", "Hidden"), row, true, ordered_json::object(),
         SubmissionTransition::HiddenToRestored},
        {"accepted and still there", tracked_submission_of("s1", "accepted"), row, true, rejected,
         SubmissionTransition::None},
        {"rejected stays rejected", tracked_submission_of("s1", "rejected"), nullptr, true, rejected,
         SubmissionTransition::None},
        {"no status is not pending", ordered_json{{"id", "s1"}}, row, true, rejected, SubmissionTransition::None},
    };
    for (const auto& c : cases) {
        const CheckSlotResult slot{"pro", "joker", c.old_submission, c.entry, c.searched};
        EXPECT_EQ(classify_submission_transition(slot, c.rejected_map), c.transition) << c.name;
    }

    const CheckSlotResult pending{"pro", "joker", tracked_submission_of("s1", "pending"), row, true};
    ordered_json with_source = pending.old_submission;
    // Gives the record a value of its own where the row has an empty one, to show which of the two
    // survives.
    with_source["public_avatar_source"] = "local_avatar";
    const CheckSlotResult pending_with_source{"pro", "joker", with_source, row, true};
    const ordered_json accepted =
        apply_submission_transition(SubmissionTransition::PendingToAccepted, pending_with_source, rejected);
    EXPECT_EQ(accepted["status"], "accepted");
    EXPECT_EQ(accepted["leaderboard_visibility"], "public");
    // The hidden reason must be present and null, not absent: accepted is const, and reading an
    // absent key with [] on a const json is not allowed.
    EXPECT_TRUE(accepted["leaderboard_hidden_reason"].is_null());
    EXPECT_EQ(accepted["public_avatar_id"], "avatar_07");
    EXPECT_EQ(accepted["youtube_channel_thumbnail_url"], "https://img/1");
    // Empty fields of the row leave the record's own in place.
    EXPECT_EQ(accepted["public_avatar_source"], "local_avatar");
    // A null field in the row must not create a field the record did not have.
    EXPECT_FALSE(accepted.contains("avatar_updated_at"));
    const ordered_json refused =
        apply_submission_transition(SubmissionTransition::PendingToRejected, pending, rejected);
    EXPECT_EQ(refused["status"], "rejected");
    EXPECT_EQ(refused["reason"], "cutting_corner");
    // The transition works on a copy; the submission held by the slot keeps its old status.
    EXPECT_EQ(pending.old_submission["status"], "pending");
    // A pending record turned down does not call for a leaderboard refresh, while one that
    // disappears from the board does.
    EXPECT_FALSE(transition_affects_leaderboard(SubmissionTransition::PendingToRejected));
    EXPECT_TRUE(transition_affects_leaderboard(SubmissionTransition::AcceptedToHidden));
}

TEST(CompetitionNotificationCheck, FinishPlan) {
    // One slot for each outcome: s1 gets accepted, s2 is restored, s3 stays as it is and s4 is
    // rejected.
    const CheckSnapshot snapshot = {{"pro", "joker", tracked_submission_of("s1", "pending")},
                                    {"pro", "triple", tracked_submission_of("s2", "accepted", "hidden")},
                                    {"pro", "single", tracked_submission_of("s3", "accepted")},
                                    {"amateur", "joker", tracked_submission_of("s4", "pending")}};
    NotificationCheckAnswers answers;
    answers.leaderboard = check_ok({{{"id", "s1"}}, {{"id", "s2"}}, {{"id", "s3"}}});
    answers.channel_status = check_ok({{"channel_banned", true}, {"reason", "spam"}});
    // strike_id is preferred over id, so the first strike is k1 and not x. k0 was told before, and
    // a strike with an empty id cannot be remembered as told, so neither becomes news.
    answers.strikes = check_ok({{{"strike_id", " k1 "}, {"id", "x"}, {"status", "active"}, {"reason", "dead_video"}},
                                {{"id", "k0"}, {"status", "active"}},
                                {{"id", ""}, {"status", "active"}}});
    answers.rejected = check_ok({{{"submission_id", "s4"}, {"reason", "abuse_ai_bug"}}});
    const NotificationCheckResults results = assemble_notification_check_results(snapshot, "UC1", answers);
    CheckHub hub;
    hub.track(snapshot);
    // s1 and s4 get no told state, so their news is compared with null. s2 was told as hidden,
    // which is what makes its return a restoration.
    hub.told["s2"] = build_submission_state(tracked_submission_of("s2", "accepted", "hidden"));
    // The accepted one was told before: nothing moved and nothing is news.
    hub.told["s3"] = build_submission_state(tracked_submission_of("s3", "accepted"));
    hub.strike_ids = {"k0"};
    // Planning reads the hub through the context and leaves the hub as it was, so the same hub can
    // be copied below as the state before the news.
    const NotificationCheckPlan plan = plan_notification_check_finish(results, hub.context());

    ASSERT_EQ(plan.updates.size(), 3u);
    EXPECT_EQ(plan.updates[0].transition, SubmissionTransition::PendingToAccepted);
    EXPECT_EQ(plan.updates[1].transition, SubmissionTransition::HiddenToRestored);
    EXPECT_EQ(plan.updates[2].transition, SubmissionTransition::PendingToRejected);
    // The accepted and the restored slot add their modes. The rejected one, also in joker, adds
    // nothing.
    EXPECT_EQ(plan.affected_modes, (std::vector<std::string>{"joker", "triple"}));
    // Three submission boxes in slot order, then the ban, then the strike. The checks by index
    // below depend on that order.
    ASSERT_EQ(plan.notifications.size(), 5u);
    EXPECT_EQ(plan.notifications[0]["status"], "accepted");
    EXPECT_EQ(plan.notifications[0]["submission_key"], "s1");
    // Restored is told as such while the record and its told state stay accepted.
    EXPECT_EQ(plan.notifications[1]["status"], "restored");
    EXPECT_EQ(plan.notifications[1]["new_state"]["status"], "accepted");
    EXPECT_EQ(plan.updates[1].updated_submission["status"], "accepted");
    EXPECT_EQ(plan.notifications[2]["status"], "rejected");
    EXPECT_EQ(plan.notifications[2]["reason"], "abuse_ai_bug");
    EXPECT_EQ(plan.notifications[3]["event_type"], "ban");
    // The key holds the channel id and the reason, with a last part that reads None here. A saved
    // ban is recognised by this key.
    EXPECT_EQ(plan.notifications[3]["notification_key"], "UC1|spam|None");
    EXPECT_EQ(plan.notifications[4]["event_type"], "strike");
    // The notification keeps the strike id as it came, blanks included, while the log line further
    // down shows it trimmed.
    EXPECT_EQ(plan.notifications[4]["strike_id"], " k1 ");
    EXPECT_FALSE(plan.clear_ban_state);
    EXPECT_EQ(plan.log_lines.front(),
              "Competition notifications check: pending→accepted detected via leaderboard preset=pro mode=joker | "
              "channel=UC1");
    // The first three log lines belong to the transitions, so the ban and the strike follow at 3
    // and 4, in the same order as the notifications.
    EXPECT_EQ(plan.log_lines[3], "Competition notifications check: ban detected channel_id=UC1 | reason=spam");
    EXPECT_EQ(plan.log_lines[4], "Competition notifications check: strike detected channel_id=UC1 | strike_id=k1");

    // Once the boxes were told, the same answers bring nothing new.
    CheckHub told = hub;
    // Does what a caller would after showing the boxes: stores each updated record in its slot and
    // remembers its state as told. Both are needed, as an untold state would be news again.
    for (const SlotUpdate& update : plan.updates) {
        told.tracked[{update.preset_id, update.mode_id}] = update.updated_submission;
        told.told[update.updated_submission["id"].get<std::string>()] =
            build_submission_state(update.updated_submission);
    }
    told.saved_ban = {{"notification_key", "UC1|spam|None"}, {"reason", "spam"}, {"reason_note", nullptr}};
    // The strike came as " k1 " and is remembered as "k1", so the second check finds it only if
    // ids are trimmed before comparing.
    told.strike_ids = {"k0", "k1"};
    // The next snapshot is taken from the updated records, since the old one would show the same
    // transitions again.
    CheckSnapshot next;
    for (const SlotUpdate& update : plan.updates)
        next.push_back({update.preset_id, update.mode_id, update.updated_submission});
    const NotificationCheckPlan again =
        plan_notification_check_finish(assemble_notification_check_results(next, "UC1", answers), told.context());
    EXPECT_TRUE(again.updates.empty());
    EXPECT_TRUE(again.notifications.empty()) << again.notifications.dump();
}

TEST(CompetitionNotificationCheck, NewsLostAtExitIsToldByTheNextCheck) {
    // A rejection was found and saved, but its box was still queued when the program ended.
    const ordered_json rejected = {{"id", "s1"}, {"status", "rejected"}, {"reason", "cutting_corner"}};
    const CheckSnapshot snapshot = {{"pro", "joker", rejected}};
    NotificationCheckAnswers answers;
    // The lookup succeeded with no rows, so the slot counts as searched. That does not matter for
    // a record already rejected.
    answers.leaderboard = check_ok(ordered_json::array());
    const NotificationCheckResults results = assemble_notification_check_results(snapshot, "", answers);
    CheckHub hub;
    hub.track(snapshot);
    // The told state lags behind the record: pending was told, rejected is stored. This difference
    // alone must bring the news, because there is no transition left to find.
    hub.told["s1"] = build_submission_state({{"status", "pending"}});
    const NotificationCheckPlan plan = plan_notification_check_finish(results, hub.context());
    EXPECT_TRUE(plan.updates.empty());
    ASSERT_EQ(plan.notifications.size(), 1u);
    EXPECT_EQ(plan.notifications[0]["status"], "rejected");
    EXPECT_EQ(plan.notifications[0]["submission_key"], "s1");
    // While its box is open (out of the queue, not yet recorded) it is not queued again.
    NotificationCheckContext showing = hub.context();
    showing.notification_on_show = plan.notifications[0];
    // An extra field on the box being shown must not stop it from being recognised, so the two
    // cannot be compared as whole objects.
    showing.notification_on_show["score"] = 3;
    EXPECT_TRUE(plan_notification_check_finish(results, showing).notifications.empty());
    // With the rejection recorded as told, record and told state agree and the news ends.
    hub.told["s1"] = build_submission_state(rejected);
    EXPECT_TRUE(plan_notification_check_finish(results, hub.context()).notifications.empty());
}

TEST(CompetitionNotificationCheck, AnUntoldRestorationIsStillToldAsOne) {
    // The hiding was told; the record is public again but its box is not recorded yet.
    const ordered_json back = tracked_submission_of("s1", "accepted");
    // The word depends on what was last told, not on the record, which is the same accepted and
    // public one in each case. Just a told hidden state makes it "restored"; after nothing or
    // pending it is "accepted".
    const ordered_json hidden_told = build_submission_state(tracked_submission_of("s1", "accepted", "hidden"));
    const struct {
        const char* what;
        ordered_json told;
        const char* status;
    } cases[] = {
        {"told hidden", hidden_told, "restored"},
        {"never told", nullptr, "accepted"},
        {"told pending", build_submission_state(tracked_submission_of("s1", "pending")), "accepted"},
    };
    for (const auto& c : cases) {
        const CheckSnapshot snapshot = {{"pro", "joker", back}};
        NotificationCheckAnswers answers;
        answers.leaderboard = check_ok({{{"id", "s1"}}});
        CheckHub hub;
        hub.track(snapshot);
        if (!c.told.is_null()) hub.told["s1"] = c.told;
        const NotificationCheckPlan plan =
            plan_notification_check_finish(assemble_notification_check_results(snapshot, "", answers), hub.context());
        // The record already matches the board, so there is nothing to store and the news comes
        // from the told state alone.
        EXPECT_TRUE(plan.updates.empty()) << c.what;
        ASSERT_EQ(plan.notifications.size(), 1u) << c.what;
        EXPECT_EQ(plan.notifications[0]["status"], c.status) << c.what;
        // The told state to be saved says accepted even for a restoration. Saving "restored" would
        // differ from the record and bring the news back at each check.
        EXPECT_EQ(plan.notifications[0]["new_state"]["status"], "accepted") << c.what;
    }
}

TEST(CompetitionNotificationCheck, ASlotThatMovedOnIsLeftAlone) {
    const CheckSnapshot snapshot = {{"pro", "joker", tracked_submission_of("old", "pending")}};
    NotificationCheckAnswers answers;
    answers.leaderboard = check_ok({{{"id", "old"}}});
    const NotificationCheckResults results = assemble_notification_check_results(snapshot, "", answers);
    CheckHub hub;
    // The slot now holds another submission than the one the answers are about. Applying the
    // result would overwrite the new record with the accepted old one.
    hub.tracked[{"pro", "joker"}] = tracked_submission_of("new", "pending");
    const NotificationCheckPlan plan = plan_notification_check_finish(results, hub.context());
    EXPECT_TRUE(plan.updates.empty());
    EXPECT_TRUE(plan.notifications.empty());
    hub.track(snapshot);
    // The same results do give an update once the slot holds the old record again, so the silence
    // above came from the changed slot and not from the answers.
    EXPECT_EQ(plan_notification_check_finish(results, hub.context()).updates.size(), 1u);
}

TEST(CompetitionNotificationCheck, BanStates) {
    // The ban last told. A new one is compared through its key: spam gives "UC1|spam|None" again
    // and stays silent, abuse gives another key and is news.
    const ordered_json saved = {{"notification_key", "UC1|spam|None"}, {"reason", "spam"}, {"reason_note", nullptr}};
    const struct {
        const char* name;
        // channel_banned need not be a bool: 1 counts as banned. An answer that is not an object
        // says nothing about a ban, either way.
        std::optional<BackendAnswer> channel;
        ordered_json saved_ban;
        bool ban_told;
        // Set only when a successful answer says the channel is not banned and a ban was saved. A
        // failed status keeps the saved ban, or the next good answer would tell the same ban
        // again.
        bool cleared;
        // Null means no line about the channel is expected.
        const char* log;
    } cases[] = {
        {"the same ban again", check_ok({{"channel_banned", true}, {"reason", "spam"}}), saved, false, false, nullptr},
        {"another reason is another ban", check_ok({{"channel_banned", true}, {"reason", "abuse"}}), saved, true, false,
         "Competition notifications check: ban detected channel_id=UC1 | reason=abuse"},
        {"a ban without a reason", check_ok({{"channel_banned", 1}}), nullptr, true, false,
         "Competition notifications check: ban detected channel_id=UC1 | reason=None"},
        {"lifted", check_ok({{"channel_banned", false}}), saved, false, true,
         "Competition notifications check: cleared saved ban state channel_id=UC1"},
        {"never banned", check_ok({{"channel_banned", false}}), nullptr, false, false, nullptr},
        {"a failed status keeps the saved ban", check_failed("timed out"), saved, false, false,
         "Competition notifications channel status check failed: channel_id=UC1"},
        {"an answer that is not a record", check_ok(ordered_json::array()), saved, false, false, nullptr},
    };
    for (const auto& c : cases) {
        NotificationCheckAnswers answers;
        answers.leaderboard = check_ok(ordered_json::array());
        answers.channel_status = c.channel;
        // This strike is never in the hub's told list, so each case yields at least one
        // notification and one log line.
        answers.strikes = check_ok({{{"id", "k1"}, {"status", "active"}}});
        CheckHub hub;
        hub.saved_ban = c.saved_ban;
        const NotificationCheckPlan plan =
            plan_notification_check_finish(assemble_notification_check_results({}, "UC1", answers), hub.context());
        // The snapshot is empty, so no submission news can come first and a ban has to be at index
        // 0.
        const bool ban_told = !plan.notifications.empty() && plan.notifications[0]["event_type"] == "ban";
        EXPECT_EQ(ban_told, c.ban_told) << c.name;
        EXPECT_EQ(plan.clear_ban_state, c.cleared) << c.name;
        // Strikes are looked at whatever the channel status said.
        EXPECT_EQ(plan.notifications.back()["event_type"], "strike") << c.name;
        if (c.log) {
            EXPECT_EQ(plan.log_lines.front(), c.log) << c.name;
        } else {
            // The one line left is the strike's own.
            EXPECT_EQ(plan.log_lines.size(), 1u) << c.name;
        }
    }
}

}  // namespace test_competition_notification_check
}  // namespace quelvar::competition
