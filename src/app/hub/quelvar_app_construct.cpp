// The application object's construction: the start-up order, the batching of screen
// refreshes while it runs, and the timers that start the work that must not delay the first
// paint.
#include <algorithm>
#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/shell/app_settings.h"
#include "app/shell/crash_guard.h"
#include "app/shell/entry_restart.h"
#include "config/competition_gate.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "platform/freed_heap.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace {

constexpr std::string_view kMainContentRefresh = "update_main_content_mode";

}  // namespace

// ---------------------------------------------------------------- start-up decisions

void StartupRefreshBatch::begin() {
    batching_ = true;
    pending_.clear();
}

bool StartupRefreshBatch::defer(std::string_view name) {
    if (!batching_) return false;
    if (std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.emplace_back(name);
    return true;
}

std::vector<std::string> StartupRefreshBatch::finish() {
    batching_ = false;
    std::vector<std::string> names;
    for (auto& name : pending_) {
        if (name != kMainContentRefresh) names.push_back(std::move(name));
    }
    pending_.clear();
    return names;
}

std::vector<StartupTimer> startup_schedule(bool competition_enabled, std::string_view main_menu_mode) {
    std::vector<StartupTimer> timers = {
        {600, "check_for_updates_on_startup"},
        {300, "ensure_startup_runtime_ready"},
    };
    if (competition_enabled) {
        timers.push_back(
            {main_menu_mode == "competition" ? 1200 : 5000, "check_competition_notifications_for_all_presets"});
    }
    timers.push_back({900, "ensure_overlay_setup_gate"});
    timers.push_back({3000, "hide_startup_cover"});
    timers.push_back({3200, "_maybe_show_progress_reset_notice"});
    return timers;
}

bool has_switch(const std::vector<std::string>& args, std::string_view name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

// ---------------------------------------------------------------- construction

QuelvarApp::QuelvarApp(QMainWindow* root, const config::Config& cfg, std::vector<std::string> args,
                       std::optional<ordered_json> stored_settings)
    : cfg_(&cfg), args_(std::move(args)) {
    if (!root) throw std::invalid_argument("the application object needs its main window");
    threads.root = root;
    // The key the restart hook is filed under; the window itself may be gone before the hook.
    restart_window_ = root;
    QObject::connect(root, &QObject::destroyed, [destroyed = threads.root_destroyed] { *destroyed = true; });
    timer_context_ = new QObject(root);

    // Before the first picture is decoded: the blocks of megabytes that pictures and downloads
    // take, on whichever thread, go back to the system as they are freed.
    platform::return_large_blocks_when_freed();
    try {
        // Every later step may read a progress file: none may see half of an import.
        if (finish_interrupted_import()) stored_settings.reset();
        // 1-2. Workers may hand work over from here on.
        construct_thread_hand_over();
        set_supabase_diagnostic_logger();
        // Before the career loads: the bridge lessons it re-evaluates read the leaderboard.
        install_competition_bridge_record_source();

        // 3-5. Repair what an interrupted earlier run left in the game's files. The entry holds
        // the single-instance lock by now, so the exit restore is this instance's own.
        register_ai_guard_exit_restore();
        game_session.launcher = session::DirectLauncher(session_launcher_deps());
        preflight_recovery();
        deactivate_lua_runtime_session();
        launch.crash_monitor = std::make_shared<session::CrashSessionMonitor>();
        launch._results_check_after_id = nullptr;
        launch._ac_exit_handled = false;

        // 6-7. Texts and settings, then the language; the texts of the language are built once
        // it is known.
        i18n.localization_file = config::LocalizationFile::read(cfg.get_localization_path());
        // The one read of the settings file this start, unless the caller made it already.
        settings.stored_app_settings =
            stored_settings ? std::move(*stored_settings) : settings::load_app_settings(get_app_settings_path());
        init_startup_locale(load_app_settings());

        // 8. Sounds follow the live settings; worker failures reach the window.
        if (auto* sound = ui::app_sound()) {
            sound->set_live_settings(this, [this]() -> std::optional<ordered_json> { return settings.app_settings; });
        }
        register_ui_dispatcher(this,
                               [weak = std::weak_ptr<UiDispatcher>(threads.ui_dispatch)](std::function<void()> step) {
                                   if (auto dispatcher = weak.lock()) dispatcher->run_on_ui_thread(std::move(step));
                               });
        // A restart must not drop a deferred career save either.
        set_before_restart(root, [this] { flush_pending_save(); });

        // 9-11. The window, centred, dark and covered, painted once before the slow steps.
        construct_window();

        // 12. A failing scan must not stop the start.
        try {
            scan_unclassified_mods();
        } catch (const std::exception& error) {
            logging::logger()->warn(std::string("[AI SCANNER] Error during startup mod scan: ") + error.what());
        } catch (...) {
            logging::logger()->warn("[AI SCANNER] Error during startup mod scan: unknown error");
        }

        // 13-18. Data, default progress and every other field.
        construct_fields();

        // 19-21. Widgets, with their refreshes batched; the first display of the window.
        startup.refreshes.begin();
        setup_ui();
        show_startup_cover();
        if (!main_window._root_initial_map_handled && root->isVisible()) {
            main_window._root_initial_map_handled = true;
            after(0, [this] { _show_initial_mode_under_startup_cover(); });
        }

        // 22-24. Career, weather, profile, content list, co-op and the status block.
        wire_and_load();

        // 25-27.
        run_deferred_refreshes();
        schedule_startup_timers();
        if (has_switch(args_, DEBUG_CRASH_THREAD_SWITCH)) {
            spawn_worker("DebugCrashThread", [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                throw std::runtime_error("Test Worker Thread Crash");
            });
        }
    } catch (...) {
        // A half-built hub leaves nothing armed that could reach back into it.
        release_timers_and_hooks();
        throw;
    }
}

QuelvarApp::~QuelvarApp() { release_timers_and_hooks(); }

void QuelvarApp::release_timers_and_hooks() {
    // Nothing the hub armed may run once it is gone, whether or not the window outlives it.
    profile.channel_icons.stop_worker();
    // Before the dispatcher stops: what they hand back on the way out is queued, then dropped.
    threads.hub_workers.stop();
    if (threads.ui_dispatch) threads.ui_dispatch->stop();
    unregister_ui_dispatcher(this);
    set_before_restart(restart_window_, {});
    delete timer_context_.data();
    if (auto* sound = ui::app_sound()) sound->set_live_settings(this, {});
}

void QuelvarApp::construct_thread_hand_over() { threads.ui_dispatch = UiDispatcher::create(timer_context_.data()); }

void QuelvarApp::construct_fields() {
    // First: every default record below may read the balance table.
    rules_state.balance_settings = std::make_shared<rules::BalanceSettingsReader>(
        [cfg = cfg_] { return cfg->get_compiled_balance(); }, cfg_->get_balance_settings_path());
    data.gacha_comments = cfg_->load_gacha_comments_data();
    data.local_profile = load_local_profile();
    data.local_grants = load_local_grants();
    data.academy_lessons = load_academy_lessons();
    data.achievements_document = load_achievements_document();

    progress.achievements_selected_id = get_default_achievements_selected_id();
    progress.achievements_progress = get_default_achievements_progress();
    progress.academy_progress = get_default_academy_progress();
    progress.high_stakes_progress = get_default_high_stakes_all_progress();
    progress.knockout_progress = get_default_knockout_all_progress();

    // Every other field starts at its declared value; these need the configuration.
    data.available_avatar_ids = cfg_->get_available_avatar_ids();
    tournament.spin_mode = std::string(config::DEFAULT_SPIN_MODE);
    tournament.selected_leaderboard_mode = std::string(config::DEFAULT_SPIN_MODE);
    tournament.pool = {
        {"car", ordered_json::array()}, {"track", ordered_json::array()}, {"weather", ordered_json::array()}};
    tournament.current_selection = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    content.content_scan_missing = {
        {"cars", ordered_json::array()}, {"tracks", ordered_json::array()}, {"weather", ordered_json::array()}};

    start_ui_dispatch_pump();

    vars.name.set(get_local_nickname());

    progress.preset_progress = ordered_json::object();
    for (const auto preset : config::PRESET_IDS)
        progress.preset_progress[std::string(preset)] = get_default_preset_progress();
    const auto* spin = config::find_spin_mode(config::DEFAULT_SPIN_MODE);
    tournament.remaining_spins = spin ? spin->max_spins : 0;
    tournament.joker_remaining = 0;
    if (config::DEFAULT_SPIN_MODE == "joker") {
        tournament.joker_remaining = static_cast<int>(get_balance_value("joker_max_charges").get<std::int64_t>());
    }
    startup.startup_progress_loading = true;
}

void QuelvarApp::wire_and_load() {
    vars.name.add_watcher([this] { on_name_change(); });
    competition.competition_video_url.add_watcher([this] { on_competition_video_change(); });
    load_balance_settings_to_vars();
    refresh_high_stakes_shell_state();
    if (const auto count = get_results_line_count()) launch.last_results_count = *count;
    load_tournament();
    // The career's draws were made in the mode it was saved with; the game's settings and the
    // list load below may settle on another, which the draws then follow.
    const std::string draws_weather_mode = weather.weather_mode;

    // The two weather steps look the game's configuration folder up once between them.
    startup._ac_cfg_dir_cache.reset();
    startup._ac_cfg_dir_cache_active = true;
    try {
        restore_pending_weather_snapshot_on_startup();
        load_initial_weather_mode_from_external_configs();
    } catch (...) {
        startup._ac_cfg_dir_cache_active = false;
        startup._ac_cfg_dir_cache.reset();
        throw;
    }
    startup._ac_cfg_dir_cache_active = false;
    startup._ac_cfg_dir_cache.reset();

    update_profile_block();
    load_trusted_channels();
    load_whitelist_data(draws_weather_mode);
    refresh_whitelist_integrity_state();
    _restore_coop_content_scan_on_startup();
    _restore_coop_hint_on_startup();
    _restore_coop_leaderboard_on_startup();
    refresh_leaderboard();
    refresh_update_status_block();
}

bool QuelvarApp::defer_startup_refresh(std::string_view name) { return startup.refreshes.defer(name); }

void QuelvarApp::run_named_operation(std::string_view name) {
    // The operations that start-up refreshes and timers name.
    using Operation = void (QuelvarApp::*)();
    static const std::array<std::pair<std::string_view, Operation>, 10> kOperations = {{
        {"update_profile_block", &QuelvarApp::update_profile_block},
        {"refresh_high_stakes_shell_state", &QuelvarApp::refresh_high_stakes_shell_state},
        {"update_main_menu_buttons", &QuelvarApp::update_main_menu_buttons},
        {"update_main_content_mode", &QuelvarApp::update_main_content_mode},
        {"check_for_updates_on_startup", &QuelvarApp::check_for_updates_on_startup},
        {"ensure_startup_runtime_ready", &QuelvarApp::ensure_startup_runtime_ready},
        {"check_competition_notifications_for_all_presets",
         &QuelvarApp::check_competition_notifications_for_all_presets},
        {"ensure_overlay_setup_gate", &QuelvarApp::ensure_overlay_setup_gate},
        {"hide_startup_cover", &QuelvarApp::hide_startup_cover},
        {"_maybe_show_progress_reset_notice", &QuelvarApp::_maybe_show_progress_reset_notice},
    }};
    for (const auto& [known, operation] : kOperations) {
        if (known == name) {
            (this->*operation)();
            return;
        }
    }
    logging::logger()->warn("No operation named " + std::string(name));
}

void QuelvarApp::run_deferred_refreshes() {
    for (const auto& name : startup.refreshes.finish()) run_named_operation(name);
}

void QuelvarApp::schedule_startup_timers() {
    for (const auto& timer : startup_schedule(config::competition_enabled(), tournament.main_menu_mode)) {
        const auto run = [this, name = timer.operation] { run_named_operation(name); };
        // The cover's fallback runs on the window's own timers, beside its regular removal.
        if (timer.operation == "hide_startup_cover" && main_window.presenter) {
            main_window.presenter->after(timer.delay_ms, run);
        } else {
            after(timer.delay_ms, run);
        }
    }
}

void QuelvarApp::after(int delay_ms, std::function<void()> callback) {
    if (!timer_context_) return;
    QTimer::singleShot(std::max(0, delay_ms), timer_context_.data(),
                       [callback = std::move(callback)] { run_guarded(callback); });
}

void QuelvarApp::log_event(std::string_view msg) const { app::log_event(msg); }

bool QuelvarApp::developer_tools_allow(std::string_view operation) const {
    if (cfg().DEV_TOOLS_ENABLED) return true;
    logging::logger()->warn("Developer tools are off: " + std::string(operation) + " refused");
    return false;
}

void QuelvarApp::log_backend_diagnostic(std::string_view msg, std::string_view throttle_key, double throttle_seconds) {
    app::log_backend_diagnostic(threads.backend_diagnostic_log_last, msg, throttle_key, throttle_seconds);
}

}  // namespace quelvar::app
