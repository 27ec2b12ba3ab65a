// The local profile: the normalisation of every field, the file on disk in the shapes it is
// found in (missing, hand-edited, broken, unreadable), the avatar fields and the nickname rules.
#include "services/profile/local_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace profile = quelvar::profile;
using nlohmann::ordered_json;
using quelvar::files::testing::FailurePlan;
using quelvar::files::testing::ScopedWriteFailure;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Leaves out avatar_01, the id in the built-in defaults. A fallback to the first entry of this
// list (avatar_02) can therefore be told from a fallback to the default record.
const std::vector<std::string> kAvatars = {"avatar_02", "avatar_03", "avatar_07"};

// ordered_json walks its members in insertion order, so comparing this list checks the order of
// the keys as well as their presence.
std::vector<std::string> keys_of(const ordered_json& record) {
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    return keys;
}

// The order is part of the expectation: a normalised record starts with these keys, and unknown
// ones follow them.
const std::vector<std::string> kTableKeys = {"profile_version",
                                             "local_nickname",
                                             "avatar_id",
                                             "leaderboard_avatar_source",
                                             "youtube_icon_auto_selected_once",
                                             "youtube_channel_id",
                                             "youtube_channel_title",
                                             "overlay_setup_completed",
                                             "public_insignia_by_channel"};

