/*
 * Checks the three steps a competition notification goes through when it reaches the player:
 * telling repeats apart, wording the message box, and remembering what was shown. The
 * notifications are plain JSON objects, and a missing event_type is handled as a submission, with
 * "strike" and "ban" as the other types that have texts. The duplicate key and the text are
 * computed from the notification alone, while the recording step changes a NotifiedRecords passed
 * in by the caller. Most expectations sit in tables whose name field labels a failing case.
 */
#include <gtest/gtest.h>

#include "competition_texts_fixture.h"
#include "services/competition/notification_messages.h"

namespace quelvar::competition {
namespace test_competition_notification_messages {

// Gives the formatter a fixed set of templates, so expected texts don't depend on the real
// language files. The reason cutting_corner has an entry under the competition_report_reason_
// prefix and comes out as "Cut corners". The reason dead_video has none, and the hidden case
// expects that raw word in its text.
Translate tr() {
    return testing::competition_tr({
        {"spin_mode_single", "Single"},
        {"spin_mode_joker", "Joker"},
        {"competition_notification_accepted", "Accepted ({mode})"},
        {"competition_notification_rejected", "Rejected ({mode})"},
        {"competition_notification_hidden", "Hidden ({mode})"},
        {"competition_notification_restored", "Restored ({mode})"},
        {"competition_notification_strike", "Strike"},
        {"competition_notification_ban", "Ban"},
        {"competition_submission_reason", "Reason: {reason}"},
        {"competition_submission_reason_note", "Note: {note}"},
        {"competition_submission_hidden_reason", "Hidden because: {reason}"},
        {"competition_report_reason_cutting_corner", "Cut corners"},
    });
}

}  // namespace test_competition_notification_messages

// Two notifications count as duplicates when their keys are equal. The test fixes both sides of
// that rule: fields that may differ without making a new notification, and fields where a change
// must produce a different key.
TEST(CompetitionNotificationMessages, DuplicatesIgnoreScoreStateTitleAndDate) {
    const ordered_json base = {{"preset_id", "pro"}, {"mode_id", "joker"},    {"status", "accepted"},
                               {"score", 10},        {"new_state", nullptr},  {"youtube_channel_title", "A"},
                               {"video_id", "v"},    {"submission_key", "s1"}};
    ordered_json other = base;
    other["score"] = 99;
    other["new_state"] = {{"status", "accepted"}};
    other["youtube_channel_title"] = "B";
    // The base has no event_type, so adding "submission" and still expecting equal keys shows that
    // a missing type and this one are the same thing.
    other["event_type"] = "submission";
    other["created_at"] = "t";
    EXPECT_EQ(notification_duplicate_key(base), notification_duplicate_key(other));
    // Every round starts from a fresh copy, so one field at a time is responsible for the
    // difference. Some of these, such as reason and video_url, are absent from the base, which
    // means that going from absent to present must change the key as well.
    for (const char* field : {"status", "reason", "reason_note", "hidden_reason", "video_url", "submission_key",
                              "notification_key", "mode_id", "preset_id"}) {
        ordered_json changed = base;
        changed[field] = "something else";
        EXPECT_NE(notification_duplicate_key(base), notification_duplicate_key(changed)) << field;
    }
    ordered_json strike = base;
    strike["event_type"] = "strike";
    EXPECT_NE(notification_duplicate_key(base), notification_duplicate_key(strike));
    // Pins the number of elements in the key, so that adding or dropping one fails here even when
    // none of the comparisons above notices it.
    EXPECT_EQ(notification_duplicate_key(base).size(), 11u);
}

// The text is a heading followed by optional lines joined with a newline. A reason or note that is
// missing or empty adds no line: a ban with just the note "spam" reads "Ban\nNote: spam". Reasons
// and notes are left out for accepted submissions even when present, and a mode that is unknown,
// null or missing is worded as single.
TEST(CompetitionNotificationMessages, BoxTexts) {
    const Translate tr = test_competition_notification_messages::tr();
    const struct {
        const char* name;
        ordered_json notification;
        // An absent value means there is nothing to show, which differs from an empty text.
        // Statuses are matched exactly, so "Accepted" in capitals ends up here too.
        std::optional<std::string> text;
    } cases[] = {
        {"rejected with reason and note",
         {{"status", "rejected"}, {"mode_id", "joker"}, {"reason", "cutting_corner"}, {"reason_note", "lap 2"}},
         "Rejected (Joker)\nReason: Cut corners\nNote: lap 2"},
        {"accepted shows no reason",
         {{"status", "accepted"}, {"mode_id", "joker"}, {"reason", "x"}, {"reason_note", "y"}},
         "Accepted (Joker)"},
        {"restored", {{"status", "restored"}, {"mode_id", "single"}}, "Restored (Single)"},
        {"hidden with its reason",
         {{"status", "hidden"}, {"hidden_reason", "dead_video"}},
         "Hidden (Single)\nHidden because: dead_video"},
        {"hidden without a reason", {{"status", "hidden"}, {"hidden_reason", ""}}, "Hidden (Single)"},
        {"unknown mode reads single", {{"status", "accepted"}, {"mode_id", "marathon"}}, "Accepted (Single)"},
        {"null mode reads single", {{"status", "accepted"}, {"mode_id", nullptr}}, "Accepted (Single)"},
        {"strike",
         {{"event_type", "strike"}, {"reason", "cutting_corner"}, {"reason_note", ""}},
         "Strike\nReason: Cut corners"},
        {"ban with a note only", {{"event_type", "ban"}, {"reason_note", "spam"}}, "Ban\nNote: spam"},
        {"pending has no text", {{"status", "pending"}}, std::nullopt},
        {"an unknown type is a submission", {{"event_type", "other"}, {"status", "weird"}}, std::nullopt},
        {"a status in capitals has no text", {{"status", "Accepted"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_competition_notification_message(tr, c.notification), c.text) << c.name;
    }
}

// Showing a notification must leave a trace so that it isn't shown again. A submission writes to
// the map and the preset state, a strike adds its id to the list, and a ban replaces the ban
// state. An unknown type leaves all four parts as they were.
TEST(CompetitionNotificationMessages, WhatShowingRecords) {
    const ordered_json state = {
        {"status", "accepted"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}};
    const struct {
        const char* name;
        ordered_json notification;
        // Map of submission key to the state that was told. Keys are stored as text, so the number
        // 42 is expected under "42", and an empty key adds no entry.
        ordered_json submissions;
        // A brace list holding one text builds a JSON array, so {"s0"} here means the list ["s0"]
        // and not the text itself.
        ordered_json strike_ids;
        ordered_json ban_state;
        // There are two kinds of nothing here. No pair means that no preset was recorded, as with
        // "PRO", which doesn't match in capitals. A pair holding null means the preset was
        // recorded without a state, while the submission map gets an empty object for the same
        // missing state.
        std::optional<std::pair<std::string, ordered_json>> preset_state;
    } cases[] = {
        {"submission with key and preset",
         {{"preset_id", "pro"}, {"submission_key", 42}, {"new_state", state}},
         {{"42", state}},
         {"s0"},
         nullptr,
         std::make_pair(std::string("pro"), state)},
        {"empty key and a preset: only the preset",
         {{"preset_id", "pro"}, {"submission_key", ""}, {"new_state", state}},
         ordered_json::object(),
         {"s0"},
         nullptr,
         std::make_pair(std::string("pro"), state)},
        {"a key and an unknown preset: only the map",
         {{"preset_id", "PRO"}, {"submission_key", "k"}, {"new_state", state}},
         {{"k", state}},
         {"s0"},
         nullptr,
         std::nullopt},
        {"no state: an empty record and a null preset state",
         {{"preset_id", "amateur"}, {"submission_key", "k"}, {"new_state", nullptr}},
         {{"k", ordered_json::object()}},
         {"s0"},
         nullptr,
         std::make_pair(std::string("amateur"), ordered_json())},
        {"strike id trimmed",
         {{"event_type", "strike"}, {"strike_id", "  s9 "}},
         ordered_json::object(),
         {"s0", "s9"},
         nullptr,
         std::nullopt},
        {"strike told before",
         {{"event_type", "strike"}, {"strike_id", "s0"}},
         ordered_json::object(),
         {"s0"},
         nullptr,
         std::nullopt},
        {"ban",
         {{"event_type", "ban"}, {"notification_key", " c|r|None "}, {"reason", "r"}},
         ordered_json::object(),
         {"s0"},
         {{"notification_key", "c|r|None"}, {"reason", "r"}, {"reason_note", nullptr}},
         std::nullopt},
        {"ban without key",
         {{"event_type", "ban"}, {"notification_key", ""}},
         ordered_json::object(),
         {"s0"},
         nullptr,
         std::nullopt},
        {"unknown type",
         {{"event_type", "other"}, {"submission_key", "k"}},
         ordered_json::object(),
         {"s0"},
         nullptr,
         std::nullopt},
    };
    for (const auto& c : cases) {
        NotifiedRecords records;
        // The list starts with one id, so the cases can show that a new id is appended after it ("
        // s9 " is trimmed and gives s0, s9), that a known id isn't added twice, and that other
        // types leave the list alone.
        records.strike_ids = {"s0"};
        record_competition_notification_told(c.notification, records);
        // All four parts are compared in every case, which also catches a notification that writes
        // to a part belonging to another type.
        EXPECT_EQ(records.submissions, c.submissions) << c.name;
        EXPECT_EQ(records.strike_ids, c.strike_ids) << c.name;
        EXPECT_EQ(records.ban_state, c.ban_state) << c.name;
        EXPECT_EQ(records.preset_state, c.preset_state) << c.name;
    }
}

}  // namespace quelvar::competition
