#pragma once
// The registry of script apps known to conflict with the program's races or known to be safe:
// the shipped registry (read only) and the user registry (written by the start-up scan), their
// combined view, and the start-up scan that classifies every app folder not yet known.
#include <filesystem>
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
RegistryUpdate update_registry_file(const std::filesystem::path& registry_path,
                                    const std::vector<ModScanResult>& scan_results, bool force = false);

// The user registry over the shipped one. Names keep their case; users compare without it.
struct CombinedRegistry {
    ordered_json conflicting = ordered_json::object();  // mod name -> conflict record as found
    std::vector<std::string> safe;                      // each name once, as first found
};
CombinedRegistry load_combined_registry(const RegistryPaths& paths);

// The folders of <ac_root>/apps/lua classified for the first time in this call.
std::vector<ModScanResult> scan_unclassified_mods(const std::filesystem::path& ac_root, const RegistryPaths& paths);

}  // namespace quelvar::ai_guard
