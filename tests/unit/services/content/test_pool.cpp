// Content lists read into pools: the CSV forms that spreadsheets and hand edits produce,
// the row normalisation, the merge of the "plus" delta, and the log lines users send us.
#include <gtest/gtest.h>

#include "core/log/logger.h"
#include "fixtures/game_folder.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "services/content/pool.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;
using quelvar::testing::LogCapture;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Rows become ID|ID_layout in pool order, so comparing the lists checks the order as well. A null
// or absent layout gives an empty right side, as in spa|.
std::vector<std::string> ids_of(const std::vector<content::WhitelistRow>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows)
        ids.push_back(content::row_text(row, "ID") + "|" + content::row_text(row, "ID_layout"));
    return ids;
}

// The rows below are filled by position against these seven columns, so track,t2,,l2,,, puts l2
// under ID_layout. Moving a column here changes the meaning of the rows built on it.
constexpr const char* kHeader = "Type,ID,Name,ID_layout,Author,version,Exclude\n";

// A row is dropped only for the exact text TRUE; other cases or added blanks keep it. Origin fills
// Author only when the Author key is missing, so an empty Author is left as it is.
TEST(ContentPoolNormalize, DropsExcludedRowsFillsAuthorAndCutsTheVersionPrefix) {
    struct Case {
        const char* label;
        ordered_json row;
        std::optional<ordered_json> expected;  // nothing: the row is dropped
    };
    // The version is trimmed only when a v or V prefix is cut: a padded v1.5 becomes 1.5, but a
    // padded 1.5 keeps its blanks. A lone v leaves an empty text, and null passes through
    // untouched.
    const std::vector<Case> cases = {
        {"not a record", ordered_json::array({"car"}), std::nullopt},
        {"excluded", {{"Type", "car"}, {"Exclude", "TRUE"}}, std::nullopt},
        {"exclude in lower case stays", {{"Exclude", "true"}}, ordered_json{{"Exclude", "true"}}},
        {"exclude title case stays", {{"Exclude", "True"}}, ordered_json{{"Exclude", "True"}}},
        {"exclude with a blank stays", {{"Exclude", " TRUE"}}, ordered_json{{"Exclude", " TRUE"}}},
        {"origin becomes author", {{"Origin", "Someone"}}, ordered_json{{"Origin", "Someone"}, {"Author", "Someone"}}},
        {"empty author kept over origin",
         {{"Author", ""}, {"Origin", "Someone"}},
         ordered_json{{"Author", ""}, {"Origin", "Someone"}}},
        {"v prefix", {{"version", "v3.1"}}, ordered_json{{"version", "3.1"}}},
        {"capital V and blank", {{"version", "V 2"}}, ordered_json{{"version", "2"}}},
        {"lone v", {{"version", "v"}}, ordered_json{{"version", ""}}},
        {"blanks kept without prefix", {{"version", " 1.5 "}}, ordered_json{{"version", " 1.5 "}}},
        {"blank before the prefix", {{"version", " v1.5 "}}, ordered_json{{"version", "1.5"}}},
        {"short row keeps its null", {{"version", nullptr}}, ordered_json{{"version", nullptr}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = content::_normalize_whitelist_row(c.row);
        // Stops the test when one side is empty and the other is not; the value is then compared
        // only for rows that are kept.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            // Key order counts in this comparison, so the origin case also fixes that Author is
            // added after the existing keys.
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

// Type must match car, track or weather exactly, so Car, CAR and a car with a leading blank are
// left out without an error. Blank lines are skipped, and a header may lack columns, as the list
// with only Type, ID and ID_layout shows.
TEST(ContentPoolLoad, ReadsTheCsvFormsOfSpreadsheetsAndHandEdits) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> cars;
        std::vector<std::string> tracks;
        std::vector<std::string> weather;
    };
    // If the byte-order mark were not removed, it would become part of the first column name and
    // no row would have a Type. The quoted row spans two lines of the file but is one record,
    // since a line break inside quotes belongs to the field.
    const std::vector<Case> cases = {
        {"header only", kHeader, {}, {}, {}},
        {"byte-order mark before the header",
         std::string("\xEF\xBB\xBF") + kHeader + "car,abc,A,,Kunos,,FALSE\n",
         {"abc|"},
         {},
         {}},
        {"types only exact",
         std::string(kHeader) + "Car,a,,,,,\n car,b,,,,,\nCAR,c,,,,,\ncar,d,,,,,\nboat,e,,,,,\n",
         {"d|"},
         {},
         {}},
        {"excluded rows left out",
         std::string(kHeader) + "track,spa,,,Kunos,,TRUE\ntrack,monza,,,Kunos,,true\n",
         {},
         {"monza|"},
         {}},
        {"quoted commas, quotes and line breaks",
         std::string(kHeader) + "car,\"a,b\",\"Name \"\"quoted\"\"\nsecond line\",,Kunos,,FALSE\r\n",
         {"a,b|"},
         {},
         {}},
        {"blank lines and CRLF",
         std::string("Type,ID,ID_layout\r\n\r\ntrack,ks_nordschleife,gp\r\n\r\nweather,3_clear,\r\n"),
         {},
         {"ks_nordschleife|gp"},
         {"3_clear|"}},
        {"rows keep file order per type",
         std::string(kHeader) + "track,t1,,,,,\ncar,c1,,,,,\ntrack,t2,,l2,,,\ncar,c2,,,,,\n",
         {"c1|", "c2|"},
         {"t1|", "t2|l2"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        write_file(dir / "list.csv", c.text);
        const auto load = content::load_whitelist_pool(dir / "list.csv");
        // Must come before the lines below, which read through load.pool.
        ASSERT_TRUE(load.ok()) << load.error;
        EXPECT_EQ(ids_of(load.pool->car), c.cars);
        EXPECT_EQ(ids_of(load.pool->track), c.tracks);
        EXPECT_EQ(ids_of(load.pool->weather), c.weather);
    }
}

// A column the row does not reach is stored as null, not as an empty text, so the key is there and
// a short row can be told from one with empty fields. row_text hides that difference.
TEST(ContentPoolLoad, ShortRowsLeaveColumnsEmptyAndExtraFieldsBelongToNoColumn) {
    TempDir dir;
    write_file(dir / "list.csv", "Type,ID,Name,Author,version\ncar,short\ncar,long,Long,Maker,v1,extra,more\n");
    const auto load = content::load_whitelist_pool(dir / "list.csv");
    ASSERT_TRUE(load.ok());
    ASSERT_EQ(load.pool->car.size(), 2u);
    const auto& short_row = load.pool->car[0];
    EXPECT_EQ(
        short_row,
        (ordered_json{{"Type", "car"}, {"ID", "short"}, {"Name", nullptr}, {"Author", nullptr}, {"version", nullptr}}));
    EXPECT_EQ(content::row_text(short_row, "Name"), "");
    const auto& long_row = load.pool->car[1];
    // Comparing the whole record proves that extra and more were not stored under any key. The
    // version 1 shows that loading also normalises the row.
    EXPECT_EQ(long_row,
              (ordered_json{{"Type", "car"}, {"ID", "long"}, {"Name", "Long"}, {"Author", "Maker"}, {"version", "1"}}));
}

// A missing list is not an error: the load succeeds with three empty pools and logs at info level.
// An empty path is handled the same way.
TEST(ContentPoolLoad, LogsWhatItLoadedAndWhatWasMissing) {
    TempDir dir;
    write_file(dir / "list.csv", std::string(kHeader) + "car,a,,,,,\ntrack,b,,,,,\ntrack,b,,x,,,\n");
    // Created before the first load, because the line count below relies on each of the three
    // calls logging exactly one line.
    LogCapture log;
    ASSERT_TRUE(content::load_whitelist_pool(dir / "list.csv").ok());
    const auto missing = content::load_whitelist_pool(dir / "absent.csv");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing.pool->car.empty() && missing.pool->track.empty() && missing.pool->weather.empty());
    ASSERT_TRUE(content::load_whitelist_pool("").ok());

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "content_service: load_whitelist_pool: loaded " + (dir / "list.csv").string() +
                                 " -> cars=1, tracks=2, weather=0");
    EXPECT_EQ(lines[1].text, "content_service: load_whitelist_pool: file missing or invalid path (" +
                                 (dir / "absent.csv").string() + ")");
    EXPECT_EQ(lines[2].text, "content_service: load_whitelist_pool: file missing or invalid path ()");
    for (const auto& line : lines) EXPECT_EQ(line.level, spdlog::level::info);
}

// The counterpart of the missing file: something exists at the path but cannot be read as a list,
// so the load fails with a message instead of giving an empty pool.
TEST(ContentPoolLoad, RefusesFilesThatExistButCannotBeRead) {
    struct Case {
        const char* label;
        // Builds the bad file or folder inside the case's own temporary folder and returns its
        // path.
        std::function<fs::path(const TempDir&)> make;
    };
    const std::vector<Case> cases = {
        {"not UTF-8",
         [](const TempDir& dir) {
             write_file(dir / "list.csv", std::string(kHeader) + "car,caf\xE9,,,,,\n");
             return dir / "list.csv";
         }},
        {"a folder", [](const TempDir& dir) { return quelvar::testing::make_dir(dir / "list.csv"); }},
        {"unterminated quote",
         [](const TempDir& dir) {
             // The quote never closes, so the field runs on to the end of the file. That has to be
             // an error, or the rows after it would silently become part of one ID.
             write_file(dir / "list.csv", std::string(kHeader) + "car,\"open,,,,,\n");
             return dir / "list.csv";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const fs::path path = c.make(dir);
        const auto load = content::load_whitelist_pool(path);
        EXPECT_FALSE(load.ok());
        EXPECT_FALSE(load.error.empty());
        // The merge refuses a broken base or delta the same way.
        EXPECT_FALSE(content::load_whitelist_pool_merged(path, dir / "absent.csv").ok());
        // An empty in-memory base leaves the delta as the only thing that can fail. In the call
        // before it the base is to blame, since an absent delta alone is accepted.
        EXPECT_FALSE(content::load_whitelist_pool_merged(content::WhitelistPool{}, path).ok());
    }
}

// Delta rows are compared by type, ID and layout, with ID and layout trimmed and lowered.
// Duplicates inside the base are not touched, which is why monza|gp stays in the results twice.
TEST(ContentPoolMerge, AddsNewDeltaRowsAndKeepsTheFirstOfEachKey) {
    const std::string base = std::string(kHeader) +
                             "car,abc,,,Kunos,,FALSE\n"
                             "track,spa,,,Kunos,,FALSE\n"
                             "track,monza,,gp,Kunos,,FALSE\n"
                             "track,monza,,gp,Kunos,,FALSE\n";
    struct Case {
        const char* label;
        std::string delta;
        std::vector<std::string> cars;
        std::vector<std::string> tracks;
        std::vector<std::string> weather;
        std::vector<std::string> errors;  // after "content_service: "
    };
    // The error line prints the key trimmed but in its own case, as in (track, Spa, ). Its wording
    // blames the base even when an earlier delta row took the key, as with dup and DUP. Excluded
    // rows and unknown types leave no error line, because they are dropped before keys are
    // compared.
    const std::vector<Case> cases = {
        {"new rows of every kind appended in delta order",
         std::string(kHeader) +
             "weather,sol_01,,,Sol,,FALSE\ncar,new_car,,,Modder,v2,FALSE\ntrack,new_track,,,Modder,,FALSE\n",
         {"abc|", "new_car|"},
         {"spa|", "monza|gp", "monza|gp", "new_track|"},
         {"sol_01|"},
         {}},
        {"base wins without regard to case and blanks",
         std::string(kHeader) + "track,Spa ,,,Modder,,FALSE\ncar, ABC,,,Modder,,FALSE\n",
         {"abc|"},
         {"spa|", "monza|gp", "monza|gp"},
         {},
         {"duplicate key (track, Spa, ) in delta DELTA ignored; base list wins",
          "duplicate key (car, ABC, ) in delta DELTA ignored; base list wins"}},
        {"first delta row wins over later ones",
         std::string(kHeader) + "car,dup,,,First,,FALSE\ncar,DUP,,,Second,,FALSE\n",
         {"abc|", "dup|"},
         {"spa|", "monza|gp", "monza|gp"},
         {},
         {"duplicate key (car, DUP, ) in delta DELTA ignored; base list wins"}},
        {"another layout of a base track is new",
         std::string(kHeader) + "track,monza,,GP,Modder,,FALSE\ntrack,monza,,junior,Modder,,FALSE\n",
         {"abc|"},
         {"spa|", "monza|gp", "monza|gp", "monza|junior"},
         {},
         {"duplicate key (track, monza, GP) in delta DELTA ignored; base list wins"}},
        {"excluded and unknown types are skipped silently",
         std::string(kHeader) + "car,off,,,Modder,,TRUE\nCar,odd,,,Modder,,FALSE\n",
         {"abc|"},
         {"spa|", "monza|gp", "monza|gp"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        write_file(dir / "base.csv", base);
        write_file(dir / "delta.csv", c.delta);
        LogCapture log;
        const auto merged = content::load_whitelist_pool_merged(dir / "base.csv", dir / "delta.csv");
        ASSERT_TRUE(merged.ok()) << merged.error;
        EXPECT_EQ(ids_of(merged.pool->car), c.cars);
        EXPECT_EQ(ids_of(merged.pool->track), c.tracks);
        EXPECT_EQ(ids_of(merged.pool->weather), c.weather);

        std::vector<std::string> errors;
        for (const auto& line : log.lines()) {
            // Other levels are skipped, since loading and merging also log info lines.
            if (line.level != spdlog::level::err) continue;
            std::string text = line.text.substr(std::string("content_service: ").size());
            // The temporary path changes between runs, so it is replaced by DELTA to let the
            // expected texts be fixed.
            const auto at = text.find((dir / "delta.csv").string());
            if (at != std::string::npos) text.replace(at, (dir / "delta.csv").string().size(), "DELTA");
            errors.push_back(text);
        }
        EXPECT_EQ(errors, c.errors);
        // For the first case this is 2 + 4 + 1 - 4 = 3 added rows. A change to the number of base
        // rows must be carried over to the 4.
        const std::size_t added = c.cars.size() + c.tracks.size() + c.weather.size() - 4;  // the base holds four rows
        // The merge summary has to be the last line logged, after any duplicate errors. Its counts
        // cover the merged pool, while the figure in brackets counts only rows taken from the
        // delta.
        EXPECT_EQ(log.texts().back(),
                  "content_service: load_whitelist_pool_merged: merged base=" + (dir / "base.csv").string() +
                      " + delta=" + (dir / "delta.csv").string() + " (+" + std::to_string(added) +
                      " rows) -> cars=" + std::to_string(c.cars.size()) +
                      ", tracks=" + std::to_string(c.tracks.size()) + ", weather=" + std::to_string(c.weather.size()));
    }
}

// Delta rows pass through the same normalisation as the base: Origin fills the missing Author, and
// V 1.4 loses its prefix and blank.
TEST(ContentPoolMerge, NormalisesDeltaRows) {
    TempDir dir;
    write_file(dir / "delta.csv", "Type,ID,Origin,version\ncar,a,Maker,V 1.4\n");
    const auto merged = content::load_whitelist_pool_merged(content::WhitelistPool{}, dir / "delta.csv");
    ASSERT_TRUE(merged.ok());
    ASSERT_EQ(merged.pool->car.size(), 1u);
    EXPECT_EQ(merged.pool->car[0]["Author"], "Maker");
    EXPECT_EQ(merged.pool->car[0]["version"], "1.4");
}

// A missing delta is logged as an error, unlike a missing list in a plain load, but the merge
// still succeeds with the base rows.
TEST(ContentPoolMerge, MissingDeltaGivesTheBaseWithAnErrorLineAndNoMergeLine) {
    TempDir dir;
    content::WhitelistPool base;
    base.car.push_back({{"Type", "car"}, {"ID", "a"}});
    LogCapture log;
    const auto merged = content::load_whitelist_pool_merged(base, dir / "absent.csv");
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(ids_of(merged.pool->car), std::vector<std::string>{"a|"});
    const auto lines = log.lines();
    // One line in total means that neither the info line for a missing list nor the merge summary
    // is written here.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::err);
    EXPECT_EQ(lines[0].text,
              "content_service: load_whitelist_pool_merged delta missing (" + (dir / "absent.csv").string() + ")");
}

// The merge has to work on a copy: the result holds a and b while the caller's pool still has one
// row. With no path to show, the log names the base <in-memory pool>.
TEST(ContentPoolMerge, LeavesAPoolGivenAsBaseUnchanged) {
    TempDir dir;
    write_file(dir / "delta.csv", std::string(kHeader) + "car,b,,,Modder,,FALSE\n");
    content::WhitelistPool base;
    base.car.push_back({{"Type", "car"}, {"ID", "a"}});
    LogCapture log;
    const auto merged = content::load_whitelist_pool_merged(base, dir / "delta.csv");
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(ids_of(merged.pool->car), (std::vector<std::string>{"a|", "b|"}));
    EXPECT_EQ(base.car.size(), 1u);
    EXPECT_NE(log.texts().back().find("merged base=<in-memory pool> + delta="), std::string::npos);
}

// A missing base counts as empty, so the delta supplies the whole result. Its rows are still
// checked against each other: A is dropped as a repeat of a, and b is kept.
TEST(ContentPoolMerge, MissingBaseFileGivesTheDeltaRowsUnderThePathLabel) {
    TempDir dir;
    write_file(dir / "delta.csv", std::string(kHeader) + "car,a,,,M,,FALSE\ncar,A,,,M,,FALSE\ncar,b,,,M,,FALSE\n");
    LogCapture log;
    const auto merged = content::load_whitelist_pool_merged(dir / "absent.csv", dir / "delta.csv");
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(ids_of(merged.pool->car), (std::vector<std::string>{"a|", "b|"}));
    // The summary names the path that was asked for, even though no file was there.
    EXPECT_NE(log.texts().back().find("merged base=" + (dir / "absent.csv").string() + " + delta="), std::string::npos);
}

// Ties the fixture's CSV writer to the loader, so that other tests can rely on lists built this
// way being readable.
TEST(ContentPoolLoad, ReadsTheListsTheFixtureWrites) {
    TempDir dir;
    quelvar::testing::GameFolder game(dir / "ac");
    const auto install = quelvar::testing::build_small_install(game);
    write_file(dir / "list.csv", quelvar::testing::list_csv(install.rows));
    const auto load = content::load_whitelist_pool(dir / "list.csv");
    ASSERT_TRUE(load.ok());
    EXPECT_EQ(load.pool->car.size(), 4u);
    EXPECT_EQ(load.pool->track.size(), 6u);
    EXPECT_EQ(load.pool->weather.size(), 6u);
    // The indexes follow the order in which build_small_install adds its rows; adding or moving
    // rows there shifts them and the counts above.
    EXPECT_EQ(load.pool->car[2]["version"], "1.2");
    // A name outside ASCII must come through writing and reading unchanged.
    EXPECT_EQ(load.pool->weather[4]["Name"], "Туман");
}

}  // namespace
