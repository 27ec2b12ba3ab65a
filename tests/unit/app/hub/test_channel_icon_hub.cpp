// The channel icon as the profile's avatar on a real application object: which competition
// record supplies the icon (only the channel's first leaderboard row, then the tracked
// submission, then the icon cache), when the icon may be offered, and the one automatic switch
// per profile with the caller's record marked, the profile file written and the log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/values.h"
#include "fixtures/app_sandbox.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;

// Builds one competition record. The extra fields are written last, so a key in `icon_fields`
// replaces a default of the same name. The default source is `local_avatar`, which lets a test see
// when the hub has changed a record to `youtube_icon`.
ordered_json row(const std::string& channel, const std::string& status,
                 ordered_json icon_fields = ordered_json::object()) {
    ordered_json record = {
        {"youtube_channel_id", channel}, {"status", status}, {"public_avatar_source", "local_avatar"}};
    for (const auto& [key, value] : icon_fields.items()) record[key] = value;
    return record;
}
// The smallest set of icon fields that the tests use to give a record an icon; passed as the last
// argument of `row`.
const ordered_json kAddress = {{"youtube_channel_thumbnail_url", "https://img/me.jpg"}};

// Every test gets its own started hub, reached through `app()`. The helpers set up the places an
// icon can be known from outside the competition data: the profile in memory and the icon cache on
// disk.
class ChannelIconHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.start_hub();
    }

    // Replaces the whole profile in memory and writes no file, so whatever `saved_profile` finds
    // afterwards was saved by the hub itself. `avatar_01` is the shipped avatar that has to
    // survive a switch to the icon.
    void profile(const std::string& source, const std::string& channel, bool switched_once = false) {
        app().data.local_profile = {{"nickname", "Me"},
                                    {"avatar_id", "avatar_01"},
                                    {"leaderboard_avatar_source", source},
                                    {"youtube_channel_id", channel},
                                    {"youtube_channel_title", "My Channel"},
                                    {"youtube_icon_auto_selected_once", switched_once}};
    }
    // Marks the icon of `channel` as downloaded before.
    void cache_icon(const std::string& channel) {
        // The hub works out the cache path from this record, so the test needs no knowledge of the
        // file name scheme. The content is not a real image; for the lookups tested here the file
        // only has to exist.
        const ordered_json probe = {{"youtube_channel_id", channel}, {"public_avatar_source", "youtube_icon"}};
        write_file(app().get_competition_record_youtube_avatar_cache_path(probe).value(), "png");
    }
    // Reads the profile back from disk rather than from memory. If nothing can be read the result
    // is a null value, and calling `value(key, default)` on null throws, so callers need a file to
    // be there first.
    ordered_json saved_profile() const {
        return quelvar::values::read_json_file(sandbox.cfg.get_local_profile_path(), quelvar::values::Bom::Allow)
            .value_or(ordered_json());
    }
};

