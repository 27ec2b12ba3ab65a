// Checking and restoring portable progress bundles against real files in a temp folder.
#include "services/progress/bundle.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/signed_files.h"
#include "fixtures/temp_dir.h"
#include "services/progress/crypto.h"
#include "services/progress/storage.h"

namespace progress = quelvar::progress;

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::progress::CustomListRestoreStatus;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// 2 x 1024 x 1024 bytes. The limit is inclusive: a list of exactly this size is accepted and one
// byte more is refused.
constexpr std::size_t kLimit = 2097152;
// Two usable lists with different contents, so a test can tell the list before a restore from the
// one in the bundle.
const std::string kList = "Type,ID\ncar,ks_abarth500\n";
const std::string kOtherList = "Type,ID\ntrack,monza\n";

// Takes raw bytes, not text, so that broken UTF-8 and byte-order marks reach the restore
// unchanged.
ordered_json custom_list(const std::string& bytes) {
    return {{"version", 1}, {"csv_b64", quelvar::progress::base64_encode(bytes)}};
}

// A valid bundle with non-empty parts, none of them equal to its default. It has no
// custom_whitelist key, so a restore of it reports the list as "skipped" until a test adds one.
ordered_json complete_bundle() {
    return {
        {"bundle_type", "quelvar_portable_progress"},
        {"bundle_version", 1},
        {"exported_at", "2024-05-01T10:11:12"},
        {"app_version", "v0.9.5"},
        {"local_profile", {{"nickname", "Zo\xC3\xAB"}}},
        {"tournament_progress",
         {{"name", "Zo\xC3\xAB"}, {"save_seq", 42}, {"tombstone_seq", 0}, {"selected_preset", "pro"}}},
        {"leaderboard", {{"version", 1}, {"seasons", {{"default", {{"presets", ordered_json::object()}}}}}}},
        {"trusted_channels", {{"version", 1}, {"channels", {{"UC1", {{"title", "Chan"}, {"trusted", true}}}}}}},
        {"local_grants", {{"academy_gold_earned", true}, {"bridge_lesson_stars", {{"bridge_1", 3}}}}},
    };
}

// Stands in for the application's profile normaliser: a complete record from any value.
ordered_json normalize_profile(const ordered_json& raw) {
    ordered_json profile = {{"nickname", "Player 1"}, {"avatar_id", "avatar_01"}};
    if (raw.is_object() && raw.contains("nickname")) profile["nickname"] = raw["nickname"];
    return profile;
}

