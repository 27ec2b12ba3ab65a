/*
 * Runs the repairs folder by folder: first the physics switch and the assists backup in the
 * configuration folder, then car data and AI mods in the game folder. Each folder comes from the
 * argument or, when that is empty, from the dependencies, and a folder that stays empty skips the
 * repairs that need it. An exception from the physics switch or the AI-mod restore is logged and
 * does not stop the rest.
 */
#include "services/session/preflight.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/log/logger.h"
#include "platform/game_fs.h"
#include "platform/process_list.h"
#include "services/race_config/cfg_folder.h"
#include "services/session/game_files.h"

namespace quelvar::session {

namespace fs = std::filesystem;

namespace {

// Content Manager keeps its car data backups while it or its race runs; put back under it,
// they would be lost or clash with the files it still has set aside.
constexpr std::string_view kBackupKeepers[] = {CM_EXE_NAME, ACS_EXE_NAME};

}  // namespace

// Looks for the same names as the car data check in preflight_recovery, so the two must keep
// sharing one list.
void scan_preflight_processes_ahead() { platform::scan_processes_ahead(kBackupKeepers); }

void preflight_recovery(const fs::path& ac_path, const fs::path& cfg_dir, const LauncherDeps& deps) {
    const auto log = logging::logger();
    fs::path cfg = cfg_dir;
    if (cfg.empty()) {
        const auto found = deps.find_cfg_dir ? deps.find_cfg_dir() : race_config::find_assetto_corsa_cfg_dir();
        if (found) cfg = *found;
    }

    if (!cfg.empty()) {
        try {
            const ExtendedPhysicsOutcome physics = configure_extended_physics(cfg, true);
            if (!physics.ok())
                log->warn("[DIRECT LAUNCHER] Pre-flight failed to configure extended physics: " + physics.error);
        } catch (...) {
            log->warn("[DIRECT LAUNCHER] Pre-flight failed to configure extended physics: " +
                      logging::exception_text(std::current_exception()));
        }
        // While the game runs the backup may belong to its race.
        if (platform::is_regular_file(cfg / ASSISTS_BACKUP_FILENAME) &&
            platform::find_pids(deps.find_pids, ACS_EXE_NAME).empty()) {
            log->warn("[DIRECT LAUNCHER] Found lingering assists backup with no acs.exe running; restoring...");
            std::ignore = restore_assists_config(cfg);
        }
    }

    fs::path game_folder = ac_path;
    // Asked only when the caller named no folder; an exception counts as having none, so the
    // configuration repairs above still stand.
    if (game_folder.empty() && deps.configured_ac_path) {
        try {
            game_folder = deps.configured_ac_path();
        } catch (...) {
            game_folder.clear();
        }
    }
    if (game_folder.empty()) return;

    // Needs both programs gone, whereas the assists backup above waits for acs.exe alone.
    if (platform::none_running(deps.find_pids, kBackupKeepers)) {
        std::ignore = clean_orphaned_cm_backups(game_folder);
    } else {
        log->info("[DIRECT LAUNCHER] Content Manager or acs.exe is running; car data backups left alone.");
    }
    try {
        // An unknown configuration folder is passed as nothing, not as an empty path text.
        const auto cfg_text = cfg.empty() ? std::nullopt : std::optional<std::string>(cfg.string());
        std::ignore = ai_guard::restore_conflicting_ai_mods(game_folder, cfg_text, deps.guard);
    } catch (...) {
        log->warn("[DIRECT LAUNCHER] Pre-flight failed to restore AI mods: " +
                  logging::exception_text(std::current_exception()));
    }
}

}  // namespace quelvar::session
