// The local leaderboard file on disk: created when missing, repaired and ranked on load, copied
// from the older location, rewritten only when it changes, set aside when it is not JSON and left
// alone when it cannot be read; appends and co-op standings saved whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QDate>

#include "config/constants.h"
#include "core/atomic_file_seam.h"
#include "core/values.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "services/results/leaderboard_file.h"

namespace test_leaderboard_file {

namespace fs = std::filesystem;
namespace results = quelvar::results;
namespace seam = quelvar::files::testing;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Builds one record in stored shape. The score, restarts and time are JSON values, so a test can
// pass text, a real or null where a number is expected. Argument order is not key order:
// rec("slow", 10, 1, 200.0) means one restart and a time of 200.0, although time is written before
// restarts.
ordered_json rec(const std::string& name, const ordered_json& score, const ordered_json& restarts = 0,
                 const ordered_json& time = 100.0) {
    return {{"name", name}, {"score", score}, {"time", time}, {"restarts", restarts}, {"date", "2024-05-01"}};
}

// The default document with one list filled in.
ordered_json document_with(const std::string& preset, const std::string& list_key, const ordered_json& list) {
    // Starting from the complete defaults keeps the rest of the document valid, so a test sees
    // changes in the one list it filled in. The co-op list sits directly on the preset, while the
    // mode lists sit one level deeper under "leaderboards".
    ordered_json document = quelvar::config::get_default_leaderboard_data();
    ordered_json& node = document["seasons"]["default"]["presets"][preset];
    if (list_key == "coop_leaderboard")
        node["coop_leaderboard"] = list;
    else
        node["leaderboards"][list_key] = list;
    return document;
}

// Reduces a list to its order of names, which is enough to check ranking and cuts. A record
// without a name shows up as "?" instead of vanishing, so the count still agrees.
std::vector<std::string> names_of(const ordered_json& list) {
    std::vector<std::string> names;
    for (const auto& record : list) names.push_back(record.value("name", std::string("?")));
    return names;
}

// Identifies the file itself rather than its contents. Saving replaces the file through a rename,
// which brings in a new inode even when the bytes are equal; comparing inodes therefore reveals a
// rewrite that a byte comparison would miss. A path that cannot be examined gives 0.
ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The local date in the same yyyy-MM-dd form as the stored records, for expectations about records
// dated at the time of the call.
std::string today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

// GoogleTest builds a new fixture object for each test, so files, paths and log lines do not carry
// over from one test to the next. The helpers ending in on_disk read the raw file and go around
// the loader, because load() may itself repair and save what it reads.
class LeaderboardFile : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order and both paths
    // are built from it. The two files lie in different folders, so the current and the older
    // location can exist independently.
    results::LeaderboardPaths paths{dir / "user/leaderboard.json", dir / "program/leaderboard.json"};
    std::vector<std::string> logged;
    results::LogLine log = [this](const std::string& line) { logged.push_back(line); };

    fs::path file() const { return paths.user_data; }
    // Writes the document as it stands, without ranking or repair, which is how a test puts
    // unsorted or broken content in front of the loader.
    void store(const ordered_json& document) const { write_file(file(), quelvar::values::dump_json(document, 4)); }
    // Strict parsing: a file that is not JSON throws here and fails the test instead of passing as
    // an empty document.
    ordered_json on_disk() const { return ordered_json::parse(read_file(file())); }
    ordered_json load() { return results::load_leaderboard_data(paths, log); }
    // A missing key yields null through operator[], and null is not equal to an empty array, so
    // comparing with ordered_json::array() also proves that the list was written.
    ordered_json list_on_disk(const std::string& preset, const std::string& mode) const {
        return on_disk()["seasons"]["default"]["presets"][preset]["leaderboards"][mode];
    }
    ordered_json coop_on_disk(const std::string& preset) const {
        return on_disk()["seasons"]["default"]["presets"][preset]["coop_leaderboard"];
    }
};

