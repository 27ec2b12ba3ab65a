#pragma once
// Repairs at start-up what a race that ended without the launcher's own clean-up left in the
// game's files: the extended-physics switch, a lingering assists backup, Content Manager's
// set-aside car data and isolated AI mods.
#include <filesystem>

#include "services/session/direct_launcher.h"

namespace quelvar::session {

// `ac_path` empty: the configured game folder; `cfg_dir` empty: the discovered configuration
// folder. The process enumeration, the configured folder, the discovery and the AI-mod guard
// come from `deps`.
void preflight_recovery(const std::filesystem::path& ac_path, const std::filesystem::path& cfg_dir,
                        const LauncherDeps& deps);

// Begins the look for the programs that keep Content Manager's backups on a thread of its own;
// a repair without a process finder of its own then takes that look instead of making one.
void scan_preflight_processes_ahead();

}  // namespace quelvar::session
