/*
 * Checks what a competition board shows: which rows the trusted view lets through, where the
 * user's own pending submission lands, which trust mark and avatar a row gets, and how channel
 * profiles and icon file names come about. board() gives a fixed input and pending_submission() a
 * submission that fits it; tests alter their own copies, so one case cannot disturb the next. Rows
 * and settings travel as JSON, so many cases feed in stray spaces, missing fields or the wrong
 * type. Where a test compares dump() text, the order of the fields counts as well, because
 * ordered_json keeps insertion order.
 */
#include <gtest/gtest.h>

#include "services/competition/channel_avatar_files.h"
#include "services/competition/channel_profiles.h"
#include "services/competition/leaderboard_rows.h"
#include "services/profile/channel_icon.h"

namespace quelvar::competition {
namespace test_competition_leaderboard_rows {

// The channel id doubles as the title, as the tests built on these rows tell them apart by id.
ordered_json row(const char* id, const char* channel, int score, int restarts, double time) {
    return ordered_json{{"id", id},       {"youtube_channel_id", channel}, {"youtube_channel_title", channel},
                        {"score", score}, {"restarts", restarts},          {"time_seconds", time}};
}

// Keeps the order of the rows, so a comparison with the result checks ranking and selection at
// once.
std::vector<std::string> ids_of(const ordered_json& rows) {
    std::vector<std::string> ids;
    for (const ordered_json& r : rows) ids.push_back(r["id"].get<std::string>());
    return ids;
}

// Five rows for the pro preset in joker mode, one of them the user's own. Row b stands before c
// although c is faster at the same score, so a view that sorted the given rows again would be
// noticed.
VisibleRecordsInput board() {
    VisibleRecordsInput in;
    in.view = "trusted";
    in.public_records = {row("a", "UCa", 50, 0, 300.0), row("mine", "UCme", 45, 1, 310.0),
                         row("b", "UCb", 40, 0, 290.0), row("c", "UCc", 40, 0, 280.0), row("x", "UCx", 30, 2, 400.0)};
    // There are two ways of not being trusted here: UCc has no entry at all, and UCx has one whose
    // flag is false. Neither c nor x may appear in the trusted view.
    in.trusted_channels = {{"UCa", {{"title", "A"}, {"trusted", true}, {"added_at", ""}}},
                           {"UCb", {{"title", "B"}, {"trusted", true}, {"added_at", ""}}},
                           {"UCx", {{"title", "X"}, {"trusted", false}, {"added_at", ""}}}};
    in.own_channel_id = "UCme";
    in.own_channel_title = "Me";
    in.preset_id = "pro";
    in.spin_mode = "joker";
    in.public_avatar = {{"public_avatar_id", "avatar_04"}, {"public_avatar_source", "local_avatar"}};
    return in;
}

// Channel, preset and mode are those of board(), and the status is pending, so the submission
// counts as this board's own until a test changes a field. The arguments are the values that
// decide its rank.
ordered_json pending_submission(int score, int restarts, double time) {
    return ordered_json{{"id", "p1"},
                        {"status", "pending"},
                        {"youtube_channel_id", "UCme"},
                        {"result",
                         {{"preset_id", "pro"},
                          {"mode_id", "joker"},
                          {"score", score},
                          {"restarts", restarts},
                          {"time_seconds", time}}}};
}


TEST(CompetitionLeaderboardRows, TrustToggles) {
    // An empty title is accepted and stored as it is; a later call can fill it in.
    ordered_json channels =
        set_competition_channel_trusted(ordered_json::object(), "UC1", "", true, "2026-05-01T10:00:00");
    EXPECT_EQ(channels.dump(), R"({"UC1":{"title":"","trusted":true,"added_at":"2026-05-01T10:00:00"}})");
    channels = set_competition_channel_trusted(channels, "UC2", "Two", true, "2026-05-01T11:00:00");
    // Trusting UC1 again fills in its title but keeps the first added_at and its place ahead of
    // UC2.
    channels = set_competition_channel_trusted(channels, "UC1", "One", true, "2026-06-01T00:00:00");
    // An empty title does not wipe the stored one: the document below still says One.
    channels = set_competition_channel_trusted(channels, "UC1", "", true, "2026-07-01T00:00:00");
    EXPECT_EQ(trusted_channels_document(channels).dump(),
              R"({"version":1,"channels":{"UC1":{"title":"One","trusted":true,"added_at":"2026-05-01T10:00:00"},)"
              R"("UC2":{"title":"Two","trusted":true,"added_at":"2026-05-01T11:00:00"}}})");
    // Removing a channel that is not listed, or adding one with an empty id, returns the list
    // unchanged.
    EXPECT_EQ(set_competition_channel_trusted(channels, "nobody", "", false, "t"), channels);
    EXPECT_EQ(set_competition_channel_trusted(channels, "", "T", true, "t"), channels);
    // Taking trust away removes the entry instead of setting its flag to false. A list that does
    // hold a false flag is still read as not trusted, as the last check of this test shows.
    const ordered_json untrusted = set_competition_channel_trusted(channels, "UC1", "", false, "t");
    EXPECT_FALSE(untrusted.contains("UC1"));
    EXPECT_TRUE(is_competition_channel_trusted(channels, "UC2"));
    // Ids are compared as written, without trimming, so a leading space makes it a different
    // channel.
    EXPECT_FALSE(is_competition_channel_trusted(channels, " UC2"));
    EXPECT_FALSE(is_competition_channel_trusted(channels, ""));
    EXPECT_FALSE(is_competition_channel_trusted({{"UC9", {{"trusted", false}}}}, "UC9"));
}

// A board's pass gathers the list once; each row's answer is the one the list itself gives.
TEST(CompetitionLeaderboardRows, TheGatheredTrustedChannelsAnswerAsTheList) {
    // Flags of the wrong type, an entry that is no object, an empty id and an id with a leading
    // space, then a list that is an array and one that is null. The test does not say which of
    // them count as trusted, just that both ways of asking agree.
    const ordered_json lists[] = {
        ordered_json::parse(R"({"UC1": {"trusted": true}, "UC2": {"trusted": false}, "UC3": {"trusted": "true"},
                                "UC4": {"trusted": 1}, "UC5": {}, "UC6": true, "": {"trusted": true},
                                " UC7": {"trusted": true}})"),
        ordered_json::array({"UC1"}),
        ordered_json(),
    };
    for (const ordered_json& list : lists) {
        const TrustedChannelIds gathered(list);
        for (const char* id : {"UC1", "UC2", "UC3", "UC4", "UC5", "UC6", "", " UC7", "UC7", "uc1", "UC8"}) {
            EXPECT_EQ(gathered.contains(id), is_competition_channel_trusted(list, id)) << list.dump() << " " << id;
            const ordered_json row = {{"youtube_channel_id", id}};
            // UC4 is passed as the user's own channel, so the row with that id also compares the
            // two overloads where the own-channel rule applies.
            EXPECT_EQ(get_competition_trusted_mark(row, "UC4", gathered),
                      get_competition_trusted_mark(row, "UC4", list))
                << list.dump() << " " << id;
        }
    }
}

TEST(CompetitionLeaderboardRows, Views) {
    const struct {
        const char* name;
        const char* view;
        std::string own;
        // Null means no submission is tracked, and the user's own public row then stays in the
        // trusted view.
        ordered_json submission;
        std::vector<std::string> ids;
    } cases[] = {
        {"all shows every row, pending or not",
         "all",
         "UCme",
         pending_submission(60, 0, 1.0),
         {"a", "mine", "b", "c", "x"}},
        {"trusted and own", "trusted", "UCme", nullptr, {"a", "mine", "b"}},
        {"no own channel: trusted only, never a pending row",
         "trusted",
         "",
         pending_submission(60, 0, 1.0),
         {"a", "b"}},
        {"pending in place of the own row", "trusted", "UCme", pending_submission(35, 0, 100.0), {"a", "b", "p1"}},
        {"pending after the row it ties with", "trusted", "UCme", pending_submission(40, 0, 290.0), {"a", "b", "p1"}},
        {"pending before a slower one", "trusted", "UCme", pending_submission(40, 0, 289.5), {"a", "p1", "b"}},
        {"fewer restarts rank higher", "trusted", "UCme", pending_submission(50, 0, 999.0), {"a", "p1", "b"}},
    };
    // The pending row replaces the own row and is ranked among the trusted ones. With 40 points
    // and 0 restarts it ties with b at 290.0 s and goes after it, while 289.5 s puts it in front.
    // With 50 points and 999.0 s it follows a, which has the same score and restarts in 300.0 s,
    // and precedes b with 40. The all view ignores the submission even at 60 points.
    for (const auto& c : cases) {
        VisibleRecordsInput in = board();
        in.view = c.view;
        in.own_channel_id = c.own;
        in.tracked_submission = c.submission;
        EXPECT_EQ(ids_of(get_visible_competition_records(in)), c.ids) << c.name;
    }

    // A submission that is not this board's pending one gives no pending row.
    for (const auto& [field, value] :
         std::vector<std::pair<std::string, ordered_json>>{{"status", "Pending"}, {"youtube_channel_id", "UCother"}}) {
        VisibleRecordsInput in = board();
        in.tracked_submission = pending_submission(60, 0, 1.0);
        // One field is spoiled at a time in a submission whose 60 points would otherwise put it
        // first. The status is compared as written, so a capital P is enough to rule it out, and
        // the public own row then stays.
        in.tracked_submission[field] = value;
        EXPECT_EQ(ids_of(get_visible_competition_records(in)), (std::vector<std::string>{"a", "mine", "b"})) << field;
    }
    VisibleRecordsInput other_mode = board();
    other_mode.tracked_submission = pending_submission(60, 0, 1.0);
    // The mode sits inside result and must equal the board's spin_mode, so a submission for triple
    // leaves the joker board as it was.
    other_mode.tracked_submission["result"]["mode_id"] = "triple";
    EXPECT_EQ(ids_of(get_visible_competition_records(other_mode)), (std::vector<std::string>{"a", "mine", "b"}));
}

TEST(CompetitionLeaderboardRows, LocalPendingRow) {
    VisibleRecordsInput in = board();
    // No id, title, avatar or restarts, and a score given as text. The row makes up an id from
    // channel and spin mode, takes title and avatar from the input, reads "17" as 17, puts
    // restarts at 0 and turns 95 into 95.0.
    in.tracked_submission = {{"status", "pending"},
                             {"youtube_channel_id", "UCme"},
                             {"video_url", "https://youtu.be/v"},
                             {"result", {{"score", "17"}, {"time_seconds", 95}}}};
    EXPECT_EQ(build_local_pending_row(in).dump(),
              R"({"id":"local-pending:UCme:joker","status":"pending","youtube_channel_id":"UCme",)"
              R"("youtube_channel_title":"Me","public_avatar_id":"avatar_04","public_avatar_source":"local_avatar",)"
              R"("youtube_channel_thumbnail_url":"","avatar_updated_at":null,"score":17,"restarts":0,)"
              R"("time_seconds":95.0,"video_url":"https://youtu.be/v","leaderboard_visibility":"public",)"
              R"("is_local_pending":true})");
    // Now the submission brings its own id, avatar and visibility, and these win over the made-up
    // id, the input's avatar and the public default.
    in.tracked_submission.update({{"id", "p7"},
                                  {"youtube_channel_title", "Channel"},
                                  {"public_avatar_id", "avatar_09"},
                                  {"public_avatar_source", "youtube_icon"},
                                  {"leaderboard_visibility", "hidden"}});
    // With the input's title empty, the submission's title is used; once that is erased too, the
    // row shows a dash.
    in.own_channel_title = "";
    const ordered_json named = build_local_pending_row(in);
    EXPECT_EQ(named["id"], "p7");
    EXPECT_EQ(named["youtube_channel_title"], "Channel");
    EXPECT_EQ(named["public_avatar_id"], "avatar_09");
    EXPECT_EQ(named["public_avatar_source"], "youtube_icon");
    EXPECT_EQ(named["leaderboard_visibility"], "hidden");
    in.tracked_submission.erase("youtube_channel_title");
    EXPECT_EQ(build_local_pending_row(in)["youtube_channel_title"], "-");
}

TEST(CompetitionLeaderboardRows, TrustedMarks) {
    const VisibleRecordsInput in = board();
    const struct {
        ordered_json record;
        std::string own;
        // A ticked box for a trusted channel, an empty box for one that is not, and nothing for
        // the user's own. An empty own id matches no row: a record with an empty or missing
        // channel id gets the empty box, not the blank mark of an own row.
        std::string mark;
    } cases[] = {
        {{{"youtube_channel_id", "UCme"}}, "UCme", ""},
        {{{"youtube_channel_id", "UCa"}}, "UCme", "\u2611"},
        {{{"youtube_channel_id", "UCx"}}, "UCme", "\u2610"},
        {{{"youtube_channel_id", ""}}, "", "\u2610"},
        {ordered_json::object(), "", "\u2610"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_competition_trusted_mark(c.record, c.own, in.trusted_channels), c.mark) << c.record.dump();
    }
}

TEST(CompetitionLeaderboardRows, ChannelProfilesMerge) {
    // Five entries leave a single profile. The text, the blank id and the missing id are dropped,
    // and the two rows for UC1 fall together once the spaces are trimmed, the later one winning
    // with avatar_05.
    const ordered_json rows = {{{"youtube_channel_id", " UC1 "}, {"public_avatar_id", "avatar_02"}},
                               "not a row",
                               {{"youtube_channel_id", "   "}},
                               {{"public_avatar_id", "avatar_03"}},
                               {{"youtube_channel_id", "UC1"},
                                {"public_avatar_id", "avatar_05"},
                                {"public_avatar_source", ""},
                                {"youtube_avatar_cache_key", "k"},
                                {"youtube_channel_title", "Profile title"},
                                {"score", 999}}};
    const ordered_json profiles = normalize_competition_channel_profile_rows(rows);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles["UC1"]["public_avatar_id"], "avatar_05");
    EXPECT_TRUE(normalize_competition_channel_profile_rows(nullptr).empty());

