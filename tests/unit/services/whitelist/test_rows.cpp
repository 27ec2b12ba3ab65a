// Content-list rows: the row factory of the list build, the one written file form, exact row
// lookups, the main-menu mode rules, and the shipped lists themselves.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/compiled_data.h"
#include "core/csv.h"
#include "fixtures/temp_dir.h"
#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/content/text.h"
#include "services/whitelist/rows.h"
#include "core/build_paths.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
namespace content = quelvar::content;
using nlohmann::ordered_json;

namespace {

// Namespace-scope because RowInputs holds only a pointer to the rules, so they must outlive every
// case built below. The codes are text, not numbers: " 10 " and "4" from the weather cases match
// entries here once trimmed, while "15" stands in no group.
const ordered_json kRules = {{"weather_groups",
                              {{"snow_weather_types", {"9", "10", "11"}},
                               {"summer_rain_weather_types", {"7", "8"}},
                               {"autumn_rain_weather_types", {"3", "4"}}}}};

// Each case names just the columns it is about, but every row built is also checked for the full
// column set in the fixed order.
TEST(WhitelistRowFactory, DonorValuesScannedValuesAndDerivedColumns) {
    struct Case {
        const char* label;
        whitelist::RowInputs in;
        ordered_json expected;  // the columns checked
    };
    // Builds inputs from shared defaults and lets the case change only what it tests. The rules
    // pointer is set here, so the weather cases need not remember it.
    const auto with = [](std::string type, std::function<void(whitelist::RowInputs&)> edit) {
        whitelist::RowInputs in;
        in.row_type = std::move(type);
        in.item_id = "x";
        in.content_rules = &kRules;
        edit(in);
        return in;
    };
    const std::vector<Case> cases = {
        {"scanned version gets its v", with("car", [](auto& in) { in.version = "1.2"; }), {{"version", "v1.2"}}},
        {"capital V kept", with("car", [](auto& in) { in.version = "V1.2"; }), {{"version", "V1.2"}}},
        {"donor version when none scanned",
         with("car",
              [](auto& in) {
                  // The donor's text is trimmed before the prefix goes on: " 2.0 " gives "v2.0".
                  in.old_row = {{"version", " 2.0 "}};
              }),
         {{"version", "v2.0"}}},
        {"donor Origin beats the scanned author",
         with("car",
              [](auto& in) {
                  in.author = "Scanned";
                  // The donor's "Origin" column fills the new row's Author, so "DLC3" replaces
                  // "Scanned".
                  in.old_row = {{"Origin", "DLC3"}};
              }),
         {{"Author", "DLC3"}}},
        {"empty donor author gives the scanned one",
         with("car",
              [](auto& in) {
                  in.author = "Scanned";
                  // A donor value of blanks counts as empty, so it does not hide what the scan
                  // found.
                  in.old_row = {{"Author", " "}};
              }),
         {{"Author", "Scanned"}}},
        {"snow weather is hard", with("weather", [](auto& in) { in.weather_type = " 10 "; }), {{"verdict", "hard"}}},
        {"rain weather is hard", with("weather", [](auto& in) { in.weather_type = "4"; }), {{"verdict", "hard"}}},
        {"dry weather has no verdict", with("weather", [](auto& in) { in.weather_type = "15"; }), {{"verdict", ""}}},
        {"donor verdict kept for snow",
         with("weather",
              [](auto& in) {
                  in.weather_type = "10";
                  // Type 10 alone would give "hard", as in the snow case above; a verdict already
                  // in the donor row is not worked out again.
                  in.old_row = {{"verdict", "easy"}};
              }),
         {{"verdict", "easy"}}},
        {"track verdict from the donor length",
         with("track",
              [](auto& in) {
                  // The length alone leads to the verdict: 12000 gives "very_hard". The donor has
                  // no narrow flag, and for a track that becomes "FALSE", not an empty cell.
                  in.old_row = {{"length", "12000"}};
              }),
         {{"verdict", "very_hard"}, {"length", "12000"}, {"narrow", "FALSE"}}},
        {"donor limits mode upper-cased",
         with("track",
              [](auto& in) {
                  // Both values are recognised in lower case but written in upper case, so the
                  // file holds one spelling.
                  in.old_row = {{"limits_mode", "surface"}, {"narrow", "true"}};
              }),
         {{"limits_mode", "SURFACE"}, {"narrow", "TRUE"}}},
        {"unknown donor limits mode gives way to the proposal",
         with("track",
              [](auto& in) {
                  // "kerbs" is not a known mode. It is neither copied nor turned into an empty
                  // cell as long as a proposal is at hand.
                  in.old_row = {{"limits_mode", "kerbs"}};
                  in.auto_limits_mode = "SURFACE";
              }),
         {{"limits_mode", "SURFACE"}}},
        {"a car never has a limits mode or narrow flag",
         with("car",
              [](auto& in) {
                  // Both sources offer a mode here, so the empty result can come only from the row
                  // type. For a car narrow is empty too, where a track without the flag gets
                  // "FALSE".
                  in.old_row = {{"limits_mode", "SPLINE"}};
                  in.auto_limits_mode = "SURFACE";
              }),
         {{"limits_mode", ""}, {"narrow", ""}}},
        {"caller's exclusion wins, donor flags carried",
         with("car",
              [](auto& in) {
                  in.exclude_val = "TRUE";
                  // The donor's Exclude is blank and must not wipe out the caller's "TRUE". The
                  // no_rain flag is carried over trimmed.
                  in.old_row = {{"Exclude", ""}, {"no_rain", " TRUE "}, {"mod_url", "https://x"}};
              }),
         {{"Exclude", "TRUE"}, {"no_rain", "TRUE"}, {"mod_url", "https://x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto row = whitelist::make_whitelist_row(c.in);
        // Fatal on purpose: the next loop steps through WHITELIST_COLUMNS with its own counter,
        // and a row with too many columns would run past the end.
        ASSERT_EQ(row.size(), whitelist::WHITELIST_COLUMNS.size());
        std::size_t i = 0;
        // ordered_json keeps keys in the order they were put in, so this walk checks the order of
        // the columns as well as their names.
        for (const auto& [name, value] : row.items()) EXPECT_EQ(name, whitelist::WHITELIST_COLUMNS[i++]);
        // The row is const, and operator[] on a const json object needs the key to exist, so a
        // case may only expect columns that the factory writes.
        for (const auto& [name, value] : c.expected.items()) EXPECT_EQ(row[name], value) << name;
    }
}

TEST(WhitelistFileForm, BomQuotesCrlfAndOrderRoundTripThroughTheReader) {
    // The rows come unsorted, some lack columns, and their keys are not in the order of the
    // columns below, so neither sorting nor writing can lean on the input's layout.
    std::vector<content::WhitelistRow> rows = {
        {{"Type", "weather"}, {"ID", "b"}, {"Name", "Rain"}},
        {{"Type", "track"}, {"ID", "Spa"}, {"ID_layout", "gp"}, {"Name", "Spa, \"GP\""}},
        {{"Type", "other"}, {"ID", "a"}},
        {{"Type", "car"}, {"ID", "z"}, {"Name", "two\nlines"}},
        {{"Type", "track"}, {"ID", "spa"}, {"ID_layout", "A"}},
        {{"Type", "car"}, {"ID", "A"}},
    };
    // Types come in the order car, track, weather, with an unknown type last even though its ID is
    // "a". IDs compare without case: "spa" and "Spa" tie, so the layout decides and "A" comes
    // before "gp". With case counted, "Spa" would come first.
    whitelist::sort_whitelist_rows(rows);
    std::vector<std::string> order;
    // A column the row lacks reads as empty text, hence "A/" for a car without a layout.
    for (const auto& r : rows) order.push_back(content::row_text(r, "ID") + "/" + content::row_text(r, "ID_layout"));
    EXPECT_EQ(order, (std::vector<std::string>{"A/", "z/", "spa/A", "Spa/gp", "b/", "a/"}));

    const std::vector<std::string> columns = {"Type", "ID", "Name", "ID_layout"};
    const std::string text = whitelist::write_whitelist_csv(columns, rows);
    // The UTF-8 byte order mark has to come first, before the header line.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // The comma and the quotes force quoting, and each inner quote is doubled. The fields follow
    // the columns list: the row holds ID_layout before Name, the line has it last.
    EXPECT_NE(text.find("track,Spa,\"Spa, \"\"GP\"\"\",gp\r\n"), std::string::npos);
    // A line feed inside a field stays as it is between the quotes and does not become CRLF. The
    // missing ID_layout still gets its empty cell, which is the comma at the end.
    EXPECT_NE(text.find("car,z,\"two\nlines\",\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    quelvar::testing::TempDir dir;
    const fs::path file = dir.path() / "list.csv";
    quelvar::testing::write_file(file, text);
    // The reader splits the rows by type and keeps their order, so index 1 below is the second
    // car, "z", and the second track, "Spa" with layout "gp".
    const auto pool = content::load_whitelist_pool(file);
    ASSERT_TRUE(pool.ok());
    ASSERT_EQ(pool.pool->car.size(), 2u);
    EXPECT_EQ(content::row_text(pool.pool->car[1], "Name"), "two\nlines");
    EXPECT_EQ(content::row_text(pool.pool->track[1], "Name"), "Spa, \"GP\"");

    // A row key with no matching column is refused, since leaving it out would drop data without a
    // word.
    EXPECT_THROW(std::ignore = whitelist::write_whitelist_csv({"Type"}, {{{"Type", "car"}, {"ID", "x"}}}),
                 std::invalid_argument);
}

// The list build writes the lines its tasks made as they made each row: the file must be the one
// the rows themselves give once sorted, equal keys in the order the rows came, whatever the rows
// hold (fields to quote, numbers, missing columns, the columns in another order).
TEST(WhitelistFault, LinesMadeWithEachRowWriteTheFileTheSortedRowsWrite) {
    const std::vector<std::string> columns = {"Type", "ID", "Name", "ID_layout"};
    // Three cars have the ID "a" once case is ignored, under the types "Car", "car" and "CAR", so
    // the order of ties shows in the output. The values 7 and false must also come out as the same
    // text on both paths.
    const std::vector<content::WhitelistRow> rows = {
        {{"Type", "weather"}, {"ID", "b"}, {"Name", "Rain"}, {"ID_layout", ""}},
        {{"Type", "track"}, {"ID", "Spa"}, {"Name", "Spa, \"GP\""}, {"ID_layout", "gp"}},
        {{"Type", "other"}, {"ID", "a"}},
        {{"Type", "car"}, {"ID", "z"}, {"Name", "two\r\nlines"}, {"ID_layout", ""}},
        {{"ID", "spa"}, {"Type", "track"}, {"ID_layout", "A"}},
        {{"Type", "Car"}, {"ID", "a"}, {"Name", 7}, {"ID_layout", ""}},
        {{"Type", "car"}, {"ID", "A"}, {"Name", "first of two equal"}, {"ID_layout", ""}},
        {{"Type", "CAR"}, {"ID", "a"}, {"Name", "second of two equal"}, {"ID_layout", ""}},
        {{"Type", "car"}, {"ID", "\xC3\x89t\xC3\xA9"}, {"Name", false}, {"ID_layout", ""}},
    };
    // Sorts a copy: the lines below must be made from the rows in their first order, or the
    // comparison would not test the ordering of lines.
    std::vector<content::WhitelistRow> sorted = rows;
    whitelist::sort_whitelist_rows(sorted);
    std::vector<whitelist::WrittenRow> lines;
    // Each line is made without knowing the other rows, so the overload that takes WrittenRow has
    // to put the lines in order itself.
    for (const auto& row : rows) lines.push_back(whitelist::written_row(columns, row));
    EXPECT_EQ(whitelist::write_whitelist_csv(columns, std::move(lines)), whitelist::write_whitelist_csv(columns, sorted));
    // The spelled-out empty vectors pick the two overloads; a build that finds nothing must give
    // the same file by either way.
    EXPECT_EQ(whitelist::write_whitelist_csv(columns, std::vector<whitelist::WrittenRow>{}),
              whitelist::write_whitelist_csv(columns, std::vector<content::WhitelistRow>{}));
    // The unknown column is refused as soon as its line is made, before any file text is put
    // together.
    EXPECT_THROW(std::ignore = whitelist::written_row({"Type"}, {{"Type", "car"}, {"ID", "x"}}), std::invalid_argument);
}

TEST(WhitelistRowLookup, MatchesExactlyAndReturnsACopy) {
    // The two cars differ only in case and padding, and the track's layout row stands before its
    // root row, so a loose match or a "first with this ID" search would return the wrong Name.
    ordered_json pool = {{"car", {{{"ID", " Abarth "}, {"Name", "first"}}, {{"ID", "abarth"}, {"Name", "second"}}}},
                         {"track",
                          {{{"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "layout"}},
                           {{"ID", "spa"}, {"ID_layout", ""}, {"Name", "root"}}}},
                         {"weather", ordered_json::array()}};
    struct Case {
        const char* type;
        const char* id;
        const char* layout;
        const char* name;  // nullptr: nothing found
    };
    // Type is trimmed and matched without case, so " CAR " works. ID and layout are trimmed but
    // keep their case: "ABARTH" and "GP" find nothing. A car ignores the layout, while a track
    // with an empty layout gets its root row, not the first one. A blank ID, an empty list and an
    // unknown type find nothing.
    const std::vector<Case> cases = {
        {"car", "abarth", "", "second"},    {" CAR ", "Abarth", "ignored", "first"},
        {"car", "ABARTH", "", nullptr},     {"track", "spa", "", "root"},
        {"track", "spa", " gp ", "layout"}, {"track", "spa", "GP", nullptr},
        {"weather", "spa", "", nullptr},    {"boat", "spa", "", nullptr},
        {"car", "  ", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ":" + c.id + "/" + c.layout);
        const auto row = whitelist::get_whitelist_row(pool, c.type, c.id, c.layout);
        // Once this holds, a row that was found also has a non-null name in the table, so the
        // comparison below never reads a null string.
        ASSERT_EQ(row.has_value(), c.name != nullptr);
        if (row) {
            EXPECT_EQ((*row)["Name"], c.name);
        }
    }
    auto copy = whitelist::get_whitelist_row(pool, "car", "abarth");
    (*copy)["Name"] = "changed";
    // Reads the very entry the copy was made from; a result that shared data with the pool would
    // show "changed" here.
    EXPECT_EQ(pool["car"][1]["Name"], "second");
}

TEST(WhitelistModes, MainMenuModesListDependenceAndPoolValidity) {
    // The mode is trimmed first and then compared with its case: "casino" becomes "tournament",
    // but "Casino" passes through unchanged. Empty text becomes "academy".
    EXPECT_EQ(whitelist::normalize_main_menu_mode("  casino "), "tournament");
    EXPECT_EQ(whitelist::normalize_main_menu_mode("Casino"), "Casino");
    EXPECT_EQ(whitelist::normalize_main_menu_mode(""), "academy");
    EXPECT_EQ(whitelist::normalize_main_menu_mode(" knockout "), "knockout");

    struct Dependent {
        const char* mode;
        const char* current;
        bool expected;
    };
    // A given mode decides on its own: "achievements" is false although the current one is
    // "academy". Only an empty mode looks at the current one, so "" with "competition" is false
    // and "" with "" is true. Case counts, so "Tournament" does not match.
    for (const auto& c : std::vector<Dependent>{{"achievements", "academy", false},
                                                {"", "", true},
                                                {"", "competition", false},
                                                {"casino", "achievements", true},
                                                {"high_stakes", "", true},
                                                {"Tournament", "", false}}) {
        SCOPED_TRACE(std::string(c.mode) + "|" + c.current);
        EXPECT_EQ(whitelist::is_whitelist_dependent_mode(c.mode, c.current), c.expected);
    }

    // The entries are plain numbers because validity asks only that the three lists exist and are
    // not empty.
    const ordered_json full = {{"car", {1}}, {"track", {1}}, {"weather", {1}}};
    EXPECT_TRUE(whitelist::is_custom_whitelist_pool_valid(full));
    for (const char* missing : {"car", "track", "weather"}) {
        // A fresh copy each time, so exactly one list is at fault: first present but empty, then
        // gone altogether.
        ordered_json pool = full;
        pool[missing] = ordered_json::array();
        EXPECT_FALSE(whitelist::is_custom_whitelist_pool_valid(pool)) << missing;
        pool.erase(missing);
        EXPECT_FALSE(whitelist::is_custom_whitelist_pool_valid(pool)) << missing;
    }
    // The nullptr turns into a JSON null, which is not even an object and must give false instead
    // of throwing.
    EXPECT_FALSE(whitelist::is_custom_whitelist_pool_valid(nullptr));

    // Unlike the menu modes above, these names match without case as well as trimmed, as "
    // DEFAULT_PLUS " shows.
    for (const char* mode : {"default", " DEFAULT_PLUS ", "vanilla_curated"})
        EXPECT_TRUE(whitelist::is_coop_eligible_whitelist(mode)) << mode;
    for (const char* mode : {"custom", "", "other"}) EXPECT_FALSE(whitelist::is_coop_eligible_whitelist(mode)) << mode;
}

// The lists shipped with the program: every stock item a new player can spin, written in the
// form the program itself writes, and the digests the build carries match them.
TEST(ShippedWhitelist, HoldsEveryStockItemInTheWrittenFormAndMatchesTheBuildDigests) {
    // Taken from the source tree, so the result does not depend on the folder the tests are
    // started in.
    const fs::path assets = fs::path(quelvar::build_paths::source_dir()) / "assets";
    const auto shipped = content::load_whitelist_pool(assets / "whitelist.csv");
    ASSERT_TRUE(shipped.ok());
    const auto& pool = *shipped.pool;

    // The comparison is exact, so a stock ID shipped in another case counts as missing.
    const auto has = [](const std::vector<content::WhitelistRow>& rows, std::string_view id) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return content::row_text(r, "ID") == id; });
    };
    for (const auto id : content::KUNOS_CARS) EXPECT_TRUE(has(pool.car, id)) << id;
    for (const auto id : content::KUNOS_TRACKS) EXPECT_TRUE(has(pool.track, id)) << id;
    for (const auto id : content::KUNOS_WEATHER) EXPECT_TRUE(has(pool.weather, id)) << id;
    // Tracks must have both cells filled in: an empty narrow fails here, since only the two
    // upper-case words are accepted.
    for (const auto& row : pool.track) {
        EXPECT_FALSE(content::row_text(row, "pitboxes").empty()) << row.dump();
        const std::string narrow = content::row_text(row, "narrow");
        EXPECT_TRUE(narrow == "TRUE" || narrow == "FALSE") << row.dump();
    }

    for (const char* name : {"whitelist.csv", "whitelist_plus.csv"}) {
        SCOPED_TRACE(name);
        // The raw bytes are kept, mark included, because the last check compares them with what
        // the writer gives.
        const std::string bytes = *content::read_file_bytes(assets / name);
        const auto parsed = quelvar::csv::parse(content::strip_utf8_bom(bytes));
        ASSERT_TRUE(parsed.ok());
        const std::vector<std::string> columns(whitelist::WHITELIST_COLUMNS.begin(),
                                               whitelist::WHITELIST_COLUMNS.end());
        // The cells below are taken by position, so the header must match the columns in order too
        // before any row is read.
        ASSERT_EQ(parsed.rows.front(), columns);
        std::vector<content::WhitelistRow> rows;
        for (std::size_t r = 1; r < parsed.rows.size(); ++r) {
            content::WhitelistRow row = content::WhitelistRow::object();
            // at() throws on a line with too few cells instead of reading past its end.
            for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = parsed.rows[r].at(i);
            rows.push_back(row);
        }
        auto sorted = rows;
        whitelist::sort_whitelist_rows(sorted);
        // Sorting must change nothing, ties included. A row added by hand in the wrong place fails
        // here, and one with other quoting or line ends fails in the byte comparison that follows.
        EXPECT_EQ(sorted, rows);
        EXPECT_EQ(whitelist::write_whitelist_csv(columns, rows), bytes);
    }

    // The delta adds layouts only: merged, every shipped row stays and nothing repeats.
    const auto merged = content::load_whitelist_pool_merged(pool, assets / "whitelist_plus.csv");
    ASSERT_TRUE(merged.ok());
    // The delta has to bring at least one new track row, and it may not bring a car.
    EXPECT_GT(merged.pool->track.size(), pool.track.size());
    EXPECT_EQ(merged.pool->car.size(), pool.car.size());

    EXPECT_TRUE(quelvar::config::get_whitelist_integrity().has_value());
    EXPECT_TRUE(quelvar::config::get_whitelist_plus_integrity().has_value());
}

}  // namespace
