#pragma once
// What would interfere with the AI opponents of a race: script apps of other authors known to
// take the AI over, and the extension's AI behaviour settings in new_behaviour.ini. Finds both,
// switches the settings off in the user's copy of the file for one race (with a backup) and
// puts the file back afterwards.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/ai_guard/registry.h"

namespace quelvar::ai_guard {

// Looked for when the registries name no conflicting mod at all.
inline constexpr std::array<std::string_view, 5> KNOWN_CONFLICTING_AI_MODS = {"Verve", "AIWhisperer", "SmartAI",
                                                                              "GhostCollisions", "BrokenCarKicker"};

struct CspConflictKey {
    std::string_view section;
    std::string_view key;
    std::string_view label;  // the name Content Manager shows
};
inline constexpr std::array<CspConflictKey, 5> CSP_AI_CONFLICT_KEYS = {{
    {"AI_RACE_RUBBERBANDING", "ENABLED", "AI Rubberbanding"},
    {"AI_RACE_ADAPTATION", "ENABLED", "AI Adaptation"},
    {"AI_RACE_RETIREMENT", "REJOIN", "AI Retirement Rejoin"},
    {"AI_TWEAKS", "REDUCE_STABILIZATION", "Reduce AI Stabilization"},
    {"CUSTOM_AI", "ENABLED", "Custom AI"},
}};

inline constexpr std::string_view MANIFEST_NAME = "manifest.ini";
inline constexpr std::string_view DISABLED_SUFFIX = ".quelvar_disabled";
inline constexpr std::string_view CSP_BACKUP_SUFFIX = ".quelvar_backup";
// Stands beside a user file that the sanitizer had to create: the restore removes both.
inline constexpr std::string_view CSP_CREATED_SUFFIX = ".quelvar_created";

// <ac_root>/extension/config/new_behaviour.ini, read only.
std::filesystem::path csp_template_path(const std::filesystem::path& ac_root);
// <cfg>/extension/new_behaviour.ini, the file the sanitizer changes.
std::filesystem::path csp_user_path(const std::filesystem::path& cfg_dir);

// The folder names, as on disk and in listing order, of the installed mods of <ac_root>/apps/lua
// that the registries (or, when they name none, KNOWN_CONFLICTING_AI_MODS) call conflicting.
std::vector<std::string> detect_conflicting_ai_mods(const std::filesystem::path& ac_root,
                                                    const RegistryPaths& registry);

// The rows of the template and the user file, merged, decided as the game reads them. Only the
// texts: `error` says why a text was refused (then nothing counts as on).
struct CspReading {
    std::vector<std::string> active_labels;  // table order, each once
    std::string error;
};
CspReading read_csp_conflicts(const std::optional<std::string>& template_text,
                              const std::optional<std::string>& user_text);

// The labels of the conflicting settings that are on for the game: the template of `ac_root`
// under the user file of `ac_docs_cfg_dir` (found when not given).
std::vector<std::string> detect_csp_ai_conflicts(const std::filesystem::path& ac_root,
                                                 const std::optional<std::string>& ac_docs_cfg_dir = {});

struct [[nodiscard]] SanitizeOutcome {
    std::vector<std::string> labels;                   // one per line switched off or added
    std::optional<std::filesystem::path> backup_path;  // set exactly when the user file was changed
    std::string error;                                 // a failed backup or write; the user file is as it was
};
// Switches off, in the user file of `ac_docs_cfg_dir`, every conflicting setting that is on for
// the game: a key line that is on is set to 0 (its comment kept), a key on only through the
// template gets KEY=0 in its section (the section, and the file, made when missing). The file
// is backed up first and rewritten whole with CR LF line ends; a byte-order mark stays.
SanitizeOutcome sanitize_csp_ai_config(const std::optional<std::string>& ac_docs_cfg_dir,
                                       const std::filesystem::path& ac_root);

// Moves `backup_path` back over the file it was taken from (or removes a file the sanitizer
// made), then, when that did not happen, sweeps every candidate configuration folder for a
// backup left behind. True when some file was put back.
bool restore_csp_ai_config(const std::optional<std::filesystem::path>& backup_path = {},
                           const std::optional<std::string>& ac_docs_cfg_dir = {},
                           const std::filesystem::path& ac_root = {});

}  // namespace quelvar::ai_guard