// Collects what the profile code logs. The sink holds this, so the log has to outlive each call
// that was given the sink.
struct ProfileLog {
    std::vector<std::string> lines;
    profile::LogLine sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(LocalProfile, DefaultsHoldTheNineKeysInOrder) {
    const ordered_json defaults = profile::get_default_local_profile();
    EXPECT_EQ(keys_of(defaults), kTableKeys);
    EXPECT_EQ(defaults["local_nickname"], "Player 1");
    // No avatar list is passed here, so the built-in id stands. Normalising against kAvatars would
    // give avatar_02 instead.
    EXPECT_EQ(defaults["avatar_id"], "avatar_01");
    EXPECT_EQ(defaults["leaderboard_avatar_source"], "local_avatar");
    EXPECT_TRUE(defaults["public_insignia_by_channel"].is_object());
}

// One partial record and the one key to look at in its normalised form. The other fields are
// checked only by their key names.
struct FieldCase {
    const char* what;
    ordered_json stored;
    const char* key;
    ordered_json expected;
};

// The nickname steps run in a fixed order: line breaks become blanks, the text is cut to 30, then
// it is trimmed. Five blanks and 30 letters make 35 characters; the cut leaves five blanks and 25
// letters, and the trim leaves 25 letters. Trimming first would have kept all 30.
TEST(LocalProfile, NormalisesEachField) {
    const std::string thirty(30, 'a');
    // Ids and names are compared by case after trimming, while the avatar source is lowered first:
    // "  YOUTUBE_ICON " is accepted but "AVATAR_07" is not. The two flags go by truthiness, so 1
    // and "yes" give true and an empty list gives false.
    const std::vector<FieldCase> cases = {
        {"CR and LF become blanks", {{"local_nickname", "Ada\r\nLove"}}, "local_nickname", "Ada  Love"},
        {"cut to 30", {{"local_nickname", std::string(40, 'x')}}, "local_nickname", std::string(30, 'x')},
        {"cut, then trimmed", {{"local_nickname", "     " + thirty}}, "local_nickname", std::string(25, 'a')},
        {"blank nickname", {{"local_nickname", "     "}}, "local_nickname", "Player 1"},
        {"null nickname", {{"local_nickname", nullptr}}, "local_nickname", "Player 1"},
        {"non-ASCII kept whole", {{"local_nickname", "Zoë Łukasz"}}, "local_nickname", "Zoë Łukasz"},
        {"unknown avatar", {{"avatar_id", "avatar_99"}}, "avatar_id", "avatar_02"},
        {"avatar with blanks", {{"avatar_id", " avatar_07 "}}, "avatar_id", "avatar_07"},
        {"avatar case matters", {{"avatar_id", "AVATAR_07"}}, "avatar_id", "avatar_02"},
        {"avatar false", {{"avatar_id", false}}, "avatar_id", "avatar_02"},
        {"icon in capitals",
         {{"leaderboard_avatar_source", "  YOUTUBE_ICON "}},
         "leaderboard_avatar_source",
         "youtube_icon"},
        {"other source word", {{"leaderboard_avatar_source", "gravatar"}}, "leaderboard_avatar_source", "local_avatar"},
        {"empty source", {{"leaderboard_avatar_source", ""}}, "leaderboard_avatar_source", "local_avatar"},
        {"truth of 1", {{"overlay_setup_completed", 1}}, "overlay_setup_completed", true},
        {"truth of empty list", {{"overlay_setup_completed", ordered_json::array()}}, "overlay_setup_completed", false},
        {"truth of text", {{"youtube_icon_auto_selected_once", "yes"}}, "youtube_icon_auto_selected_once", true},
        {"channel trimmed", {{"youtube_channel_id", "  UC123 "}}, "youtube_channel_id", "UC123"},
        {"channel null", {{"youtube_channel_title", nullptr}}, "youtube_channel_title", ""},
        {"insignia emptied",
         {{"public_insignia_by_channel", {{"UC1", {"gold"}}}}},
         "public_insignia_by_channel",
         ordered_json::object()},
        {"version forced", {{"profile_version", 3}}, "profile_version", 1},
    };
    for (const auto& c : cases) {
        const ordered_json normalized = profile::normalize_local_profile(c.stored, kAvatars);
        EXPECT_EQ(normalized[c.key], c.expected) << c.what;
        // Each stored record holds a single key, so this also shows that the missing ones are
        // filled in and put in table order.
        EXPECT_EQ(keys_of(normalized), kTableKeys) << c.what;
    }
}

TEST(LocalProfile, NormalisationKeepsUnknownKeysAfterItsOwnAndLeavesTheInputAlone) {
    const ordered_json stored = {{"zeta", 1}, {"local_nickname", "Ada"}, {"alpha", "x"}};
    // A separate copy, so that a change made to the input by the normaliser would show.
    const ordered_json before = stored;
    const ordered_json normalized = profile::normalize_local_profile(stored, kAvatars);
    // The unknown keys keep their own relative order, zeta before alpha as stored, and are not
    // sorted.
    std::vector<std::string> expected = kTableKeys;
    expected.push_back("zeta");
    expected.push_back("alpha");
    EXPECT_EQ(keys_of(normalized), expected);
    EXPECT_EQ(stored, before);
    // A value that is not an object counts as an empty record and gives the defaults; it does not
    // throw.
    for (const ordered_json& junk : {ordered_json::array({1, 2}), ordered_json(7), ordered_json("text")})
        EXPECT_EQ(profile::normalize_local_profile(junk, kAvatars)["local_nickname"], "Player 1");
    // With no avatar list the only avatar is the default one.
    EXPECT_EQ(profile::normalize_local_profile({{"avatar_id", "avatar_05"}}, {})["avatar_id"], "avatar_01");
}

// The readers clean the value they return: three blanks read as "Player 1", yet the record still
// holds the three blanks afterwards.
TEST(LocalProfile, ReadersNormaliseWithoutChangingTheRecord) {
    const ordered_json record = {{"local_nickname", "   "}, {"youtube_channel_title", " Pit Lane "}};
    EXPECT_EQ(profile::get_local_nickname(record), "Player 1");
    EXPECT_EQ(profile::get_local_profile_channel_title(record), "Pit Lane");
    EXPECT_EQ(record["local_nickname"], "   ");
}

TEST(LocalProfile, AvatarMetadataFallsBackToTheCurrentProfile) {
    // The source is in mixed case on purpose: the metadata has to carry the normalised word
    // youtube_icon, not the stored spelling.
    const ordered_json current = {{"avatar_id", "avatar_03"},
                                  {"leaderboard_avatar_source", "YouTube_Icon"},
                                  {"youtube_channel_id", "UC9"},
                                  {"youtube_channel_title", "Nine"}};
    // 10:00:07.450 UTC. The expected text ends in 10:00:07+00:00, so the milliseconds are dropped
    // and the offset is written out as numbers.
    const auto moment = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{10} +
                        std::chrono::seconds{7} + std::chrono::milliseconds{450};
    // An empty record has nothing of its own, so the avatar, its source and the channel all come
    // from the current profile.
    const ordered_json meta =
        profile::get_public_leaderboard_avatar_metadata(ordered_json::object(), current, kAvatars, moment);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(meta, (ordered_json{{"youtube_channel_id", "UC9"},
                                  {"youtube_channel_title", "Nine"},
                                  {"public_avatar_id", "avatar_03"},
                                  {"public_avatar_source", "youtube_icon"},
                                  {"youtube_channel_thumbnail_url", ""},
                                  {"avatar_updated_at", "2024-05-01T10:00:07+00:00"}}));
    // A record with its own avatar_id does not borrow the source from the current profile: it gets
    // the default local_avatar, although current says youtube_icon.
    const ordered_json own =
        profile::get_public_leaderboard_avatar_metadata({{"avatar_id", "avatar_07"}}, current, kAvatars, moment);
    EXPECT_EQ(own["public_avatar_id"], "avatar_07");
    EXPECT_EQ(own["public_avatar_source"], "local_avatar");
}

// An offset in the text is kept in the result, and both the clock time and the UTC time are
// checked so that neither is mistaken for the other.
TEST(LocalProfile, ParsesIsoDateTimes) {
    const auto utc_ten = profile::parse_iso_datetime("2024-05-01T10:00:00Z");
    ASSERT_TRUE(utc_ten);
    EXPECT_EQ(utc_ten->toUTC().time().hour(), 10);
    EXPECT_EQ(utc_ten->offsetFromUtc(), 0);
    // Text without an offset is read as UTC, not as the machine's local time; otherwise the result
    // would depend on where the test runs.
    const auto naive = profile::parse_iso_datetime("2024-05-01T10:00:00");
    ASSERT_TRUE(naive);
    EXPECT_EQ(naive->offsetFromUtc(), 0);
    EXPECT_EQ(naive->toUTC().time().hour(), 10);
    // Two hours are 7200 seconds: the clock still shows 12 as written, and the same moment in UTC
    // is 10.
    const auto offset = profile::parse_iso_datetime("2024-05-01T12:00:00+02:00");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->offsetFromUtc(), 7200);
    EXPECT_EQ(offset->time().hour(), 12);
    EXPECT_EQ(offset->toUTC().time().hour(), 10);
    // Blanks around the text are trimmed before parsing, and the fraction .250 comes out as 250
    // milliseconds.
    const auto fraction = profile::parse_iso_datetime(" 2024-05-01T10:00:00.250+00:00 ");
    ASSERT_TRUE(fraction);
    EXPECT_EQ(fraction->time().msec(), 250);
    // Empty, blank, unparsable and null values give no result instead of throwing.
    for (const ordered_json& bad :
         {ordered_json(""), ordered_json("   "), ordered_json("tomorrow"), ordered_json(nullptr)})
        EXPECT_FALSE(profile::parse_iso_datetime(bad)) << bad.dump();
}

