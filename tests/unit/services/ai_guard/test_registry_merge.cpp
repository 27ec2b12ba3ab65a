// The script-app registry file as the merge writes it: its exact text, what each kind of result
// does to it, and that a file the merge cannot use is never replaced.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "fixtures/golden.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "services/ai_guard/registry.h"
#include "core/build_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::ai_guard::LuaDigests;
using quelvar::ai_guard::MergeCounters;
using quelvar::ai_guard::ModScanResult;
using quelvar::ai_guard::update_registry_file;
using quelvar::testing::GoldenCase;
using quelvar::testing::GoldenCaseTest;
using quelvar::testing::golden_cases;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Local calendar date, as 2020-01-01 is written. The tests compare it with the date the merge
// stamps, so both have to use local time. The text takes 10 characters and a terminator, which
// fits the 16-byte buffer.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16] = {};
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

// Builds a scan result from only the fields these tests vary; anything else in ModScanResult keeps
// its default.
ModScanResult result(std::string name, std::string status, std::vector<std::string> apis = {},
                     std::string reason = {}) {
    ModScanResult r;
    r.mod_name = std::move(name);
    r.status = std::move(status);
    r.matched_apis = std::move(apis);
    r.reason = std::move(reason);
    return r;
}

// The file after a case's merge, with the run's date written as "@today@".
std::optional<std::string> produce_registry(const GoldenCase& c) {
    // Without input bytes the target stays absent, so the merge starts from no file at all.
    TempDir dir;
    const fs::path target = dir / "user" / "user_ai_mod_registry.json";
    if (const auto input = c.input_bytes()) write_file(target, *input);
    const ordered_json args = c.args();
    std::vector<ModScanResult> results;
    // "results", "force" and "digests" may be left out of a case's arguments, but each listed
    // result needs all four keys, because at() throws on a missing one.
    for (const auto& r : args.value("results", ordered_json::array())) {
        results.push_back(result(r.at("mod_name"), r.at("status"), r.at("matched_apis"), r.at("reason")));
    }
    const LuaDigests digests = args.value("digests", ordered_json::object()).get<LuaDigests>();
    const auto update = update_registry_file(target, results, args.value("force", false), digests);
    EXPECT_TRUE(update.counters) << update.error;
    // No file after the merge is an outcome of its own, kept apart from an empty file.
    if (!fs::exists(target)) return std::nullopt;
    std::string written = read_file(target);
    // Only today's stamp is masked. When a merge leaves the file untouched, its older date stays
    // in the text and the golden comparison sees it.
    const std::string stamp = "\"last_updated\": \"" + today() + "\"";
    if (const auto at = written.find(stamp); at != std::string::npos)
        written.replace(at, stamp.size(), "\"last_updated\": \"@today@\"");
    return written;
}

INSTANTIATE_TEST_SUITE_P(AiRegistry, GoldenCaseTest, ::testing::ValuesIn(golden_cases("ai_registry", produce_registry)),
                         quelvar::testing::golden_case_name);

// ---------------------------------------------------------------- what each result counts

struct MergeCase {
    const char* name;
    std::optional<std::string> before;  // the file's text; nothing: no file
    std::vector<ModScanResult> results;
    // Lets a result override what is already recorded under its name; without it the existing
    // entry wins.
    bool force;
    MergeCounters counters;
    // Held apart from the counters because a forced merge can write with all three at zero. When
    // false, the file must stay byte for byte as it was, or not be created, and the two lists
    // below are not checked.
    bool written;
    std::vector<std::string> conflicting_after;  // names, in file order
    std::vector<std::string> safe_after;
};

// One name on each side, so a case can hit a conflicting name, a safe name or neither. The old
// date makes any rewrite visible.
const std::string kKnown =
    R"({"version": 1, "last_updated": "2020-01-01", "conflicting": {"Bad": {"matched_apis": [], "reason": "r"}},)"
    R"( "safe": ["Good"]})";

