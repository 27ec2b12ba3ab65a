#pragma once
// The registry of script apps known to conflict with the program's races or known to be safe:
// the shipped registry (read only) and the user registry (written by the start-up scan), their
// combined view, and the start-up scan that classifies every app folder not yet known.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/ai_guard/lua_analysis.h"

namespace quelvar::config {
class Config;
}

namespace quelvar::ai_guard {

using ordered_json = nlohmann::ordered_json;

struct RegistryPaths {
    std::filesystem::path base_registry_path;  // "<assets>/ai_mod_registry.json"
    std::filesystem::path user_registry_path;  // "<user data>/user_ai_mod_registry.json"
};
RegistryPaths default_registry_paths(const config::Config& config);

struct MergeCounters {
    int added_safe = 0;
    int added_conflicting = 0;
    int updated = 0;
    bool operator==(const MergeCounters&) const = default;
};
struct [[nodiscard]] RegistryUpdate {
    std::optional<MergeCounters> counters;
    std::string error;  // the file was left as it was
};
// Mod name -> lua_digest of the folder the result was judged on.
using LuaDigests = std::map<std::string, std::string>;
// A result that is recorded takes its digest from `digests` (its name exactly); recorded without
// one, it loses any digest the file held for that name, which then refers to other text.
RegistryUpdate update_registry_file(const std::filesystem::path& registry_path,
                                    const std::vector<ModScanResult>& scan_results, bool force = false,
                                    const LuaDigests& digests = {});

// The member of a registry file that keeps, for the names the start-up scan recorded, the digest
// of the Lua text each was judged on. It sits beside "conflicting" and "safe" rather than inside
// them so that both keep their plain form ("safe" is a list of names and has no room for one).
inline constexpr const char* LUA_DIGESTS_KEY = "lua_digests";
// SHA-256 (hex) over every .lua file below `mod_dir`, in the order of their relative paths, each
// path and length hashed with the bytes so that a renamed or moved file changes it too. Nothing
// when the folder or one of its .lua files cannot be read.
std::optional<std::string> lua_digest(const std::filesystem::path& mod_dir);

// The user registry over the shipped one. Names keep their case; users compare without it.
struct CombinedRegistry {
    ordered_json conflicting = ordered_json::object();  // mod name -> conflict record as found
    std::vector<std::string> safe;                      // each name once, as first found
    // The user registry's entries that carry a digest, by their name as written there; an entry
    // written by hand has none and keeps its classification whatever its files become.
    std::map<std::string, std::string> lua_digests;
};
// Both paths are used as given: an empty one names no file (default_registry_paths gives the
// program's own).
CombinedRegistry load_combined_registry(const RegistryPaths& paths);

// The folders of <ac_root>/apps/lua classified in this call: those named in neither registry, and
// those whose Lua text changed since the scan recorded them.
std::vector<ModScanResult> scan_unclassified_mods(const std::filesystem::path& ac_root, const RegistryPaths& paths);

}  // namespace quelvar::ai_guard
