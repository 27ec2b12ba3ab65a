// Every writer of a JSON file whose reader refuses a file past a size limit, given a record
// whose compact text is just under that limit and whose indented text is past it: what it
// writes, its own reader takes back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/app_settings.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/json_file.h"
#include "core/values.h"
#include "fixtures/temp_dir.h"
#include "platform/registry.h"
#include "services/ai_guard/registry.h"
#include "services/profile/local_profile.h"
#include "services/progress/bundle.h"
#include "services/progress/storage.h"
#include "services/results/leaderboard_file.h"

namespace capped_json_writers_test {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// The script-app registry's reader takes files up to this size.
constexpr std::uintmax_t kModRegistryLimit = 64ull * 1024 * 1024;
// Room for what a writer adds to the record it is given (normalised members, a date).
constexpr std::uintmax_t kRoom = 8 * 1024;

// `members`, then a list of long texts, together `size` bytes or a little less as compact JSON.
// Indented, each text takes a line of its own, and the record passes the size.
ordered_json padded(ordered_json members, std::uintmax_t size) {
    const std::string text(1000, 'p');
    const std::uintmax_t base = members.dump().size() + std::string(R"(,"padding":[])").size();
    members["padding"] = ordered_json::array();
    for (std::uintmax_t used = base; used + text.size() + 3 <= size; used += text.size() + 3)
        members["padding"].push_back(text);
    return members;
}

std::size_t padding_of(const ordered_json& record) {
    const ordered_json* padding = quelvar::values::find_member(record, "padding");
    return padding && padding->is_array() ? padding->size() : 0;
}

struct Writer {
    std::string name;
    std::uintmax_t limit;
    ordered_json values;  // members the writer must keep, beside the padding
    // Writes the record into `dir` through the writer and reads it back through its reader:
    // what the reader gives, or an empty object when it refused the file.
    std::function<ordered_json(const TempDir& dir, const ordered_json& record)> write_and_read_back;
};

const std::vector<std::string>& avatars() {
    static const std::vector<std::string> ids = {"avatar_01"};
    return ids;
}

// The profile its loader gives, or an empty object when the loader refused the file.
ordered_json profile_or_nothing(const fs::path& file) {
    std::string failure;
    ordered_json loaded =
        quelvar::profile::load_local_profile(file, {}, avatars(), [&](const std::string& line) { failure += line; });
    return failure.empty() ? loaded : ordered_json::object();
}

std::vector<Writer> writers() {
    const auto no_log = [](const std::string&) {};
    return {
        {"the settings writer",
         quelvar::app::settings::APP_SETTINGS_MAX_BYTES,
         {{"locale", "de"}, {"sound_volume", 35}},
         [](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "app_settings.json";
             EXPECT_TRUE(quelvar::app::settings::write_app_settings(file, record));
             return quelvar::app::settings::load_app_settings(file);
         }},
        {"the profile's save",
         quelvar::config::MAX_LOCAL_PROFILE_BYTES,
         {{"local_nickname", "Cap Rider"}},
         [no_log](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "local_profile.json";
             ordered_json profile = record;
             EXPECT_TRUE(quelvar::profile::save_local_profile(file, profile, avatars(), no_log));
             return profile_or_nothing(file);
         }},
        {"the profile's load, which writes the profile back",
         quelvar::config::MAX_LOCAL_PROFILE_BYTES,
         {{"local_nickname", "Cap Rider"}},
         [no_log](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "local_profile.json";
             write_file(file, record.dump());
             std::ignore = quelvar::profile::load_local_profile(file, {}, avatars(), no_log);
             return profile_or_nothing(file);
         }},
        {"the import of a progress bundle, for its profile",
         quelvar::config::MAX_LOCAL_PROFILE_BYTES,
         {{"local_nickname", "Cap Rider"}},
         [no_log](const TempDir& dir, const ordered_json& record) {
             const ordered_json bundle = {
                 {"bundle_type", "quelvar_portable_progress"},
                 {"bundle_version", 1},
                 {"local_profile", record},
                 {"tournament_progress", {{"name", "Cap Rider"}, {"save_seq", 1}, {"tombstone_seq", 0}}},
                 {"leaderboard", quelvar::config::get_default_leaderboard_data()},
                 {"trusted_channels", {{"version", 1}, {"channels", ordered_json::object()}}},
             };
             const fs::path profile = dir / "local_profile.json";
             const auto restored = quelvar::progress::import_portable_progress_bundle(
                 bundle, profile, dir / "tournament_progress.qvsave", dir / "leaderboard.json",
                 dir / "trusted_channels.json",
                 [](const ordered_json& raw) { return quelvar::profile::normalize_local_profile(raw, avatars()); },
                 quelvar::config::get_default_leaderboard_data(), dir / "local_grants.qvsave", {},
                 dir / "custom_whitelist.csv");
             EXPECT_TRUE(restored.ok) << restored.error;
             return profile_or_nothing(profile);
         }},
        {"the plain JSON writer",
         quelvar::values::MAX_JSON_FILE_BYTES,
         {{"channels", ordered_json::array({"UC1"})}},
         [](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "trusted_channels.json";
             EXPECT_TRUE(quelvar::progress::write_json_file(file, record, 4));
             return quelvar::progress::read_json_file(file).data.value_or(ordered_json::object());
         }},
        {"the leaderboard",
         quelvar::values::MAX_JSON_FILE_BYTES,
         {{"version", 1}},
         [no_log](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "leaderboard.json";
             // Without its seasons a document is no leaderboard, and the defaults replace it.
             ordered_json document = record;
             document["seasons"] = ordered_json::object();
             quelvar::results::save_leaderboard_data(file, document);
             const quelvar::results::LeaderboardLoad load = quelvar::results::load_leaderboard_file({file, {}}, no_log);
             return load.keep_file ? ordered_json::object() : load.data;
         }},
        {"the stand-in registry",
         4ull * 1024 * 1024,
         {{"HKCU\\Software\\Valve\\Steam", {{"SteamPID", 4242}, {"RunningAppID", 0}}}},
         [](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "registry.json";
             write_file(file, record.dump());
             const std::string key = "HKCU\\Software\\Valve\\Steam";
             EXPECT_TRUE(quelvar::platform::write_registry_value(key, "SteamPID", std::int64_t{4242}, file));
             // A file its reader refuses would be moved aside by the next write.
             EXPECT_TRUE(quelvar::platform::write_registry_value(key, "RunningAppID", std::int64_t{0}, file));
             if (fs::exists(file.string() + ".invalid")) return ordered_json::object();
             return ordered_json::parse(quelvar::testing::read_file(file));
         }},
        {"the merge of missing members",
         quelvar::values::MAX_JSON_FILE_BYTES,
         {{"locale", "de"}, {"added", 7}},
         [](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "balance_settings.json";
             const fs::path defaults = dir / "balance_defaults.json";
             ordered_json without = record;
             without.erase("added");
             write_file(file, without.dump());
             write_file(defaults, R"({"added": 7, "locale": "en"})");
             std::ignore = quelvar::config::merge_missing_json_defaults(file, defaults);
             return quelvar::values::read_json_file(file, quelvar::values::Bom::Reject)
                 .value_or(ordered_json::object());
         }},
        {"the script-app registry",
         kModRegistryLimit,
         {{"version", 1}},
         [](const TempDir& dir, const ordered_json& record) {
             const fs::path file = dir / "user_ai_mod_registry.json";
             write_file(file, record.dump());
             const auto first = quelvar::ai_guard::update_registry_file(file, {}, true);
             EXPECT_EQ(first.error, "");
             // Its own next merge reads what the first one wrote.
             const auto second = quelvar::ai_guard::update_registry_file(file, {}, true);
             if (!second.error.empty()) return ordered_json::object();
             return ordered_json::parse(quelvar::testing::read_file(file));
         }},
    };
}

TEST(JsonFileFault, EachWriterLeavesAFileItsOwnReaderTakesBack) {
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.name);
        const ordered_json record = padded(writer.values, writer.limit - kRoom);
        // The fixture shows the fault: written back indented, the record would pass the limit.
        ASSERT_GT(record.dump(2).size(), writer.limit);
        TempDir dir;
        const ordered_json read_back = writer.write_and_read_back(dir, record);
        EXPECT_EQ(padding_of(read_back), padding_of(record));
        for (const auto& [key, value] : writer.values.items())
            EXPECT_EQ(read_back.value(key, ordered_json()), value) << key;
    }
}

