// Issue records as the missing-content dialog shows them, and version comparison.
#include <gtest/gtest.h>

#include "config/constants.h"
#include "services/content/issues.h"

namespace content = quelvar::content;
using content::ContentIssueRecord;
using content::ordered_json;
using quelvar::config::DLC_LABELS;

namespace {

// Leaves expected_version and the layout field at their defaults, so a case that needs them sets
// them on the returned record. The parameter order is not the member order: mod_url comes right
// after the installed version here, while the struct has expected_version in between.
ContentIssueRecord record(std::string type, std::string id, std::string name, std::string author, std::string issue,
                          std::string installed = "", std::string mod_url = "") {
    ContentIssueRecord r;
    r.type = std::move(type);
    r.id = std::move(id);
    r.name = std::move(name);
    r.author = std::move(author);
    r.issue = std::move(issue);
    r.installed_version = std::move(installed);
    r.mod_url = std::move(mod_url);
    return r;
}

TEST(ContentIssueRecord, TakesItsFieldsFromTheRowAndTheArguments) {
    // The row's values are padded with blanks so that a field copied without trimming fails the
    // comparison below. The author is read from the Origin column.
    const ordered_json row = {{"ID", " mod_gt3 "},  {"Name", " Mod GT3 "},      {"Origin", " Maker "},
                              {"version", " 1.2 "}, {"mod_url", " https://x "}, {"ID_layout", " gp "}};
    const auto missing = content::build_content_issue_record("car", row, "missing", DLC_LABELS);
    // Positional initialisation: the sixth value is the installed version, the seventh the
    // expected version, then the URL and the layout. Changing the member order in the struct would
    // shift these values. With no version arguments, the row's version becomes the installed one
    // and the expected version stays empty.
    EXPECT_EQ(missing,
              (ContentIssueRecord{"car", "mod_gt3", "Mod GT3", "Maker", "missing", "1.2", "", "https://x", "gp"}));

    // Explicit arguments win over the row: " 1.0 " replaces the row's 1.2 as installed version and
    // "Override" replaces "Mod GT3". The version arguments are trimmed like the columns.
    const auto outdated =
        content::build_content_issue_record("car", row, "version_mismatch", DLC_LABELS, " 1.3 ", " 1.0 ", "Override");
    EXPECT_EQ(outdated.expected_version, "1.3");
    EXPECT_EQ(outdated.installed_version, "1.0");
    EXPECT_EQ(outdated.name, "Override");

    struct NameCase {
        const char* label;
        ordered_json row;
        const char* name;
    };
    // A name that is absent, blank or JSON null falls back to the trimmed ID, and an empty row
    // gives an empty name instead of an error. The ID is used as it stands: "spa" is not
    // capitalised, even though these records are built as tracks.
    const std::vector<NameCase> names = {
        {"no Name column", {{"ID", " spa "}}, "spa"},
        {"blank Name", {{"ID", "spa"}, {"Name", "   "}}, "spa"},
        {"short row", {{"ID", "spa"}, {"Name", nullptr}}, "spa"},
        {"nothing at all", ordered_json::object(), ""},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.label);
        const auto r = content::build_content_issue_record("track", c.row, "missing", DLC_LABELS);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.expected_version, "");
    }
}

