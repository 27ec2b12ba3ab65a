// The submissions the competition tracks, on the hub over the sandbox: the per-preset slots with
// the live field, what the player was told of each submission, the per-channel history with its
// limit, status updates, and all of it through a real career file and a restarted hub.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fixtures/app_sandbox.h"

namespace test_competition_tracked_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Builds a submission record for preset "pro" and channel "UCme". Keys in extra replace whole
// top-level values, so an extra "result" would drop the preset_id, mode_id and score given here.
ordered_json submission(const std::string& id, const std::string& mode, const ordered_json& extra = {}) {
    ordered_json record = {{"id", id},
                           {"result", {{"preset_id", "pro"}, {"mode_id", mode}, {"score", 40}}},
                           {"youtube_channel_id", "UCme"},
                           {"status", "pending"},
                           {"reason", nullptr},
                           {"reason_note", nullptr},
                           {"leaderboard_visibility", "public"},
                           {"leaderboard_hidden_reason", nullptr}};
    // The default extra is a JSON null, and update() throws on an argument that is not an object,
    // so the merge is skipped for it.
    if (extra.is_object()) record.update(extra);
    return record;
}

// A history entry names its submission under "submission_id", while the record from submission()
// uses "id". It starts as "pending" with reason_code "r", which the update tests below count on
// when they check that an entry was left alone.
ordered_json entry(const std::string& id, int score = 40) {
    return {{"submission_id", id}, {"preset_id", "pro"}, {"mode_id", "joker"}, {"score", score},
            {"time_seconds", 600.5}, {"restarts", 0}, {"status", "pending"}, {"reason_code", "r"},
            {"created_at", "2025-03-01T18:04:05"}};
}

// Keeps the order of the list, so a comparison checks positions and repeats too. An entry without
// an id shows up as an empty string instead of vanishing.
std::vector<std::string> ids_of(const ordered_json& list) {
    std::vector<std::string> ids;
    for (const auto& item : list) ids.push_back(item.value("submission_id", std::string()));
    return ids;
}

class CompetitionTrackedHub : public HubTest {
protected:
    // Each test gets a hub already running on the sandbox with these two assets in place. A test
    // may call start_hub() again to restart on the same sandbox.
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }
};

