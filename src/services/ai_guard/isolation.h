#pragma once
// Keeps conflicting AI script apps and the extension's conflicting AI settings out of the game
// for one race: the apps' manifest and main script are renamed with DISABLED_SUFFIX, the
// settings switched off (with a backup), and everything recorded in a marker file that outlives
// a crash, so that a restore in this run or the next one undoes it. All or nothing: a file step
// that fails puts back whatever the call had done.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/ai_guard/registry.h"

namespace quelvar::config {
class Config;
}

namespace quelvar::ai_guard {

inline constexpr std::string_view DISABLED_MANIFEST_NAME = "manifest.ini.quelvar_disabled";
inline constexpr std::string_view MARKER_FILENAME = "temp_disabled_ai_mods.json";
inline constexpr int MARKER_VERSION = 2;

// Where the guard keeps its files and which game folder it falls back on.
struct GuardContext {
    std::filesystem::path ac_path;      // the configured game folder
    std::filesystem::path marker_path;  // <user data>/temp_disabled_ai_mods.json
    RegistryPaths registry;
};
GuardContext guard_context(const config::Config& config);
std::filesystem::path get_marker_file_path(const config::Config& config);

// The answer of one isolation; nothing changes it once built.
class IsolationResult {
public:
    IsolationResult() = default;
    IsolationResult(std::vector<std::string> isolated_mods, std::vector<std::string> conflicting_mods,
                    std::vector<std::string> csp_conflicts, bool csp_sanitized,
                    std::optional<std::string> rollback_error, std::string generation)
        : isolated_mods_(std::move(isolated_mods)),
          conflicting_mods_(std::move(conflicting_mods)),
          csp_conflicts_(std::move(csp_conflicts)),
          csp_sanitized_(csp_sanitized),
          rollback_error_(std::move(rollback_error)),
          generation_(std::move(generation)) {}

    const std::vector<std::string>& isolated_mods() const { return isolated_mods_; }
    const std::vector<std::string>& conflicting_mods() const { return conflicting_mods_; }
    const std::vector<std::string>& csp_conflicts() const { return csp_conflicts_; }
    bool csp_sanitized() const { return csp_sanitized_; }
    const std::optional<std::string>& rollback_error() const { return rollback_error_; }
    // The id written into the marker; empty when no marker was written. A restore given it
    // leaves a later isolation alone.
    const std::string& generation() const { return generation_; }
    bool success() const { return !rollback_error_.has_value(); }

private:
    std::vector<std::string> isolated_mods_;
    std::vector<std::string> conflicting_mods_;
    std::vector<std::string> csp_conflicts_;
    bool csp_sanitized_ = false;
    std::optional<std::string> rollback_error_;
    std::string generation_;
};

// Detects, switches the settings off, renames the mod files and writes the marker, as one step.
IsolationResult isolate_conflicting_ai_mods(const std::filesystem::path& ac_root,
                                            const std::optional<std::string>& ac_docs_cfg_dir,
                                            const GuardContext& context);

// Marks a launch in progress while it lives (the isolation, the race, its end): a restore that
// does not carry the launch's own generation waits its turn by doing nothing meanwhile.
class LaunchInProgress {
public:
    LaunchInProgress();
    ~LaunchInProgress();
    LaunchInProgress(const LaunchInProgress&) = delete;
    LaunchInProgress& operator=(const LaunchInProgress&) = delete;
};
bool launch_in_progress();

// Undoes the isolation the marker records, then sweeps for settings backups and suffixed files
// left behind. `generation` given: only that isolation is undone; a newer one, or a launch under
// way, makes the call do nothing. Without it, a launch under way makes it do nothing. One
// isolation or restore runs at a time; a restore that cannot get its turn within seconds does
// nothing. The names of the mods put back, sorted.
std::vector<std::string> restore_conflicting_ai_mods(const std::filesystem::path& ac_root,
                                                     const std::optional<std::string>& ac_docs_cfg_dir,
                                                     const GuardContext& context,
                                                     const std::optional<std::string>& generation = {});

}  // namespace quelvar::ai_guard
