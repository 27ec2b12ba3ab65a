// A start of a build that is not packaged reads the program's own install (its assets folder)
// and writes nothing there: for a player who built from source that folder is the source tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"

namespace test_hostile_install {

namespace fs = std::filesystem;
using namespace quelvar::testing::app;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

// Every entry under `root`: its bytes (empty for a folder) and its modification time.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;

Snapshot snapshot(const fs::path& root) {
    Snapshot out;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string bytes = entry.is_regular_file() ? read_file(entry.path()) : std::string();
        out[fs::relative(entry.path(), root).string()] = {bytes, entry.last_write_time()};
    }
    out["."] = {std::string(), fs::last_write_time(root)};
    return out;
}

TEST(HostileInstall, AStartWritesNothingIntoTheAssetsFolder) {
    struct Case {
        const char* name;
        // The definitions file the install holds; nothing: it is missing.
        std::optional<std::string> definitions;
    };
    const Case cases[] = {
        {"as shipped", std::string("shipped")},
        {"in another layout",
         std::string("{\"version\": 3, \"achievements\": [{\"achievement_id\": \" Gambler \", \"title\": \"G\"}]}")},
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSandbox sandbox;
        fs::remove(sandbox.assets);
        fs::copy(fs::path(quelvar::build_paths::source_dir()) / "assets", sandbox.assets, fs::copy_options::recursive);
        const fs::path definitions = sandbox.assets / "achievements.json";
        if (!c.definitions) fs::remove(definitions);
        if (c.definitions && *c.definitions != "shipped") write_file(definitions, *c.definitions);
        const Snapshot before = snapshot(sandbox.assets);

        sandbox.start_hub();
        // What the start read stays in memory: the definitions are there to use.
        const std::size_t authored = sandbox.app().get_authored_achievement_ids().size();
        EXPECT_EQ(authored > 0, c.definitions.has_value());
        pump_events(50);
        sandbox.hub.reset();

        const Snapshot after = snapshot(sandbox.assets);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, seen] : before) {
            const auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name << " is gone";
            EXPECT_EQ(found->second.first, seen.first) << name << " was written";
            EXPECT_TRUE(found->second.second == seen.second) << name << " was touched";
        }
        for (const auto& [name, seen] : after) EXPECT_TRUE(before.contains(name)) << name << " was added";
    }
}

}  // namespace test_hostile_install
