// The local leaderboard through the application object: what its operations write into the
// user data folder, the older copy in the program's folder taken over, and the refresh that
// follows a started tournament's spin mode and redraws the tournament screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/values.h"
#include "fixtures/app_sandbox.h"
#include "services/results/leaderboard_file.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Starts the hub over the shipped balance settings and localization with English chosen. file()
// and presets_on_disk() look at the disk without going through the application, so a test can
// compare what the application answers with what it really stored.
class LeaderboardHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        // The language has to be in place before start_hub(), which is when the application object
        // comes up over these files.
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        sandbox.start_hub();
    }
    fs::path file() const { return sandbox.cfg.USER_DATA_DIR / "leaderboard.json"; }
    ordered_json presets_on_disk() const {
        // A key missing on this path gives null instead of an error, because operator[] works on a
        // temporary that is not const. A wrong layout therefore shows up as a failed comparison in
        // the test.
        return ordered_json::parse(read_file(file()))["seasons"]["default"]["presets"];
    }
};

TEST_F(LeaderboardHub, AppendWritesTheFileInTheUserDataFolder) {
    const ordered_json record = {
        {"name", "Driver"}, {"score", 42}, {"time", 612.25}, {"restarts", 1}, {"date", "2024-06-01"}};
    // Shows that starting the hub does not create the file, so the one found below comes from the
    // append.
    ASSERT_FALSE(fs::exists(file()));

    EXPECT_TRUE(app().append_leaderboard_record("amateur", "joker", record));
    ASSERT_TRUE(fs::is_regular_file(file()));
    // Equality of ordered_json objects also covers the order of their keys, so the record must be
    // stored with its fields in the order given above.
    EXPECT_EQ(presets_on_disk()["amateur"]["leaderboards"]["joker"], ordered_json::array({record}));
    EXPECT_EQ(app().get_leaderboard_records("amateur", "joker"), ordered_json::array({record}));
    // A list without records comes back as an empty array, not as null.
    EXPECT_EQ(app().get_leaderboard_records("pro", "joker"), ordered_json::array());
    EXPECT_FALSE(fs::exists(sandbox.cfg.get_legacy_app_path("leaderboard.json")));

    // A score of 0 is turned down with false, and the list keeps its single record.
    EXPECT_FALSE(app().append_leaderboard_record("amateur", "joker", {{"name", "Nobody"}, {"score", 0}}));
    EXPECT_EQ(app().get_leaderboard_records("amateur", "joker"), ordered_json::array({record}));
}

TEST_F(LeaderboardHub, CoopStandingsAndTheOlderCopy) {
    const fs::path legacy = sandbox.cfg.get_legacy_app_path("leaderboard.json");
    // Starting from the default data gives the older copy the full season and preset layout, with
    // only the one list filled in.
    ordered_json old = quelvar::config::get_default_leaderboard_data();
    old["seasons"]["default"]["presets"]["pro"]["coop_leaderboard"] = ordered_json::array(
        {{{"name", "Kite"}, {"score", 20}, {"restarts", 0}, {"time", 300.0}, {"date", "2023-11-11"}}});
    write_file(legacy, quelvar::values::dump_json(old, 4));

    // The older copy was written after the hub had started, so it is the read itself that finds
    // it, not the start.
    EXPECT_EQ(app().get_coop_leaderboard_records("pro"),
              old["seasons"]["default"]["presets"]["pro"]["coop_leaderboard"]);
    // Standings come with the short keys p, pts, t and r and are stored as name, score and so on.
    // Kite's 20 points and kite's 25 become one row, since the names differ only in case. That row
    // leads with 25, Moss follows with 21, and the list has two rows instead of three.
    EXPECT_TRUE(app().record_coop_tournament_standings(
        "pro", ordered_json::array({{{"p", "kite"}, {"pts", 25}, {"t", 280.0}, {"r", 0}},
                                    {{"p", "Moss"}, {"pts", 21}, {"t", 299.0}, {"r", 1}}})));
    const ordered_json list = presets_on_disk()["pro"]["coop_leaderboard"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "kite");
    EXPECT_EQ(list[0]["score"], 25);
    EXPECT_EQ(list[1]["name"], "Moss");
    EXPECT_EQ(ordered_json::parse(read_file(legacy)), old) << "the older copy is only read";
    EXPECT_FALSE(app().record_coop_tournament_standings("expert", ordered_json::array({{{"p", "x"}, {"pts", 1}}})));
}

TEST_F(LeaderboardHub, RefreshFollowsTheStartedTournament) {
    struct Case {
        bool started;
        std::string spin_mode;
        std::string shown_before;
        std::string shown_after;
    };
    // A started tournament passes its spin mode on: joker is shown as joker, and the unknown bogus
    // falls back to triple. Without a started tournament the mode shown before, single, stays.
    for (const Case& c : {Case{true, "joker", "single", "joker"}, Case{true, "bogus", "single", "triple"},
                          Case{false, "joker", "single", "single"}}) {
        SCOPED_TRACE(c.spin_mode + (c.started ? " started" : " not started"));
        app().tournament.tournament_started = c.started;
        app().tournament.spin_mode = c.spin_mode;
        app().tournament.selected_leaderboard_mode = c.shown_before;
        // Cleared in each round, so that finding it set afterwards proves this refresh asked for
        // the redraw, even when the shown mode did not change.
        app().tournament_screen.custom_tk_tournament_dirty = false;

        app().refresh_leaderboard();
        EXPECT_EQ(app().tournament.selected_leaderboard_mode, c.shown_after);
        EXPECT_TRUE(app().tournament_screen.custom_tk_tournament_dirty);
    }
}

TEST_F(LeaderboardHub, AnUnreadableFileReachesTheCallerAndStays) {
    // Putting a file below it turns leaderboard.json into a folder: the path exists but cannot be
    // read as a file.
    write_file(file() / "kept.txt", "x");
    // Loading answers with the default data here, while appending throws, so the caller learns
    // that the new record was not stored.
    EXPECT_EQ(app().load_leaderboard_data(), quelvar::config::get_default_leaderboard_data());
    EXPECT_THROW(std::ignore = app().append_leaderboard_record("pro", "single", {{"name", "a"}, {"score", 3}}),
                 quelvar::results::LeaderboardFileError);
    EXPECT_EQ(read_file(file() / "kept.txt"), "x");
}

}  // namespace
