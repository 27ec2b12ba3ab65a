#pragma once
// A game folder and a documents folder of one test's own for the AI-mod guard: a home with
// none of the variables that add configuration folders, the configuration folder the game
// writes race.ini into, script apps written as files, and a picture of a whole tree to compare
// before and after.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "services/ai_guard/isolation.h"

namespace quelvar::testing::ai_guard {

namespace fs = std::filesystem;

struct GuardSandbox {
    TempDir dir;
    const fs::path home = make_dir(dir / "home");
    ScopedEnv env{{"HOME", home.string()},
                  {"XDG_DOCUMENTS_DIR", std::nullopt},
                  {"OneDrive", std::nullopt},
                  {"OneDriveConsumer", std::nullopt},
                  {"OneDriveCommercial", std::nullopt}};
    const fs::path game = make_dir(dir / "game");
    const fs::path lua = make_dir(game / "apps" / "lua");
    const fs::path cfg = make_cfg(home / "Documents" / "Assetto Corsa" / "cfg");
    const fs::path user_data = make_dir(dir / "user");
    // No registry file exists: the fixed list of known conflicting mods applies.
    const quelvar::ai_guard::GuardContext context{
        game,
        user_data / "temp_disabled_ai_mods.json",
        {dir / "assets/ai_mod_registry.json", user_data / "user_ai_mod_registry.json"}};

    static fs::path make_cfg(const fs::path& folder) {
        write_file(folder / "race.ini", "[RACE]\n");
        return folder;
    }
    fs::path user_ini() const { return cfg / "extension" / "new_behaviour.ini"; }
    fs::path template_ini() const { return game / "extension" / "config" / "new_behaviour.ini"; }

    // One script app: each file name with its bytes.
    fs::path add_mod(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) const {
        const fs::path folder = make_dir(lua / name);
        for (const auto& [file, bytes] : files) write_file(folder / file, bytes);
        return folder;
    }
};

// Every file and folder below `root`, by relative path, with its bytes ("<dir>" for a folder).
inline std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        out[relative] = entry.is_directory() ? "<dir>" : read_file(entry.path());
    }
    return out;
}

}  // namespace quelvar::testing::ai_guard