// ---------------------------------------------------------------- the file

struct ProfileFile {
    // Declared before path, which is built from it.
    TempDir dir;
    fs::path path = dir / "user" / "local_profile.json";
    ProfileLog log;
    // Counts the calls for the game's driver name. A test that expects 0 shows that the load did
    // not take the file for a first launch.
    int race_ini_asks = 0;
    std::string driver_name = "Player 1";
    ordered_json load() {
        // Both callbacks refer to this object: the first reads driver_name at the moment of the
        // call, so a test can change it between two loads.
        return profile::load_local_profile(
            path,
            [this] {
                ++race_ini_asks;
                return driver_name;
            },
            kAvatars, log.sink());
    }
    // Parses strictly, so a file that is not valid JSON throws here and fails the test.
    ordered_json on_disk() const { return ordered_json::parse(read_file(path)); }
};

// " Ada\nLovelace " shows that the driver name goes through the nickname rules: the line break
// becomes a blank and the outer blanks go. An empty name falls back to "Player 1".
TEST(LocalProfileFile, FirstLaunchTakesTheGameDriverNameOrTheDefault) {
    for (const auto& [driver, expected] : std::vector<std::pair<std::string, std::string>>{
             {"Player 1", "Player 1"}, {"", "Player 1"}, {" Ada\nLovelace ", "Ada Lovelace"}}) {
        ProfileFile file;
        file.driver_name = driver;
        EXPECT_EQ(file.load()["local_nickname"], expected) << driver;
        const ordered_json written = file.on_disk();
        EXPECT_EQ(keys_of(written), kTableKeys);
        EXPECT_EQ(written["local_nickname"], expected);
        // The defaults written on a first launch are normalised against the avatar list too, hence
        // its first entry and not avatar_01.
        EXPECT_EQ(written["avatar_id"], "avatar_02");
        EXPECT_TRUE(file.log.lines.empty());
        // The second start reads the file and never asks the game again.
        file.driver_name = "Someone Else";
        EXPECT_EQ(file.load()["local_nickname"], expected);
        EXPECT_EQ(file.race_ini_asks, 1);
    }
}