// The expected bytes of a plain file: two-space indent, non-ASCII characters written as they are,
// and invalid UTF-8 replaced where dump would otherwise throw.
std::string plain_form(const ordered_json& value) {
    return value.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json read_protected(const fs::path& path) {
    const auto read = progress::read_protected_json(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failed read the null result lets the caller's comparison
    // fail as well.
    EXPECT_EQ(progress::to_word(read.status), "ok") << path;
    return read.data.value_or(ordered_json());
}

// The custom list's word of a restore that must have succeeded.
std::string list_word(const progress::BundleRestore& restored) {
    EXPECT_TRUE(restored.ok) << restored.error;
    return std::string(progress::to_word(restored.custom_list));
}

// Every .tmp left anywhere under the folder.
std::vector<std::string> leftovers(const fs::path& root) {
    std::vector<std::string> found;
    // Goes through subfolders too, since the shadow and the custom list live in folders of their
    // own.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    }
    return found;
}

// One set of progress files in a fresh folder, with the paths the import command passes.
struct Targets {
    progress::BundleRestore restore(
        const ordered_json& bundle,
        const std::function<ordered_json(const ordered_json&)>& normalizer = normalize_profile) {
        // Uses the paths as they stand at the moment of the call, so a test can redirect or clear
        // one of them first.
        return progress::import_portable_progress_bundle(bundle, profile, progress, leaderboard, trusted, normalizer,
                                                         quelvar::config::get_default_leaderboard_data(), grants,
                                                         shadow, custom);
    }

    // Has to be the first data member, because the paths below are initialised from it.
    TempDir dir;
    fs::path profile = dir / "local_profile.json";
    // Has the same name as the namespace alias. That works because only namespaces, types and the
    // like are looked up before ::, so progress::BundleRestore in this struct still means the
    // namespace.
    fs::path progress = dir / "tournament_progress.qvsave";
    fs::path leaderboard = dir / "leaderboard.json";
    fs::path trusted = dir / "trusted_channels.json";
    fs::path grants = dir / "local_grants.qvsave";
    // In a folder of its own, like the custom list, so a test can plant a file where that folder
    // belongs and make the write fail.
    fs::path shadow = dir / "roaming" / "pipeline_state.dat";
    fs::path custom = dir / "user_content" / "custom_whitelist.csv";
};

TEST(ProgressBundleValidation, AcceptsOnlyTheShapeARestoreNeeds) {
    // change edits a fresh complete bundle, so each case differs from a valid one in a single
    // respect.
    struct Case {
        const char* name;
        std::function<void(ordered_json&)> change;
        bool expected;
    };
    // The profile, the career and the leaderboard have to be objects, though an empty one will do.
    // Trusted channels and the custom list may be missing or null, but any other value that is not
    // an object is refused. The bundle type is trimmed and then compared by case.
    const std::vector<Case> cases = {
        {"complete bundle", [](ordered_json&) {}, true},
        {"not an object", [](ordered_json& b) { b = ordered_json::array({b}); }, false},
        {"type with blanks around it", [](ordered_json& b) { b["bundle_type"] = "  quelvar_portable_progress\n"; },
         true},
        {"other type", [](ordered_json& b) { b["bundle_type"] = "quelvar_progress"; }, false},
        {"type missing", [](ordered_json& b) { b.erase("bundle_type"); }, false},
        {"type in another case", [](ordered_json& b) { b["bundle_type"] = "Quelvar_Portable_Progress"; }, false},
        {"another bundle_version", [](ordered_json& b) { b["bundle_version"] = 7; }, true},
        {"no exported_at or app_version",
         [](ordered_json& b) {
             b.erase("exported_at");
             b.erase("app_version");
         },
         true},
        {"local_grants a list is not looked at", [](ordered_json& b) { b["local_grants"] = ordered_json::array(); },
         true},
        {"profile a list", [](ordered_json& b) { b["local_profile"] = ordered_json::array(); }, false},
        {"career missing", [](ordered_json& b) { b.erase("tournament_progress"); }, false},
        {"career text", [](ordered_json& b) { b["tournament_progress"] = "{}"; }, false},
        {"leaderboard null", [](ordered_json& b) { b["leaderboard"] = nullptr; }, false},
        {"leaderboard empty object", [](ordered_json& b) { b["leaderboard"] = ordered_json::object(); }, true},
        {"trusted channels missing", [](ordered_json& b) { b.erase("trusted_channels"); }, true},
        {"trusted channels null", [](ordered_json& b) { b["trusted_channels"] = nullptr; }, true},
        {"trusted channels a list", [](ordered_json& b) { b["trusted_channels"] = ordered_json::array(); }, false},
        {"trusted channels false", [](ordered_json& b) { b["trusted_channels"] = false; }, false},
        {"custom list null", [](ordered_json& b) { b["custom_whitelist"] = nullptr; }, true},
        {"custom list version 1", [](ordered_json& b) { b["custom_whitelist"] = custom_list(kList); }, true},
        {"custom list version 1.0",
         [](ordered_json& b) {
             // A JSON number 1.0 equals 1 and is accepted. QUJD decodes to "ABC", which is no
             // usable list, yet the bundle is valid: only the type of csv_b64 matters at this
             // point.
             b["custom_whitelist"] = {{"version", 1.0}, {"csv_b64", "QUJD"}};
         },
         true},
        {"custom list version text 1",
         [](ordered_json& b) {
             // The version has to be a number; text that looks like one is not converted.
             b["custom_whitelist"] = {{"version", "1"}, {"csv_b64", "QUJD"}};
         },
         false},
        {"custom list version true",
         [](ordered_json& b) {
             // A boolean does not count as the number 1, although it would convert to it.
             b["custom_whitelist"] = {{"version", true}, {"csv_b64", "QUJD"}};
         },
         false},
        {"custom list version 2",
         [](ordered_json& b) {
             b["custom_whitelist"] = {{"version", 2}, {"csv_b64", "QUJD"}};
         },
         false},
        {"custom list without csv_b64",
         [](ordered_json& b) {
             b["custom_whitelist"] = {{"version", 1}};
         },
         false},
        {"custom list csv_b64 a number",
         [](ordered_json& b) {
             b["custom_whitelist"] = {{"version", 1}, {"csv_b64", 5}};
         },
         false},
        {"custom list a list", [](ordered_json& b) { b["custom_whitelist"] = ordered_json::array(); }, false},
        // The content of the text is the restore's business, not the validation's.
        {"custom list with broken Base64",
         [](ordered_json& b) {
             b["custom_whitelist"] = {{"version", 1}, {"csv_b64", "%%%"}};
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since change works on it in place.
        ordered_json bundle = complete_bundle();
        c.change(bundle);
        EXPECT_EQ(progress::is_valid_portable_progress_bundle(bundle), c.expected);
    }
}

TEST(ProgressBundleBase64, SkipsForeignCharactersButNotBrokenLengths) {
    // An empty optional means that the text cannot be decoded, which is not the same as decoding
    // to an empty string.
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> expected;
    };
    // Foreign characters are dropped before the length counts: "QU-JD_" leaves QUJD, which gives
    // "ABC", and "%%%" leaves nothing, which is a valid empty result. "QUJDR" fails because the
    // fifth character brings only six bits, too few for a byte. Once "QQ==" has completed its
    // group, the rest is not read.
    const std::vector<Case> cases = {
        {"plain", "QUJD", "ABC"},
        {"empty", "", ""},
        {"line breaks and blanks", " QU\r\nJ\tD ", "ABC"},
        {"one pad", "QUI=", "AB"},
        {"two pads", "QQ==", "A"},
        {"URL alphabet characters are foreign", "QU-JD_", "ABC"},
        {"data after complete padding ignored", "QQ==QUJD", "A"},
        {"early pad ignored", "=QUJD", "ABC"},
        {"missing padding", "QUI", std::nullopt},
        {"one character too many", "QUJDR", std::nullopt},
        {"lone character with pads", "Q===", std::nullopt},
        {"only foreign characters", "%%%", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress::decode_base64_skipping_foreign(c.text), c.expected);
    }
}

TEST(ProgressBundleCustomListCheck, NamesWhatMakesAListUnusable) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> expected_start;  // nothing: usable
    };
    // The start is 12 bytes long, and letters fill it up to exactly the limit in a single cell.
    // The list stays usable in every other respect, so one more letter tests the size alone.
    std::string at_limit = "Type,ID\ncar,";
    at_limit.append(kLimit - at_limit.size(), 'a');
    // Type and ID may stand in any column among others, with blanks around them, but in this exact
    // case. One non-blank cell makes a content row, so ",car" counts even though its first cell is
    // empty, while " , " and a quoted empty cell do not.
    const std::vector<Case> cases = {
        {"usable", kList, std::nullopt},
        {"CRLF list", "Type,ID\r\ncar,x\r\n", std::nullopt},
        {"byte-order mark before the header", "\xEF\xBB\xBFType,ID\ncar,x", std::nullopt},
        {"extra marks glued to the first header", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFType,ID\ncar,x", std::nullopt},
        {"blanks around headers, more columns", " Name , Type ,ID \ncar,x,y", std::nullopt},
        {"content after blank rows", "Type,ID\n , \n\n,car\n", std::nullopt},
        {"exactly the limit", at_limit, std::nullopt},
        {"one byte past the limit", at_limit + "a", "custom_whitelist.csv exceeds 2 MB limit"},
        {"empty", "", "custom_whitelist.csv is empty"},
        {"headers in lower case", "type,id\ncar,x\n", "custom_whitelist.csv missing required headers (Type, ID)"},
        {"no ID header", "Type,Name\ncar,x\n", "custom_whitelist.csv missing required headers (Type, ID)"},
        {"empty first line", "\nType,ID\ncar,x\n", "custom_whitelist.csv has no headers"},
        {"header only", "Type,ID\n", "custom_whitelist.csv has no content rows"},
        {"header and blank rows", "Type,ID\n , \n\n\"\"\n", "custom_whitelist.csv has no content rows"},
        {"invalid start byte", "Type,ID\ncar,\xFF\n", "custom_whitelist.csv is not valid UTF-8: "},
        {"encoded surrogate", "Type,ID\ncar,\xED\xA0\x80\n", "custom_whitelist.csv is not valid UTF-8: "},
        {"overlong form", "Type,ID\ncar,\xC0\xAF\n", "custom_whitelist.csv is not valid UTF-8: "},
        {"cut sequence at the end", "Type,ID\ncar,\xE2\x82", "custom_whitelist.csv is not valid UTF-8: "},
        {"unterminated quote", "Type,ID\ncar,x\ncar,\"y\n", "custom_whitelist.csv is corrupted: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = progress::check_custom_list_bytes(c.bytes);
        // Stops the test on a mismatch, because the lines below read both optionals and need them
        // to agree.
        ASSERT_EQ(problem.has_value(), c.expected_start.has_value()) << problem.value_or("");
        if (problem) {
            EXPECT_TRUE(problem->starts_with(*c.expected_start)) << *problem;
            // An expected start that ends in a colon and a blank belongs to a message with details
            // after it; the other messages carry none.
            if (c.expected_start->ends_with(": ")) {
                EXPECT_GT(problem->size(), c.expected_start->size()) << "the fault is described after the colon";
            }
        }
    }
    // The header line takes 8 bytes and "car," takes 4, so the bad byte is at position 12, counted
    // from zero.
    const auto fault = progress::check_custom_list_bytes("Type,ID\ncar,\xFF\n");
    EXPECT_NE(fault->find("0xff"), std::string::npos) << *fault;
    EXPECT_NE(fault->find("12"), std::string::npos) << "the position of the bad byte: " << *fault;
}

TEST(ProgressBundleRestore, CustomListOutcomes) {
    std::string at_limit = "Type,ID\ncar,";
    at_limit.append(kLimit - at_limit.size(), 'a');
    // 20 bytes of list and 200 letters make 220 bytes, or 296 Base64 characters: long enough to
    // need several lines when wrapped.
    const std::string long_list = kOtherList + std::string(200, 'x');
    std::string wrapped = custom_list(long_list)["csv_b64"];
    // The step is 78 because each break adds two characters to the 76 before it. Breaks go in at
    // 76, 154 and 232, which gives three lines of 76 characters and a last one of 68.
    for (std::size_t at = 76; at < wrapped.size(); at += 78) wrapped.insert(at, "\r\n");

    // The word and the state of both files are checked together: a refused or identical list has
    // to leave the list and its backup alone, while a restored one moves the old list into the
    // backup.
    struct Case {
        const char* name;
        std::optional<ordered_json> list;  // nothing: the bundle has no key
        bool give_path;
        std::optional<std::string> current;  // the list file before the restore
        std::string expected_word;
        std::optional<std::string> expected_file;
        std::optional<std::string> expected_bak;
    };
    // An earlier backup. It may be replaced only when a new list is really written; an identical
    // list must not cost the player this copy.
    const std::string older_bak = "Type,ID\nolder,bak\n";
    // The import does not validate the bundle first, so a list it cannot use gives "invalid" and
    // the rest is still restored. A null list is one of these, although the bundle check accepts
    // it.
    const std::vector<Case> cases = {
        {"no key", std::nullopt, true, kList, "skipped", kList, older_bak},
        {"no path", custom_list(kOtherList), false, kList, "skipped", kList, older_bak},
        {"null list", ordered_json(nullptr), true, kList, "invalid", kList, older_bak},
        {"version as text", ordered_json{{"version", "1"}, {"csv_b64", custom_list(kOtherList)["csv_b64"]}}, true,
         kList, "invalid", kList, older_bak},
        {"broken Base64", ordered_json{{"version", 1}, {"csv_b64", "QUJDR"}}, true, kList, "invalid", kList, older_bak},
        {"decodes to nothing", ordered_json{{"version", 1}, {"csv_b64", "\n"}}, true, kList, "invalid", kList,
         older_bak},
        {"one byte past the limit", custom_list(at_limit + "a"), true, kList, "invalid", kList, older_bak},
        {"no ID header", custom_list("Type,Name\ncar,x\n"), true, kList, "invalid", kList, older_bak},
        {"header only", custom_list("Type,ID\n"), true, kList, "invalid", kList, older_bak},
        {"not UTF-8", custom_list("Type,ID\ncar,\xFF\xFE\n"), true, kList, "invalid", kList, older_bak},
        {"identical", custom_list(kList), true, kList, "identical", kList, older_bak},
        {"different", custom_list(kOtherList), true, kList, "restored", kOtherList, kList},
        {"exactly the limit", custom_list(at_limit), true, kList, "restored", at_limit, kList},
        {"Base64 in 76-character lines", ordered_json{{"version", 1}, {"csv_b64", wrapped}}, true, kList, "restored",
         long_list, kList},
        {"byte-order mark kept", custom_list("\xEF\xBB\xBFType,ID\ncar,x"), true, kList, "restored",
         "\xEF\xBB\xBFType,ID\ncar,x", kList},
        {"no list yet, folder made", custom_list(kOtherList), true, std::nullopt, "restored", kOtherList, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        // Copied before custom may be cleared below, so that the file can still be checked when
        // the restore was given no path.
        const fs::path list_file = t.custom;
        const fs::path bak = list_file.string() + ".bak";
        if (c.current) {
            write_file(list_file, *c.current);
            write_file(bak, older_bak);
        }
        ordered_json bundle = complete_bundle();
        // An optional that holds a JSON null sets the key to null, which gives "invalid". An empty
        // optional leaves the key out, which gives "skipped".
        if (c.list) bundle["custom_whitelist"] = *c.list;
        if (!c.give_path) t.custom.clear();

        EXPECT_EQ(list_word(t.restore(bundle)), c.expected_word);
        // Compared whole but reported by size: some lists are 2 MiB long.
        const std::string file_now = read_file(list_file);
        EXPECT_TRUE(file_now == c.expected_file.value_or("")) << "list file of " << file_now.size() << " bytes";
        // Checked apart from the contents, because a missing backup and an empty one would both
        // compare equal to empty text on the next line.
        EXPECT_EQ(fs::exists(bak), c.expected_bak.has_value());
        EXPECT_EQ(read_file(bak), c.expected_bak.value_or(""));
        EXPECT_EQ(read_protected(t.progress), bundle["tournament_progress"])
            << "the other files are restored whatever the list's outcome";
        // No staging file may stay behind, whether the list was written, refused or skipped.
        EXPECT_EQ(leftovers(t.dir.path()), std::vector<std::string>{});
    }
}

TEST(ProgressBundleRestore, ListThatCannotBeComparedOrWrittenIsALoggedErrorAndTheRestoreGoesOn) {
    // arrange blocks one step of writing the list: comparing it with the old one, making its
    // folder, or creating its .tmp file.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> arrange;
    };
    const std::vector<Case> cases = {
        {"a folder stands at the list's path", [](const fs::path& list) { make_dir(list / "inner"); }},
        {"a file stands where the list's folder goes",
         [](const fs::path& list) { write_file(list.parent_path(), "x"); }},
        {"a folder stands at the list's .tmp", [](const fs::path& list) { make_dir(list.string() + ".tmp"); }},
    };
    // Kept apart from the progress folders, so one log serves all the cases.
    TempDir logs;
    const fs::path log_file = logs / "quelvar.log";
    ::testing::internal::CaptureStdout();
    // Standard output is captured beforehand, so what the logger prints there stays out of the
    // test report.
    quelvar::logging::setup_logging(quelvar::config::VERSION, false,
                                    {[log_file] { return log_file; }, logs / "fallback.log"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        c.arrange(t.custom);
        ordered_json bundle = complete_bundle();
        bundle["custom_whitelist"] = custom_list(kOtherList);

        // The log grows from case to case. Only the part added by this restore is searched, or the
        // line of an earlier case would satisfy the check.
        const std::size_t logged_before = read_file(log_file).size();
        // list_word also expects ok, so the restore as a whole succeeds and only the list reports
        // the error.
        EXPECT_EQ(list_word(t.restore(bundle)), "error");
        const std::string logged = read_file(log_file).substr(logged_before);
        EXPECT_NE(logged.find("[ERROR] [quelvar]: Failed to restore custom_whitelist: "), std::string::npos) << logged;
        EXPECT_EQ(read_protected(t.progress), bundle["tournament_progress"]);
    }
    // Closed while logs is still in scope, because the open log file lies in that folder.
    quelvar::logging::close_logging();
    ::testing::internal::GetCapturedStdout();
}

TEST(ProgressBundleRestore, WritesEveryFileInItsFormWithDefaultsForEmptyParts) {
    // The document expected when the bundle brings no trusted channels, whether the part is
    // missing, null or an empty object.
    const ordered_json default_channels = {{"version", 1}, {"channels", ordered_json::object()}};
    using Expect = std::function<ordered_json(const ordered_json&)>;
    // Looks the value up in the bundle as the case has changed it. On a const object [] needs the
    // key to exist, so cases that erase a part use constant for it.
    const auto as_bundled = [](const char* key) -> Expect { return [key](const ordered_json& b) { return b[key]; }; };
    // For parts where the restore writes something other than what the bundle holds.
    const auto constant = [](ordered_json value) -> Expect { return [value](const ordered_json&) { return value; }; };
    struct Case {
        const char* name;
        std::function<void(ordered_json&)> change;
        Expect leaderboard;
        Expect channels;
        Expect grants;
        Expect career;
    };
    // Empty parts are not treated alike. An empty leaderboard becomes the default document and
    // empty channels become an empty list with its version, while an empty career is written as
    // the empty object it is. Grants that are missing or not an object become an empty object.
    const std::vector<Case> cases = {
        {"complete bundle", [](ordered_json&) {}, as_bundled("leaderboard"), as_bundled("trusted_channels"),
         as_bundled("local_grants"), as_bundled("tournament_progress")},
        {"empty leaderboard gets the default document",
         [](ordered_json& b) { b["leaderboard"] = ordered_json::object(); },
         constant(quelvar::config::get_default_leaderboard_data()), as_bundled("trusted_channels"),
         as_bundled("local_grants"), as_bundled("tournament_progress")},
        {"null trusted channels", [](ordered_json& b) { b["trusted_channels"] = nullptr; }, as_bundled("leaderboard"),
         constant(default_channels), as_bundled("local_grants"), as_bundled("tournament_progress")},
        {"empty trusted channels", [](ordered_json& b) { b["trusted_channels"] = ordered_json::object(); },
         as_bundled("leaderboard"), constant(default_channels), as_bundled("local_grants"),
         as_bundled("tournament_progress")},
        {"missing trusted channels and grants",
         [](ordered_json& b) {
             b.erase("trusted_channels");
             b.erase("local_grants");
         },
         as_bundled("leaderboard"), constant(default_channels), constant(ordered_json::object()),
         as_bundled("tournament_progress")},
        {"grants a list", [](ordered_json& b) { b["local_grants"] = ordered_json::array({1}); },
         as_bundled("leaderboard"), as_bundled("trusted_channels"), constant(ordered_json::object()),
         as_bundled("tournament_progress")},
        {"empty career", [](ordered_json& b) { b["tournament_progress"] = ordered_json::object(); },
         as_bundled("leaderboard"), as_bundled("trusted_channels"), as_bundled("local_grants"),
         constant(ordered_json::object())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        ordered_json bundle = complete_bundle();
        c.change(bundle);
        const fs::path career_bak = t.progress.string() + ".bak";
        // Each target starts with contents that no restore would write, so a file left untouched
        // fails the comparison.
        for (const auto& old : {t.profile, t.progress, t.leaderboard, t.trusted, t.grants, t.shadow}) {
            write_file(old, "old");
        }
        // A restore replaces the career without rotating its backup, so these bytes have to
        // survive.
        write_file(career_bak, "the career's own backup");

        EXPECT_EQ(list_word(t.restore(bundle)), "skipped");
        // The profile is the one part that goes through the caller's normaliser; the avatar_id it
        // adds has to appear in the file.
        EXPECT_EQ(read_file(t.profile), plain_form(normalize_profile(bundle["local_profile"])));
        EXPECT_EQ(read_file(t.leaderboard), plain_form(c.leaderboard(bundle)));
        EXPECT_EQ(read_file(t.trusted), plain_form(c.channels(bundle)));
        EXPECT_EQ(read_protected(t.grants), c.grants(bundle));
        const ordered_json career = read_protected(t.progress);
        EXPECT_EQ(career, c.career(bundle));
        EXPECT_EQ(read_protected(t.shadow), career) << "the roaming shadow holds the live career";
        EXPECT_EQ(read_file(career_bak), "the career's own backup");
        EXPECT_EQ(leftovers(t.dir.path()), std::vector<std::string>{});
    }
}

TEST(ProgressBundleRestore, PlainFilesAreIndentedUtf8WithoutFinalLineBreak) {
    Targets t;
    ordered_json bundle = complete_bundle();
    bundle["trusted_channels"] = nullptr;
    ASSERT_EQ(list_word(t.restore(bundle)), "skipped");
    // The whole text is spelled out, so the indent, the order of the keys and the missing final
    // line break are all fixed here.
    EXPECT_EQ(read_file(t.trusted), "{\n  \"version\": 1,\n  \"channels\": {}\n}");
    EXPECT_EQ(read_file(t.profile), "{\n  \"nickname\": \"Zo\xC3\xAB\",\n  \"avatar_id\": \"avatar_01\"\n}");
}

TEST(ProgressBundleRestore, EmptyGrantsAndShadowPathsWriteNeitherAndAFailingShadowIsIgnored) {
    Targets t;
    // Calls the import directly because Targets would pass its own paths. The last three are the
    // grants, the shadow and the custom list; an empty one means that the file is not wanted,
    // which is no error.
    EXPECT_EQ(list_word(progress::import_portable_progress_bundle(
                  complete_bundle(), t.profile, t.progress, t.leaderboard, t.trusted, normalize_profile,
                  quelvar::config::get_default_leaderboard_data(), fs::path(), fs::path(), fs::path())),
              "skipped");
    EXPECT_FALSE(fs::exists(t.grants));
    EXPECT_FALSE(fs::exists(t.shadow));
    EXPECT_EQ(read_protected(t.progress), complete_bundle()["tournament_progress"]);

    // A file where the shadow's folder should be makes its write fail.
    write_file(t.shadow.parent_path(), "not a folder");
    ordered_json bundle = complete_bundle();
    // The first restore wrote 42, so finding 43 shows that the second one really replaced the
    // career.
    bundle["tournament_progress"]["save_seq"] = 43;
    EXPECT_EQ(list_word(t.restore(bundle)), "skipped");
    EXPECT_EQ(read_protected(t.progress)["save_seq"], 43);
    EXPECT_EQ(read_file(t.shadow.parent_path()), "not a folder");
}

// The files are first staged as .tmp files next to their targets, and the renames come only after
// all of them were written. A failure at any stage, even at the last file, therefore leaves the
// old set complete instead of a mix of old and new.
TEST(ProgressBundleRestore, FailureBeforeCommitLeavesEveryOldFileWhole) {
    struct Case {
        const char* name;
        std::function<void(Targets&)> arrange;
        // The words of the failed restore; nothing: the normaliser's own error comes through.
        std::function<std::optional<std::string>(const Targets&)> words;
    };
    // The error names the .tmp path that could not be created, followed by the system's reason. An
    // empty path is reported in words of its own, as there is no file to name.
    const std::vector<Case> cases = {
        {"a folder at the leaderboard's .tmp", [](Targets& t) { make_dir(t.leaderboard.string() + ".tmp"); },
         [](const Targets& t) -> std::optional<std::string> {
             return "cannot create " + t.leaderboard.string() + ".tmp: Is a directory";
         }},
        {"a folder at the grants' .tmp, staged last", [](Targets& t) { make_dir(t.grants.string() + ".tmp"); },
         [](const Targets& t) -> std::optional<std::string> {
             return "cannot create " + t.grants.string() + ".tmp: Is a directory";
         }},
        {"the trusted channels' folder is missing",
         [](Targets& t) { t.trusted = t.dir / "gone" / "trusted_channels.json"; },
         [](const Targets& t) -> std::optional<std::string> {
             return "cannot create " + t.trusted.string() + ".tmp: No such file or directory";
         }},
        {"the profile's folder is missing", [](Targets& t) { t.profile = t.dir / "gone" / "local_profile.json"; },
         [](const Targets& t) -> std::optional<std::string> {
             return "cannot create " + t.profile.string() + ".tmp: No such file or directory";
         }},
        {"the leaderboard path is empty", [](Targets& t) { t.leaderboard.clear(); },
         [](const Targets&) -> std::optional<std::string> { return "a progress file path is missing"; }},
        {"the profile normaliser fails", [](Targets&) {}, [](const Targets&) { return std::optional<std::string>(); }},
    };
    // Given to the restore in place of the usual normaliser, for the case that expects no words.
    const auto failing = [](const ordered_json&) -> ordered_json { throw std::runtime_error("profile broke"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t;
        // Copied before arrange runs. Some cases redirect or clear a path in t, and the files at
        // the original places have to be checked all the same.
        const std::vector<fs::path> targets = {
            t.profile, t.progress, t.leaderboard, t.trusted, t.grants, t.custom, t.custom.string() + ".bak"};
        // The contents carry the file's own name, so files swapped with each other would be
        // noticed too.
        for (const auto& target : targets) write_file(target, "old " + target.filename().string());
        c.arrange(t);
        ordered_json bundle = complete_bundle();
        // A usable list that would be restored if the import got that far, so its unchanged file
        // shows that the list is not touched before the others are staged.
        bundle["custom_whitelist"] = custom_list(kOtherList);

        if (const std::optional<std::string> words = c.words(t)) {
            const progress::BundleRestore restored = t.restore(bundle);
            EXPECT_FALSE(restored.ok);
            EXPECT_EQ(restored.error, *words);
            EXPECT_EQ(progress::to_word(restored.custom_list), "skipped") << "nothing was written, the list neither";
        } else {
            // The normaliser's exception passes through the import as it is and is not turned into
            // a failed result. The result is assigned to std::ignore because nothing reads it.
            EXPECT_THROW(std::ignore = t.restore(bundle, failing), std::runtime_error);
        }
        for (const auto& target : targets) {
            EXPECT_EQ(read_file(target), "old " + target.filename().string()) << target;
        }
        // The shadow was not planted above, so its mere existence would mean that the failed
        // restore had written it.
        EXPECT_FALSE(fs::exists(t.shadow));
        std::vector<std::string> expected_leftovers;
        // The folders planted by arrange end in .tmp and are found by leftovers as well, so they
        // are expected. A case plants at most one, so the order does not matter.
        for (const auto& planted : {t.leaderboard, t.grants}) {
            if (fs::is_directory(planted.string() + ".tmp")) expected_leftovers.push_back(planted.string() + ".tmp");
        }
        EXPECT_EQ(leftovers(t.dir.path()), expected_leftovers);
    }
}

// A bundle file is read like any protected file: one whose signed document nests past the
// shared limit is refused exactly as one whose document is cut short.
TEST(ProgressBundleFile, ADeepBundleIsRefusedLikeABrokenOne) {
    ordered_json with_marker = complete_bundle();
    // A marker to be swapped for the deep part in the text, which avoids building a value nested
    // that deep in memory.
    with_marker["tournament_progress"]["garage"] = "DEEP";
    std::string deep = with_marker.dump();
    // Replaces the six characters of the quoted marker with 100000 opening and as many closing
    // brackets. The document stays balanced, well-formed JSON, so its depth is the only ground for
    // refusing it.
    deep.replace(deep.find("\"DEEP\""), 6, std::string(100000, '[') + std::string(100000, ']'));
    const std::string exported = complete_bundle().dump();
    struct Case {
        const char* name;
        std::string document;
        const char* status;
    };
    // Cutting one character removes the closing brace, so that document no longer parses. It has
    // to give the same status as the deep one.
    const std::vector<Case> cases = {
        {"as exported", exported, "ok"},
        {"cut short", exported.substr(0, exported.size() - 1), "tampered"},
        {"its career nested a hundred thousand deep", deep, "tampered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "backup.qvsave";
        // The document is signed after it was cut or deepened, so the refusal comes from reading
        // its contents and not from a signature that does not match.
        write_file(file, quelvar::testing::signed_protected_text(c.document));
        const progress::ProtectedRead read = progress::read_protected_json(file);
        EXPECT_EQ(progress::to_word(read.status), c.status);
        // Data comes with the status "ok" alone, so a caller cannot go on with a partly read
        // bundle.
        EXPECT_EQ(read.data.has_value(), std::string(c.status) == "ok");
        if (read.data) {
            EXPECT_TRUE(progress::is_valid_portable_progress_bundle(*read.data));
        }
    }
}

}  // namespace
