#pragma once
// The launched game: the launch flags every starter and the results poll agree on, the crash
// monitor, the exit watch, the delayed close and the result boxes that wait for the game's exit.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "services/session/crash_monitor.h"
#include "ui/foundation/messagebox.h"

class QTimer;
class QWidget;

namespace quelvar::app::state {

// The game this program started: the id the launcher reported last, and the liveness test,
// which answers nothing while any "acs.exe" runs and 0 once none does (a replacement process of
// the game counts as the same game).
struct GameProcessRecord {
    std::int64_t pid = 0;
    std::function<std::optional<std::int64_t>()> poll;
};

// Shows one result box: title, message and the window it belongs to.
using MessageBoxFn = std::function<ui::BoxResult(std::string_view title, std::string_view message, QWidget* parent)>;

// One result box waiting for the game's exit; its callback runs after the box was closed.
struct PendingAcExitDialog {
    std::string title;
    std::string message;
    std::function<void()> callback;
    MessageBoxFn messagebox_fn;  // empty: the information box
};

struct Launch {
    // The crash monitor of a launched game; idle until a launch. Shared, since it owns a mutex
    // and the launcher's exit watcher reaches it from its own thread.
    std::shared_ptr<session::CrashSessionMonitor> crash_monitor;

    // --- the launch flags (main thread only)
    bool prelaunch_steam_check_in_progress = false;
    std::string pending_launch_mode;  // between the Steam check's start and its answer
    bool pending_stage_start = false;
    bool _ac_exit_handled = false;
    bool _abort_launch_in_progress = false;
    bool startup_steam_check_in_progress = false;
    // Whether the start-up check runs at all. Tests of other concerns switch it off: it would
    // show the shader patch's box or wake Steam in the middle of them.
    bool startup_runtime_check_enabled = true;
    std::string interstitial_message_key = "overlay_in_game";
    bool ac_close_requested = false;
    std::optional<GameProcessRecord> ac_process;
    // Counts the game starts; a delayed close or a late report of an older start compares it.
    std::uint64_t launch_generation = 0;

    // --- the results poll
    QPointer<QTimer> _results_check_after_id;
    std::int64_t last_results_count = 0;

    // --- the result boxes that wait for the game's exit
    std::deque<PendingAcExitDialog> _pending_ac_exit_dialogs;
    int result_dialog_pending = 0;
    bool result_dialog_exit_pending = false;
    bool _ac_exit_drain_in_progress = false;
    bool _ac_exit_poller_active = false;
    QPointer<QTimer> _ac_exit_poller_after_id;
    QPointer<QTimer> _ac_exit_drain_after_id;
    int _ac_exit_delay_ms = 100;
    double _ac_exit_poller_deadline = 0.0;

    // --- the weather and AI-mod restore after a race: one poll at a time, cancelled by a launch
    QPointer<QTimer> _weather_restore_after_id;

    // --- the full-window cover of the main window while a launch or race is under way
    QPointer<QWidget> interstitial_overlay;
};

}  // namespace quelvar::app::state