TEST(LocalProfileFile, AFailingGameEntryIsLoggedAndDefaultsWritten) {
    ProfileFile file;
    // Calls the loader directly because this callback has to throw. Its return type is spelled
    // out, since a body that only throws would be deduced as returning void.
    const ordered_json loaded = profile::load_local_profile(
        file.path, []() -> std::string { throw std::runtime_error("race.ini is a folder"); }, kAvatars,
        file.log.sink());
    EXPECT_EQ(loaded["local_nickname"], "Player 1");
    // The exception's own text ends the log line, and the error goes no further: the load still
    // returns and writes a usable profile.
    EXPECT_EQ(file.log.lines, std::vector<std::string>{
                                  "Failed to read player profile from race.ini on first launch: race.ini is a folder"});
    EXPECT_EQ(file.on_disk()["local_nickname"], "Player 1");
}

// All three files describe the same profile in different bytes. Each has to load without a log
// line and be rewritten in one form: no mark, no CR, and all table keys.
TEST(LocalProfileFile, HandEditedFilesAreReadAndWrittenBackClean) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"BOM", "\xEF\xBB\xBF{\"local_nickname\": \"Zo\xC3\xAB\", \"overlay_setup_completed\": true}"},
        {"CR LF", "{\r\n  \"local_nickname\": \"Zo\xC3\xAB\",\r\n  \"overlay_setup_completed\": true\r\n}\r\n"},
        {"older version", "{\"local_nickname\": \"Zo\xC3\xAB\", \"overlay_setup_completed\": 1}"},
    };
    for (const auto& [what, bytes] : cases) {
        ProfileFile file;
        write_file(file.path, bytes);
        const ordered_json loaded = file.load();
        EXPECT_EQ(loaded["local_nickname"], "Zoë") << what;
        EXPECT_EQ(loaded["overlay_setup_completed"], true) << what;
        EXPECT_TRUE(file.log.lines.empty()) << what;
        // An existing file, even a short one, is not a first launch, so missing fields are filled
        // from the defaults and not from the game.
        EXPECT_EQ(file.race_ini_asks, 0) << what;
        const std::string text = read_file(file.path);
        EXPECT_NE(text.find("\"local_nickname\": \"Zo\xC3\xAB\""), std::string::npos) << what << text;
        EXPECT_EQ(text.find('\r'), std::string::npos) << what;
        EXPECT_EQ(keys_of(ordered_json::parse(text)), kTableKeys) << what;
        EXPECT_FALSE(fs::exists(file.path.string() + ".invalid")) << what;
    }
}

TEST(LocalProfileFile, UnknownKeysSurviveALoad) {
    ProfileFile file;
    // extra stands first in this file, but after the load it follows the profile's own keys with
    // its nested value unchanged.
    write_file(file.path, R"({"extra": {"a": 1}, "local_nickname": "Ada"})");
    file.load();
    std::vector<std::string> expected = kTableKeys;
    expected.push_back("extra");
    EXPECT_EQ(keys_of(file.on_disk()), expected);
    EXPECT_EQ(file.on_disk()["extra"], (ordered_json{{"a", 1}}));
}

// The order of the two steps matters: defaults written first would replace the only copy of the
// player's bytes.
TEST(LocalProfileFile, ABrokenFileIsMovedAsideBeforeDefaultsAreWritten) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{\"local_nickname\": \"Ada\", "},
        {"a list", "[\"Ada\"]"},
        {"broken UTF-8", "{\"local_nickname\": \"Ad\xFF\"}"},
    };
    for (const auto& [what, bytes] : cases) {
        ProfileFile file;
        write_file(file.path, bytes);
        const ordered_json loaded = file.load();
        EXPECT_EQ(loaded["local_nickname"], "Player 1") << what;
        // Byte for byte the broken file, including the stray \xFF, so nothing was repaired or
        // re-encoded on the way.
        EXPECT_EQ(read_file(file.path.string() + ".invalid"), bytes) << what;
        // What the load returned is also what it wrote, so the next start reads the same profile.
        EXPECT_EQ(file.on_disk(), loaded) << what;
        ASSERT_EQ(file.log.lines.size(), 1u) << what;
        EXPECT_TRUE(file.log.lines[0].starts_with("Failed to load local profile, using defaults: ")) << what;
        // A broken file does not count as a first launch either; the nickname is the default and
        // the game is not asked.
        EXPECT_EQ(file.race_ini_asks, 0) << what;
    }
}

