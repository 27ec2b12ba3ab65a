// The texts the player reads about missing and outdated content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "config/constants.h"
#include "services/whitelist/content_issues.h"
#include "core/build_paths.h"

namespace session = quelvar::session;
namespace whitelist = quelvar::whitelist;
using quelvar::config::DLC_LABELS;
using whitelist::ContentIssueRecord;

namespace {

// "key" or "key{a=1,b=2}": the key and its fields, so that a test sees both.
std::string issue_tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    // A key without fields comes back bare, so an expected text ending in braces proves that
    // fields were passed, and one without braces proves that none were.
    std::string text(key);
    if (fields.empty()) return text;
    text += "{";
    // The map hands out its fields sorted by name, so the result does not depend on the order in
    // which the code filled them: installed=- and expected=1.2 always give
    // {expected=1.2,installed=-}.
    bool first = true;
    for (const auto& [name, value] : fields) {
        text += (first ? "" : ",") + name + "=" + value;
        first = false;
    }
    return text + "}";
}

// The kind argument lands in the record's issue field, while type holds the sort of content. Both
// versions default to empty, which is how a case says that the version is unknown.
ContentIssueRecord issue(std::string type, std::string id, std::string name, std::string author, std::string kind,
                         std::string expected = "", std::string installed = "") {
    ContentIssueRecord r;
    r.type = std::move(type);
    r.id = std::move(id);
    r.name = std::move(name);
    r.author = std::move(author);
    r.issue = std::move(kind);
    r.expected_version = std::move(expected);
    r.installed_version = std::move(installed);
    return r;
}

// Each record goes through both display functions, because the text and the version cell treat the
// same empty version differently depending on the issue kind.
TEST(ContentIssueTexts, IssueTextAndVersionCellFollowTheIssueKindAndAuthor) {
    struct Case {
        ContentIssueRecord record;
        std::string text;
        std::string version;
    };
    // For a mismatch an unknown side shows as a dash, so expected 1.2 with nothing installed gives
    // "- -> 1.2". For the other kinds the cell is just the expected version, or empty. The author
    // picks the text of a missing item: DLC4 is looked up in DLC_LABELS, Kunos is matched after
    // trimming, another name means a mod, and no author gives the plain text. An empty kind reads
    // as missing, and an unfamiliar one such as broken becomes part of the key.
    const Case cases[] = {
        {issue("car", "m", "M", "Maker", "version_mismatch", "1.2", ""),
         "content_scan_issue_version_mismatch_details{expected=1.2,installed=-}", "- -> 1.2"},
        {issue("car", "m", "M", "Maker", "version_mismatch", "", "1.0"),
         "content_scan_issue_version_mismatch_details{expected=-,installed=1.0}", "1.0 -> -"},
        {issue("car", "d", "D", "DLC4", "missing", "2.1"), "content_scan_issue_missing_dlc{dlc=JAPANESE PACK}", "2.1"},
        {issue("car", "k", "K", "  Kunos ", "missing"), "content_scan_issue_missing_kunos", ""},
        {issue("car", "x", "X", "Someone", "missing", "2.1"), "content_scan_issue_missing_mod", "2.1"},
        {issue("car", "e", "E", "", "missing"), "content_scan_issue_missing", ""},
        {issue("car", "n", "N", "Someone", "", "3.0"), "content_scan_issue_missing", "3.0"},
        {issue("car", "o", "O", "Someone", "broken"), "content_scan_issue_broken", ""},
    };
    for (const Case& c : cases) {
        // The ids differ from case to case, so the trace alone tells which record failed.
        SCOPED_TRACE(c.record.id);
        EXPECT_EQ(whitelist::get_content_issue_display_text(c.record, issue_tr, DLC_LABELS), c.text);
        EXPECT_EQ(whitelist::get_content_issue_version_display(c.record), c.version);
    }
}

