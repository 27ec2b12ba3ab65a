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

#include <nlohmann/json_fwd.hpp>

#include "app/hub/mixins.h"
#include "app/hub/observable.h"
#include "app/hub/startup_refresh.h"
#include "app/hub/state/academy_state.h"
#include "app/hub/state/achievements_state.h"
#include "app/hub/state/competition_state.h"
#include "app/hub/state/content_state.h"
#include "app/hub/state/coop_state.h"
#include "app/hub/state/high_stakes_state.h"
#include "app/hub/state/knockout_state.h"
#include "app/hub/state/launch_state.h"
#include "app/hub/state/main_window_state.h"
#include "app/hub/state/mode_screens_state.h"
#include "app/hub/state/overlay_state.h"
#include "app/hub/state/profile_state.h"
#include "app/hub/state/progress_state.h"
#include "app/hub/state/race_config_state.h"
#include "app/hub/state/selection_state.h"
#include "app/hub/state/session_state.h"
#include "app/hub/state/shell_state.h"
#include "app/hub/state/spin_state.h"
#include "app/hub/state/tournament_state.h"
#include "app/hub/state/weather_state.h"
#include "app/shell/app_log.h"
#include "app/shell/dispatch_queue.h"
#include "platform/child_process.h"
#include "services/content/checks.h"
#include "services/content/targets.h"
#include "services/net/update_check.h"
#include "services/race_config/game_ini.h"
#include "services/race_config/overlay_settings.h"
#include "services/race_config/race_context.h"
#include "services/results/result_values.h"
#include "services/rules/generated.h"
#include "services/rules/scoring.h"
#include "services/selection/commentary.h"
#include "services/selection/weather_classes.h"
#include "services/session/csp_status.h"
#include "services/whitelist/content_issues.h"
#include "ui/dialogs/elevation/elevation_frame.h"
#include "ui/profile/profile_images.h"

class QFrame;
class QLabel;
class QMainWindow;
class QObject;
class QTimer;
class QWidget;

