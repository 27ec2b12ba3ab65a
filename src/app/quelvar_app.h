#pragma once
// The application object: the one hub through which every mode, screen and dialog shares
// state. It owns all of it, grouped by subsystem; only the UI thread touches it (workers hand
// their results over through run_on_ui_thread). Its own operations live in one
// quelvar_app_<concern>.cpp each; the mode behaviours are its bases (app/mixins.h).
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPixmap>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "app/app_log.h"
#include "app/dispatch_queue.h"
#include "app/mixins.h"
#include "app/observable.h"
#include "app/update_check.h"

class QFrame;
class QLabel;
class QMainWindow;
class QObject;
class QTimer;
class QWidget;

namespace quelvar::config {
class Config;
}

namespace quelvar::app {

using ordered_json = nlohmann::ordered_json;

// The main window in logical pixels before the UI scale.
inline constexpr int WINDOW_BASE_WIDTH = 1450;
inline constexpr int WINDOW_BASE_HEIGHT = 900;
inline constexpr std::string_view WINDOW_TITLE = "Quelvar Manager";
// How long the start-up cover stays once the initial mode is on screen.
inline constexpr int STARTUP_COVER_HIDE_DELAY_MS = 200;
inline constexpr int DEFERRED_TOURNAMENT_SAVE_DELAY_MS = 200;
inline constexpr std::string_view DEBUG_CRASH_THREAD_SWITCH = "--debug-crash-thread";

// --- start-up decisions, kept apart from the widgets so that tables can check them ---

// The refreshes asked for while the application object is being built: each is recorded once,
// in the order first asked for, and run once when construction ends.
class StartupRefreshBatch {
public:
    void begin();
    // While batching: records `name` and answers true (the caller skips its work).
    bool defer(std::string_view name);
    // Ends batching and hands back the recorded names to run, the main content left out (the
    // first display of the window shows it).
    std::vector<std::string> finish();
    bool batching() const { return batching_; }
    const std::vector<std::string>& pending() const { return pending_; }

private:
    bool batching_ = false;
    std::vector<std::string> pending_;
};

// One timer of the start-up schedule, in registration order.
struct StartupTimer {
    int delay_ms;
    std::string_view operation;
    bool operator==(const StartupTimer&) const = default;
};
// What the constructor schedules last: the update check, the Steam readiness check, the
// competition notifications (only with the competition built in: sooner when the competition
// mode is shown), the overlay set-up gate, the cover's fallback removal and the reset notice.
std::vector<StartupTimer> startup_schedule(bool competition_enabled, std::string_view main_menu_mode);

// Whether the exact switch is among the arguments (no other case, no "=value").
bool has_switch(const std::vector<std::string>& args, std::string_view name);

// The close of the main window, step by step. Every step is guarded on its own: a failing
// one is ignored (hiding, destroying) or logged (saving, restoring, terminating) and the later
// steps still run, so the window is always destroyed.
struct ShutdownSteps {
    std::function<void()> set_abort_flag;
    std::function<void()> hide_window;
    std::function<void()> flush_pending_save;
    std::function<void()> restore_ai_mods;
    std::function<bool()> is_race_active;
    std::function<void()> terminate_active_race;
    std::function<void()> destroy_window;
    std::function<void(const std::string&)> log_event;
};
void run_shutdown(const ShutdownSteps& steps);

// --- placeholders for records of later subsystems ---

// awaiting the game session: the crash monitor of a launched game; idle until a launch.
struct CrashSessionMonitor {
    std::filesystem::path logs_dir;
    double launch_time = 0.0;
    std::optional<int> process_id;
};

class QuelvarApp : public UIMixin,
                   public KnockoutModeMixin,
                   public HighStakesModeMixin,
                   public AchievementsModeMixin,
                   public AcademyModeMixin,
                   public CoopTournamentMixin {
public:
    // Builds the whole program around `root` on the UI thread, in the start-up order; ends by
    // scheduling the start-up timers. `args` are the process's arguments (debug switches).
    QuelvarApp(QMainWindow* root, const config::Config& cfg, std::vector<std::string> args = {});
    ~QuelvarApp();
    QuelvarApp(const QuelvarApp&) = delete;
    QuelvarApp& operator=(const QuelvarApp&) = delete;

    const config::Config& cfg() const { return *cfg_; }
    const std::vector<std::string>& args() const { return args_; }

    // ---------------------------------------------------------------- fields, by subsystem
    struct ThreadHandOver {
        QPointer<QMainWindow> root;
        std::shared_ptr<UiDispatcher> ui_dispatch;  // ui_thread_id, the queue, the pump flag
        DiagnosticThrottle backend_diagnostic_log_last;
    } threads;

    struct Startup {
        bool startup_progress_loading = false;
        StartupRefreshBatch refreshes;  // _startup_refresh_batching, _startup_pending_refreshes
        bool _ac_cfg_dir_cache_active = false;
        std::optional<std::filesystem::path> _ac_cfg_dir_cache;
        bool _root_initial_map_handled = false;
        QPointer<QWidget> startup_cover;
    } startup;

    struct LoadedData {
        ordered_json gacha_comments = ordered_json::object();
        ordered_json local_profile = ordered_json::object();
        ordered_json local_grants = ordered_json::object();
        ordered_json academy_lessons = ordered_json::object();
        ordered_json achievements_document = ordered_json::object();
        std::vector<std::string> available_avatar_ids;
    } data;

    struct Localization {
        // The loaded translations, published whole so that tr on any thread reads a
        // consistent table; `locale` likewise.
        std::atomic<std::shared_ptr<const ordered_json>> localization;
        std::atomic<std::shared_ptr<const std::string>> locale;
        std::vector<std::pair<std::string, std::string>> _available_locales_cache;
        std::set<std::string> _available_locale_codes_cache;
    } i18n;

    struct Progress {
        std::string achievements_selected_id;
        ordered_json achievements_progress = ordered_json::object();
        ordered_json academy_progress = ordered_json::object();
        ordered_json high_stakes_progress = ordered_json::object();
        ordered_json knockout_progress = ordered_json::object();
        std::int64_t save_seq = 0;
        bool _pending_progress_reset_notice = false;
        ordered_json coop_progress;  // null: no co-op session
        ordered_json preset_progress = ordered_json::object();
        std::string selected_preset = "pro";
        ordered_json last_completed_tournament;
        ordered_json last_completed_tournaments_by_mode = ordered_json::object();
        ordered_json best_completed_tournament;
        ordered_json best_completed_tournaments_by_mode = ordered_json::object();
        ordered_json last_competition_submission;
        ordered_json last_finished_status;
        QPointer<QTimer> _deferred_tournament_save_id;  // the pending deferred save
    } progress;

    struct TournamentValues {
        Observable<std::string> name;
        Observable<int> points{0};
        Observable<int> stage{1};
        Observable<double> total_time{0.0};
        Observable<int> total_restarts{0};
        Observable<int> ai_level{100};
        Observable<int> overtake_var{20};
        Observable<int> session_var{10};
    } vars;

    struct Tournament {
        std::optional<std::string> current_session_key;
        bool tournament_started = false;
        bool awaiting_race_result = false;
        std::string main_menu_mode = "academy";
        std::string spin_mode;
        std::string selected_leaderboard_mode;
        std::string tournament_side_panel_mode = "leaderboard";
        int remaining_spins = 0;
        int joker_remaining = 0;
        bool joker_panel_active = false;
        ordered_json joker_locked_slots = ordered_json::array();
        ordered_json joker_committed_slots = ordered_json::array();
        bool spin_animation_active = false;
        ordered_json pool = ordered_json::object();
        ordered_json current_selection = ordered_json::object();
        ordered_json _selection_content_issues_cache = ordered_json::object();
        Observable<std::string> gacha_comment_display;
        ordered_json current_gacha_comment_entry;
        ordered_json last_gacha_comment_keys = ordered_json::object();
    } tournament;

    struct Coop {
        bool coop_mode_active = false;
        int coop_player_count_selection = 2;
        std::string coop_result_view_player;
        std::string coop_side_panel_mode = "session";
    } coop;

    struct Launch {
        CrashSessionMonitor crash_monitor;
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
    } launch;

    struct Academy {
        bool academy_insignia_claim_loading = false;
        std::optional<std::string> academy_insignia_last_autoclaim_signature;
        bool academy_insignia_retry_scheduled = false;
        bool academy_last_bridge_server_lookup_failed = false;
        bool academy_last_bridge_lookup_deferred = false;
        bool academy_bridge_server_retry_scheduled = false;
        bool academy_bridge_background_refresh_in_progress = false;
        bool academy_bridge_background_refresh_requested = false;
        ordered_json academy_refresh_effective_result_cache;
        ordered_json academy_bridge_lookup_cache;
        std::optional<std::string> pending_academy_lesson_id;
        ordered_json pending_academy_session;
        ordered_json active_academy_session;
        bool academy_launch_active = false;
        ordered_json academy_pending_star_animation;
        bool academy_star_animation_active = false;
        QPixmap academy_progress_avatar_photo;
        std::optional<std::string> academy_progress_avatar_id;
    } academy;

    struct AchievementNotifications {
        ordered_json pending_achievement_notifications = ordered_json::array();
        bool achievement_notification_popup_active = false;
        bool achievement_notification_retry_scheduled = false;
    } achievement_notifications;

    struct HighStakesView {
        Observable<std::string> high_stakes_balance_display;
        Observable<std::string> high_stakes_recovery_display;
        Observable<std::string> high_stakes_goal_display;
        Observable<std::string> high_stakes_club_button_display;
        Observable<std::string> high_stakes_stake_value{"0"};
        Observable<std::string> high_stakes_round_target{"-"};
        Observable<std::string> high_stakes_round_stake{"0"};
        Observable<std::string> high_stakes_round_multiplier{"x1"};
        Observable<std::string> high_stakes_round_win_if{"0 cr"};
        Observable<std::string> high_stakes_round_lose_if{"0 cr"};
        Observable<std::string> high_stakes_last_finished{"-"};
        Observable<std::string> high_stakes_last_target{"-"};
        Observable<std::string> high_stakes_last_payout{"-"};
        Observable<std::string> high_stakes_last_time{"-"};
        Observable<std::string> high_stakes_last_weather{"-"};
        Observable<std::string> high_stakes_last_track{"-"};
        Observable<std::string> high_stakes_last_car{"-"};
        int high_stakes_progress_value = 0;
        int high_stakes_progress_goal = 100000;
        bool high_stakes_gold_club_locked = true;
        ordered_json high_stakes_history_rows = ordered_json::array();
        ordered_json high_stakes_preview_display_values = ordered_json::object();
        std::map<std::string, QPixmap> high_stakes_preview_images;
        bool high_stakes_spin_enabled = false;
        bool high_stakes_start_enabled = false;
        bool high_stakes_spin_animation_active = false;
    } high_stakes;

    struct KnockoutView {
        bool knockout_spin_animation_active = false;
        std::map<std::string, QPixmap> knockout_preview_images;
    } knockout;

    struct ProfileView {
        QPixmap profile_avatar_photo;
        QPixmap profile_avatar_ctk_image;
        std::vector<QPixmap> profile_medal_images;
        std::map<std::string, QPointer<QWidget>> profile_medal_tooltips;
        QPointer<QWidget> profile_edit_dialog;
        std::shared_ptr<Observable<std::string>> profile_edit_avatar_var;
        std::shared_ptr<Observable<std::string>> profile_edit_owner_token_var;
        std::map<std::string, QPixmap> profile_avatar_option_images;
        std::map<std::string, QPointer<QWidget>> profile_avatar_option_buttons;
    } profile;

    struct Settings {
        ordered_json app_settings = ordered_json::object();  // the normalised record in force
        QPointer<QWidget> settings_dialog;
        std::shared_ptr<Observable<std::string>> settings_language_var;
        std::map<std::string, std::string> settings_language_display_to_code;
        std::shared_ptr<Observable<std::string>> settings_ppfilter_var;
        QPointer<QWidget> settings_ppfilter_label;
        QPointer<QWidget> settings_ppfilter_menu;
        QPointer<QWidget> settings_cancel_button;
        QPointer<QWidget> settings_apply_button;
        QPointer<QWidget> settings_weather_mode_frame;
        std::map<std::string, QPointer<QWidget>> weather_mode_buttons;
    } settings;

    struct Weather {
        std::string weather_mode = "default";
        bool weather_mode_loaded_from_save = false;
        std::string default_weather = "default";
        std::string custom_weather;
        ordered_json weather_mode_snapshot = ordered_json::object();
        bool weather_overrides_active = false;
        bool has_mod_weather = false;
    } weather;

    struct Content {
        std::string actual_whitelist_hash;
        bool whitelist_integrity_ok = true;
        bool content_scan_ok = true;
        ordered_json content_scan_missing = ordered_json::object();
        ordered_json content_scan_issues = ordered_json::array();
        QPointer<QWidget> missing_content_dialog;
        QPointer<QWidget> missing_content_tree;
        std::map<std::string, std::string> missing_content_urls;
        bool startup_content_scan_completed = false;
    } content;

    struct OverlaySetup {
        Observable<std::string> check_overlay_status;
        std::string check_overlay_status_key;
        bool check_overlay_setup_saved = false;
        bool check_overlay_gate_active = false;
        bool check_overlay_launch_active = false;
    } overlay;

    struct UpdateCheck {
        std::string update_latest_version;
        std::string update_release_url;
    } update;

    // The main window's widgets that the shell itself reads (the status block).
    struct MainWindowWidgets {
        QPointer<QFrame> app_status_frame;
        QPointer<QLabel> lbl_app_version_current;
        QPointer<QLabel> lbl_app_version_latest;
    } widgets;

    struct Competition {
        Observable<std::string> competition_video_url;
        Observable<std::string> competition_status_main;
        Observable<std::string> competition_status_submit;
        Observable<std::string> competition_leaderboard_status;
        Observable<std::string> competition_user_display;
        QPointer<QWidget> competition_submit_button;
        bool competition_submit_in_progress = false;
        ordered_json competition_submit_server_access_state;
        bool competition_submit_server_access_check_in_progress = false;
        int competition_submit_server_access_request_id = 0;
        std::string competition_leaderboard_view = "all";
        std::string competition_spin_mode = "joker";
        ordered_json competition_public_records = ordered_json::array();
        ordered_json competition_trusted_channels = ordered_json::object();
        ordered_json competition_hidden_submissions = ordered_json::array();
        ordered_json competition_restore_requests_by_submission = ordered_json::object();
        ordered_json competition_submission_history = ordered_json::object();
        bool competition_refresh_in_progress = false;
        ordered_json competition_leaderboard_cache = ordered_json::object();
        int competition_leaderboard_cache_ttl_seconds = 60;
        int competition_force_refresh_cooldown_seconds = 8;
        ordered_json competition_force_refresh_at = ordered_json::object();
        std::string competition_leaderboard_last_error_key;
        ordered_json competition_refresh_key;
        std::set<std::string> youtube_avatar_downloads_in_progress;
        std::vector<std::string> youtube_avatar_download_queue;
        int youtube_avatar_max_parallel_downloads = 4;
        QPointer<QWidget> competition_submit_dialog;
        QPointer<QWidget> competition_submit_status_label;
        ordered_json pending_competition_notifications = ordered_json::array();
        ordered_json competition_notified_submissions = ordered_json::object();
        ordered_json competition_notified_strike_ids = ordered_json::array();
        ordered_json competition_notified_ban_state;
        bool competition_notification_popup_active = false;
        bool competition_notification_check_in_progress = false;
        bool competition_notification_retry_scheduled = false;
        ordered_json competition_row_actions = ordered_json::object();
        std::optional<std::string> primary_competition_channel_id;
        std::optional<std::string> primary_competition_channel_title;
    } competition;

    // ---------------------------------------------------------------- UI-thread dispatch
    // From the UI thread a timer on the main window; from any other thread the dispatch queue.
    void run_on_ui_thread(std::function<void()> callback, double delay_ms = 0);
    void start_ui_dispatch_pump();
    void drain_ui_dispatch_queue();
    // A one-shot timer on the main window whose callback runs guarded; dropped with the window.
    void after(int delay_ms, std::function<void()> callback);

    // ---------------------------------------------------------------- start-up refreshes
    bool defer_startup_refresh(std::string_view name);

    // ---------------------------------------------------------------- shutdown and saving
    // The main window's close request.
    void on_app_close();
    // Runs a pending deferred career save now (closing and restarting must not lose it).
    void flush_pending_save();
    void schedule_deferred_tournament_save(int delay_ms = DEFERRED_TOURNAMENT_SAVE_DELAY_MS);

    // ---------------------------------------------------------------- application settings
    std::filesystem::path get_app_settings_path() const;
    ordered_json load_app_settings() const;
    ordered_json normalize_app_settings(const ordered_json& raw_settings, std::string_view fallback_ppfilter = {},
                                        std::string_view active_weather_mode = {});
    bool save_app_settings(const ordered_json& settings);
    int get_slot_animation_duration(std::string_view slot) const;
    void open_settings_dialog();

    // ---------------------------------------------------------------- locale
    const std::vector<std::pair<std::string, std::string>>& get_available_locales();
    std::string normalize_locale(const ordered_json& locale_code);
    bool init_startup_locale(ordered_json raw_settings);
    std::string get_language_display_name(const ordered_json& locale_code) const;
    void apply_locale(const ordered_json& locale_code);
    bool write_current_locale_to_mod_settings();
    std::string current_locale() const;
    std::shared_ptr<const ordered_json> localization() const;

    // ---------------------------------------------------------------- update check
    static std::vector<std::uint64_t> normalize_version_parts(std::string_view version_text) {
        return update::normalize_version_parts(version_text);
    }
    static bool is_version_newer(std::string_view candidate, std::string_view current) {
        return update::is_version_newer(candidate, current);
    }
    static bool is_version_older(std::string_view candidate, std::string_view current) {
        return update::is_version_older(candidate, current);
    }
    void refresh_update_status_block();
    void open_update_release_page();
    void check_for_updates_on_startup();
    void finish_update_check(const update::FetchOutcome& outcome);

    // ---------------------------------------------------------------- log
    // One INFO line in the application log, as it is. Any thread.
    void log_event(std::string_view msg) const;
    // The same, unless a line with the same (trimmed) key was written less than
    // `throttle_seconds` ago. Any thread.
    void log_backend_diagnostic(std::string_view msg, std::string_view throttle_key = {}, double throttle_seconds = 0.0);

    // ---------------------------------------------------------------- restart
    // A fresh instance replaces this one (a pending deferred save is written first).
    void restart_application();

    // ---------------------------------------------------------------- awaiting their work items
    // Least behaviour for the start-up and the shutdown; each is replaced by its subsystem.
    void set_supabase_diagnostic_logger();
    void preflight_recovery();
    void deactivate_lua_runtime_session();
    void scan_unclassified_mods();
    ordered_json load_local_profile() const;
    ordered_json load_local_grants() const;
    std::string get_local_nickname() const;
    ordered_json get_default_preset_progress() const;
    ordered_json get_balance_value(std::string_view key) const;
    void load_balance_settings_to_vars();
    std::int64_t get_results_line_count() const;
    void load_tournament();
    void save_tournament();
    void restore_pending_weather_snapshot_on_startup();
    void load_initial_weather_mode_from_external_configs();
    void update_profile_block();
    void load_trusted_channels();
    void load_whitelist_data();
    void refresh_whitelist_integrity_state();
    void refresh_leaderboard();
    void ensure_startup_runtime_ready();
    void check_competition_notifications_for_all_presets();
    void ensure_overlay_setup_gate();
    void _maybe_show_progress_reset_notice();
    std::vector<std::string> restore_conflicting_ai_mods();
    bool is_race_active() const;
    void terminate_active_race();
    void on_competition_video_change();
    // Draining the achievement notifications goes on to the competition ones.
    void on_achievement_notifications_drained();

private:
    void release_timers_and_hooks();
    void construct_thread_hand_over();
    void construct_window();
    void construct_fields();
    void wire_and_load();
    void run_deferred_refreshes();
    void schedule_startup_timers();
    void run_named_operation(std::string_view name);
    void center_window();

    const config::Config* cfg_;
    std::vector<std::string> args_;
    // Context of every timer the hub arms: a child of the main window, so that destroying the
    // window discards them, and deleted with the hub when the window outlives it.
    QPointer<QObject> timer_context_;
};

template <class Base>
QuelvarApp& HubAccess<Base>::self() {
    return static_cast<QuelvarApp&>(static_cast<Base&>(*this));
}
template <class Base>
const QuelvarApp& HubAccess<Base>::self() const {
    return static_cast<const QuelvarApp&>(static_cast<const Base&>(*this));
}

}  // namespace quelvar::app