TEST(LocalProfileFile, AnEarlierSetAsideCopyIsNeverLost) {
    ProfileFile file;
    write_file(file.path, "first broken");
    file.load();
    write_file(file.path, "second broken");
    file.load();
    int copies = 0;
    bool first = false;
    bool second = false;
    for (const auto& entry : fs::directory_iterator(file.path.parent_path())) {
        // Matched by prefix because the name given to the second copy is not fixed here.
        if (!entry.path().filename().string().starts_with("local_profile.json.invalid")) continue;
        ++copies;
        // Looking for both contents as well as counting the files shows that the second copy did
        // not overwrite the first.
        first = first || read_file(entry.path()) == "first broken";
        second = second || read_file(entry.path()) == "second broken";
    }
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(first && second);
}

// A file that cannot be read may still be good, unlike one that reads but does not parse. The load
// hands out defaults for this session and neither moves the file nor writes over it.
TEST(LocalProfileFile, AnUnreadableFileIsLeftAlone) {
    ProfileFile file;
    const std::string bytes = R"({"local_nickname": "Ada", "overlay_setup_completed": true})";
    write_file(file.path, bytes);
    {
        ScopedWriteFailure failing(FailurePlan::reads_fail().only_for(file.path));
        const ordered_json loaded = file.load();
        EXPECT_EQ(loaded["local_nickname"], "Player 1");
    }
    ASSERT_EQ(file.log.lines.size(), 1u);
    EXPECT_TRUE(file.log.lines[0].starts_with("Failed to load local profile, using defaults: "));
    // The stored text lacks most table keys, so even writing back a normalised form would change
    // these bytes.
    EXPECT_EQ(read_file(file.path), bytes);
    EXPECT_FALSE(fs::exists(file.path.string() + ".invalid"));
    // Once it reads again, nothing was lost.
    EXPECT_EQ(file.load()["local_nickname"], "Ada");
}

// A write replaces the file by renaming a new one over it. The name then stands for a different
// file, while a hard link made before still leads to the old one. Comparing the two therefore
// detects a rewrite even when the contents are the same.
TEST(LocalProfileFault, AReturningPlayersProfileIsLeftAsItIs) {
    ProfileFile file;
    file.driver_name = "Ada";
    ASSERT_EQ(file.load()["local_nickname"], "Ada");
    const std::string first = read_file(file.path);
    // A second name for the file as it was: it stays the file only when nothing was written.
    const fs::path old_name = file.dir / "old_profile.json";
    fs::create_hard_link(file.path, old_name);
    EXPECT_EQ(file.load()["local_nickname"], "Ada");
    // Still one file under two names: the stored record was already in its normal form, so the
    // load wrote nothing.
    EXPECT_TRUE(fs::equivalent(file.path, old_name));
    EXPECT_EQ(read_file(file.path), first);

    // A profile the load normalises is written in its normal form, as ever.
    ordered_json edited = ordered_json::parse(first);
    // Outer blanks are enough to make the stored record differ from its normal form, and so to
    // force a write.
    edited["local_nickname"] = " Grace ";
    write_file(file.path, edited.dump(2));
    // create_hard_link fails if the name exists, so the earlier link goes first. The new one has
    // to point at the file as edited.
    fs::remove(old_name);
    fs::create_hard_link(file.path, old_name);
    EXPECT_EQ(file.load()["local_nickname"], "Grace");
    // The load put a new file in place, so the link now holds the old one.
    EXPECT_FALSE(fs::equivalent(file.path, old_name));
    EXPECT_EQ(file.on_disk()["local_nickname"], "Grace");
    EXPECT_TRUE(file.log.lines.empty());
}