TEST_F(CompetitionTrackedHub, TheLastSubmissionFollowsOnlyTheSameSubmission) {
    // Ids are compared trimmed, but the update is stored as it came: " s1 " matches "s1", and the
    // last record then carries the id " s1 ". Two empty ids do not count as the same submission,
    // and an empty last slot is not filled by an update.
    const struct {
        const char* what;
        ordered_json last;
        ordered_json update;
        ordered_json expected_last;
    } cases[] = {
        {"same id", submission("s1", "joker"), submission(" s1 ", "joker", {{"status", "accepted"}}),
         submission(" s1 ", "joker", {{"status", "accepted"}})},
        {"another id", submission("s1", "joker"), submission("s2", "joker"), submission("s1", "joker")},
        {"update without id", submission("s1", "joker"), submission("", "joker"), submission("s1", "joker")},
        {"last without id", submission("", "joker"), submission("", "joker", {{"status", "x"}}),
         submission("", "joker")},
        {"no last", nullptr, submission("s1", "joker"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the slots left by the case before, so that each case starts from a preset without
        // any stored progress.
        app().progress.preset_progress.erase("pro");
        app().set_last_competition_submission_for_preset("pro", c.last);
        app()._update_tracked_submission_for_preset("pro", "joker", c.update);
        EXPECT_EQ(app().get_last_competition_submission_for_preset("pro"), c.expected_last);
        // The mode's slot always takes the update.
        EXPECT_EQ(app().get_last_competition_submissions_by_mode_for_preset("pro")["joker"], c.update);
    }
}

TEST_F(CompetitionTrackedHub, SlotWritesCompleteTheRecordAndReachTheLiveFieldOfTheActivePresetOnly) {
    // With "amateur" active, "beginner" and "pro" below are both inactive presets, whose writes
    // must not show in the live field.
    app().progress.selected_preset = "amateur";
    app().progress.preset_progress.erase("beginner");
    // Writing one slot of a preset that has no progress creates the whole normalized record, and
    // the null is stored as an empty object, so readers can index it by mode.
    app().set_last_competition_submissions_by_mode_for_preset("beginner", nullptr);
    ordered_json complete = app().get_normalized_preset_progress(ordered_json::object());
    complete["last_competition_submissions_by_mode"] = ordered_json::object();
    // Comparing the dumped text is stricter than comparing the values: 1 and 1.0 are equal as JSON
    // numbers but differ here.
    EXPECT_EQ(app().progress.preset_progress["beginner"].dump(), complete.dump());

    app().progress.last_competition_submission = nullptr;
    app().set_last_competition_submission_for_preset("pro", submission("s1", "joker"));
    EXPECT_TRUE(app().progress.last_competition_submission.is_null());
    app().set_last_competition_submission_for_preset("amateur", submission("s2", "single"));
    EXPECT_EQ(app().progress.last_competition_submission["id"], "s2");

    // A state that is not an object reads back as null, while a proper one comes back unchanged.
    app().set_last_competition_notified_state_for_preset("pro", "not a state");
    EXPECT_TRUE(app().get_last_competition_notified_state_for_preset("pro").is_null());
    app().set_last_competition_notified_state_for_preset("pro", {{"status", "accepted"}});
    EXPECT_EQ(app().get_last_competition_notified_state_for_preset("pro"), (ordered_json{{"status", "accepted"}}));
}

TEST_F(CompetitionTrackedHub, TheRecordOfAModeComesFromItsSlotElseFromTheLastOfThatMode) {
    // The case with an empty mode falls back to this selected mode, so it must be "joker" to find
    // the slot filled below.
    app().competition.competition_spin_mode = "joker";
    app().set_last_competition_submission_for_preset("pro", submission("last", "single"));
    app().set_last_competition_submissions_by_mode_for_preset("pro", {{"joker", submission("j", "joker")}});
    // The helper writes preset_id "pro" into this record too, yet it is found under "amateur"
    // below: the lookup goes by the preset a record is stored under, not by the one it names.
    app().set_last_competition_submission_for_preset("amateur", submission("am", "triple"));
    const struct {
        const char* mode;
        const char* preset;
        // Null means that no record is expected.
        ordered_json id;
    } cases[] = {
        {"joker", "pro", "j"},
        {"", "", "j"},               // neither a mode nor a preset: the selected mode of "pro"
        {"Joker", "PRO", "j"},       // names are matched exactly
        {"single", "pro", "last"},   // no slot of that mode: the last record when it is of that mode
        {"triple", "pro", nullptr},  // the last record is of another mode
        {"triple", "amateur", "am"},
    };
    for (const auto& c : cases) {
        const ordered_json record = app().get_competition_submission_record_for_mode(c.mode, c.preset);
        // Indexing a const null by key throws, so a missing record is turned into a null id before
        // the comparison.
        EXPECT_EQ(record.is_null() ? ordered_json() : record["id"], c.id) << c.mode << " " << c.preset;
    }
    // A last record without a result has no mode to match, so the lookup for "single" finds
    // nothing, though the same record is still returned as the current one when no mode is asked
    // for.
    app().set_last_competition_submission_for_preset("pro", {{"id", "no result"}});
    EXPECT_TRUE(app().get_competition_submission_record_for_mode("single", "pro").is_null());
    EXPECT_EQ(app().get_competition_submission_record()->at("id"), "no result");
    // Setting null clears the record: the getter then returns an empty optional, not an optional
    // that holds a JSON null.
    app().set_competition_submission_record(nullptr);
    EXPECT_FALSE(app().get_competition_submission_record().has_value());
}

TEST_F(CompetitionTrackedHub, SubmissionIdsAndTheirNotifiedStates) {
    // "id" is preferred and "submission_id" is used when "id" is blank. For {"id": "",
    // "submission_id": " 42 "} the first is empty, so the second is trimmed to "42". A number
    // becomes its text, and a null id or a record that is no object gives an empty id.
    const struct {
        ordered_json record;
        std::string id;
    } id_cases[] = {
        {{{"id", ""}, {"submission_id", " 42 "}}, "42"},
        {{{"submission_id", 42}}, "42"},
        {{{"id", " s1 "}, {"submission_id", "s2"}}, "s1"},
        {{{"id", nullptr}}, ""},
        {"s1", ""},
    };
    for (const auto& c : id_cases) EXPECT_EQ(app().get_competition_submission_id(c.record), c.id) << c.record.dump();

    const ordered_json record = submission("s1", "joker", {{"status", "accepted"}});
    // The result tells whether the stored state changed, so the same record gives true once and
    // false on the repeat.
    EXPECT_TRUE(app().set_competition_notified_state_for_submission(record));
    EXPECT_FALSE(app().set_competition_notified_state_for_submission(record));
    EXPECT_EQ(app().get_competition_notified_state_for_submission({{"submission_id", "s1"}})["status"], "accepted");
    // Stored with its keys in another order, the same state is still no change.
    app().competition.competition_notified_submissions["s1"] = {
        {"hidden_reason", nullptr}, {"reason_note", nullptr}, {"reason", nullptr}, {"status", "accepted"}};
    // Objects of ordered_json compare their keys in order, so a plain == would report a change
    // here. The comparison in the hub must not depend on key order.
    EXPECT_FALSE(app().set_competition_notified_state_for_submission(record));
    // The status of this record is still "pending"; the hidden visibility alone makes the state
    // "hidden", which differs from the stored "accepted".
    EXPECT_TRUE(app().set_competition_notified_state_for_submission(
        submission("s1", "joker", {{"leaderboard_visibility", "hidden"}})));
    EXPECT_EQ(app().competition.competition_notified_submissions["s1"]["status"], "hidden");
    // A blank id cannot serve as a key, so nothing is stored and no change is reported.
    EXPECT_FALSE(app().set_competition_notified_state_for_submission(submission(" ", "joker")));
    EXPECT_TRUE(app().get_competition_notified_state_for_submission(submission("s9", "joker")).is_null());
}

TEST_F(CompetitionTrackedHub, HistoryEntriesAreChangedInPlaceAndAddedUpToTheLimit) {
    app().append_competition_submission_history("UCme", entry("old"));
    // Appending puts an entry at the front and does not look for the same id. The two entries of
    // "s1" differ only in score, 20 at index 0 and 10 at index 1.
    app().append_competition_submission_history("UCme", entry("s1", 10));
    app().append_competition_submission_history("UCme", entry("s1", 20));
    EXPECT_EQ(ids_of(app().get_competition_submission_history("UCme")), (std::vector<std::string>{"s1", "s1", "old"}));

    // Only the newest entry of a submission changes; a null removes its key, once.
    const ordered_json updates = {{"status", "accepted"}, {"reason_code", nullptr}};
    // Channel and id are trimmed before the search. The repeat on the next line returns false
    // because the status is already "accepted" and the removed key is already gone.
    EXPECT_TRUE(app().update_competition_submission_history_entry(" UCme ", " s1 ", updates));
    EXPECT_FALSE(app().update_competition_submission_history_entry("UCme", "s1", updates));
    ordered_json list = app().get_competition_submission_history("UCme");
    EXPECT_EQ(list[0]["status"], "accepted");
    EXPECT_FALSE(list[0].contains("reason_code"));
    EXPECT_EQ(list[1]["status"], "pending");
    EXPECT_EQ(list[1]["reason_code"], "r");
    // An empty string is a value like others and is stored; only null removes a key.
    EXPECT_TRUE(app().update_competition_submission_history_entry("UCme", "s1", {{"reason_code", ""}}));
    EXPECT_EQ(app().get_competition_submission_history("UCme")[0]["reason_code"], "");
    // Refused in turn: an empty channel, an empty id, an id that is not in the history, and
    // updates that are not an object.
    for (const auto& [channel, id, upd] : {std::tuple{"", "s1", updates}, std::tuple{"UCme", "", updates},
                                          std::tuple{"UCme", "none", updates},
                                          std::tuple{"UCme", "s1", ordered_json("status")}}) {
        EXPECT_FALSE(app().update_competition_submission_history_entry(channel, id, upd)) << channel << id;
    }

    // Upsert: a known submission changes where it stands; a new one goes first on a full list.
    EXPECT_TRUE(app().upsert_competition_submission_history_entry("UCme", entry("old", 99)));
    EXPECT_FALSE(app().upsert_competition_submission_history_entry("UCme", entry("old", 99)));
    list = app().get_competition_submission_history("UCme");
    EXPECT_EQ(ids_of(list), (std::vector<std::string>{"s1", "s1", "old"}));
    EXPECT_EQ(list[2]["score"], 99);
    EXPECT_FALSE(app().upsert_competition_submission_history_entry("UCme", {{"submission_id", " "}}));

    app().clear_competition_submission_history("UCme");
    // Fills the history exactly to its limit of 200, with "e199" first and "e0" last.
    for (int n = 0; n < 200; ++n) app().append_competition_submission_history("UCme", entry("e" + std::to_string(n)));
    EXPECT_EQ(app().get_competition_submission_history("UCme").size(), 200u);
    // One more entry pushes out the oldest, "e0", so the list runs from "e200" to "e1". The upsert
    // of "new" below then pushes out "e1" in the same way and leaves "e2" last.
    app().append_competition_submission_history("UCme", entry("e200"));
    list = app().get_competition_submission_history("UCme");
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front()["submission_id"], "e200");
    EXPECT_EQ(list.back()["submission_id"], "e1");
    EXPECT_TRUE(app().upsert_competition_submission_history_entry("UCme", entry("new")));
    list = app().get_competition_submission_history("UCme");
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front()["submission_id"], "new");
    EXPECT_EQ(list.back()["submission_id"], "e2");
    app().clear_competition_submission_history("UCme");
    EXPECT_EQ(app().get_competition_submission_history("UCme"), ordered_json::array());
}