// The counters read: names added to safe, names newly entered in conflicting, conflicting records
// removed or replaced. Forcing "Bad" to clean gives {1, 0, 1}: one added to safe, one record gone.
// Forcing "Good" to conflict gives {0, 1, 0}, since leaving the safe list is not counted. Forcing
// a conflict on "Bad" gives {0, 0, 1}, as its record is only replaced.
std::vector<MergeCase> merge_cases() {
    // Names match by exact case, except the overlay's own, which is skipped in any case. The safe
    // list is not simply appended to: "bad" is expected ahead of the older "Good", an order that
    // ignores case. For a repeated name the first result stands without force, and the last one
    // with it.
    return {
        {"new clean name creates the file", std::nullopt, {result("Fresh", "CLEAN")}, false, {1, 0, 0}, true, {},
         {"Fresh"}},
        {"new conflict", kKnown, {result("New", "CONFLICT", {"physics.setAILevel"})}, false, {0, 1, 0}, true,
         {"Bad", "New"}, {"Good"}},
        {"a guarded conflict is recorded as conflicting", kKnown, {result("Guarded", "POSSIBLE_GUARD")}, false,
         {0, 1, 0}, true, {"Bad", "Guarded"}, {"Good"}},
        {"known names are left alone", kKnown, {result("Good", "CONFLICT"), result("Bad", "CLEAN")}, false,
         {0, 0, 0}, false, {"Bad"}, {"Good"}},
        {"own overlay is never recorded", std::nullopt, {result("Quelvar", "CLEAN"), result("qUELVAR", "CONFLICT")},
         false, {0, 0, 0}, false, {}, {}},
        {"a name like the overlay's is someone else's", std::nullopt, {result("Quelvar_Tools", "CLEAN")}, false,
         {1, 0, 0}, true, {}, {"Quelvar_Tools"}},
        {"names compare exactly", kKnown, {result("bad", "CLEAN"), result("GOOD", "CONFLICT")}, false, {1, 1, 0},
         true, {"Bad", "GOOD"}, {"bad", "Good"}},
        {"a later result for the same name is skipped", std::nullopt,
         {result("Twice", "CLEAN"), result("Twice", "CONFLICT")}, false, {1, 0, 0}, true, {}, {"Twice"}},
        {"forced clean moves a conflicting name", kKnown, {result("Bad", "CLEAN")}, true, {1, 0, 1}, true, {},
         {"Bad", "Good"}},
        {"forced conflict moves a safe name", kKnown, {result("Good", "CONFLICT")}, true, {0, 1, 0}, true,
         {"Bad", "Good"}, {}},
        {"forced conflict replaces a record", kKnown, {result("Bad", "CONFLICT", {"physics.setAILevel"})}, true,
         {0, 0, 1}, true, {"Bad"}, {"Good"}},
        {"forced clean of a safe name counts nothing but writes", kKnown, {result("Good", "CLEAN")}, true,
         {0, 0, 0}, true, {"Bad"}, {"Good"}},
        {"forced with nothing creates the file", std::nullopt, {}, true, {0, 0, 0}, true, {}, {}},
        {"forced repeats within one call", std::nullopt, {result("Twice", "CLEAN"), result("Twice", "CONFLICT")},
         true, {1, 1, 0}, true, {"Twice"}, {}},
    };
}