TEST(LocalProfileFile, WriteFailuresAreLoggedAndTheRecordKept) {
    ProfileFile file;
    write_file(file.path, R"({"local_nickname": "Ada"})");
    // Stays in force to the end of the test, so it covers the load's write-back as well as the
    // explicit save. Reads still work.
    ScopedWriteFailure failing(FailurePlan::rename_refused());
    // The nickname that was read is returned even though the completed record could not be
    // written.
    EXPECT_EQ(file.load()["local_nickname"], "Ada");
    ASSERT_EQ(file.log.lines.size(), 1u);
    EXPECT_TRUE(file.log.lines[0].starts_with("Failed to persist local profile defaults: "));

    ordered_json record = {{"local_nickname", " Grace "}, {"avatar_id", "nope"}};
    // The save normalises the caller's record in place before it writes, so the record is changed
    // even when the result is false: " Grace " becomes "Grace" and the unknown avatar becomes
    // avatar_02.
    EXPECT_FALSE(profile::save_local_profile(file.path, record, kAvatars, file.log.sink()));
    EXPECT_EQ(record["local_nickname"], "Grace");
    EXPECT_EQ(record["avatar_id"], "avatar_02");
    ASSERT_EQ(file.log.lines.size(), 2u);
    EXPECT_TRUE(file.log.lines[1].starts_with("Failed to save local profile: "));
    // The refused rename leaves the old file as it was, not empty or half written.
    EXPECT_EQ(file.on_disk()["local_nickname"], "Ada");
}

TEST(LocalProfileFile, SaveWritesTheNormalisedRecord) {
    ProfileFile file;
    ordered_json record = {{"local_nickname", "Grace\n"}, {"leaderboard_avatar_source", "YOUTUBE_ICON"}};
    EXPECT_TRUE(profile::save_local_profile(file.path, record, kAvatars, file.log.sink()));
    // The record was updated in place, so the caller holds exactly what is on disk and need not
    // load it again.
    EXPECT_EQ(file.on_disk(), record);
    EXPECT_EQ(record["local_nickname"], "Grace");
    EXPECT_EQ(record["leaderboard_avatar_source"], "youtube_icon");
    // Written as a person would read it: two-space indent.
    EXPECT_NE(read_file(file.path).find("\n  \"local_nickname\": \"Grace\""), std::string::npos);
}

// ---------------------------------------------------------------- nickname and channel

TEST(Nickname, EntryValidationTrimsAndRefusesEmpty) {
    EXPECT_EQ(profile::validate_nickname_entry("  Ada  "), "Ada");
    // CR and LF each become a blank of their own, so a Windows line break leaves two.
    EXPECT_EQ(profile::validate_nickname_entry("A\r\nB"), "A  B");
    EXPECT_EQ(profile::validate_nickname_entry(std::string(31, 'z')), std::string(30, 'z'));
    // Here a name with nothing left after trimming gives no value, where normalising a profile
    // would put "Player 1" in its place.
    EXPECT_FALSE(profile::validate_nickname_entry(" \r\n "));
    EXPECT_FALSE(profile::validate_nickname_entry(""));
}

TEST(Nickname, ReplaceableNames) {
    // The names that may be overwritten by a nickname: the previous one and the channel title. The
    // title carries blanks here to show that it is trimmed before comparing.
    const profile::ReplaceableNames names("Player 1", " Pit Lane ");
    struct Case {
        ordered_json name;
        bool replace;
    };
    // Names are trimmed and then compared by case, so "  Player 1 " is replaceable and "player 1"
    // counts as the player's own choice. Empty and null names are replaceable whatever the two
    // names are.
    for (const Case& c : std::vector<Case>{{"Player 1", true},
                                           {"  Player 1 ", true},
                                           {"player 1", false},
                                           {"Pit Lane", true},
                                           {"", true},
                                           {nullptr, true},
                                           {"Ada", false}})
        EXPECT_EQ(names.should_replace_name(c.name), c.replace) << c.name.dump();
    // A null title adds no name to the list, so "Pit Lane" is now kept; blank names stay
    // replaceable.
    const profile::ReplaceableNames no_title("Player 1", nullptr);
    EXPECT_FALSE(no_title.should_replace_name("Pit Lane"));
    EXPECT_TRUE(no_title.should_replace_name("   "));
}