TEST_F(CompetitionTrackedHub, AStatusUpdateWritesTheEffectiveStatusIntoTheChannelsHistory) {
    // A change is reported when the history entry or the notified state changed. In the "no
    // status" case the entry already has status "pending" and the same reason "r", so there is
    // nothing to change. With no channel in either record the history cannot be found, and only
    // marking can give true.
    const struct {
        const char* what;
        ordered_json updated;
        ordered_json old_record;
        bool mark_notified;
        bool changed;
        ordered_json history_status;  // null: the entry is left as it was
    } cases[] = {
        {"hidden wins over the status", submission("s1", "joker", {{"status", "accepted"}, {"leaderboard_visibility", "hidden"}}),
         nullptr, false, true, "hidden"},
        {"status trimmed and lowered", submission("s1", "joker", {{"status", " ACCEPTED "}}), nullptr, false, true,
         "accepted"},
        {"no status is pending", submission("s1", "joker", {{"status", ""}, {"reason", "r"}}), nullptr, false, false,
         nullptr},
        {"channel from the old record", submission("s1", "joker", {{"youtube_channel_id", ""}, {"status", "rejected"}}),
         {{"youtube_channel_id", "UCme"}}, false, true, "rejected"},
        {"no channel anywhere: only the notified state", submission("s1", "joker", {{"youtube_channel_id", nullptr}, {"status", "rejected"}}),
         nullptr, true, true, nullptr},
        {"no channel and nothing to mark", submission("s1", "joker", {{"youtube_channel_id", nullptr}, {"status", "rejected"}}),
         nullptr, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app().clear_competition_submission_history("UCme");
        // The notified states and the history are reset for each case, since a state left by an
        // earlier one could turn an expected change into none.
        app().competition.competition_notified_submissions = ordered_json::object();
        app().append_competition_submission_history("UCme", entry("s1"));
        EXPECT_EQ(app().apply_competition_submission_status_update("pro", "joker", c.old_record, c.updated,
                                                                    c.mark_notified),
                  c.changed);
        const ordered_json stored = app().get_competition_submission_history("UCme")[0];
        EXPECT_EQ(stored["status"], c.history_status.is_null() ? ordered_json("pending") : c.history_status);
        // The slot of the mode takes the update in every case, even where the call reports no
        // change.
        EXPECT_EQ(app().get_competition_submission_record_for_mode("joker", "pro"), c.updated);
        EXPECT_EQ(app().competition.competition_notified_submissions.contains("s1"), c.mark_notified);
    }
    // Marked as told without touching the history, as the history dialog does.
    app().clear_competition_submission_history("UCme");
    app().append_competition_submission_history("UCme", entry("s1"));
    // The last case above marked nothing, so "s1" has no notified state yet and storing it is the
    // change reported here. The final false is what keeps the history entry at "pending".
    EXPECT_TRUE(app().apply_competition_submission_status_update(
        "pro", "joker", nullptr, submission("s1", "joker", {{"status", "accepted"}}), true, false));
    EXPECT_EQ(app().get_competition_submission_history("UCme")[0]["status"], "pending");
}

TEST_F(CompetitionTrackedHub, TheTrackedStateLivesThroughARealCareerFileAndARestart) {
    app().progress.selected_preset = "pro";
    app().apply_preset_progress("pro");
    const ordered_json accepted = submission("s1", "joker", {{"status", "accepted"}});
    // This is where the last submission of "pro" comes from. The tracked update on the next line
    // fills the slot of the mode, but by itself it does not create a last record where there is
    // none.
    app().set_competition_submission_record(accepted);
    app()._update_tracked_submission_for_preset("pro", "joker", accepted);
    app().set_last_competition_submissions_by_mode_for_preset(
        "beginner", {{"single", submission("b1", "single")}});
    app().set_last_competition_notified_state_for_preset("pro", {{"status", "accepted"}, {"reason", nullptr}});
    // Must succeed, or the check after the restart that the same state is no change would prove
    // nothing.
    ASSERT_TRUE(app().set_competition_notified_state_for_submission(accepted));
    app().append_competition_submission_history("UCme", entry("s1"));
    // Written straight into the field so that the unclean list reaches the file. On loading,
    // "strike-1" is kept, 0 is dropped, and " strike-1 " is trimmed and found to be a repeat.
    app().competition.competition_notified_strike_ids = {"strike-1", 0, " strike-1 "};
    app().save_tournament();

    // The file is checked before the restart, which tells a fault in saving apart from one in
    // loading.
    const ordered_json saved = sandbox.saved_career();
    EXPECT_EQ(saved["preset_progress"]["pro"]["last_competition_submission"], accepted);
    EXPECT_EQ(saved["competition_submission_history"]["UCme"][0], entry("s1"));

    sandbox.start_hub();
    // An absent record becomes null and fails the comparison instead of throwing.
    EXPECT_EQ(app().get_competition_submission_record().value_or(nullptr), accepted);
    EXPECT_EQ(app().progress.last_competition_submission, accepted);
    EXPECT_EQ(app().get_competition_submission_record_for_mode("joker", "pro"), accepted);
    // The slots of a preset that was not selected are saved and loaded as well.
    EXPECT_EQ(app().get_last_competition_submissions_by_mode_for_preset("beginner")["single"]["id"], "b1");
    EXPECT_EQ(app().get_last_competition_notified_state_for_preset("pro"),
              (ordered_json{{"status", "accepted"}, {"reason", nullptr}}));
    // False shows that the notified state came back from the file: the player counts as already
    // told about this submission.
    EXPECT_FALSE(app().set_competition_notified_state_for_submission(accepted));
    EXPECT_EQ(app().get_competition_submission_history("UCme"), ordered_json::array({entry("s1")}));
    // The strike ids are cleaned as they are loaded: a zero is no id, a repeat is dropped.
    EXPECT_EQ(app().competition.competition_notified_strike_ids, (ordered_json{"strike-1"}));
}

TEST_F(CompetitionTrackedHub, TheHistoryButtonRefreshesTheSubmissionSectionOnly) {
    std::vector<std::pair<std::string, bool>> refreshed;
    app().mode_screens.refresh_custom_tk_competition_frame = [&](std::string_view section, bool force) {
        // The section is copied because a string_view does not own its text, which may be gone
        // once the call returns.
        refreshed.emplace_back(std::string(section), force);
    };
    app().update_competition_history_button();
    // Exactly one call, for the one section and without force.
    EXPECT_EQ(refreshed, (std::vector<std::pair<std::string, bool>>{{"submission", false}}));
    // Without a competition screen to refresh it does nothing.
    app().mode_screens.refresh_custom_tk_competition_frame = nullptr;
    app().update_competition_history_button();
    EXPECT_EQ(refreshed.size(), 1u);
}

}  // namespace test_competition_tracked_hub