TEST_F(LeaderboardFile, MissingFileIsCreatedWithTheEmptyDocument) {
    const ordered_json loaded = load();

    ASSERT_TRUE(fs::is_regular_file(file()));
    // Creating the defaults concerns the user-data path; the older location must not come into
    // being as a side effect.
    EXPECT_FALSE(fs::exists(paths.legacy));
    EXPECT_EQ(loaded, quelvar::config::get_default_leaderboard_data());
    // Key order as a new document has it, four-space indent, no line break at the end.
    EXPECT_EQ(read_file(file()), quelvar::values::dump_json(quelvar::config::get_default_leaderboard_data(), 4));
    EXPECT_NE(read_file(file()).find("\n    \"seasons\": {"), std::string::npos);
    for (const char* preset : {"beginner", "amateur", "pro"}) {
        for (const char* mode : {"single", "triple", "joker"})
            EXPECT_EQ(list_on_disk(preset, mode), ordered_json::array());
        EXPECT_EQ(coop_on_disk(preset), ordered_json::array());
    }
}

// Each case goes through a store and a load, then compares the returned list with the expected
// names and the saved list with the returned one.
TEST_F(LeaderboardFile, LoadRanksFiltersAndCutsEveryList) {
    ordered_json thirty = ordered_json::array();
    // 7 and 31 share no factor, so i * 7 % 31 gives each score from 1 to 30 exactly once in
    // shuffled order: p1 scores 7, p2 14, p5 35 % 31 = 4. With no ties, the expected order is
    // unambiguous.
    for (int i = 1; i <= 30; ++i) thirty.push_back(rec("p" + std::to_string(i), (i * 7) % 31));
    std::vector<std::string> best25;
    // Finds the owner of each score from 30 down to 6, which makes 25 names. The first is p22 (154
    // % 31 = 30) and the last p23 (161 % 31 = 6); scores 1 to 5 are the ones cut.
    for (int score = 30; score >= 6; --score)
        for (int i = 1; i <= 30; ++i)
            if ((i * 7) % 31 == score) best25.push_back("p" + std::to_string(i));

    struct Case {
        const char* what;
        ordered_json stored;
        std::vector<std::string> expected;
    };
    // Text counts as a score when it is a whole number: "12" ranks above 7.9 and 5, while "12.5"
    // is dropped even though the real number 7.9 is kept. In the tie case all scores are 10, so
    // "clean" leads with no restarts despite its time of 999, and "restarts" comes last despite
    // the shortest time. "first" and "second" are equal in all three values and keep their file
    // order.
    const std::vector<Case> cases = {
        {"thirty records keep the best 25", thirty, best25},
        {"unusable scores are dropped",
         {rec("zero", 0),
          rec("negative", -3),
          rec("word", "abc"),
          rec("decimal text", "12.5"),
          {{"name", "no score"}},
          "not a record",
          rec("kept", 5),
          rec("text", "12"),
          rec("real", 7.9)},
         {"text", "real", "kept"}},
        {"ties: fewer restarts, then shorter time, then file order",
         {rec("slow", 10, 1, 200.0), rec("first", 10, 1, 150.0), rec("restarts", 10, 2, 50.0),
          rec("second", 10, 1, 150.0), rec("clean", 10, 0, 999.0)},
         {"clean", "first", "second", "slow", "restarts"}},
        {"a list that is not a list counts as empty", {{"name", "x"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(document_with("amateur", "triple", c.stored));
        const ordered_json loaded = load();
        const ordered_json& list = loaded["seasons"]["default"]["presets"]["amateur"]["leaderboards"]["triple"];
        EXPECT_EQ(names_of(list), c.expected);
        // The ranked and cut list is also what was saved, so the file and the returned document do
        // not drift apart.
        EXPECT_EQ(list_on_disk("amateur", "triple"), list);
    }
    // Stored values are kept as they were written.
    store(document_with("pro", "single", ordered_json::array({rec("text", "12")})));
    // Ranking reads the text as a number but does not convert it: the score comes back as the
    // string "12", not as 12.
    EXPECT_EQ(load()["seasons"]["default"]["presets"]["pro"]["leaderboards"]["single"][0]["score"], "12");
}

TEST_F(LeaderboardFile, BrokenShapesBecomeTheDefaultsAndUnknownKeysStay) {
    // A list where an object belongs cannot be repaired piece by piece, so the seasons are
    // replaced as a whole and the result equals a new document.
    store({{"version", 1}, {"seasons", ordered_json::array({1, 2})}});
    EXPECT_EQ(load(), quelvar::config::get_default_leaderboard_data());
    EXPECT_EQ(on_disk(), quelvar::config::get_default_leaderboard_data());

    // The one-record list is spelled with ordered_json::array because a single value in braces can
    // be taken as that value itself instead of a list holding it.
    ordered_json document = document_with("pro", "joker", ordered_json::array({rec("a", 3)}));
    document["seasons"]["2023"] = {{"kept", true}};
    // A negative score would be dropped from a known mode. Under a mode the defaults do not have,
    // the record must survive, since the loader leaves such lists as they are.
    document["seasons"]["default"]["presets"]["pro"]["leaderboards"]["custom_mode"] =
        ordered_json::array({rec("b", -1)});
    // Removes one whole preset, and the next line a top-level key, so the load has gaps to fill at
    // two depths while the foreign keys around them stay.
    document["seasons"]["default"]["presets"].erase("beginner");
    document.erase("version");
    store(document);
    const ordered_json loaded = load();
    EXPECT_EQ(loaded["version"], 1);
    EXPECT_EQ(loaded["seasons"]["2023"], ordered_json({{"kept", true}}));
    EXPECT_EQ(loaded["seasons"]["default"]["presets"]["pro"]["leaderboards"]["custom_mode"],
              ordered_json(ordered_json::array({rec("b", -1)})));
    EXPECT_EQ(loaded["seasons"]["default"]["presets"]["beginner"],
              quelvar::config::get_default_leaderboard_data()["seasons"]["default"]["presets"]["beginner"]);
    EXPECT_EQ(on_disk(), loaded);
}

// The file holds a single mode of a single preset, so the load has to accept the byte order mark
// and the line breaks and also fill in the rest of the document.
TEST_F(LeaderboardFile, HandWrittenFileWithByteOrderMarkAndCrLfIsReadAndRewrittenOnce) {
    write_file(
        file(),
        "\xEF\xBB\xBF{\r\n  \"seasons\": {\"default\": {\"presets\": {\"pro\": {\"leaderboards\": {\"triple\": [\r\n"
        "    {\"name\": \"J\xC3\xBCrgen\", \"score\": 40, \"time\": 300.5, \"restarts\": 1, \"date\": "
        "\"2024-01-02\"}\r\n  ]}}}}}\r\n}\r\n");
    const ordered_json loaded = load();
    EXPECT_EQ(names_of(loaded["seasons"]["default"]["presets"]["pro"]["leaderboards"]["triple"]),
              std::vector<std::string>{"J\xC3\xBC"
                                       "rgen"});
    const std::string canonical = read_file(file());
    // Equality with a plain dump shows that the mark, the CR LF breaks and the hand-made indent
    // are gone after the load.
    EXPECT_EQ(canonical, quelvar::values::dump_json(loaded, 4));
    EXPECT_NE(canonical.find("J\xC3\xBCrgen"), std::string::npos) << "non-ASCII written as it is";
    // Unusual but valid JSON is rewritten in place; setting aside is for text that does not parse.
    EXPECT_FALSE(fs::exists(file().string() + ".invalid"));
}

TEST_F(LeaderboardFile, AnUnchangedFileIsNotRewritten) {
    store(document_with("beginner", "single", ordered_json::array({rec("a", 5)})));
    std::ignore = load();  // first load puts it into canonical form
    // Taken after the first load, because that load is allowed to rewrite the file. From here on a
    // new inode means an unneeded write.
    const ino_t before = inode_of(file());
    const std::string bytes = read_file(file());

    for (int i = 0; i < 3; ++i) std::ignore = load();
    // The two getters are included because reading a list must not cause a write any more than a
    // load does.
    std::ignore = results::get_leaderboard_records(paths, log, "beginner", "single");
    std::ignore = results::get_coop_leaderboard_records(paths, log, "pro");

    EXPECT_EQ(inode_of(file()), before) << "a write replaces the file through a rename";
    EXPECT_EQ(read_file(file()), bytes);
    // No temporary file may be left beside the real one either.
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
}

TEST_F(LeaderboardFile, AFileThatIsNotJsonIsSetAsideBeforeTheDefaultsAreWritten) {
    // An object cut off in the middle, a trailing comma and an empty file: three ways of not being
    // JSON, the last one without any text to parse.
    for (const std::string& bad : {std::string("{\"seasons\": {"), std::string("{\"version\": 1,}"), std::string("")}) {
        SCOPED_TRACE(bad);
        // Clears the copy from the previous round, so the check below proves that this round made
        // its own. Removing a file that is not there is no error.
        fs::remove(file().string() + ".invalid");
        write_file(file(), bad);
        EXPECT_EQ(load(), quelvar::config::get_default_leaderboard_data());
        ASSERT_TRUE(fs::is_regular_file(file().string() + ".invalid"));
        // The copy holds the bad bytes unchanged, so whatever the player had can still be
        // recovered by hand after the defaults have taken its place.
        EXPECT_EQ(read_file(file().string() + ".invalid"), bad);
        EXPECT_EQ(on_disk(), quelvar::config::get_default_leaderboard_data());
    }
    ASSERT_FALSE(logged.empty());
    // rfind with position 0 tests whether the line starts with the prefix. What follows is the
    // parser's message and is left open.
    EXPECT_EQ(logged.front().rfind("Failed to load leaderboard, using defaults: ", 0), 0u) << logged.front();
}

// An unreadable file may still hold good records. Loading can fall back to defaults in memory, but
// anything that would save on top of those defaults has to throw, or the records behind the read
// error would be lost.
TEST_F(LeaderboardFile, AFileThatCannotBeReadIsNeverWrittenOver) {
    const ordered_json kept = document_with("pro", "triple", ordered_json::array({rec("mine", 50)}));
    const std::string kept_bytes = quelvar::values::dump_json(kept, 4);
    // Besides the bytes, this checks that nothing was set aside: a read error says nothing about
    // whether the content is JSON, so the file must not be treated as broken.
    const auto unchanged = [&] {
        EXPECT_EQ(read_file(file()), kept_bytes);
        EXPECT_FALSE(fs::exists(file().string() + ".invalid"));
    };

    {
        SCOPED_TRACE("the device fails every read");
        store(kept);
        // The failure lasts as long as this object. It is gone at the end of the block, so the
        // load after it reads the same file normally.
        seam::ScopedWriteFailure failing(seam::FailurePlan::reads_fail().only_for(file()));
        EXPECT_EQ(load(), quelvar::config::get_default_leaderboard_data());
        EXPECT_THROW(std::ignore = results::append_leaderboard_record(paths, log, "pro", "triple", rec("new", 9)),
                     results::LeaderboardFileError);
        EXPECT_THROW(std::ignore = results::record_coop_tournament_standings(
                         paths, log, "pro", {{{"p", "Kite"}, {"pts", 3}, {"t", 1.0}, {"r", 0}}}),
                     results::LeaderboardFileError);
        unchanged();
    }
    std::ignore = load();
    EXPECT_EQ(on_disk(), kept) << "readable again: the records are all there";

    {
        SCOPED_TRACE("a folder stands where the file should be");
        fs::remove(file());
        // Writing a file below the path turns the path itself into a folder. The inner file later
        // shows that the folder was neither emptied nor replaced.
        write_file(file() / "inside.txt", "x");
        EXPECT_EQ(load(), quelvar::config::get_default_leaderboard_data());
        EXPECT_THROW(std::ignore = results::append_leaderboard_record(paths, log, "pro", "triple", rec("new", 9)),
                     results::LeaderboardFileError);
        EXPECT_TRUE(fs::is_directory(file()));
        EXPECT_EQ(read_file(file() / "inside.txt"), "x");
        EXPECT_FALSE(fs::exists(file().string() + ".invalid"));
    }
}

// Follows the older file through three stages: copied while the user-data file is missing, ignored
// once that file exists, and left in place when it is not JSON.
TEST_F(LeaderboardFile, AFileOnlyInTheOlderPlaceIsCopiedOnFirstLoad) {
    // Stored with a two-space indent and the lower score first, so the load has to reformat and
    // rank it. The older file must keep these exact bytes, which shows that the tidy version goes
    // to the user-data path alone.
    const std::string legacy_bytes =
        quelvar::values::dump_json(document_with("beginner", "joker", {rec("old", 2), rec("older", 4)}), 2);
    write_file(paths.legacy, legacy_bytes);

    const ordered_json loaded = load();
    EXPECT_EQ(names_of(loaded["seasons"]["default"]["presets"]["beginner"]["leaderboards"]["joker"]),
              (std::vector<std::string>{"older", "old"}));
    EXPECT_EQ(on_disk(), loaded);
    EXPECT_EQ(read_file(paths.legacy), legacy_bytes) << "the old file stays where it is";

    // From now on the user-data file is the one read.
    write_file(paths.legacy, quelvar::values::dump_json(
                                 document_with("beginner", "joker", ordered_json::array({rec("changed", 9)})), 4));
    EXPECT_EQ(load(), loaded);

    // An older file that is not JSON is only read: defaults go to the user-data path, it stays.
    fs::remove(file());
    write_file(paths.legacy, "not json");
    EXPECT_EQ(load(), quelvar::config::get_default_leaderboard_data());
    // Unlike a broken file at the user-data path, this one is not set aside; it keeps its name and
    // content.
    EXPECT_EQ(read_file(paths.legacy), "not json");
    EXPECT_TRUE(fs::is_regular_file(file()));
}

TEST_F(LeaderboardFile, RecordsOfOneList) {
    store(document_with("amateur", "single", {rec("b", 3), rec("a", 8)}));
    EXPECT_EQ(names_of(results::get_leaderboard_records(paths, log, "amateur", "single")),
              (std::vector<std::string>{"a", "b"}));
    // An unknown mode is an ordinary empty result, because lists can be added under new mode
    // names. An unknown preset is a caller's error and throws.
    EXPECT_EQ(results::get_leaderboard_records(paths, log, "amateur", "no_such_mode"), ordered_json::array());
    EXPECT_THROW(std::ignore = results::get_leaderboard_records(paths, log, "expert", "single"), std::out_of_range);
}

// Runs the same refusals twice, first without a file and then with one. A refusal returns false
// and does not throw, and it must come before any load that would create or rewrite the file.
TEST_F(LeaderboardFile, AppendRefusalsLeaveTheFileUntouched) {
    const std::vector<std::pair<std::string, ordered_json>> refused = {
        {"not a record", ordered_json::array({1})},
        {"score 0", rec("a", 0)},
        {"negative score", rec("a", -4)},
        {"score text not a number", rec("a", "twelve")},
        {"score text with a decimal point", rec("a", "12.5")},
        {"no score", {{"name", "a"}, {"time", 1.0}}},
        {"null score", rec("a", nullptr)},
    };
    for (const auto& [what, record] : refused) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(results::append_leaderboard_record(paths, log, "pro", "triple", record));
        EXPECT_FALSE(fs::exists(file())) << "not even created";
    }
    store(document_with("pro", "triple", ordered_json::array({rec("a", 5)})));
    const std::string bytes = read_file(file());
    // Equal bytes alone would not rule out a rewrite with the same content; the inode does.
    const ino_t inode = inode_of(file());
    for (const auto& [what, record] : refused) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(results::append_leaderboard_record(paths, log, "pro", "triple", record));
    }
    EXPECT_EQ(read_file(file()), bytes);
    EXPECT_EQ(inode_of(file()), inode);
}

TEST_F(LeaderboardFile, AppendStoresTheRecordAsGivenInItsPlace) {
    store(document_with("pro", "triple", {rec("thirteen", 13), rec("eleven", 11)}));
    // The score is text on purpose. It has to be ranked by its number, between 13 and 11, and
    // still be stored as the string "12" together with the extra key.
    ordered_json twelve = rec("twelve", "12");
    twelve["extra"] = "kept";
    EXPECT_TRUE(results::append_leaderboard_record(paths, log, "pro", "triple", twelve));
    const ordered_json list = list_on_disk("pro", "triple");
    EXPECT_EQ(names_of(list), (std::vector<std::string>{"thirteen", "twelve", "eleven"}));
    EXPECT_EQ(list[1], twelve);

    // A list that does not exist yet is created.
    EXPECT_TRUE(results::append_leaderboard_record(paths, log, "beginner", "custom_mode", rec("c", 1)));
    EXPECT_EQ(names_of(on_disk()["seasons"]["default"]["presets"]["beginner"]["leaderboards"]["custom_mode"]),
              std::vector<std::string>{"c"});
}

TEST_F(LeaderboardFile, AppendToAFullList) {
    ordered_json full = ordered_json::array();
    // Scores run from 100 for r0 down to 76 for r24, so the list is full and already ranked.
    for (int i = 0; i < 25; ++i) full.push_back(rec("r" + std::to_string(i), 100 - i));
    store(document_with("amateur", "joker", full));

    // The return value says that the record was accepted and the save went through, not that it
    // made the list: a score of 1 ranks 26th and is cut, yet the call returns true.
    EXPECT_TRUE(results::append_leaderboard_record(paths, log, "amateur", "joker", rec("worst", 1)));
    ordered_json list = list_on_disk("amateur", "joker");
    EXPECT_EQ(list.size(), 25u);
    EXPECT_EQ(list, full) << "the worse record was cut at once";

    EXPECT_TRUE(results::append_leaderboard_record(paths, log, "amateur", "joker", rec("best", 500)));
    list = list_on_disk("amateur", "joker");
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list.front()["name"], "best");
    // 500 goes to the front and pushes out r24 with 76, which leaves r23 with 77 in last place.
    EXPECT_EQ(list.back()["name"], "r23") << "the last one fell out";
}

