#pragma once
// The launched game: the crash monitor, the exit watch and the result hand-over.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "services/session/crash_monitor.h"

class QTimer;

namespace quelvar::app::state {

struct Launch {
    // The crash monitor of a launched game; idle until a launch. Shared, since it owns a mutex
    // and the launcher's exit watcher reaches it from its own thread.
    std::shared_ptr<session::CrashSessionMonitor> crash_monitor;
    QPointer<QTimer> _results_check_after_id;
    bool _ac_exit_handled = false;
    std::optional<std::string> pending_launch_mode;
    bool startup_steam_check_in_progress = false;
    bool startup_steam_ready = false;
    bool prelaunch_steam_check_in_progress = false;
    bool pending_stage_start = false;
    bool _abort_launch_in_progress = false;
    std::string interstitial_message_key = "overlay_in_game";
    int result_dialog_pending = 0;
    bool result_dialog_exit_pending = false;
    std::vector<std::function<void()>> _pending_ac_exit_dialogs;
    bool _ac_exit_poller_active = false;
    bool _ac_exit_drain_in_progress = false;
    double _ac_exit_poller_deadline = 0.0;
    int _ac_exit_delay_ms = 100;
    std::optional<int> ac_process;
    bool ac_close_requested = false;
    std::int64_t last_results_count = 0;
};

}  // namespace quelvar::app::state
