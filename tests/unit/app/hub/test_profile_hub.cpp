// The profile through the application object on real files: what a start makes of a damaged
// profile or grants file, a nickname change carried into the preset records and the live
// tournament, and the competition channel copied into the profile, saved only when it changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/app_sandbox.h"
#include "services/progress/storage.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Parsing throws on damaged text, so a test that reads a broken file fails here and does not
// compare an empty value.
ordered_json read_json(const fs::path& path) { return ordered_json::parse(read_file(path)); }

std::vector<std::string> keys_of(const ordered_json& record) {
    std::vector<std::string> keys;
    // Keys are gathered in their stored order, so comparing two such lists checks the order as
    // well as the names.
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    return keys;
}

// The keys of a freshly written profile in the order they are stored. A key added to the profile
// has to be added here at the same place.
const std::vector<std::string> kProfileKeys = {"profile_version",
                                               "local_nickname",
                                               "avatar_id",
                                               "leaderboard_avatar_source",
                                               "youtube_icon_auto_selected_once",
                                               "youtube_channel_id",
                                               "youtube_channel_title",
                                               "overlay_setup_completed",
                                               "public_insignia_by_channel"};

// Starts no hub of its own: each test first puts its files in place and then makes a HubHarness,
// because the handling of damaged or old files happens at the start.
class ProfileHub : public HubTest {
protected:
    fs::path profile_file() const { return sandbox.cfg.get_local_profile_path(); }
    fs::path grants_file() const { return sandbox.cfg.get_local_grants_file_path(); }
};

TEST_F(ProfileHub, DamagedFilesAtStartAreMovedAsideAndDefaultsWritten) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The second text is valid JSON but no object, so a successful parse alone is not enough for a
    // profile. The third starts with the bytes EF BB BF and has a comma too many, so it stays
    // damaged even if the mark is skipped.
    const Case cases[] = {
        {"text that is not JSON", "{\"local_nickname\": \"Ana\","},
        {"a JSON list", "[\"Ana\"]"},
        {"a byte-order mark before a damaged object", "\xEF\xBB\xBF{\"local_nickname\": \"Ana\",}\r\n"},
    };
    for (const Case& c : cases) {
        write_file(profile_file(), c.bytes);
        // Plain JSON where the grants must be protected is refused like a damaged file.
        write_file(grants_file(), R"({"academy_gold_earned": true})");
        LogCapture log;
        {
            // The hub lives only in this block, so the files are looked at after it has been
            // destroyed.
            HubHarness hub(sandbox.cfg);
            QuelvarApp& app = hub.app();
            EXPECT_EQ(app.get_local_nickname(), "Player 1") << c.what;
            EXPECT_EQ(app.vars.name.get(), "Player 1") << c.what;
            EXPECT_EQ(app.data.local_grants, ordered_json::object()) << c.what;
        }
        // The file set aside holds the exact bytes, byte-order mark and line ends included, so
        // nothing of the damaged profile is lost.
        EXPECT_EQ(read_file(fs::path(profile_file().string() + ".invalid")), c.bytes) << c.what;
        const ordered_json written = read_json(profile_file());
        EXPECT_EQ(keys_of(written), kProfileKeys) << c.what;
        EXPECT_EQ(written["local_nickname"], "Player 1") << c.what;
        // Unlike the profile, the grants are not written anew with defaults: the file is moved
        // aside and none takes its place.
        EXPECT_FALSE(fs::exists(grants_file())) << c.what;
        EXPECT_TRUE(fs::exists(grants_file().string() + ".invalid")) << c.what;
        EXPECT_TRUE(log.contains("Local grants rejected (tampered/corrupt); continuing with empty grants")) << c.what;
        // The copies are removed so that the next case has to make its own and cannot pass on
        // those of this one.
        fs::remove(profile_file().string() + ".invalid");
        fs::remove(grants_file().string() + ".invalid");
    }
}