namespace quelvar::config {
class Config;
}
namespace quelvar::ui::profile {
class ProfileBlock;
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

class QuelvarApp : public UIMixin,
                   public KnockoutModeMixin,
                   public HighStakesModeMixin,
                   public AchievementsModeMixin,
                   public AcademyModeMixin,
                   public CoopTournamentMixin,
                   public CompetitionModeMixin {
public:
    // Builds the whole program around `root` on the UI thread, in the start-up order; ends by
    // scheduling the start-up timers. `args` are the process's arguments (debug switches).
    // `stored_settings`: the settings file's record as the caller already read it this start;
    // without it (or when an interrupted import put other files in place) the file is read here.
    QuelvarApp(QMainWindow* root, const config::Config& cfg, std::vector<std::string> args = {},
               std::optional<ordered_json> stored_settings = std::nullopt);
    ~QuelvarApp();
    QuelvarApp(const QuelvarApp&) = delete;
    QuelvarApp& operator=(const QuelvarApp&) = delete;

    const config::Config& cfg() const { return *cfg_; }
    const std::vector<std::string>& args() const { return args_; }

    // ---------------------------------------------------------------- fields, by subsystem
    state::ThreadHandOver threads;
    state::Startup startup;
    state::LoadedData data;
    state::Localization i18n;
    state::Progress progress;
    state::TournamentValues vars;
    state::Tournament tournament;
    state::Rules rules_state;
    state::TournamentScreen tournament_screen;
    state::ModeScreens mode_screens;
    state::Coop coop;
    state::Launch launch;
    state::Academy academy;
    state::AchievementNotifications achievement_notifications;
    state::AchievementsReads achievements_reads;
    state::HighStakesView high_stakes;
    state::KnockoutView knockout;
    state::ProfileView profile;
    state::Settings settings;
    state::Weather weather;
    state::Selection selection;
    state::Spin spin;
    state::Content content;
    state::WhitelistSync whitelist_sync;
    state::OverlaySetup overlay;
    state::UpdateCheck update;
    state::MainWindow main_window;
    // The main window's widgets that the shell itself reads (the status block).
    state::MainWindowWidgets widgets;
    state::Competition competition;
    state::RaceConfiguration race_configuration;
    state::GameSession game_session;

    // ---------------------------------------------------------------- UI-thread dispatch
    // From the UI thread a timer on the main window; from any other thread the dispatch queue.
    void run_on_ui_thread(std::function<void()> callback, double delay_ms = 0);
    void start_ui_dispatch_pump();
    void drain_ui_dispatch_queue();
    // A one-shot timer on the main window whose callback runs guarded; dropped with the window.
    void after(int delay_ms, std::function<void()> callback);

    // ---------------------------------------------------------------- start-up refreshes
    [[nodiscard]] bool defer_startup_refresh(std::string_view name);

    // ---------------------------------------------------------------- shutdown and saving
    // The main window's close request.
    void on_app_close();
    // Runs a pending deferred career save now (closing and restarting must not lose it).
    void flush_pending_save();
    void schedule_deferred_tournament_save(int delay_ms = DEFERRED_TOURNAMENT_SAVE_DELAY_MS);

    // ---------------------------------------------------------------- application settings
    std::filesystem::path get_app_settings_path() const;
    // The record the settings file holds (read once at the start, replaced by every save), not
    // normalised. A reference to the hub's own: copy it to change it.
    const ordered_json& load_app_settings() const;
    ordered_json normalize_app_settings(const ordered_json& raw_settings, std::string_view fallback_ppfilter = {},
                                        std::string_view active_weather_mode = {});
    bool save_app_settings(const ordered_json& settings);
    int get_slot_animation_duration(std::string_view slot) const;
    void open_settings_dialog();

    // An object destroyed as the hub goes (first thing, while its state is still whole): what
    // outlives the hub in the window, such as a screen's presenters, lets go of it then.
    QObject* lifetime_context() const { return timer_context_.data(); }

    // ---------------------------------------------------------------- locale
    const std::vector<std::pair<std::string, std::string>>& get_available_locales();
    std::string normalize_locale(const ordered_json& locale_code);
    bool init_startup_locale(ordered_json raw_settings);
    std::string get_language_display_name(const ordered_json& locale_code) const;
    void apply_locale(const ordered_json& locale_code);
    bool write_current_locale_to_mod_settings();
    std::string current_locale() const;
    std::shared_ptr<const ordered_json> localization() const;
    // Publishes the texts of `code` and of the fallback, before `code` becomes the language.
    void publish_texts_for(std::string_view code);

    // ---------------------------------------------------------------- update check
    static std::vector<std::uint64_t> normalize_version_parts(std::string_view version_text) {
        return net::normalize_version_parts(version_text);
    }
    static bool is_version_newer(std::string_view candidate, std::string_view current) {
        return net::is_version_newer(candidate, current);
    }
    static bool is_version_older(std::string_view candidate, std::string_view current) {
        return net::is_version_older(candidate, current);
    }
    void refresh_update_status_block();
    void open_update_release_page();
    void check_for_updates_on_startup();
    void finish_update_check(const net::FetchOutcome& outcome);

    // ---------------------------------------------------------------- log
    // One INFO line in the application log, as it is. Any thread.
    void log_event(std::string_view msg) const;
    // The same, unless a line with the same (trimmed) key was written less than
    // `throttle_seconds` ago. Any thread.
    void log_backend_diagnostic(std::string_view msg, std::string_view throttle_key = {},
                                double throttle_seconds = 0.0);

    // ---------------------------------------------------------------- developer controls
    // Whether the developer's operation `operation` may run: only with the developer tools on.
    // A refusal is one WARNING line; the caller then changes nothing and shows nothing.
    [[nodiscard]] bool developer_tools_allow(std::string_view operation) const;

    // ---------------------------------------------------------------- restart
    // A fresh instance replaces this one (a pending deferred save is written first).
    void restart_application();

    // ---------------------------------------------------------------- career progress
    // Tells the player once, after start-up, that an unreadable career save was replaced.
    void _maybe_show_progress_reset_notice();
    // A stored preset record made whole, with this installation's nickname and balance table.
    ordered_json get_normalized_preset_progress(const ordered_json& data) const;
    // The live tournament as a record of the active preset, and that record put in its place
    // ("_coop_" + preset while co-op mode is on); apply is the way back.
    ordered_json capture_current_preset_progress() const;
    void store_current_preset_progress();
    void apply_preset_progress(std::string_view preset_id);
    // The career document a save writes (brings the name variable in line with the saved name).
    ordered_json _build_tournament_save_payload();
    // Asks twice, wipes the career files leaving a tombstone, and restarts the program.
    void reset_career_progress();
    // Portable bundles: the career part (saves first), the whole bundle, and the two commands.
    ordered_json get_sanitized_portable_progress_data();
    ordered_json get_portable_progress_export_bundle();
    void export_progress_bundle();
    void import_progress_bundle();
    bool is_valid_portable_progress_bundle(const ordered_json& bundle) const;
    // Every progress record back to its start value, then read again from the files on disk.
    void reload_portable_local_state();
    // What an import killed part way left: finished or undone, before anything reads the files.
    // Whether it may have moved files (forward or back): the settings file may have changed.
    bool finish_interrupted_import();

    // ---------------------------------------------------------------- tournament rules and standings
    // The balance table (a snapshot; safe from any thread) and its getters. A missing key throws
    // rules::BalanceKeyError, a value that does not convert rules::BalanceValueError.
    std::shared_ptr<const ordered_json> _read_balance_settings_cached() const;
    ordered_json get_balance_value(std::string_view key) const;
    ordered_json get_balance_value_with_fallback(std::string_view primary_key, std::string_view fallback_key) const;
    std::int64_t get_tournament_stage_count() const;
    std::int64_t get_opponent_count() const;
    std::int64_t get_ai_aggression() const;
    double get_time_mult() const;
    double get_early_win_gap() const;
    double get_max_damage_percent() const;
    double get_side_damage_tolerance_mult() const;
    std::int64_t get_competition_min_score() const;
    // Seeds the overtake, session and AI level values of the interface from the table.
    void load_balance_settings_to_vars();

    // Difficulty presets and assists.
    ordered_json get_difficulty_presets() const;
    ordered_json get_preset_assists(std::string_view preset_id) const;
    std::string get_active_tournament_preset() const;
    ordered_json get_selected_preset_assists() const;
    void sync_ai_level_from_selected_preset();
    bool is_competition_preset_eligible(std::string_view preset_id = {}) const;
    // (locked, the preset the global difficulty choice shows)
    std::pair<bool, std::string> is_preset_locked_for_context() const;
    std::string get_other_preset_with_active_coop() const;
    static int get_preset_rank(const ordered_json& preset_id);
    static std::string get_competition_preset_id();

    // Completed tournaments.
    static bool is_tournament_result_better(const ordered_json& candidate, const ordered_json& baseline);
    ordered_json get_completed_tournament_for_preset(std::string_view preset_id = {},
                                                     std::string_view mode_id = {}) const;
    ordered_json get_current_preset_completed_tournament() const;
    ordered_json get_current_competition_completed_tournament() const;
    void set_completed_tournament_for_preset(std::string_view preset_id, const ordered_json& result);
    // `leaderboard_data` null: the local leaderboard file is read (never written).
    ordered_json get_best_completed_tournament(const ordered_json& preset_id = nullptr,
                                               const ordered_json& min_preset_rank = nullptr,
                                               const ordered_json& mode_id = nullptr,
                                               const ordered_json& leaderboard_data = nullptr) const;

    // The standings table: (rows, totals).
    std::pair<ordered_json, ordered_json> get_current_tournament_standings_display_rows() const;

    // Stage scoring.
    rules::PointsMap get_points_map() const;
    ordered_json build_stage_result_entry_from_rows(const ordered_json& stage_index, const ordered_json& position,
                                                    const ordered_json& track_row = nullptr,
                                                    const ordered_json& car_row = nullptr,
                                                    const std::optional<ordered_json>& race_time = std::nullopt,
                                                    const std::optional<ordered_json>& restarts = std::nullopt,
                                                    const ordered_json& max_body_damage_percent = nullptr) const;
    ordered_json build_stage_result_entry(const ordered_json& stage_index, const ordered_json& position,
                                          const std::optional<ordered_json>& race_time = std::nullopt,
                                          const std::optional<ordered_json>& restarts = std::nullopt,
                                          const ordered_json& max_body_damage_percent = nullptr) const;
    static std::string format_time(const ordered_json& seconds, bool show_ms = true);
    double get_stage_max_session_seconds() const;
    std::int64_t get_dnf_penalty_seconds() const;
    double get_dnf_stage_time() const;
    std::int64_t get_current_mod_restart_count() const;
    double get_current_mod_race_time() const;

    // Tournament start and reset.
    void update_stats_label();
    void start_tournament();
    void force_tournament_nickname_to_local(std::string_view preset_id = {}, bool save = false);
    void reset_progress();

#if QUELVAR_DEV_TOOLS_BUILT
    // Developer tools: a made-up finished tournament, applied like a real one but tagged.
    ordered_json pick_random_pool_item(std::string_view item_type, std::string_view fallback_name);
    double generate_test_stage_time(std::int64_t position, const std::optional<rules::PointsMap>& points_map = {});
    rules::GeneratedStages build_random_test_stage_results(std::int64_t stage_count);
    ordered_json build_generated_tournament_result(std::string_view preset_id, std::string_view mode_id,
                                                   std::optional<std::int64_t> minimum_score = std::nullopt);
    void apply_generated_tournament_result(const ordered_json& generated_result);
    void generate_tournament_test_result();
    // The competition's: a pro result of the competition spin mode that reaches the minimum score.
    void generate_competition_test_result();
#endif

    // Neighbours the tournament rules call (their own subsystems complete them).
    std::string get_effective_player_name() const;
    std::string get_coop_role() const;
    bool append_leaderboard_record(std::string_view preset_id, std::string_view mode_id, const ordered_json& record);

    // ---------------------------------------------------------------- race selection
    // What the draw takes beyond the hub's own state; everything is optional.
    struct GachaDrawArgs {
        std::vector<std::string> locked_slots;                 // selection keys
        ordered_json base_selection = ordered_json::object();  // empty: current_selection
        ordered_json required_pitboxes;                        // null: the opponents plus the player
        ordered_json exclude_previous = ordered_json::object();
        std::vector<std::string> exclude_track_ids;
        std::vector<std::string> exclude_car_ids;
    };
    // A new race drawn from the active list, or nothing after the refusal's error box.
    std::optional<ordered_json> prepare_gacha_selection(const GachaDrawArgs& args);
    selection::WeatherFlags classify_weather(const ordered_json& weather_row) const;
    bool validate_selection_compatibility(const ordered_json& selection, bool enforce_weather_mode = true,
                                          bool show_error = true);
    void show_compatibility_error(std::string_view message_key);

    // ---------------------------------------------------------------- the knockout reveal
    // One step of the knockout screen's reveal (the same steps as the tournament's); at the end,
    // or as soon as the screen is hidden, the drawn package goes to finish_knockout_spin.
    void animate_knockout_slot(const std::string& slot_name, const ordered_json& selection,
                               std::vector<std::string> pending_slots, int frame_index = 0,
                               std::optional<int> duration_ms = std::nullopt, int step_ms = SLOT_ANIMATION_STEP_MS,
                               std::optional<std::vector<std::string>> names_pool = std::nullopt);
    // Both force the knockout screen's refresh; the slot and the selection are not needed for it.
    void refresh_knockout_preview_slots();
    void update_knockout_preview_slot(std::string_view slot_name, const ordered_json& selection = nullptr);
    // Which reveal a step belongs to: its screen, its running flag, its reveal and its end.
    enum class RevealTarget { tournament, knockout, high_stakes };
    void animate_reveal_slot(RevealTarget target, const std::string& slot_name, const ordered_json& selection,
                             std::vector<std::string> pending_slots, int frame_index, std::optional<int> duration_ms,
                             int step_ms, std::optional<std::vector<std::string>> names_pool);
    void end_gacha_reveal(const ordered_json& selection);

    // ---------------------------------------------------------------- draw commentary
    // The grade of a draw (empty or null: the current selection), or nothing when it is incomplete.
    std::optional<selection::GachaCommentGrade> get_gacha_comment_grade(const ordered_json& selection = nullptr) const;
    // The bucket of the live spin state, or nothing for an unknown spin mode.
    std::optional<selection::GachaCommentBucket> get_gacha_comment_bucket() const;
    // The entry's text in the current language; the entry may keep a text borrowed from its twin.
    std::string get_gacha_comment_text(ordered_json& entry);
    std::optional<ordered_json> select_gacha_comment_entry(std::string_view bucket, std::string_view grade);
    // Puts the shown entry's text into gacha_comment_display and has the tournament screen redrawn.
    void refresh_gacha_comment_display();
    void clear_gacha_comment();
    // A new line for the drawn race once a spin has been used (or for `force_bucket`); the line is
    // cleared when there is nothing to comment on.
    void update_gacha_comment(std::string_view force_bucket = {});

    // ---------------------------------------------------------------- the spin and its reveal
    static constexpr int SLOT_ANIMATION_STEP_MS = 75;
    // The roll button: the gates, the draw, then the slot-by-slot reveal. Nothing is spent or
    // saved before the reveal ends.
    void spin_gacha();
    // The end of a reveal pays the locks that spin kept and had not paid yet.
    void commit_joker_selection();
    void lock_committed_joker_slots();
    std::int64_t get_pending_joker_lock_count() const;
    std::int64_t get_joker_available_count() const;
    // One step of the reveal; duration and candidate names are looked up at a slot's first step.
    void animate_gacha_slot(const std::string& slot_name, const ordered_json& selection,
                            std::vector<std::string> pending_slots, int frame_index = 0,
                            std::optional<int> duration_ms = std::nullopt, int step_ms = SLOT_ANIMATION_STEP_MS,
                            std::optional<std::vector<std::string>> names_pool = std::nullopt);
    const std::vector<QPixmap>& _get_spinner_frames();
    std::vector<std::string> _get_slot_animation_names(std::string_view slot_name) const;
    // Neighbours the spin calls (the tournament screen and the modes complete them).
    void update_preset_buttons();
    void update_preview_slot(std::string_view slot_name);
    void handle_coop_organizer_post_spin();

    // ---------------------------------------------------------------- exclusions and weather migration
    // The edit mode's save (slot name -> edit flags): writes the flags into the custom list and,
    // when a row was written, reloads the pools and repairs the active mode's draw. False when the
    // list is missing or any row update failed (the screens then keep the pending edit).
    bool save_whitelist_edit_changes(const ordered_json& active_exclusions);
    // The tournament draw after a pool reload: excluded locked items unlocked with a joker charge
    // back, everything not locked cleared. Does not save.
    void reset_selection_after_whitelist_exclusion();
    // One stored draw moved to the weather class of `target_mode` (empty: the mode in use), in
    // place; true when its weather was replaced.
    bool try_migrate_selection(ordered_json& selection, std::string_view target_mode = {});
    // Every stored draw of the career moved to the mode in use; saves once when any changed and
    // refreshes the active mode's screen.
    void try_migrate_current_weather();

    // ---------------------------------------------------------------- the game's configuration folder and weather mode
    // The game's "cfg" folder: the saved one while its race.ini is the newest, else the newest
    // candidate (saved to the settings), else, with `prompt_if_missing`, the one the player points
    // at. Remembered while the start-up cache is on.
    std::optional<std::filesystem::path> find_assetto_corsa_cfg_dir(bool prompt_if_missing = false);
    // The folder joined with the file name (which need not exist); nothing without a folder.
    std::optional<std::filesystem::path> find_assetto_corsa_cfg_file(std::string_view filename,
                                                                     bool prompt_if_missing = false);
    std::optional<std::filesystem::path> find_race_ini(bool prompt_if_missing = false);
    std::optional<std::filesystem::path> find_assists_ini();
    // Explains, then asks for the game's documents folder; the race.ini path in it, or nothing.
    std::optional<std::filesystem::path> prompt_for_race_ini_path();
    std::vector<std::filesystem::path> get_assetto_corsa_cfg_candidates() const;
    std::vector<std::filesystem::path> get_race_ini_candidates() const;
    std::optional<std::filesystem::path> normalize_assetto_corsa_cfg_dir(const std::string& selected_path) const;
    std::optional<std::filesystem::path> normalize_manual_assetto_corsa_dir(const std::string& selected_path) const;

    // The weather system the player's game settings name, and the post-process filter of each mode.
    bool has_installed_pure_standard() const;
    bool has_installed_pure_lcs() const;
    bool has_installed_pure_weather() const;
    // Empty paths when no configuration folder is found (no question is asked).
    std::filesystem::path get_weather_fx_ini_path();
    std::filesystem::path get_video_ini_path();
    std::filesystem::path get_ppfilters_dir() const;
    race_config::IniValue get_weather_controller_snapshot();
    race_config::IniValue get_weather_fx_implementation_snapshot();
    race_config::IniValue get_post_process_filter_snapshot();
    std::string get_weather_mode_from_race_config();
    std::string get_weather_mode_from_weather_fx();
    // The first weather mode of a player whose mode was not settled at start-up.
    std::string detect_initial_weather_mode();
    std::vector<std::string> get_available_ppfilters() const;
    ordered_json normalize_weather_mode_ppfilters(const ordered_json& raw_ppfilters,
                                                  std::string_view fallback_filter = {},
                                                  std::string_view active_weather_mode = {}) const;
    // Gives the player's own filter to the mode their game runs; a stored choice always wins.
    bool ensure_weather_mode_ppfilters_initialized(const ordered_json& snapshot = ordered_json());
    // Never empty.
    std::string get_weather_mode_ppfilter(std::string_view weather_mode, const ordered_json& settings = ordered_json());

    // The snapshot of the player's weather settings, the race overrides and their restore.
    ordered_json get_weather_snapshot_from_settings() const;
    bool save_weather_snapshot_to_settings(const ordered_json& snapshot);
    ordered_json build_current_weather_snapshot();
    // Start-up: puts back what an interrupted run left overridden, then settles the mode from a
    // new snapshot (or, while that restore is still due, from the old one).
    void restore_pending_weather_snapshot_on_startup();
    void load_initial_weather_mode_from_external_configs();
    void set_custom_weather_mode(std::string_view mode);
    std::string get_effective_weather_mode_for_launch() const;
    // Right before the game starts; false (after the error box) when a file could not be written.
    bool apply_weather_overrides_for_race();
    bool apply_weather_fx_mode_for_race();
    // Every end of a launched session. False when there was nothing to restore or it failed.
    bool restore_weather_snapshot(const ordered_json& snapshot = ordered_json(), bool mark_pending = false);

    // ---------------------------------------------------------------- race context and the overlay settings file
    // What a launch path passes to get_current_race_context; everything left null (or empty) is
    // taken from the hub's own state and balance values. 0 is a value, not "left out".
    struct RaceContextArgs {
        ordered_json selection = nullptr;     // empty: current_selection
        ordered_json assists_data = nullptr;  // empty: the selected preset's assists
        ordered_json opponent_count = nullptr;
        std::string weather_mode{};  // empty: the weather mode in use
        ordered_json time_mult = nullptr;
        ordered_json ai_aggression = nullptr;
    };
    // A new race context; an error instead when a balance value or a number argument is unusable.
    race_config::RaceContextBuild get_current_race_context(const RaceContextArgs& args) const;
    race_config::RaceConfigLoad load_race_config(const std::filesystem::path& race_ini_path) const;

    // A new session key: 19 decimal digits drawn from the system's secure source.
    std::string generate_session_key() const;
    // What a launch path passes for the overlay settings file; null means "left out".
    struct OverlaySettingsArgs {
        ordered_json selection = nullptr;     // empty: current_selection
        ordered_json assists_data = nullptr;  // empty: the selected preset's assists
        ordered_json overtake_duration = nullptr;
        ordered_json session_duration = nullptr;
        ordered_json early_win_gap = nullptr;
        ordered_json max_damage_percent = nullptr;
        ordered_json session_mode = nullptr;
        ordered_json current_stage = nullptr;
        ordered_json high_stakes_target = nullptr;
        ordered_json academy_lesson_id = nullptr;
        ordered_json academy_fail_on_damage_percent = nullptr;
        bool reset_session_timer_on_restart = false;
        bool overlay_setup_saved = false;
        std::optional<bool> track_limits_enabled = std::nullopt;  // read only by build_lua_settings_content
        std::optional<bool> ai_courtesy_enabled = std::nullopt;   // read only by build_lua_settings_content
        ordered_json time_mult = nullptr;
        ordered_json balance_settings = nullptr;  // read only by build_lua_settings_content
    };
    // Writes the overlay settings file for a launch (the start-overtake window lengthened where
    // the balance says so); current_session_key takes the key only once the file is written.
    files::WriteOutcome write_lua_settings(std::string_view session_key, const OverlaySettingsArgs& args);
    // The file's text for a launch, every value gathered from the hub where not given.
    race_config::LuaSettingsBuild build_lua_settings_content(std::string_view session_key,
                                                             const OverlaySettingsArgs& args);
    race_config::SettingsMap read_existing_mod_settings() const;
    // False (after a log line) when the write failed.
    bool write_existing_mod_settings(const race_config::SettingsMap& settings) const;
    // Switches an armed session in the file off; false when there was no file to switch.
    bool deactivate_lua_runtime_session(std::string_view session_mode = "idle");
    // True when the file exists and is not empty; otherwise false after an error box.
    bool verify_written_config_file(const std::filesystem::path& path, std::string_view label) const;

    // ---------------------------------------------------------------- content lists
    // The active list and the shipped one, the list mode, and the gate that proves the shipped
    // lists untouched before a list-dependent mode spins or starts.
    std::string get_whitelist_mode() const;
    bool is_coop_whitelist_eligible(std::string_view mode = {}) const;
    // A copy of the first row matching exactly; `pool` defaults to the active list.
    std::optional<ordered_json> get_whitelist_row(std::string_view row_type, std::string_view row_id,
                                                  std::string_view layout_id = {},
                                                  const ordered_json* pool = nullptr) const;
    // Reloads both lists and settles the weather mode. The stored draws follow the mode it
    // settles on whenever that differs from `draws_weather_mode`, the mode they were made in
    // (the mode in use when none is given).
    void load_whitelist_data(const std::optional<std::string>& draws_weather_mode = std::nullopt);
    bool is_whitelist_dependent_mode(std::string_view mode_id = {}) const;
    bool is_custom_whitelist_pool_valid(const ordered_json* pool = nullptr) const;
    std::string calculate_whitelist_hash() const;
    bool refresh_whitelist_integrity_state();
    bool ensure_whitelist_integrity_for_mode(std::string_view mode_id = {}, bool show_popup = false);

    // ---------------------------------------------------------------- content gates and the list change
    // The hub's pool as content-list rows (the seam to the loaded list).
    content::WhitelistPool get_active_content_pool() const;
    content::ContentScanTargets get_content_scan_targets() const;
    // The "version" of the UI file `file_name` in the folder `path`, or `default_value`.
    std::string get_ui_version(const std::filesystem::path& path, std::string_view file_name,
                               std::string_view default_value = {}) const;
    session::CspStatus get_csp_status() const;
    // The content service's issue operations with this program's DLC labels, for the modes and
    // dialogs that reach them through the hub.
    content::ContentIssueRecord build_content_issue_record(std::string_view content_type, const ordered_json& row,
                                                           std::string_view issue,
                                                           std::string_view expected_version = {},
                                                           std::string_view installed_version = {},
                                                           std::string_view name_override = {}) const;
    static std::string get_generic_track_issue_name(const ordered_json& row);
    static std::string get_content_author(const ordered_json& row);
    static std::string get_author_display_name(std::string_view author);
    static bool is_kunos_author(std::string_view author);
    static bool is_mod_author(std::string_view author);
    static content::IssueSortKey get_content_issue_sort_key(const content::ContentIssueRecord& issue);
    static bool is_dlc_content_issue(const content::ContentIssueRecord& issue);
    static bool is_sol_weather_issue(const content::ContentIssueRecord& issue);
    static int get_content_issue_priority(const content::ContentIssueRecord& issue);
    static content::ContentIssueRecord merge_content_issue_records(const content::ContentIssueRecord& existing,
                                                                   const content::ContentIssueRecord& candidate);
    // The stored scan issues when `content_scan_issues` is not given; merged and sorted.
    std::vector<content::ContentIssueRecord> get_deduplicated_content_issues(
        const std::optional<std::vector<content::ContentIssueRecord>>& content_scan_issues = std::nullopt) const;
    std::string get_content_issue_display_text(const content::ContentIssueRecord& issue) const;
    std::string get_content_issue_version_display(const content::ContentIssueRecord& issue) const;
    std::vector<std::string> get_missing_content_intro_lines(
        const std::vector<content::ContentIssueRecord>& content_issues) const;
    std::vector<std::string> collect_platform_requirement_issues() const;
    struct ContentScanDialogPayload {
        std::vector<std::string> requirements;
        std::vector<content::ContentIssueRecord> content_issues;
    };
    ContentScanDialogPayload get_content_scan_dialog_payload() const;
    std::string build_missing_content_message() const;

    // The missing-content dialog: opened only here, closed only by close_missing_content_dialog.
    // An empty `refresh_callback` keeps the stored one (or stores the mode-wide re-check).
    void show_missing_content_dialog(std::vector<std::string> requirement_issues = {},
                                     std::vector<content::ContentIssueRecord> content_issues = {},
                                     std::function<bool()> refresh_callback = {});
    void close_missing_content_dialog();
    void _handle_missing_content_refresh();
    // Download links reach the browser only as web addresses; anything else is logged.
    void open_missing_content_download(const std::string& url);

    // The gates: true means go on; with `show_popup` a refusal has shown the dialog.
    bool scan_required_local_content(std::string_view trigger = "manual");
    bool ensure_required_local_content(bool show_popup = false, std::string_view trigger = "manual");
    bool should_trigger_deferred_content_scan_for_mode(const ordered_json& mode_id) const;
    void schedule_deferred_content_scan_for_mode(const ordered_json& mode_id);
    void run_deferred_content_scan_for_mode(const std::string& mode_id);
    bool is_overlay_setup_completed() const;
    std::vector<content::ContentIssueRecord> get_selection_content_issues(const ordered_json& selection,
                                                                          bool force = false);
    void clear_selection_content_cache();
    bool ensure_selection_required_content(const ordered_json& selection, bool show_popup = true,
                                           std::string_view trigger = "selection",
                                           std::optional<bool> force = std::nullopt);

    // Runs that hold drawn content, and their reset when the content list changes.
    bool has_active_coop_session() const;
    bool has_active_knockout_run() const;
    bool has_active_high_stakes_run() const;
    std::pair<bool, std::vector<std::string>> has_active_whitelist_run() const;
    void abandon_all_active_whitelist_runs();

    // ---------------------------------------------------------------- content-list sync
    // Builds `target_csv_path` from the installed content on a worker thread while a modal popup
    // over `parent_dialog` (the main window when none) shows its progress, then reloads the
    // active list and shows a summary; `on_complete` hears whether it succeeded once the user
    // has dismissed it. Returns as soon as the popup is up.
    void run_whitelist_sync(std::vector<std::filesystem::path> donor_csv_paths, std::filesystem::path target_csv_path,
                            std::string title_key = "msgbox_sync_title", QWidget* parent_dialog = nullptr,
                            std::function<void(bool)> on_complete = {});
    // Rebuilds the shipped list in place, its own rows serving as the donor.
    void sync_whitelist();
    // The worker thread's body, run in place: builds the list on copies of what it reads and
    // publishes the outcome in `whitelist_sync.run`. The worker itself is handed the copies.
    void _sync_whitelist_worker(const std::vector<std::filesystem::path>& donor_csv_paths,
                                const std::filesystem::path& target_csv_path);

    // ---------------------------------------------------------------- game session
    // The direct launcher's seams as the configuration sets them (the game folder, the AI-mod guard).
    session::LauncherDeps session_launcher_deps() const;
    // Repairs, once at start-up, what an interrupted race left in the game's files.
    void preflight_recovery();
    bool is_race_active() const;
    // Ends the tracked race and puts the game's settings back; a failure halfway is thrown for
    // the shutdown to log.
    void terminate_active_race();

    // ---------------------------------------------------------------- launch road: readiness
    // Whether a process of that executable name runs (the enumeration seam); never throws.
    bool is_process_running(std::string_view image_name) const;
    // This program's environment with the game's Steam app id set twice.
    platform::Environment build_ac_process_env() const;
    bool is_csp_installed() const;
    // The shader patch installed and recent enough; otherwise false after its error box.
    bool ensure_non_steam_requirements(bool show_messages = true);
    std::string get_steam_exe_path() const;
    bool is_steam_logged_in() const;
    bool is_steam_ready() const;
    // Wakes or starts Steam and waits until a user is logged in. Blocks for up to ~45 s:
    // workers only. Touches no field.
    bool ensure_steam_ready(double timeout = 40.0, double settle_delay = 3.0) const;
    void _run_startup_steam_check();
    void finish_startup_steam_check(bool is_ready);
    // The elevation conflicts, through the enumeration seam.
    bool check_cm_uac_mismatch() const;
    bool check_steam_uac_mismatch() const;
    // Starts `body` on a worker thread (the seam); false when no thread could be had.
    bool start_launch_worker(std::function<void()> body);

    // ---------------------------------------------------------------- launch road: start and pipeline
    // The tournament's start button; also resumes a tournament launch after a dialog.
    void launch_ac();
    void begin_prelaunch_steam_check(std::string_view launch_mode = "tournament");
    // The Steam worker's body: touches no field, hands its answer to the main thread.
    void _run_prelaunch_steam_check();
    void finish_prelaunch_steam_check(bool is_ready);
    // The academy lesson kept for a resumed academy launch, else null.
    ordered_json _rollback_prelaunch_state(std::string_view launch_mode = "tournament");
    void _resume_prelaunch_mode(std::string_view launch_mode, const ordered_json& saved_lesson = nullptr);
    void _abort_pending_launch(std::string_view launch_mode, std::string_view message_key);
    QPointer<QWidget> show_cm_uac_resolution_dialog(std::function<void()> on_success = {},
                                                    std::function<void()> on_cancel = {});
    QPointer<QWidget> show_steam_uac_resolution_dialog(std::function<void()> on_success = {},
                                                       std::function<void()> on_cancel = {},
                                                       std::string_view conflict_type = "steam");
    void _handle_prelaunch_cm_uac_mismatch(std::string_view launch_mode = "tournament");
    void _handle_prelaunch_steam_uac_mismatch(std::string_view launch_mode = "tournament",
                                              std::string_view conflict_type = "steam");
    // What the dialogs reach of this program (the Steam restart, the elevated relaunch, the
    // worker), and where their texts come from.
    ui::elevation::ElevationServices elevation_services();
    ui::elevation::ElevationTexts elevation_texts() const;
    // Any launch flag set, or the launcher tracking a race: restores must wait.
    bool is_launch_under_way() const;

    // ---------------------------------------------------------------- launch road: the game process
    bool spawn_ac_process(std::string_view label = "ACS", const ordered_json& race_context = nullptr);
    bool start_ac_process();
    // Keeps the window alive for `duration` seconds; false when the launch is to be abandoned.
    bool _pump_events(double duration);
    void _dismiss_interstitial_overlay();

    // ---------------------------------------------------------------- launch road: stage start and cancel
    void mark_stage_started();
    void cancel_pending_race_launch();
    // Leaving a race that books nothing, as the crash rollback and the cancelled launch both do:
    // the crash watch lets go of the game, the session key and the start and close requests are
    // dropped, the overlay's session ends, and the weather settings and the isolated AI apps are
    // put back.
    void _leave_race();

    // ---------------------------------------------------------------- launch road: the game's exit
    bool is_ac_running() const;
    void _log_csp_tail(int lines = 20);
    static double get_ac_close_delay_for_result(std::string_view result_reason);
    // Asks the game to close after the pause; the game started since is left alone.
    void request_ac_close_after_delay(double delay_seconds = 3.3);
    // The polite close of the game process `pid` of launch `generation`; false when that game
    // is no longer the tracked one or nothing was asked.
    bool close_ac_gracefully(std::int64_t pid, std::uint64_t generation);
    void _on_ac_kernel_exit(std::optional<std::int64_t> exit_code);
    void _handle_standard_race_kernel_exit(std::optional<std::int64_t> exit_code);

    // ---------------------------------------------------------------- launch road: after the exit
    void show_result_message_after_ac_exit(std::string title, std::string message, std::function<void()> callback = {},
                                           double timeout_sec = 25.0, state::MessageBoxFn messagebox_fn = {},
                                           int delay_after_exit_ms = 100);
    void _check_ac_exit_for_dialogs();
    void _drain_pending_ac_exit_dialogs();
    bool is_result_dialog_pending() const;
    void bring_to_front(bool focus = true);
    void schedule_weather_restore_after_ac_exit();
    // Cancels a waiting restore poll (a new launch begins).
    void cancel_weather_restore_poll();
    void flush_all_notifications_if_safe();

    // ---------------------------------------------------------------- main window: the launch's face
    // Shows the full-window cover while a launch, a race or a waiting result box is pending.
    void update_interstitial_visibility();
    void set_all_spin_buttons_state(bool enabled);
    // A one-shot timer like after(), whose handle cancels it.
    QPointer<QTimer> after_cancellable(int delay_ms, std::function<void()> callback);
    static void after_cancel(QPointer<QTimer>& timer);

    // ---------------------------------------------------------------- the overlay set-up gate
    // The gate raised 900 ms into the start-up on a profile that never set the overlay up. What
    // the set-up screen reads is in `overlay` (check_overlay_status, check_overlay_status_key,
    // check_overlay_setup_saved, check_overlay_gate_active, check_overlay_launch_active) and
    // is_overlay_setup_completed().
    void ensure_overlay_setup_gate();
    // The status line's key, trimmed (empty: no status), and its text in the current language.
    void set_check_overlay_status(std::string_view key);
    void refresh_check_overlay_status();
    // A copy of the race configuration of the lesson the session borrows; throws when it has none.
    ordered_json get_check_overlay_race_config() const;
    // The set-up button: the practice session's checks and files, then the Steam check.
    void launch_check_overlay_setup();
    // After the Steam check: the game started and the 500 ms poll armed; false when it did not start.
    bool start_check_overlay_process();
    // The poll, and the game's exit (`from_kernel_exit`): whichever comes first ends the session.
    void check_for_check_overlay_session_end(bool from_kernel_exit = false);
    // A saved layout: the profile's flag stored at once, the status cleared, the sound.
    void refresh_check_overlay_success_state();
    // The done button: lifts the gate and opens the academy; nothing before a saved layout.
    void complete_check_overlay_setup();
#if QUELVAR_DEV_TOOLS_BUILT
    // The developer's skip: success state and completion without a session.
    void cheat_skip_overlay_setup_gate();
#endif

    // ---------------------------------------------------------------- race results: the poll and routing
    // (ok, missing): whether the overlay's scripts are the shipped ones.
    std::pair<bool, bool> check_mod_integrity() const;
    // Complete lines of the results file; nothing when it cannot be read (keep the watermark).
    // With `through_end`, text after the last line end counts as a line (the game has gone).
    std::optional<std::int64_t> get_results_line_count(bool through_end = false) const;
    // One tick of the results poll; `from_kernel_exit` when it runs for the game's exit.
    void check_for_new_results(bool from_kernel_exit = false);
    // The verified line, or every verified new line (LF-joined) when one asks for an exclusion.
    void process_last_result(const std::string& text);
    void _apply_exclusion_batch(const std::string& text);
    // The closing steps every race-result branch takes: launch flags, watermark, the game's
    // close by reason, the restore after its exit (`start_visibility` between the second and third).
    void _close_race_for_result(const results::RaceResultValues& values, bool start_visibility);
    void _process_tournament_result(const results::RaceResultValues& values);
    // After a booked stage: the finish after the last one, else the next stage's spins and a save.
    void _advance_tournament_after_booking(int completed_stage);
    void finalize_tournament();

    // ---------------------------------------------------------------- race results: the mode branches
    void _process_coop_organizer_result(const results::RaceResultValues& values);
    void _process_coop_participant_result(const results::RaceResultValues& values);
    void _process_high_stakes_result(const results::RaceResultValues& values);
    void _process_knockout_result(const results::RaceResultValues& values);
    void _finish_high_stakes_without_result(bool show_message);
    void _finish_knockout_without_result(bool show_message);
    void _finish_coop_organizer_without_result(bool show_message);
    void _finish_coop_participant_without_result(bool show_message);
    void _on_hs_result_closed(const ordered_json& settlement);
    void _on_ko_result_closed();
    // The co-op services result processing calls.
    std::string get_coop_phase() const;
    void _coop_refresh_ui();
    // The hint on the tournament screen's co-op line, when there is a screen.
    void _coop_show_hint(std::string_view key, const ordered_json& kwargs = ordered_json::object());
    // The co-op set-up phase's hint for the preset in force.
    void _coop_show_setup_hint();
    std::string _coop_organizer_stage_hint_key(const ordered_json& session) const;

    // ---------------------------------------------------------------- race results: no valid result
    void _handle_ac_exit_without_valid_result();
    void finish_stage_without_result(bool show_message = false);
    void _finish_tournament_without_result(bool show_message);
    void handle_race_crash(std::string_view reason = "Unknown crash");
    void update_competition_access_state();
    void refresh_competition_status_context();

    // ---------------------------------------------------------------- local leaderboard
    ordered_json load_leaderboard_data();
    void save_leaderboard_data(const ordered_json& data);
    ordered_json get_leaderboard_records(std::string_view preset_id, std::string_view spin_mode);
    ordered_json get_coop_leaderboard_records(std::string_view preset_id);
    bool record_coop_tournament_standings(std::string_view preset_id, const ordered_json& rows);

    // ---------------------------------------------------------------- player profile: file, grants, nickname
    // The record `data.local_profile` may lag its normalised form: readers normalise it every
    // time; writers assign a changed copy and call save_local_profile.
    ordered_json get_default_local_profile() const;
    static std::string normalize_leaderboard_avatar_source(const ordered_json& value);
    ordered_json normalize_local_profile(const ordered_json& stored = nullptr) const;
    // The avatar fields of the player's competition records, from `profile_record` when it is a
    // non-empty object, else from the current profile.
    ordered_json get_public_leaderboard_avatar_metadata(const ordered_json& profile_record = nullptr) const;
    // Reads (or, on a first launch, seeds from the game's driver name), normalises and writes back.
    ordered_json load_local_profile() const;
    void save_local_profile();
    // Never empty, at most 30 characters.
    std::string get_local_nickname() const;
    std::string get_local_profile_channel_title() const;
    void set_overlay_setup_completed(bool completed);
    ordered_json load_local_grants() const;
    void bump_save_seq();
    // After the profile's nickname changed: the solo preset records and the live tournament take
    // the new one where they held the previous nickname, the previous channel title or nothing.
    // Does not save.
    void sync_local_nickname_to_presets(const std::string& previous_nickname,
                                        const ordered_json& previous_channel_title = nullptr);
    bool should_replace_name(const ordered_json& name) const;
    // The competition channel into the profile (saved only when it changed); the block redraws.
    void sync_local_profile_channel(const ordered_json& channel_id, const ordered_json& channel_title);
    void refresh_competition_state(bool force = false);
    // The shipped avatars, scanned afresh until the start-up cache is filled.
    std::vector<std::string> get_profile_avatar_ids() const;
    // Neighbours the synchronisations call (their own subsystems complete them).
    bool is_coop_nickname_locked() const;

    // ---------------------------------------------------------------- player profile: images and insignia
    // Avatars and insignia as pictures. Every loader answers with a picture: a missing file falls
    // back to the default avatar or a placeholder badge, an unreadable one is logged once
    // ("Failed to load ...") and replaced; nothing is cached, each call reads its file again.
    // Photos are plain pixels (optionally shrunk by `subsample`, 0 or 1 keeping the native size);
    // themed images keep their native pixels with a logical display size. A picture file by path
    // is a cached channel icon, from outside: it is held to an icon's bounds.
    QPixmap load_avatar_photo(std::string_view avatar_id, int subsample = 2) const;
    QPixmap load_photo_image_file(std::string_view path, std::string_view fallback_avatar_id = {},
                                  int subsample = 2) const;
    // The profile's picture: its cached channel icon, else its avatar. Only an absent record or
    // path is looked up; a missing cached icon is handed to the download queue.
    QPixmap load_profile_avatar_photo(const ordered_json& profile = nullptr,
                                      const std::optional<ordered_json>& youtube_avatar_record = std::nullopt,
                                      const std::optional<std::string>& youtube_avatar_path = std::nullopt,
                                      int subsample = 2);
    // "youtube_icon:<channel>:<icon key>" or "local_avatar:<avatar id>"; makes no look-up of its own.
    std::string get_profile_avatar_cache_id(const ordered_json& profile = nullptr,
                                            const std::optional<ordered_json>& youtube_avatar_record = std::nullopt,
                                            const std::optional<std::string>& youtube_avatar_path = std::nullopt) const;
    ui::profile::ThemedImage load_avatar_ctk_image(std::string_view avatar_id, QSize size = QSize(64, 64),
                                                   double corner_radius = 0) const;
    ui::profile::ThemedImage load_ctk_image_file(std::string_view path, std::string_view fallback_avatar_id = {},
                                                 QSize size = QSize(64, 64), double corner_radius = 0) const;
    // The source with its corners rounded in the alpha channel, the radius in logical units.
    static QImage _round_ctk_source(const QImage& source, QSize size, double corner_radius);
    ui::profile::ThemedImage load_insignia_ctk_image(std::string_view insignia_id, QSize size = QSize(28, 28)) const;
    // A cached channel icon as a view `side` device pixels wide shows it, once it is decoded: on a
    // worker, once per version of the file, at the largest side asked for. None until then (the
    // view shows its fallback); the views are told when it arrives: the panel is redrawn, the
    // board's rows are updated in place. A refused file is logged once and stays refused.
    std::optional<ShownChannelIcon> get_shown_channel_icon(const std::string& path, int side);
    void finish_channel_icon_decode(IconDecodeResult result);
    // The profile panel's avatar in device pixels: the largest place an icon is shown.
    int profile_avatar_side_pixels() const;

    // The channel icon as the profile's avatar.
    std::optional<ordered_json> get_profile_youtube_avatar_record(const ordered_json& profile = nullptr) const;
    bool is_youtube_icon_avatar_available() const;
    // Once per profile: the first accepted record of the player's channel carrying an icon switches
    // the profile to the icon; that record (in `records`) is marked as showing it. Whether it switched.
    bool maybe_auto_select_youtube_icon_from_records(ordered_json& records);

    // Insignia, derived on every call from the modes' progress records and the grants.
    int get_profile_academy_graduation_tier() const;
    bool has_profile_academy_gold() const;
    bool get_profile_high_stakes_silver_unlocked() const;
    bool get_profile_high_stakes_gold_unlocked() const;
    bool get_profile_knockout_silver_unlocked() const;
    bool get_profile_knockout_gold_unlocked() const;
    bool get_profile_achievements_silver_unlocked();
    // The preset whose silver progress opened the gold layer of "high_stakes" or "knockout"
    // (any other mode reads knockout), or nothing while gold is closed.
    std::optional<std::string> gold_unlock_source_preset(std::string_view mode, std::string_view preset_id) const;
    bool is_gold_unlocked_for_preset(std::string_view mode, std::string_view preset_id) const;
    // Achievements are queued behind their popups; the other slots get a celebration box at once.
    void show_silver_insignia_unlocked_message(std::string_view insignia_key);
    void show_gold_insignia_unlocked_message(std::string_view insignia_key);

    // The modes' progress records as the insignia read them.
    ordered_json get_current_knockout_silver_progress() const;
    ordered_json get_current_knockout_gold_progress() const;
    ordered_json get_current_high_stakes_silver_progress() const;
    ordered_json get_current_high_stakes_gold_progress() const;
    // The one high-stakes record, whatever the preset.
    ordered_json get_high_stakes_progress_for_preset(std::string_view preset_id) const;

    // ---------------------------------------------------------------- player profile: block and edit dialog
    // The main window's profile panel, built into `parent` and kept in profile.profile_block_frame.
    ui::profile::ProfileBlock* build_profile_block(QWidget* parent);
    // The one redraw of the panel after anything it shows changed; batched during start-up.
    void update_profile_block();
    // At most one medal per slot, in slot order: {"slot", "tier", "icon_id"}.
    ordered_json get_profile_medal_specs();
    // The four medals (or their empty icons) with their tooltips in the current language.
    void render_profile_medal_strip();
    // The editor over the main window, or the open one brought forward; nothing while a spin runs.
    void open_profile_edit_dialog();
    // The editor's choices: an option (the channel icon is refused while not usable), Save
    // (profile, renaming, panel, career, in that order; a blank nickname is refused) and the
    // close that discards the edits.
    void select_profile_avatar(const std::string& slot_key);
    void save_profile_changes(const std::string& opened_avatar_id);
    void close_profile_edit_dialog();

    // ---------------------------------------------------------------- awaiting their work items
    // Least behaviour for the start-up and the shutdown (listed in AWAITING.md); each is replaced
    // by its subsystem.
    void scan_unclassified_mods();
    ordered_json get_default_preset_progress() const;
    void load_tournament();
    void save_tournament();
    // `changes` applied, then the career written once with all of them: the saves their steps
    // ask for on their own wait for that one, so a kill leaves every change on disk or none.
    void save_tournament_with(const std::function<void()>& changes);
    void refresh_leaderboard();
    void ensure_startup_runtime_ready();
    // Puts back the AI mods and extension settings an isolation left disabled; the names put back.
    std::vector<std::string> restore_conflicting_ai_mods();
    // Has the same restore run once more when the process ends normally. Only the instance that
    // holds the single-instance lock may: a second copy turned away must not undo the first
    // one's race.
    void register_ai_guard_exit_restore();
    void on_competition_video_change();

    // ---------------------------------------------------------------- notification hand-over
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
    // The window this object's before-restart hook is filed under.
    const QWidget* restart_window_ = nullptr;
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