TEST_F(ChannelIconHub, CacheKeyHashesTheVersionAndTheFirstIdentityThereIs) {
    // The key of a channel depends on the channel alone; without one the server key, then the address.
    const auto key = [this](ordered_json record) {
        return app().get_competition_record_youtube_avatar_cache_key(record);
    };
    // The channel outranks the cache key "k" and is trimmed: " UC1 " with "k" gives the same key
    // as plain "UC1".
    const std::string by_channel = key({{"youtube_channel_id", " UC1 "}, {"youtube_avatar_cache_key", "k"}});
    EXPECT_EQ(by_channel, key({{"youtube_channel_id", "UC1"}}));
    EXPECT_EQ(by_channel.size(), 24u);
    EXPECT_EQ(by_channel.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Channel ids are case-sensitive, so "uc1" is another channel with another key.
    EXPECT_NE(by_channel, key({{"youtube_channel_id", "uc1"}}));
    // Without a channel the server key wins over the address "u", and it is trimmed as well.
    EXPECT_EQ(key({{"youtube_avatar_cache_key", "k"}, {"youtube_channel_thumbnail_url", "u"}}),
              key({{"youtube_avatar_cache_key", " k"}}));
    EXPECT_NE(key({{"youtube_avatar_cache_key", "k"}}), key({{"youtube_channel_thumbnail_url", "k2"}}));
    // No identity gives an empty key, and so does a value that is not an object; neither case
    // throws.
    EXPECT_EQ(key(ordered_json::object()), "");
    EXPECT_EQ(key(ordered_json::array()), "");
    // sha256("medium-v1:UC1"), first 24 hex digits.
    EXPECT_EQ(by_channel, "331aba01875ad792d05fc19d");
}

TEST_F(ChannelIconHub, ProfileRecordComesFromTheFirstRowOfTheChannelThenTheSubmissionThenTheCache) {
    // The padded id must be trimmed to match the rows, and the record expected below carries it as
    // "UCme".
    profile("youtube_icon", " UCme ");
    // The channel's first row carries no icon; the second one does but is never looked at.
    app().competition.competition_public_records = ordered_json::array(
        {row("UCother", "accepted", kAddress), row("UCme", "accepted"), row("UCme", "accepted", kAddress)});
    // No submission and no cached file exist yet, so a record here could only come from the third
    // row, which has an address.
    EXPECT_FALSE(app().get_profile_youtube_avatar_record());

    // The accepted submission lends its icon fields to a record built from the profile.
    ordered_json submission = row("UCme", " ACCEPTED ",
                                  {{"youtube_avatar_storage_path", "avatars/me.jpg"},
                                   {"avatar_updated_at", "2026"},
                                   {"youtube_avatar_cache_key", ""}});
    // The status is matched without regard to case or surrounding spaces. The first "UCme" row is
    // still in place without an icon, and it does not stop the search from moving on to the
    // submission.
    app().set_competition_submission_record(submission);
    auto record = app().get_profile_youtube_avatar_record();
    ASSERT_TRUE(record);
    // The empty `youtube_avatar_cache_key` of the submission is not copied. Comparing
    // `ordered_json` objects also compares the order of their members, so this fixes the field
    // order too.
    EXPECT_EQ(*record, (ordered_json{{"youtube_channel_id", "UCme"},
                                     {"youtube_channel_title", "My Channel"},
                                     {"public_avatar_id", "avatar_01"},
                                     {"public_avatar_source", "youtube_icon"},
                                     {"youtube_avatar_storage_path", "avatars/me.jpg"},
                                     {"avatar_updated_at", "2026"}}));

    // A pending submission lends nothing; an icon cached earlier still makes the base record.
    submission["status"] = "pending";
    app().set_competition_submission_record(submission);
    EXPECT_FALSE(app().get_profile_youtube_avatar_record());
    cache_icon("UCme");
    record = app().get_profile_youtube_avatar_record();
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->contains("youtube_avatar_storage_path"));

    // A first row with an icon is the answer, shown with the profile's avatar beside it.
    app().competition.competition_public_records = ordered_json::array({row("UCme", "accepted", kAddress)});
    // The cached file from the step above still exists, so getting the address shows that the row
    // is asked before the cache.
    record = app().get_profile_youtube_avatar_record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("youtube_channel_thumbnail_url", ""), "https://img/me.jpg");
    EXPECT_EQ(record->value("public_avatar_source", ""), "youtube_icon");
    // The competition's own row is left as it was.
    EXPECT_EQ(app().competition.competition_public_records[0]["public_avatar_source"], "local_avatar");
}

TEST_F(ChannelIconHub, NoRecordWithoutTheIconSourceOrAChannel) {
    // All three sources offer an icon here, so each refusal below is due to the profile alone.
    app().competition.competition_public_records = ordered_json::array({row("UCme", "accepted", kAddress)});
    app().set_competition_submission_record(row("UCme", "accepted", kAddress));
    cache_icon("UCme");
    profile("local_avatar", "UCme");
    EXPECT_FALSE(app().get_profile_youtube_avatar_record());
    // A channel of nothing but spaces counts as no channel, even though the icon is the chosen
    // source.
    profile("youtube_icon", "  ");
    EXPECT_FALSE(app().get_profile_youtube_avatar_record());
    EXPECT_FALSE(app().is_youtube_icon_avatar_available());
    ordered_json records = ordered_json::array({row("UCme", "accepted", kAddress)});
    EXPECT_FALSE(app().maybe_auto_select_youtube_icon_from_records(records));
    // A profile given to the call is read instead of the current one.
    EXPECT_TRUE(app().get_profile_youtube_avatar_record(
        {{"leaderboard_avatar_source", "youtube_icon"}, {"youtube_channel_id", "UCme"}}));
}