TEST(ContentIssueRecord, NamesTracksWithoutANameAfterTheirId) {
    struct Case {
        ordered_json row;
        const char* name;
    };
    // A lower-case "ks_" prefix is dropped, underscores become blanks, and each letter that
    // follows a non-letter is capitalised, hence "O'Brien" and "3Rd". "KS_foo" keeps its prefix
    // because the match is case-sensitive. When nothing but underscores would remain, as with
    // "ks___", the raw ID is returned so the name is never blank. The Cyrillic case fails if
    // capitalising only handles ASCII. A Name column, once trimmed, takes precedence over all of
    // this.
    const std::vector<Case> cases = {
        {{{"ID", "ks_nordschleife"}}, "Nordschleife"},
        {{{"ID", "ks_red_bull_ring"}}, "Red Bull Ring"},
        {{{"ID", "KS_foo"}}, "Ks Foo"},
        {{{"ID", "monza_1966"}}, "Monza 1966"},
        {{{"ID", "o'brien_park"}}, "O'Brien Park"},
        {{{"ID", "3rd_circuit"}}, "3Rd Circuit"},
        {{{"ID", "ks_"}}, "ks_"},
        {{{"ID", "ks___"}}, "ks___"},
        {{{"ID", "трасса_один"}}, "Трасса Один"},
        {{{"ID", "ks_spa"}, {"Name", " Spa "}}, "Spa"},
        {ordered_json::object(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.dump());
        EXPECT_EQ(content::get_generic_track_issue_name(c.row), c.name);
    }
}

TEST(ContentIssueRecord, ClassifiesPriorityDlcAndSolWeather) {
    struct Case {
        ContentIssueRecord issue;
        int priority;
        bool dlc;
        bool sol;
    };
    // A lower number is more serious: missing is 0, version_mismatch is 1, and an empty or unknown
    // issue is 99. Issue, author and type are trimmed but compared with case, so "Missing" ranks
    // 99, "dlc4" is no DLC and "Weather" is no weather. The Sol check ignores case in the ID and
    // the name, but applies to the weather type only.
    const std::vector<Case> cases = {
        {record("car", "a", "A", "DLC4", "missing"), 0, true, false},
        {record("car", "a", "A", " DLC4 ", " missing "), 0, true, false},
        {record("car", "a", "A", "dlc4", "Missing"), 99, false, false},
        {record("car", "a", "A", "Kunos", "version_mismatch"), 1, false, false},
        {record("car", "a", "A", "Kunos", ""), 99, false, false},
        {record("weather", "Sol_01_clear", "Clear", "Peter", "missing"), 0, false, true},
        {record("weather", "clear", "Clear (SOL)", "Peter", "missing"), 0, false, true},
        {record(" weather ", "sol_01", "x", "Peter", "missing"), 0, false, true},
        {record("Weather", "sol_01", "x", "Peter", "missing"), 0, false, false},
        {record("car", "sol_01", "x", "Peter", "missing"), 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issue.type + "/" + c.issue.id + "/" + c.issue.issue + "/" + c.issue.author);
        EXPECT_EQ(content::get_content_issue_priority(c.issue), c.priority);
        EXPECT_EQ(content::is_dlc_content_issue(c.issue, DLC_LABELS), c.dlc);
        EXPECT_EQ(content::is_sol_weather_issue(c.issue), c.sol);
    }
}

TEST(ContentIssueMerge, KeepsTheMoreSeriousIssueAndFillsItsGaps) {
    struct Case {
        const char* label;
        ContentIssueRecord existing;
        ContentIssueRecord candidate;
        ContentIssueRecord expected;
    };
    // The same item seen as outdated. This record holds the versions and the URL that the bare
    // missing record lacks.
    auto outdated = record("car", "c", "Car", "Maker", "version_mismatch", "1.0", "https://x");
    outdated.expected_version = "1.2";
    // The expected merge result: the issue comes from the missing record, while both versions and
    // the URL are taken over from the outdated one.
    auto missing_filled = record("car", "c", "Car", "Maker", "missing", "1.0", "https://x");
    missing_filled.expected_version = "1.2";
    // The lower priority number wins whichever side it is on, and a tie goes to the existing
    // record. The loser only fills empty fields: in the tie case installed version 1.0 stays and
    // just the URL is taken. Two fields can be replaced although they are filled: Kunos gives way
    // to a DLC label from the loser, and a missing track takes the shorter trimmed name, so " Ring
    // " replaces "Ring Grand Prix Layout".
    const std::vector<Case> cases = {
        {"missing wins over outdated and takes its versions", outdated, record("car", "c", "Car", "Maker", "missing"),
         missing_filled},
        {"equal priority keeps the existing record", record("car", "c", "First", "Maker", "version_mismatch", "1.0"),
         record("car", "c", "Second", "Maker", "version_mismatch", "0.9", "https://y"),
         record("car", "c", "First", "Maker", "version_mismatch", "1.0", "https://y")},
        {"a DLC label replaces Kunos on the winner", record("car", "c", "Car", "DLC4", "version_mismatch"),
         record("car", "c", "Car", "Kunos", "missing"), record("car", "c", "Car", "DLC4", "missing")},
        {"the winner's DLC label stays", record("car", "c", "Car", "DLC4", "missing"),
         record("car", "c", "Car", "Kunos", "missing"), record("car", "c", "Car", "DLC4", "missing")},
        {"an empty name is filled", record("car", "c", "", "Maker", "missing"),
         record("car", "c", "Car", "Maker", "missing"), record("car", "c", "Car", "Maker", "missing")},
        {"a missing track shows under its shortest layout name",
         record("track", "t", "Ring Grand Prix Layout", "Maker", "missing"),
         record("track", "t", " Ring ", "Maker", "missing"), record("track", "t", "Ring", "Maker", "missing")},
        {"a longer layout name does not replace a shorter one", record("track", "t", "Ring", "Maker", "missing"),
         record("track", "t", "Ring Grand Prix", "Maker", "missing"), record("track", "t", "Ring", "Maker", "missing")},
        {"outdated tracks keep the winner's name", record("track", "t", "Ring Grand Prix", "Maker", "version_mismatch"),
         record("track", "t", "Ring", "Maker", "version_mismatch"),
         record("track", "t", "Ring Grand Prix", "Maker", "version_mismatch")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Compares whole records, so a merge that disturbs an unrelated field fails too.
        EXPECT_EQ(content::merge_content_issue_records(c.existing, c.candidate, DLC_LABELS), c.expected);
    }
}

TEST(ContentIssueMerge, DeduplicatesPerItemAndSortsForDisplay) {
    // Nine records for seven items: "t" appears twice and "abc" twice, with "ABC" in between, so
    // merging must not depend on duplicates being adjacent.
    const std::vector<ContentIssueRecord> scan = {
        record("weather", "w", "Fog", "Maker", "missing"),
        record("track", "t", "Ring Grand Prix", "Maker", "missing"),
        record("car", "abc", "Zeta", "Maker", "version_mismatch", "1.0"),
        record("car", "ABC", "Zeta", "Maker", "missing"),
        record("track", "t", "Ring", "Maker", "missing"),
        record("car", "abc", "Zeta", "Maker", "missing"),
        record("car", "dlc", "alpha", "DLC2", "missing"),
        record("car", "kunos", "Alpha", "Kunos", "missing"),
        record("car", "mod", "Alpha", "Aardvark", "missing"),
    };
    const auto issues = content::get_deduplicated_content_issues(scan, DLC_LABELS);
    std::vector<std::string> order;
    for (const auto& i : issues) order.push_back(i.type + ":" + i.id + ":" + i.name + ":" + i.issue);
    // Records with equal sort keys keep the order of the scan. That is why "abc" precedes "ABC",
    // although a plain byte comparison of the IDs would put the capitals first.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "car:mod:Alpha:missing",  // (car, alpha, aardvark)
                         "car:dlc:alpha:missing",  // (car, alpha, kunos): the DLC sorts as stock, first seen first
                         "car:kunos:Alpha:missing",
                         "car:abc:Zeta:missing",  // merged, missing won
                         "car:ABC:Zeta:missing",  // ids differing in case stay apart
                         "track:t:Ring:missing",
                         "weather:w:Fog:missing",
                     }));
    // Index 3 is the merged "abc". Its version comes from the outdated record, although the later
    // missing record decided the issue.
    EXPECT_EQ(issues[3].installed_version, "1.0");
    EXPECT_TRUE(content::get_deduplicated_content_issues({}, DLC_LABELS).empty());
}