// The expected order is stock, pack, sol, mod, whatever order the records come in. The last case
// passes them exactly reversed, so an implementation that emits lines as it meets the records
// would fail.
TEST(ContentIssueTexts, IntroLinesComeOnceEachInTheirFixedOrder) {
    const auto kunos = issue("car", "k", "K", " Kunos ", "missing");
    const auto dlc = issue("car", "d", "D", "DLC4", "missing");
    // This record has an ordinary author, so it would count as a mod if the sol check did not come
    // first.
    const auto sol = issue("weather", "sol_01_clear", "Clear", "Peter", "missing");
    const auto mod_car = issue("car", "m", "M", "Maker", "missing");
    const auto nobody = issue("car", "e", "E", "", "missing");
    struct Case {
        std::string name;
        std::vector<ContentIssueRecord> issues;
        std::vector<std::string> lines;
    };
    // Two kunos records yield a single line, and a record without an author yields none, so a list
    // with issues can still have an empty intro.
    const Case cases[] = {
        {"empty", {}, {}},
        {"no author", {nobody}, {}},
        {"pack is not stock", {dlc}, {"missing_content_intro_dlc"}},
        {"stock with blanks", {kunos, kunos}, {"missing_content_intro_kunos"}},
        {"sol by a mod author is not a mod", {sol}, {"missing_content_intro_sol"}},
        {"sol before mod", {mod_car, sol}, {"missing_content_intro_sol", "missing_content_intro_mod"}},
        {"all four",
         {mod_car, sol, dlc, kunos},
         {"missing_content_intro_kunos", "missing_content_intro_dlc", "missing_content_intro_sol",
          "missing_content_intro_mod"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whitelist::get_missing_content_intro_lines(c.issues, issue_tr, DLC_LABELS), c.lines);
    }
}

// At most one line comes back. A status that is installed and not outdated gives an empty list.
TEST(ContentIssueTexts, RequirementLinesNameAMissingPatchBeforeAnOutdatedOne) {
    struct Case {
        session::CspStatus status;
        std::vector<std::string> lines;
    };
    // The version text has two sources: 0.1.79 with build 2144 is shown as "0.1.79 (build 2144)",
    // while a status without a version text falls back to the four numbers of its PeVersion,
    // 0.2.99.1.
    const Case cases[] = {
        {session::CspStatus::missing(), {"missing_content_requirement_csp"}},
        // Not installed wins even over a record that also says outdated.
        {{false, "0.1", 0, true, "unknown"}, {"missing_content_requirement_csp"}},
        {{true, "0.1.79", 2144, true, "manifest"},
         {"missing_content_requirement_csp_outdated{version=0.1.79 (build 2144)}"}},
        {{true, std::nullopt, 0, true, "pe_header", session::PeVersion{0, 2, 99, 1}},
         {"missing_content_requirement_csp_outdated{version=0.2.99.1}"}},
        {{true, "0.2.0", 4053, false, "manifest"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whitelist::collect_platform_requirement_issues(c.status, issue_tr), c.lines);
    }
}

// The groups come from a fixed set of types, so the skin record appears nowhere, and no tracks
// label is printed because no track is in the list.
TEST(ContentIssueTexts, SummaryGroupsByKindAndLeavesOutEmptyGroupsAndOtherKinds) {
    const std::vector<ContentIssueRecord> issues = {
        issue("car", "a", "Car A", "Maker", "version_mismatch", "1.2", "1.0"),
        issue("weather", "rain", "Rain", "Kunos", "missing", "9.9"),
        issue("skin", "s", "Skin", "Maker", "missing"),
    };
    // Only the mismatch shows versions. Rain carries an expected version of 9.9, yet its line is
    // the bare name because its kind is missing.
    EXPECT_EQ(whitelist::build_missing_content_message(issues, issue_tr),
              "content_scan_missing\n\ncontent_scan_cars_label\n- Car A (1.0 -> 1.2)\n\n"
              "content_scan_weather_label\n- Rain");
    // With no issues the heading stands alone, without trailing blank lines.
    EXPECT_EQ(whitelist::build_missing_content_message({}, issue_tr), "content_scan_missing");
}

// Every key these texts, the dialog and the list-change box look up has an English text, and
// the texts with fields name exactly the fields the code fills in.
TEST(ContentIssueTexts, ShippedEnglishTextsExistWithTheirFields) {
    std::ifstream in(std::string(quelvar::build_paths::source_dir()) + "/assets/localization.json", std::ios::binary);
    // An assertion that ends the test is needed here, since parsing an unopened stream would throw
    // and hide the real cause.
    ASSERT_TRUE(in.is_open());
    const auto en = nlohmann::ordered_json::parse(in).at("en");
    // Each field list must be written in alphabetical order, because it is compared with the
    // sorted names found in the text.
    const std::map<std::string, std::vector<std::string>> keys = {
        {"content_scan_issue_version_mismatch_details", {"expected", "installed"}},
        {"content_scan_issue_missing_dlc", {"dlc"}},
        {"missing_content_requirement_csp_outdated", {"version"}},
        {"content_scan_issue_missing_kunos", {}},
        {"content_scan_issue_missing_mod", {}},
        {"content_scan_issue_missing", {}},
        {"content_scan_issue_version_mismatch", {}},
        {"missing_content_intro_kunos", {}},
        {"missing_content_intro_dlc", {}},
        {"missing_content_intro_sol", {}},
        {"missing_content_intro_mod", {}},
        {"missing_content_requirement_csp", {}},
        {"content_scan_missing", {}},
        {"content_scan_cars_label", {}},
        {"content_scan_tracks_label", {}},
        {"content_scan_weather_label", {}},
        {"missing_content_window_title", {}},
        {"missing_content_col_type", {}},
        {"missing_content_col_name", {}},
        {"missing_content_col_author", {}},
        {"missing_content_col_issue", {}},
        {"missing_content_col_version", {}},
        {"missing_content_col_download", {}},
        {"missing_content_download_link", {}},
        {"btn_close", {}},
        {"main_menu_tournament", {}},
        {"main_menu_knockout", {}},
        {"main_menu_high_stakes", {}},
        {"coop_mode_coop", {}},
        {"preset_beginner", {}},
        {"preset_amateur", {}},
        {"preset_pro", {}},
    };
    for (const auto& [key, fields] : keys) {
        SCOPED_TRACE(key);
        // This stops the whole test at the first absent key; going on would make the at() below
        // throw.
        ASSERT_TRUE(en.contains(key));
        const std::string text = en.at(key).get<std::string>();
        EXPECT_FALSE(text.empty());
        std::vector<std::string> named;
        // Field names are plain ASCII words, so a byte-wise search is enough here.
        for (const char* p = text.c_str(); (p = std::strchr(p, '{')) != nullptr; ++p) {
            const char* end = std::strchr(p, '}');
            if (end != nullptr) named.emplace_back(p + 1, end);
        }
        // A translation may place its fields in any order, so they are sorted first. Repeats are
        // kept: a text using the same field twice does not equal the expected list.
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, fields);
    }
}

}  // namespace