// The name of a record and the name in its last_finished_status are judged separately. In pro the
// typed name stays, while the "Pit Lane" in the finished status becomes "Ada".
TEST(Nickname, SyncReachesTheSoloRecordsOnly) {
    ordered_json presets = {
        {"beginner", {{"name", "Player 1"}, {"last_finished_status", {{"name", "Player 1"}, {"points", 40}}}}},
        {"amateur", {{"name", ""}, {"last_finished_status", "none"}}},
        {"pro", {{"name", "Typed By Hand"}, {"last_finished_status", {{"name", "Pit Lane"}, {"points", 3}}}}},
        {"_coop_beginner", {{"name", "Player 1"}}},
    };
    const profile::ReplaceableNames names("Player 1", "Pit Lane");
    int normalized = 0;
    // The normaliser returns a marked copy, so the mark in the presets shows that its result was
    // stored and not just computed.
    profile::sync_nickname_in_preset_records(presets, names, "Ada", [&](const ordered_json& record) {
        ++normalized;
        ordered_json copy = record;
        copy["normalized"] = true;
        return copy;
    });
    // One call for each solo preset; the co-op record is not passed to it.
    EXPECT_EQ(normalized, 3);
    EXPECT_EQ(presets["beginner"]["name"], "Ada");
    EXPECT_EQ(presets["beginner"]["last_finished_status"], (ordered_json{{"name", "Ada"}, {"points", 40}}));
    EXPECT_EQ(presets["amateur"]["name"], "Ada");
    // A status that is plain text has no name to replace and passes through unchanged.
    EXPECT_EQ(presets["amateur"]["last_finished_status"], "none");
    EXPECT_EQ(presets["pro"]["name"], "Typed By Hand");
    EXPECT_EQ(presets["pro"]["last_finished_status"], (ordered_json{{"name", "Ada"}, {"points", 3}}));
    EXPECT_EQ(presets["pro"]["normalized"], true);
    // Its name would be replaceable, so equality with the original shows that the record was
    // skipped altogether, without the normalised mark.
    EXPECT_EQ(presets["_coop_beginner"], (ordered_json{{"name", "Player 1"}}));
}

TEST(Nickname, SyncFillsMissingRecords) {
    ordered_json presets = ordered_json::object();
    // The records do not exist yet, so the normaliser supplies them. "Player 1" is not among the
    // replaceable names in this call, and it stays.
    profile::sync_nickname_in_preset_records(presets, profile::ReplaceableNames("Ada", ""), "Ada",
                                             [](const ordered_json&) {
                                                 return ordered_json{{"name", "Player 1"}};
                                             });
    for (const char* id : {"beginner", "amateur", "pro"}) EXPECT_EQ(presets[id]["name"], "Player 1") << id;
    // Now "Player 1" is replaceable and the records exist, so they are renamed with no normaliser
    // given.
    profile::sync_nickname_in_preset_records(presets, profile::ReplaceableNames("Player 1", ""), "Ada", {});
    for (const char* id : {"beginner", "amateur", "pro"}) EXPECT_EQ(presets[id]["name"], "Ada") << id;
}

TEST(Channel, ProfileChangesOnlyWhenTheChannelDiffers) {
    const ordered_json stored = {{"youtube_channel_id", "UC1"}, {"youtube_channel_title", "One"}};
    // Both values are trimmed before comparing, so " UC1 " and "One " equal the stored channel and
    // no new profile is returned. The caller can take the empty result to mean that there is
    // nothing to save.
    EXPECT_FALSE(profile::profile_with_channel(stored, " UC1 ", "One ", kAvatars));
    // A different title is enough for a new profile, even with the same channel id.
    const auto renamed = profile::profile_with_channel(stored, "UC1", "One Racing", kAvatars);
    ASSERT_TRUE(renamed);
    EXPECT_EQ((*renamed)["youtube_channel_title"], "One Racing");
    // Null stands for no channel: both fields become empty strings and are not left as null.
    const auto cleared = profile::profile_with_channel(stored, nullptr, nullptr, kAvatars);
    ASSERT_TRUE(cleared);
    EXPECT_EQ((*cleared)["youtube_channel_id"], "");
    EXPECT_EQ((*cleared)["youtube_channel_title"], "");
    // The title is not cut like a nickname.
    const std::string long_title(45, 't');
    EXPECT_EQ((*profile::profile_with_channel(stored, "UC1", long_title, kAvatars))["youtube_channel_title"],
              long_title);
}

}  // namespace