TEST_F(LeaderboardFile, AFailedWriteLeavesTheOldFileWholeAndReachesTheCaller) {
    store(document_with("pro", "single", ordered_json::array({rec("a", 5)})));
    // Puts the file into its saved form first, so that the bytes compared after each failure do
    // not depend on how the test wrote it.
    std::ignore = load();
    const std::string bytes = read_file(file());
    // Goes through the points at which a save can fail. The plan is armed anew in each round and
    // ends with it, so one failure does not reach into the next.
    for (const auto& point : quelvar::testing::write_failure_points(file())) {
        SCOPED_TRACE(point.where);
        seam::ScopedWriteFailure failing(point.plan);
        // Written out instead of EXPECT_THROW because the message is checked too: it has to
        // contain the words that belong to this failure, so the caller can tell what went wrong.
        try {
            std::ignore = results::append_leaderboard_record(paths, log, "pro", "single", rec("b", 9));
            ADD_FAILURE() << "no error";
        } catch (const results::LeaderboardFileError& error) {
            EXPECT_NE(std::string(error.what()).find(point.words), std::string::npos) << error.what();
        }
        // The co-op call and the direct save must report the failure in the same way and also
        // leave the old bytes alone.
        EXPECT_THROW(std::ignore = results::record_coop_tournament_standings(
                         paths, log, "pro", {{{"p", "Kite"}, {"pts", 3}, {"t", 1.0}, {"r", 0}}}),
                     results::LeaderboardFileError);
        EXPECT_THROW(results::save_leaderboard_data(
                         file(), document_with("amateur", "single", ordered_json::array({rec("c", 4)}))),
                     results::LeaderboardFileError);
        EXPECT_EQ(read_file(file()), bytes);
    }
    // A missing file that cannot be created fails the load itself.
    fs::remove(file());
    seam::ScopedWriteFailure failing(seam::FailurePlan::rename_refused().only_for(file()));
    // An unreadable file lets load() return defaults, but here there is no file and the defaults
    // cannot be saved, so the error reaches the caller and no half-made file remains.
    EXPECT_THROW(load(), results::LeaderboardFileError);
    EXPECT_FALSE(fs::exists(file()));
}