TEST(RegistryMerge, CountsAndRecordsEachResult) {
    for (const auto& c : merge_cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The file sits one folder down so that the cases without a file also show whether the
        // merge created the folder.
        const fs::path file = dir / "data" / "user_ai_mod_registry.json";
        if (c.before) write_file(file, *c.before);

        const auto update = update_registry_file(file, c.results, c.force);

        // Has to be an ASSERT: the next line dereferences the counters.
        ASSERT_TRUE(update.counters) << update.error;
        EXPECT_EQ(*update.counters, c.counters);
        if (!c.written) {
            if (c.before) {
                EXPECT_EQ(read_file(file), *c.before);
            } else {
                EXPECT_FALSE(fs::exists(dir / "data")) << "nothing to record creates nothing";
            }
            continue;
        }
        ASSERT_TRUE(fs::exists(file));
        // ordered_json keeps keys in file order; plain json would sort them and hide a wrong order
        // in "conflicting".
        const auto doc = ordered_json::parse(read_file(file));
        EXPECT_EQ(doc.at("last_updated"), today());
        std::vector<std::string> conflicting;
        for (const auto& [name, record] : doc.at("conflicting").items()) conflicting.push_back(name);
        EXPECT_EQ(conflicting, c.conflicting_after);
        EXPECT_EQ(doc.at("safe").get<std::vector<std::string>>(), c.safe_after);
        // No temporary file may remain beside the target after a successful write.
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
}

// ---------------------------------------------------------------- files the merge cannot use

TEST(RegistryMerge, LeavesAFileItCannotUseAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* words;  // part of the error
    };
    // nlohmann's parser skips a leading byte-order mark by itself, so the refusal of that case has
    // to come from the merge. In the last case a valid name precedes the number, so checking just
    // the first element of "safe" would miss it.
    const std::vector<Case> cases = {
        {"not JSON", "{\"safe\": [", "parse error"},
        {"byte-order mark", "\xEF\xBB\xBF{\"version\": 1, \"conflicting\": {}, \"safe\": []}", "parse error"},
        {"not UTF-8", "{\"safe\": [\"caf\xE9\"]}", "0xe9"},
        {"top level is a list", "[\"a\"]", "not a JSON object"},
        {"conflicting is a list", "{\"conflicting\": [\"a\"]}", "\"conflicting\""},
        {"safe is a text", "{\"safe\": \"abc\"}", "\"safe\""},
        {"safe holds a number", "{\"safe\": [\"a\", 3]}", "\"safe\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "user_ai_mod_registry.json";
        write_file(file, c.bytes);

        // Forced, and with a new name to record, so the merge has every reason to write; even then
        // an unusable file must not be replaced.
        const auto update = update_registry_file(file, {result("NewMod", "CLEAN")}, true);

        EXPECT_FALSE(update.counters);
        EXPECT_NE(update.error.find(c.words), std::string::npos) << update.error;
        EXPECT_EQ(read_file(file), c.bytes);
    }
}

TEST(RegistryMerge, FailedWritesLeaveTheOldFileWhole) {
    TempDir dir;
    const fs::path file = dir / "user_ai_mod_registry.json";
    const std::string before = kKnown;
    for (const auto& point : quelvar::testing::write_failure_points(file)) {
        SCOPED_TRACE(point.where);
        // Restored for each failure point, so every round starts from the same text.
        write_file(file, before);
        // Declared outside the block so the outcome outlives the simulated failure, which is
        // confined to the merge call and does not touch the reads and writes around it.
        std::optional<quelvar::ai_guard::RegistryUpdate> update;
        {
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            // "NewMod" is not in the old file, so the merge must attempt a write; a known name
            // would end without one and never reach the failure.
            update.emplace(update_registry_file(file, {result("NewMod", "CLEAN")}));
        }
        EXPECT_FALSE(update->counters);
        EXPECT_NE(update->error.find(point.words), std::string::npos) << update->error;
        EXPECT_EQ(read_file(file), before);
    }
}

TEST(RegistryMerge, FolderThatCannotBeMadeIsAnError) {
    TempDir dir;
    // A plain file holds the name the parent folder needs, so creating that folder must fail. The
    // error has to name the path, and the blocking file must survive.
    write_file(dir / "blocker", "a file where the folder should be");
    const auto update = update_registry_file(dir / "blocker" / "user_ai_mod_registry.json", {result("A", "CLEAN")});
    EXPECT_FALSE(update.counters);
    EXPECT_NE(update.error.find("blocker"), std::string::npos) << update.error;
    EXPECT_EQ(read_file(dir / "blocker"), "a file where the folder should be");
}

// ---------------------------------------------------------------- the shipped registry

TEST(RegistryMerge, ShippedRegistryIsLaidOutAsTheProgramWritesIt) {
    const fs::path shipped = fs::path(quelvar::build_paths::source_dir()) / "assets" / "ai_mod_registry.json";
    const std::string original = read_file(shipped);
    ASSERT_FALSE(original.empty());
    TempDir dir;
    const fs::path copy = dir / "ai_mod_registry.json";
    // The merge rewrites its target, so it works on a copy and the shipped asset stays unchanged.
    write_file(copy, original);

    // Forced with no results, the merge rewrites the file and changes nothing but the date, so any
    // other difference is one of layout.
    ASSERT_TRUE(update_registry_file(copy, {}, true).counters);

    const auto doc = ordered_json::parse(original);
    std::string rewritten = read_file(copy);
    const std::string date = doc.at("last_updated").get<std::string>();
    // Puts the shipped date back before comparing whole texts. If today's date is not in the file,
    // find gives npos and replace throws, which fails the test.
    rewritten.replace(rewritten.find(today()), today().size(), date);
    EXPECT_EQ(rewritten, original);
}

}  // namespace
