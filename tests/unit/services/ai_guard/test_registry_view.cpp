// The combined view of the shipped and the user registry that the race's isolation reads: which
// file wins, and that a file that cannot be read costs only what it would have said.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "services/ai_guard/registry.h"
#include "core/build_paths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::ai_guard::CombinedRegistry;
using quelvar::ai_guard::load_combined_registry;
using quelvar::ai_guard::RegistryPaths;
using quelvar::testing::LogCapture;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Writes a shipped and a user registry, loads them as one view and compares the names and log
// lines that come out. Each ViewCase holds the text of both files and the expected view, and one
// loop runs the table in a fresh folder per case. Two more tests cover what the table cannot show:
// records and spellings passing through unchanged, and the registry in the source tree loading
// without a warning.
struct ViewCase {
    const char* name;
    std::optional<std::string> base;  // file text; nothing: no file
    std::optional<std::string> user;
    std::vector<std::string> conflicting;  // names in the view, in order
    std::vector<std::string> safe;
    // Empty means that nothing may be logged. The first entry selects the file and its message
    // prefix, so it has to come before the parts of the error text.
    std::vector<std::string> warnings;  // "base"/"user" plus part of the error
};

// Walks the entries in the order the view holds them, so ModX followed by modx is told apart from
// the reverse.
std::vector<std::string> conflicting_names(const CombinedRegistry& view) {
    std::vector<std::string> names;
    for (const auto& [name, record] : view.conflicting.items()) names.push_back(name);
    return names;
}