TEST_F(ProfileHub, StoredProfileIsNormalisedAtStartAndItsUnknownKeysKept) {
    // Each value needs a repair: the nickname loses its outer blanks and its CR and LF turn into a
    // space each, giving Ana, two spaces and Lu. The avatar source is trimmed and put in lower
    // case, the flag 1 counts as true, the insignia entry that is no record is dropped, and
    // version 3 is set to 1.
    write_file(profile_file(),
               R"({"extra": 7, "local_nickname": "  Ana\r\nLu  ", "leaderboard_avatar_source": " YOUTUBE_ICON ",
                                   "public_insignia_by_channel": {"x": 1}, "profile_version": 3, "overlay_setup_completed": 1})");
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    EXPECT_EQ(app.get_local_nickname(), "Ana  Lu");
    EXPECT_TRUE(app.is_overlay_setup_completed());
    const ordered_json written = read_json(profile_file());
    std::vector<std::string> expected_keys = kProfileKeys;
    // The unknown key came first in the stored file but is written after the known ones.
    expected_keys.push_back("extra");
    EXPECT_EQ(keys_of(written), expected_keys);
    EXPECT_EQ(written["leaderboard_avatar_source"], "youtube_icon");
    EXPECT_EQ(written["public_insignia_by_channel"], ordered_json::object());
    EXPECT_EQ(written["profile_version"], 1);

    // The setter saves at once; the file is read again with no separate save in between.
    app.set_overlay_setup_completed(false);
    EXPECT_FALSE(app.is_overlay_setup_completed());
    EXPECT_EQ(read_json(profile_file())["overlay_setup_completed"], false);
}

TEST_F(ProfileHub, NicknameChangeRenamesOnlyTheProfilesOwnNames) {
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    // The active preset is kept apart because its record follows the live tournament. The other
    // two show what happens to records that are merely stored.
    const std::string active = app.get_active_tournament_preset();
    std::vector<std::string> others;
    for (const char* id : {"beginner", "amateur", "pro"})
        if (id != active) others.push_back(id);
    ASSERT_EQ(others.size(), 2u);

    // A stored name counts as the profile's own when it is empty or matches the previous nickname
    // or channel title. Outer blanks do not matter, and a line break counts as a space, so Player,
    // LF, 1 is renamed. Letter case does matter: player 1 stays, as does a name typed by hand.
    struct Case {
        const char* stored;
        bool renamed;
    };
    // The previous nickname is "Player 1", the previous channel title "Ana Drives".
    const Case cases[] = {
        {"Player 1", true},  {"", true},          {"  Player 1 ", true}, {"Ana Drives", true},
        {"Player\n1", true}, {"player 1", false}, {"Typed Name", false},
    };
    for (const Case& c : cases) {
        // Every round ends with the nickname Neo, so the starting profile is set and saved again
        // first.
        app.data.local_profile["local_nickname"] = "Player 1";
        app.data.local_profile["youtube_channel_title"] = "Ana Drives";
        app.save_local_profile();
        // Both old names must be read before the profile changes, since the sync can no longer
        // find them there.
        const std::string previous = app.get_local_nickname();
        const std::string previous_title = app.get_local_profile_channel_title();

        // The same name sits in two places, the record and its last finished summary, and both
        // have to follow. The points beside it must stay 41.
        app.progress.preset_progress[others[0]] = app.get_normalized_preset_progress(
            {{"name", c.stored}, {"last_finished_status", {{"name", c.stored}, {"points", 41}}}});
        // A summary that is plain text has no name to change; the sync has to pass over it and
        // keep it as it is.
        app.progress.preset_progress[others[1]] =
            app.get_normalized_preset_progress({{"name", "Other"}, {"last_finished_status", "not a record"}});
        // Co-op records are stored in the same map under a prefixed key, and the sync must leave
        // them alone even when their name matches.
        app.progress.preset_progress["_coop_" + others[0]] = {{"name", c.stored}};
        app.vars.name.set(c.stored);
        app.progress.last_finished_status = {{"name", c.stored}, {"points", 9}};

        app.data.local_profile["local_nickname"] = "Neo";
        // The order counts: the new nickname is taken from the profile, which was changed just
        // above, and only the old names are passed in.
        app.sync_local_nickname_to_presets(previous, previous_title);

        const std::string expected = c.renamed ? "Neo" : std::string(c.stored);
        const ordered_json& first = app.progress.preset_progress[others[0]];
        EXPECT_EQ(first["name"], expected) << c.stored;
        EXPECT_EQ(first["last_finished_status"]["name"], expected) << c.stored;
        EXPECT_EQ(first["last_finished_status"]["points"], 41) << c.stored;
        EXPECT_EQ(app.progress.preset_progress[others[1]]["name"], "Other") << c.stored;
        EXPECT_EQ(app.progress.preset_progress[others[1]]["last_finished_status"], "not a record") << c.stored;
        EXPECT_EQ(app.progress.preset_progress["_coop_" + others[0]]["name"], c.stored) << c.stored;
        // The live tournament: the nickname entry and its summary, stored under the active preset.
        EXPECT_EQ(app.vars.name.get(), expected) << c.stored;
        EXPECT_EQ(app.progress.last_finished_status["name"], expected) << c.stored;
        EXPECT_EQ(app.progress.last_finished_status["points"], 9) << c.stored;
        // Checked only after a rename, which is what stores the live tournament under the active
        // preset.
        if (c.renamed) {
            EXPECT_EQ(app.progress.preset_progress[active]["name"], "Neo") << c.stored;
        }
    }
}