// Past the limit even compact, the settings are not written at all: the file on disk stays as it
// was, and the reason reaches the log.
TEST(JsonFileFault, ARecordTooLargeEvenCompactLeavesTheSettingsFileAsItWas) {
    TempDir dir;
    const fs::path file = dir / "app_settings.json";
    write_file(file, R"({"locale": "de"})");
    const ordered_json record = padded({{"locale", "fr"}}, quelvar::app::settings::APP_SETTINGS_MAX_BYTES + 64 * 1024);
    const quelvar::files::WriteOutcome written = quelvar::app::settings::write_app_settings(file, record);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find("its reader takes; the file is kept as it is"), std::string::npos) << written.error;
    EXPECT_EQ(quelvar::testing::read_file(file), R"({"locale": "de"})");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

// A career save is compact already; one its reader would not inflate is not written at all, and
// the last save stays the one the next start loads.
TEST(JsonFileFault, ACareerPastWhatItsReaderInflatesLeavesTheLastSave) {
    TempDir dir;
    const fs::path file = dir / "tournament_progress.qvsave";
    const ordered_json last = {{"save_seq", 41}};
    ASSERT_TRUE(quelvar::progress::write_protected_json(file, last));
    const ordered_json record = padded({{"save_seq", 42}}, quelvar::progress::MAX_PROTECTED_INFLATED_BYTES + 64 * 1024);
    const quelvar::files::WriteOutcome written = quelvar::progress::write_protected_json(file, record);
    EXPECT_FALSE(written);
    EXPECT_NE(written.error.find("its reader takes"), std::string::npos) << written.error;
    const quelvar::progress::ProtectedRead read = quelvar::progress::read_protected_json(file);
    EXPECT_EQ(quelvar::progress::to_word(read.status), "ok");
    EXPECT_EQ(read.data.value_or(ordered_json()), last);
}

}  // namespace capped_json_writers_test