TEST(RegistryView, UserRegistryOverridesTheShippedOne) {
    // A safe name removes a conflicting one without regard to case: with ModX and ModY conflicting
    // and "modx" safe, ModY remains. Two conflicting names are compared exactly, so ModX and modx
    // both stay. A repeated safe name appears once. In the last case reading stops at the 7: "B"
    // is already taken, "a" is never reached, and so A stays conflicting.
    const std::vector<ViewCase> cases = {
        {"no files", std::nullopt, std::nullopt, {}, {}, {}},
        {"shipped alone", R"({"conflicting": {"ModX": {}, "ModY": {}}, "safe": ["Calm"]})", std::nullopt,
         {"ModX", "ModY"}, {"Calm"}, {}},
        {"safe wins within one file", R"({"conflicting": {"ModX": {}, "ModY": {}}, "safe": ["modx"]})", std::nullopt,
         {"ModY"}, {"modx"}, {}},
        {"user safe removes a shipped conflict in any case", R"({"conflicting": {"ModX": {}}})",
         R"({"safe": ["modx"]})", {}, {"modx"}, {}},
        {"user conflict removes a shipped safe name in any case", R"({"safe": ["ModX"]})",
         R"({"conflicting": {"MODX": {}}})", {"MODX"}, {}, {}},
        {"conflicts differing in case stand side by side", R"({"conflicting": {"ModX": {}}})",
         R"({"conflicting": {"modx": {}}})", {"ModX", "modx"}, {}, {}},
        {"user safe removes its own conflict", std::nullopt, R"({"conflicting": {"A": {}}, "safe": ["a", "a"]})", {},
         {"a"}, {}},
        {"missing sections read as empty", R"({"version": 1})", R"({})", {}, {}, {}},
        {"user registry not JSON", R"({"conflicting": {"ModX": {}}})", "{\"safe\": [", {"ModX"}, {},
         {"user registry", "parse error"}},
        {"user registry with a byte-order mark", R"({"safe": ["Calm"]})", "\xEF\xBB\xBF{\"safe\": [\"Other\"]}", {},
         {"Calm"}, {"user registry"}},
        {"shipped registry broken, user still read", "[1, 2]", R"({"safe": ["Calm"]})", {}, {"Calm"},
         {"base registry", "not a JSON object"}},
        {"what came before a bad name stays", std::nullopt, R"({"conflicting": {"A": {}}, "safe": ["B", 7, "a"]})",
         {"A"}, {"B"}, {"user registry", "7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RegistryPaths paths{dir / "assets" / "ai_mod_registry.json", dir / "user" / "user_ai_mod_registry.json"};
        // No file is written for an empty optional. The first case shows that a missing registry
        // counts as empty and is not reported.
        if (c.base) write_file(paths.base_registry_path, *c.base);
        if (c.user) write_file(paths.user_registry_path, *c.user);
        LogCapture log;

        const auto view = load_combined_registry(paths);

        EXPECT_EQ(conflicting_names(view), c.conflicting);
        EXPECT_EQ(view.safe, c.safe);
        const auto lines = log.texts();
        // Leaves early because the checks below index the first warning and the first line, which
        // do not exist here.
        if (c.warnings.empty()) {
            EXPECT_TRUE(lines.empty()) << log.text();
            continue;
        }
        // A broken file costs one line, however much of it was unreadable. The assertion ends the
        // test before lines[0] is used on an empty list.
        ASSERT_EQ(lines.size(), 1u) << log.text();
        const fs::path& path = c.warnings[0] == "user registry" ? paths.user_registry_path : paths.base_registry_path;
        EXPECT_TRUE(lines[0].starts_with("[AI SCANNER] Error reading " + c.warnings[0] + " " + path.string() + ": "))
            << lines[0];
        // Starts at 1, since entry 0 named the file and was already checked as part of the prefix.
        for (std::size_t k = 1; k < c.warnings.size(); ++k)
            EXPECT_NE(lines[0].find(c.warnings[k]), std::string::npos) << lines[0];
        EXPECT_EQ(log.lines()[0].level, spdlog::level::warn);
    }
}

TEST(RegistryView, RecordsPassThroughAsFoundAndNamesKeepTheirCase) {
    TempDir dir;
    const RegistryPaths paths{dir / "ai_mod_registry.json", dir / "user_ai_mod_registry.json"};
    // A stray byte in a hand-edited file costs one letter, not the file.
    write_file(paths.base_registry_path,
               "{\"conflicting\": {\"Caf\xE9Mod\": 42, \"Loud\": {\"reason\": \"r\", \"note\": [1]}}}");
    // The safe name must come back with its capitals: ignoring case applies to matching, not to
    // what the view stores.
    write_file(paths.user_registry_path, R"({"safe": ["ÉCOLE"]})");
    LogCapture log;

    const auto view = load_combined_registry(paths);

    // The lone byte E9 is not valid UTF-8 and becomes the replacement character, three bytes long,
    // while the letters around it survive. The record is a bare number and is passed on without a
    // check of its type.
    EXPECT_EQ(view.conflicting.at("Caf\xEF\xBF\xBDMod"), 42);
    // The unknown "note" field is kept along with the reason.
    EXPECT_EQ(view.conflicting.at("Loud"), ordered_json::parse(R"({"reason": "r", "note": [1]})"));
    EXPECT_EQ(view.safe, std::vector<std::string>{"ÉCOLE"});
    EXPECT_TRUE(log.texts().empty()) << log.text();
}

TEST(RegistryView, ShippedRegistryReadsCleanAndNamesTheKnownConflictingMods) {
    const fs::path shipped = fs::path(quelvar::build_paths::source_dir()) / "assets" / "ai_mod_registry.json";
    LogCapture log;
    // The empty user path stands for no user registry and must not cause a warning, so the log
    // speaks for the shipped file alone.
    const auto view = load_combined_registry({shipped, {}});
    EXPECT_TRUE(log.texts().empty()) << log.text();
    // The lookup is exact, so the shipped file has to keep these spellings.
    for (const char* name : {"Verve", "AIWhisperer", "SmartAI", "GhostCollisions", "BrokenCarKicker"})
        EXPECT_TRUE(view.conflicting.contains(name)) << name;
    // An empty list would mean that the safe section was lost while the rest of the file still
    // loaded.
    EXPECT_FALSE(view.safe.empty());
}

}  // namespace