TEST_F(ProfileHub, WithoutPreviousChannelTitleOnlyThePreviousNicknameAndEmptyNamesCount) {
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    app.data.local_profile["local_nickname"] = "Ana";
    app.data.local_profile["youtube_channel_title"] = "";
    // Player 1 is the default nickname, but not the previous one here, so the sync has no reason
    // to rename it.
    app.progress.preset_progress["pro"] = app.get_normalized_preset_progress({{"name", "Player 1"}});
    app.progress.preset_progress["amateur"] = app.get_normalized_preset_progress({{"name", "Ana"}});
    app.progress.preset_progress.erase("beginner");
    // An empty name entry belongs to no one else and therefore takes the new nickname.
    app.vars.name.set("");
    app.data.local_profile["local_nickname"] = "Neo";
    // The null title means there was no previous channel, so only Ana and empty names can match.
    app.sync_local_nickname_to_presets("Ana", nullptr);
    EXPECT_EQ(app.progress.preset_progress["amateur"]["name"], "Neo");
    EXPECT_EQ(app.progress.preset_progress["beginner"]["name"], "Neo");  // a missing record is made
    // If pro were the active preset, its record would follow the live tournament and become Neo,
    // so the check applies only to a stored record.
    if (app.get_active_tournament_preset() != "pro") {
        EXPECT_EQ(app.progress.preset_progress["pro"]["name"], "Player 1");
    }
    EXPECT_EQ(app.vars.name.get(), "Neo");
}

TEST_F(ProfileHub, ChannelIsSavedOnlyWhenItChanges) {
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    // The steps build on each other: whether one writes depends on what the step before it left in
    // the profile.
    struct Step {
        ordered_json id;
        ordered_json title;
        bool written;
        const char* stored_id;
        const char* stored_title;
    };
    // The first step stores the trimmed values, so the second finds nothing new. In the third only
    // the inner line break differs, and it is kept. Null clears both fields to empty text, which
    // makes the empty strings of the last step no change.
    const Step steps[] = {
        {" UC123 ", " Ana Drives ", true, "UC123", "Ana Drives"},
        {"UC123", "Ana Drives", false, "UC123", "Ana Drives"},
        {"UC123", "Ana\nDrives", true, "UC123", "Ana\nDrives"},  // a title is not a nickname
        {nullptr, nullptr, true, "", ""},
        {"", "", false, "", ""},
    };
    for (const Step& s : steps) {
        // With the file removed first, its presence after the call proves that this step saved the
        // profile.
        fs::remove(profile_file());
        app.sync_local_profile_channel(s.id, s.title);
        EXPECT_EQ(fs::exists(profile_file()), s.written) << s.id.dump();
        EXPECT_EQ(app.normalize_local_profile(app.data.local_profile)["youtube_channel_id"], s.stored_id);
        EXPECT_EQ(app.get_local_profile_channel_title(), s.stored_title);
        if (s.written) {
            EXPECT_EQ(read_json(profile_file())["youtube_channel_title"], s.stored_title);
        }
    }
}

TEST_F(ProfileHub, SaveSequenceBumpsFromZeroOrAboveNegative) {
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    // The number goes up by one, counting a negative one as 0: 41 becomes 42, while 0 and -5 both
    // become 1. The result is therefore at least 1 for each of these values.
    for (const auto& [before, after] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1}, {41, 42}, {-5, 1}}) {
        app.progress.save_seq = before;
        app.bump_save_seq();
        EXPECT_EQ(app.progress.save_seq, after) << before;
    }
}

}  // namespace