    // The first record's id has a trailing space and must still find the UC1 profile; the second
    // has no channel and the third no profile.
    const ordered_json records = {{{"youtube_channel_id", "UC1 "},
                                   {"youtube_channel_title", "Row title"},
                                   {"public_avatar_id", "avatar_01"},
                                   {"public_avatar_source", "youtube_icon"},
                                   {"score", 10}},
                                  ordered_json::object(),
                                  {{"youtube_channel_id", "UC2"}, {"public_avatar_id", "avatar_08"}}};
    const ordered_json merged = merge_competition_channel_profiles_into_records(records, profiles);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0]["public_avatar_id"], "avatar_05");
    // The profile's source is an empty text, and an empty value does not overwrite what the record
    // already has.
    EXPECT_EQ(merged[0]["public_avatar_source"], "youtube_icon");
    // A field the record lacks is added from the profile, while title and score, which both sides
    // carry, stay the record's own.
    EXPECT_EQ(merged[0]["youtube_avatar_cache_key"], "k");
    EXPECT_EQ(merged[0]["youtube_channel_title"], "Row title");
    EXPECT_EQ(merged[0]["score"], 10);
    EXPECT_EQ(merged[1], ordered_json::object());
    EXPECT_EQ(merged[2], records[2]);
    // The merge works on a copy; the records passed in keep their old avatar.
    EXPECT_EQ(records[0]["public_avatar_id"], "avatar_01");
    // Profiles of the wrong type leave the records as they are, while null records give an empty
    // result.
    EXPECT_EQ(merge_competition_channel_profiles_into_records(records, "not a map"), records);
    EXPECT_TRUE(merge_competition_channel_profiles_into_records(nullptr, profiles).empty());
}