// ---------------------------------------------------------------- co-op personal bests

ordered_json row(const std::string& name, const ordered_json& pts, double t = 100.0, int r = 0) {
    // One line of tournament standings, with shorter keys than a stored record. row("Kite", 30,
    // 500.0, 2) ends up stored with time 500.0 and restarts 2; rec takes its last two arguments
    // the other way round.
    return {{"p", name}, {"pts", pts}, {"t", t}, {"r", r}};
}

TEST_F(LeaderboardFile, CoopStandingsKeepOnePersonalBestPerName) {
    const ordered_json kite_stored = {
        {"name", "kite"}, {"score", 30}, {"restarts", 2}, {"time", 499.9}, {"date", "2024-02-03"}};
    struct Case {
        const char* what;
        ordered_json stored;
        ordered_json rows;
        ordered_json expected;
    };
    ordered_json slower = kite_stored;
    // With score and restarts equal, time decides. The new row has 500.0, so a stored 499.9 stays
    // and a stored 500.1 is beaten.
    slower["time"] = 500.1;
    // The keys follow the order of a saved co-op record, in which restarts come before time. The
    // order matters, because ordered_json compares objects key by key in sequence.
    const ordered_json kite_new = {
        {"name", "Kite"}, {"score", 30}, {"restarts", 2}, {"time", 500.0}, {"date", today()}};
    // A kept record also keeps its old spelling and date; a replaced one takes both from the new
    // row. Three spellings of one name in the same call leave one record, the 12 from "anna". A
    // name of blanks counts as none, 40 characters are cut to 30, and the carriage return and line
    // feed each become a space, hence the two spaces in "two  lines".
    const std::vector<Case> cases = {
        {"a worse row keeps the stored record", ordered_json::array({kite_stored}),
         ordered_json::array({row("Kite", 30, 500.0, 2)}), ordered_json::array({kite_stored})},
        {"a better row replaces it, spelling and date included", ordered_json::array({slower}),
         ordered_json::array({row("Kite", 30, 500.0, 2)}), ordered_json::array({kite_new})},
        {"names meet without regard to case",
         {},
         {row("ANNA", 10), row("anna", 12), row("Anna", 11)},
         {{{"name", "anna"}, {"score", 12}, {"restarts", 0}, {"time", 100.0}, {"date", today()}}}},
        {"no points, no name: dropped; long and broken names tidied",
         {},
         {row("zero", 0), row("   ", 5), row(std::string(40, 'x'), 4), row("two\r\nlines", 3)},
         {{{"name", std::string(30, 'x')}, {"score", 4}, {"restarts", 0}, {"time", 100.0}, {"date", today()}},
          {{"name", "two  lines"}, {"score", 3}, {"restarts", 0}, {"time", 100.0}, {"date", today()}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(document_with("pro", "coop_leaderboard", c.stored));
        // True even in the case where the stored record wins and the list stays as it was.
        EXPECT_TRUE(results::record_coop_tournament_standings(paths, log, "pro", c.rows));
        EXPECT_EQ(coop_on_disk("pro"), c.expected);
        EXPECT_EQ(results::get_coop_leaderboard_records(paths, log, "pro"), c.expected);
        // Standings go to the named preset; the list of another preset stays empty.
        EXPECT_EQ(coop_on_disk("amateur"), ordered_json::array());
    }
}

TEST_F(LeaderboardFile, CoopListHoldsTheBest25) {
    ordered_json full = ordered_json::array();
    for (int i = 0; i < 25; ++i)
        full.push_back({{"name", "n" + std::to_string(i)},
                        {"score", 100 - i},
                        {"restarts", 0},
                        {"time", 10.0},
                        {"date", "2024-01-01"}});
    store(document_with("beginner", "coop_leaderboard", full));

    EXPECT_TRUE(
        results::record_coop_tournament_standings(paths, log, "beginner", ordered_json::array({row("low", 1)})));
    // As with the mode lists, a row that ranks 26th is accepted and then cut, leaving the list
    // exactly as before.
    EXPECT_EQ(coop_on_disk("beginner"), full);

    EXPECT_TRUE(
        results::record_coop_tournament_standings(paths, log, "beginner", ordered_json::array({row("high", 1000)})));
    const ordered_json list = coop_on_disk("beginner");
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(list.front()["name"], "high");
    // n24 with 76 has dropped out, so n23 with 77 is now last.
    EXPECT_EQ(list.back()["name"], "n23");
}

TEST_F(LeaderboardFile, CoopCallsWithoutAKnownPresetOrRowsTouchNothing) {
    // Presets are matched exactly: a capital letter or a trailing blank makes the name unknown.
    // Unlike the getter for mode lists, the co-op getter answers with an empty list instead of
    // throwing.
    for (const char* preset : {"", "Pro", "expert", "pro "}) {
        SCOPED_TRACE(preset);
        EXPECT_FALSE(results::record_coop_tournament_standings(paths, log, preset, ordered_json::array({row("a", 5)})));
        EXPECT_EQ(results::get_coop_leaderboard_records(paths, log, preset), ordered_json::array());
    }
    // Empty standings and a null in their place are refused in the same way, even for a known
    // preset.
    EXPECT_FALSE(results::record_coop_tournament_standings(paths, log, "pro", ordered_json::array()));
    EXPECT_FALSE(results::record_coop_tournament_standings(paths, log, "pro", nullptr));
    EXPECT_FALSE(fs::exists(file())) << "nothing was read or written";

    // A load would set this file aside and write defaults. That it keeps its bytes and no copy
    // appears shows that the preset is checked before the file is opened.
    write_file(file(), "not json");
    EXPECT_FALSE(results::record_coop_tournament_standings(paths, log, "expert", ordered_json::array({row("a", 5)})));
    EXPECT_EQ(results::get_coop_leaderboard_records(paths, log, "expert"), ordered_json::array());
    EXPECT_EQ(read_file(file()), "not json");
    EXPECT_FALSE(fs::exists(file().string() + ".invalid"));
}

}  // namespace test_leaderboard_file