TEST_F(ChannelIconHub, AvailabilityOfTheIcon) {
    struct Case {
        const char* name;
        std::string source;
        ordered_json public_records;
        ordered_json submission;
        bool cached;
        bool expected;
    };
    // Availability through a leaderboard row needs a row that already shows its icon; an address
    // alone is not enough.
    ordered_json shows_icon = row("UCme", "accepted", kAddress);
    shows_icon["public_avatar_source"] = "youtube_icon";
    // Unlike the record lookup, availability goes past the first row of the channel and over a
    // null entry. A submission needs an address here: a storage path alone does not count,
    // although the automatic switch accepts one.
    const std::vector<Case> cases = {
        {"already the icon, nothing known", "youtube_icon", ordered_json::array(), nullptr, false, true},
        {"nothing known", "local_avatar", ordered_json::array(), nullptr, false, false},
        {"row not showing its icon", "local_avatar", ordered_json::array({row("UCme", "accepted", kAddress)}), nullptr,
         false, false},
        {"later row showing its icon", "local_avatar",
         ordered_json::array({row("UCme", "accepted"), nullptr, shows_icon}), nullptr, false, true},
        {"other channel's case", "local_avatar", ordered_json::array({[&] {
             ordered_json r = shows_icon;
             r["youtube_channel_id"] = "ucme";
             return r;
         }()}),
         nullptr, false, false},
        {"accepted submission with address", "local_avatar", ordered_json::array(), row("UCme", " Accepted", kAddress),
         false, true},
        {"accepted submission with storage path only", "local_avatar", ordered_json::array(),
         row("UCme", "accepted", {{"youtube_avatar_storage_path", "a/b.jpg"}}), false, false},
        {"downloaded earlier", "local_avatar", ordered_json::array(), nullptr, true, true},
    };
    for (const Case& c : cases) {
        profile(c.source, "UCme");
        app().competition.competition_public_records = c.public_records;
        app().set_competition_submission_record(c.submission);
        // The cache lives on disk and would carry over into the next round, so it is cleared to
        // keep the cases independent of their order. Removing a missing folder is not an error.
        const fs::path cache = sandbox.cfg.get_cache_path({"youtube_channel_avatars"});
        fs::remove_all(cache);
        if (c.cached) cache_icon("UCme");
        EXPECT_EQ(app().is_youtube_icon_avatar_available(), c.expected) << c.name;
    }
}

TEST_F(ChannelIconHub, AutomaticSwitchMatchesTheFirstAcceptedRecordWithAnIconOnce) {
    profile("local_avatar", "UCme");
    // Entry 0 is pending, 1 differs in case, 2 has no icon and 3 is null. Entry 4 is the first
    // match, after trimming and ignoring the case of its status; 5 would match too but comes
    // later.
    ordered_json records = ordered_json::array(
        {row("UCme", "pending", kAddress), row("ucme", "accepted", kAddress), row("UCme", "accepted"), nullptr,
         row(" UCme", "Accepted ", {{"youtube_avatar_storage_path", "s/me"}}), row("UCme", "accepted", kAddress)});
    // Must exist before the call so that the log line is captured.
    LogCapture log;
    ASSERT_TRUE(app().maybe_auto_select_youtube_icon_from_records(records));
    // The call changes the caller's array in place, and only the entry that matched.
    EXPECT_EQ(records[4]["public_avatar_source"], "youtube_icon");
    EXPECT_EQ(records[5]["public_avatar_source"], "local_avatar");
    EXPECT_EQ(records[0]["public_avatar_source"], "local_avatar");
    EXPECT_TRUE(log.contains("YouTube icon avatar auto-selected channel=UCme fallback_avatar=avatar_01")) << log.text();

    EXPECT_EQ(app().data.local_profile["leaderboard_avatar_source"], "youtube_icon");
    EXPECT_EQ(app().data.local_profile["youtube_icon_auto_selected_once"], true);
    EXPECT_EQ(app().data.local_profile["avatar_id"], "avatar_01");
    const ordered_json saved = saved_profile();
    EXPECT_EQ(saved.value("leaderboard_avatar_source", ""), "youtube_icon");
    EXPECT_EQ(saved.value("youtube_icon_auto_selected_once", false), true);

    // The player picks a shipped avatar again: a later accepted record does not switch back.
    app().data.local_profile["leaderboard_avatar_source"] = "local_avatar";
    ordered_json later = ordered_json::array({row("UCme", "accepted", kAddress)});
    EXPECT_FALSE(app().maybe_auto_select_youtube_icon_from_records(later));
    EXPECT_EQ(later[0]["public_avatar_source"], "local_avatar");
    EXPECT_EQ(app().data.local_profile["leaderboard_avatar_source"], "local_avatar");
}

TEST_F(ChannelIconHub, NoSwitchWithoutAMatchingRecord) {
    profile("local_avatar", "UCme");
    // Null, an empty array and an object must be tolerated as well as near misses: pending, no
    // icon, and "UCmE" for "UCme". Each value is copied because the call takes records it may
    // change.
    for (ordered_json records : {ordered_json(), ordered_json::array(), ordered_json::object(),
                                 ordered_json::array({row("UCme", "pending", kAddress), row("UCme", "accepted"),
                                                      row("UCmE", "accepted", kAddress)})}) {
        const ordered_json before = records;
        EXPECT_FALSE(app().maybe_auto_select_youtube_icon_from_records(records)) << before.dump();
        EXPECT_EQ(records, before);
    }
    EXPECT_EQ(app().data.local_profile["youtube_icon_auto_selected_once"], false);
    // The existence check comes first because `saved_profile` gives null without a file, and
    // `value` would throw on it.
    EXPECT_FALSE(fs::exists(sandbox.cfg.get_local_profile_path()) &&
                 saved_profile().value("youtube_icon_auto_selected_once", false));
}

}  // namespace