TEST(CompetitionLeaderboardRows, AvatarIds) {
    const std::vector<std::string> shipped = {"avatar_01", "avatar_02", "avatar_03"};
    const struct {
        ordered_json record;
        // A shipped public_avatar_id is used after trimming, and avatar_id steps in when the
        // public one is empty. An id that is not shipped, such as avatar_99, does not fall through
        // to avatar_id but ends at avatar_01. A local pending row with such an id takes the third
        // argument instead, here avatar_07, although that is not in the shipped list.
        const char* id;
    } cases[] = {
        {{{"public_avatar_id", " avatar_02 "}}, "avatar_02"},
        {{{"public_avatar_id", ""}, {"avatar_id", "avatar_03"}}, "avatar_03"},
        {{{"public_avatar_id", "avatar_99"}, {"avatar_id", "avatar_03"}}, "avatar_01"},
        {{{"public_avatar_id", "avatar_99"}, {"is_local_pending", true}}, "avatar_07"},
        {{{"public_avatar_id", "avatar_02"}, {"is_local_pending", true}}, "avatar_02"},
        {"a text", "avatar_01"},
        {nullptr, "avatar_01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_competition_record_avatar_id(c.record, shipped, "avatar_07"), c.id) << c.record.dump();
    }
    // With an empty third argument, a pending row ends at avatar_01 like the others.
    EXPECT_EQ(get_competition_record_avatar_id({{"is_local_pending", true}}, shipped, ""), "avatar_01");
}

TEST(CompetitionLeaderboardRows, ChannelIconFiles) {
    // The source has spaces and mixed case and still counts as a channel icon. The spaces around
    // the channel id must go before hashing, since the file name below starts with the hash of
    // plain UC1.
    const ordered_json icon = {{"public_avatar_source", " YouTube_Icon "},
                               {"youtube_channel_id", " UC1 "},
                               {"youtube_avatar_cache_key", "server-key"}};
    const std::string hash = youtube_channel_hash("UC1");
    // 24 lowercase hex digits, so the hash can stand in a file name as it is.
    ASSERT_EQ(hash.size(), 24u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::optional<std::string> name = youtube_avatar_cache_file_name(icon);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, hash + "_" + profile::youtube_avatar_cache_key(icon) + ".img");
    // The backend's key does not name the file while the channel does.
    ordered_json rekeyed = icon;
    rekeyed["youtube_avatar_cache_key"] = "another";
    EXPECT_EQ(youtube_avatar_cache_file_name(rekeyed), name);
    EXPECT_EQ(youtube_avatar_cache_path("/cache/youtube_channel_avatars", icon),
              std::filesystem::path("/cache/youtube_channel_avatars") / *name);
    // No file name without an icon source, without a channel id even if a cache key is there, or
    // for a value that is not an object.
    for (const ordered_json& none :
         {ordered_json{{"public_avatar_source", "local_avatar"}, {"youtube_channel_id", "UC1"}},
          ordered_json{{"public_avatar_source", "youtube_icon"}, {"youtube_avatar_cache_key", "k"}},
          ordered_json("UC1"), ordered_json()}) {
        EXPECT_FALSE(youtube_avatar_cache_file_name(none)) << none.dump();
    }

    const std::string other = youtube_channel_hash("UC2");
    // Of these five just the second is stale: same channel hash, .img ending, different name. The
    // current file, the .tmp file, the other channel's icon and the unrelated text file must not
    // be listed.
    const std::vector<std::string> folder = {*name, hash + "_0123456789abcdef01234567.img",
                                             hash + "_0123456789abcdef01234567.img.tmp",
                                             other + "_0123456789abcdef01234567.img", "notes.txt"};
    EXPECT_EQ(stale_youtube_avatar_file_names(*name, folder),
              (std::vector<std::string>{hash + "_0123456789abcdef01234567.img"}));
    // With no current file name there is no channel to compare with, so nothing is listed as
    // stale.
    EXPECT_TRUE(stale_youtube_avatar_file_names("", folder).empty());

    const struct {
        ordered_json setting;
        int limit;
    } limits[] = {{4, 4}, {0, 4}, {nullptr, 4}, {-3, 1}, {2, 2}, {"6", 6}};
    // Zero and null give the default of 4, a negative setting is raised to 1, and a number given
    // as text is read, so "6" gives 6.
    for (const auto& l : limits) EXPECT_EQ(youtube_avatar_download_limit(l.setting), l.limit) << l.setting.dump();
}

}  // namespace test_competition_leaderboard_rows
}  // namespace quelvar::competition