TEST(ContentVersion, SplitsVersionTextsIntoNumbers) {
    using Parts = std::vector<std::string>;
    struct Case {
        const char* text;
        Parts parts;
    };
    // Leading v's are dropped, the rest is split at the dots, and non-digits inside a part vanish,
    // so "2a3" gives 23. A part without digits counts as 0, which makes "beta" one zero, but text
    // that is blank or only "v" gives no parts at all. Leading zeros are removed, and parts stay
    // strings so that their length has no limit.
    const std::vector<Case> cases = {
        {"v1.2.3", {"1", "2", "3"}},
        {"V2", {"2"}},
        {"1.0b", {"1", "0"}},
        {"2a3", {"23"}},
        {"1..2", {"1", "0", "2"}},
        {"beta", {"0"}},
        {"", {}},
        {"   ", {}},
        {"v", {}},
        {"vv1", {"1"}},
        {" v1.5 ", {"1", "5"}},
        {".1.", {"0", "1", "0"}},
        {"007.010", {"7", "10"}},
        {"1.99999999999999999999999999999999999999999", {"1", "99999999999999999999999999999999999999999"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(content::normalize_version_parts(c.text), c.parts);
    }
}

TEST(ContentVersion, ComparesPartByPartWithoutOverflow) {
    // Together with the next value this makes a pair of neighbours, 10^40 - 1 and 10^40. Compared
    // as plain text, "1000..." would sort before "999...", so the number of digits has to count
    // first.
    const std::string forty_nines(40, '9');
    const std::string forty_one = "1" + std::string(40, '0');
    struct Case {
        std::string candidate;
        std::string current;
        bool older;
    };
    // Parts are compared as numbers, so 1.2 is older than 1.10, and absent parts count as zero, so
    // 1.0 equals 1. Equal versions are not older. An empty version on either side gives false,
    // whereas "beta" reads as 0 and is older than 1.0. The last pair is 2^64 and 2^64 + 1, which
    // no unsigned 64-bit integer can hold.
    const std::vector<Case> cases = {
        {"1.2", "1.10", true},
        {"1.10", "1.2", false},
        {"1.0", "1", false},
        {"1", "1.0.1", true},
        {"1.0.1", "1.0", false},
        {"", "1.0", false},
        {"1.0", "", false},
        {"beta", "1.0", true},
        {"v1.2", "1.2", false},
        {"01.2", "1.02", false},
        {"1." + forty_nines, "1." + forty_one, true},
        {"1." + forty_one, "1." + forty_nines, false},
        {forty_nines + ".0", forty_nines + ".1", true},
        {"18446744073709551616", "18446744073709551617", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate + " vs " + c.current);
        EXPECT_EQ(content::is_version_older(c.candidate, c.current), c.older);
    }
}

}  // namespace
