#pragma once
// The shell's own state: the UI-thread hand-over, the start-up, the loaded tables, the
// language, the application settings, the update check and the status block's widgets.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "app/hub/observable.h"
#include "app/hub/startup_refresh.h"
#include "app/shell/app_log.h"
#include "app/shell/dispatch_queue.h"
#include "app/shell/owned_workers.h"
#include "config/localization.h"

class QMainWindow;
class QWidget;

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct ThreadHandOver {
    QPointer<QMainWindow> root;
    // Set once the main window given to the hub is destroyed: an empty `root` alone cannot tell
    // a closed window from a hub that runs without one. Shared, so that the window may outlive
    // the hub.
    std::shared_ptr<bool> root_destroyed = std::make_shared<bool>(false);
    std::shared_ptr<UiDispatcher> ui_dispatch;  // ui_thread_id, the queue, the pump flag
    // The workers that use the hub itself while they run (its state, its log, its hand-backs):
    // their backend transfers are cut and they are joined before the hub goes.
    OwnedWorkers hub_workers;
    DiagnosticThrottle backend_diagnostic_log_last;
};

struct Startup {
    bool startup_progress_loading = false;
    StartupRefreshBatch refreshes;  // _startup_refresh_batching, _startup_pending_refreshes
    bool _ac_cfg_dir_cache_active = false;
    std::optional<std::filesystem::path> _ac_cfg_dir_cache;
};

struct LoadedData {
    ordered_json gacha_comments = ordered_json::object();
    ordered_json local_profile = ordered_json::object();
    ordered_json local_grants = ordered_json::object();
    ordered_json academy_lessons = ordered_json::object();
    ordered_json achievements_document = ordered_json::object();
    std::vector<std::string> available_avatar_ids;
};

struct Localization {
    // The translations file as read at the start; of it the languages in use (the current one
    // and the fallback) are published, each table whole so that tr on any thread reads a
    // consistent one; `locale` likewise. The file is used on the UI thread only.
    config::LocalizationFile localization_file;
    std::atomic<std::shared_ptr<const ordered_json>> localization;
    std::atomic<std::shared_ptr<const std::string>> locale;
    std::vector<std::pair<std::string, std::string>> _available_locales_cache;
    std::set<std::string> _available_locale_codes_cache;
};

struct Settings {
    ordered_json app_settings = ordered_json::object();  // the normalised record in force
    // What the settings file holds: the record read once at the start, then each record saved.
    // Every later reader takes it from here instead of reading the file again.
    ordered_json stored_app_settings = ordered_json::object();
    QPointer<QWidget> settings_dialog;
    std::shared_ptr<Observable<std::string>> settings_language_var;
    std::map<std::string, std::string> settings_language_display_to_code;
    std::shared_ptr<Observable<std::string>> settings_ppfilter_var;
    QPointer<QWidget> settings_ppfilter_label;
    QPointer<QWidget> settings_ppfilter_menu;
    QPointer<QWidget> settings_cancel_button;
    QPointer<QWidget> settings_apply_button;
    QPointer<QWidget> settings_weather_mode_frame;
    QPointer<QWidget> weather_mode_frame;
    QPointer<QWidget> btn_export_progress;
    QPointer<QWidget> btn_import_progress;
    QPointer<QWidget> btn_reset_career;
    std::map<std::string, QPointer<QWidget>> weather_mode_buttons;
    // The open dialog's re-sync of its weather-mode controls, registered by the dialog; empty
    // while it offers none.
    std::function<void()> refresh_weather_mode_buttons;
    // The restart after an applied display scale; empty: the real one (tests record it instead).
    std::function<void()> restart_after_apply;
};

struct UpdateCheck {
    std::string update_latest_version;
    std::string update_release_url;
};

}  // namespace quelvar::app::state
