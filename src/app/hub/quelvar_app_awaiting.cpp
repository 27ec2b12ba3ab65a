// Operations of later subsystems that the start-up and the shutdown call. Each one here has
// the least behaviour its callers need and is marked "awaiting": the work item of its
// subsystem replaces it with the real thing.
#include <stdexcept>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

// ---------------------------------------------------------------- competition backend client

void QuelvarApp::set_supabase_diagnostic_logger() {
    // awaiting the competition backend client: there is no client yet to hand the hook to.
}

void QuelvarApp::check_competition_notifications_for_all_presets() {
    // awaiting the competition notifications: nothing is tracked yet.
}

void QuelvarApp::load_trusted_channels() {
    // awaiting the competition leaderboard: no trusted channels are known yet.
}

void QuelvarApp::refresh_leaderboard() {
    // awaiting the race results: there is no leaderboard view yet.
}

void QuelvarApp::on_competition_video_change() {
    // awaiting the competition submissions: there is no submit dialog yet.
}

void QuelvarApp::on_achievement_notifications_drained() {
    // awaiting the competition notifications: nothing follows the achievement ones yet.
}

// ---------------------------------------------------------------- game session and AI mods

void QuelvarApp::preflight_recovery() {
    // awaiting the game session: nothing of an interrupted race is repaired yet.
}

void QuelvarApp::scan_unclassified_mods() {
    // awaiting the AI-mod guard: no script-app folder is scanned yet.
}

void QuelvarApp::ensure_startup_runtime_ready() {
    // awaiting the game session: no Steam readiness check yet.
}

std::vector<std::string> QuelvarApp::restore_conflicting_ai_mods() {
    // awaiting the AI-mod guard: nothing is ever isolated yet, so nothing is restored.
    return {};
}

bool QuelvarApp::is_race_active() const {
    // awaiting the game session: the program launches no game yet.
    return false;
}

void QuelvarApp::terminate_active_race() {
    // awaiting the game session: there is no tracked game to end.
}

// ---------------------------------------------------------------- race configuration

void QuelvarApp::deactivate_lua_runtime_session() {
    // awaiting the race configuration: the overlay's session keys are not written yet.
}

void QuelvarApp::restore_pending_weather_snapshot_on_startup() {
    // awaiting the race configuration: no weather snapshot is ever pending yet.
}

void QuelvarApp::load_initial_weather_mode_from_external_configs() {
    // awaiting the race configuration: the weather mode keeps its default.
}

// ---------------------------------------------------------------- player profile

ordered_json QuelvarApp::load_local_profile() const {
    // awaiting the player profile: an empty profile (the default nickname).
    return ordered_json::object();
}

ordered_json QuelvarApp::load_local_grants() const {
    // awaiting the player profile: no grants.
    return ordered_json::object();
}

std::string QuelvarApp::get_local_nickname() const {
    const auto it = data.local_profile.find("nickname");
    if (it != data.local_profile.end() && it->is_string()) {
        std::string nickname = values::trim(it->get<std::string>());
        if (!nickname.empty()) return nickname;
    }
    return std::string(config::DEFAULT_PLAYER_NAME);
}

void QuelvarApp::update_profile_block() {
    if (defer_startup_refresh("update_profile_block")) return;
    // awaiting the player profile: there is no profile panel yet.
}

// ---------------------------------------------------------------- tournament rules and standings

ordered_json QuelvarApp::get_default_preset_progress() const {
    // awaiting the tournament rules: the start values of a preset's record, no normalisation.
    const auto* spin = config::find_spin_mode(config::DEFAULT_SPIN_MODE);
    ordered_json record = ordered_json::object();
    record["name"] = get_local_nickname();
    record["points"] = 0;
    record["stage"] = 1;
    record["total_time"] = 0.0;
    record["total_restarts"] = 0;
    record["tournament_started"] = false;
    record["awaiting_race_result"] = false;
    record["last_completed_tournament"] = nullptr;
    record["last_completed_tournaments_by_mode"] = ordered_json::object();
    record["best_completed_tournament"] = nullptr;
    record["best_completed_tournaments_by_mode"] = ordered_json::object();
    record["last_competition_submission"] = nullptr;
    record["last_competition_notified_state"] = nullptr;
    record["last_finished_status"] = nullptr;
    record["stage_results"] = ordered_json::array();
    record["spin_mode"] = std::string(config::DEFAULT_SPIN_MODE);
    record["remaining_spins"] = spin ? spin->max_spins : 0;
    record["joker_remaining"] = 0;
    record["joker_locked_slots"] = ordered_json::array();
    record["joker_committed_slots"] = ordered_json::array();
    record["current_selection"] = {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    record["gacha_comment_entry"] = nullptr;
    record["whitelist_mode"] = "default";
    record["coop_progress"] = nullptr;
    return record;
}

ordered_json QuelvarApp::get_balance_value(std::string_view key) const {
    // awaiting the tournament rules: no balance settings are loaded, so no key is held.
    throw std::out_of_range("balance setting not available: " + std::string(key));
}

void QuelvarApp::load_balance_settings_to_vars() {
    // awaiting the tournament rules: the AI level, overtake and session values keep their defaults.
}

// ---------------------------------------------------------------- race results and progress

std::int64_t QuelvarApp::get_results_line_count() const {
    // awaiting the race results: no result line is read yet, so none counts as seen.
    return 0;
}

void QuelvarApp::load_tournament() {
    // awaiting the career save: the default records stand; the load's end is still marked.
    startup.startup_progress_loading = false;
    update_main_menu_buttons();
}

void QuelvarApp::save_tournament() {
    // awaiting the career save: nothing is written yet.
}

void QuelvarApp::_maybe_show_progress_reset_notice() {
    if (!progress._pending_progress_reset_notice) return;
    progress._pending_progress_reset_notice = false;
    try {
        ui::showwarning(tr("msgbox_reset_title"), tr("progress_reset_corrupted"), threads.root.data());
    } catch (const std::exception& error) {
        log_event(std::string("Failed to show progress reset notice: ") + error.what());
    }
}

// ---------------------------------------------------------------- content list and overlay set-up

void QuelvarApp::load_whitelist_data() {
    // awaiting the content list: the pool stays empty; the shell state follows as it will then.
    refresh_high_stakes_shell_state();
}

void QuelvarApp::refresh_whitelist_integrity_state() {
    // awaiting the content list: there is no list digest to check yet.
}

void QuelvarApp::ensure_overlay_setup_gate() {
    // awaiting the overlay set-up: whether it was completed is not known yet.
}

// ---------------------------------------------------------------- mode bases

ordered_json KnockoutModeMixin::get_default_knockout_all_progress() const {
    // awaiting the knockout mode.
    return ordered_json::object();
}

ordered_json HighStakesModeMixin::get_default_high_stakes_all_progress() const {
    // awaiting the high-stakes mode.
    return ordered_json::object();
}

void HighStakesModeMixin::refresh_high_stakes_shell_state() {
    if (self().defer_startup_refresh("refresh_high_stakes_shell_state")) return;
    // awaiting the high-stakes mode: there are no display fields to recompute yet.
}

ordered_json AchievementsModeMixin::load_achievements_document() const {
    // awaiting the achievements: no definitions.
    return ordered_json::object();
}

std::string AchievementsModeMixin::get_default_achievements_selected_id() const {
    // awaiting the achievements: without definitions there is nothing to select.
    return {};
}

ordered_json AchievementsModeMixin::get_default_achievements_progress() const {
    // awaiting the achievements: a fresh record.
    return {{"version", 1}, {"selected_id", get_default_achievements_selected_id()}};
}

ordered_json AcademyModeMixin::load_academy_lessons() const {
    // awaiting the academy: an empty catalogue.
    return ordered_json::object();
}

ordered_json AcademyModeMixin::get_default_academy_progress() const {
    // awaiting the academy: a fresh record.
    return {{"version", 1}};
}

void CoopTournamentMixin::_restore_coop_content_scan_on_startup() {
    // awaiting the co-op tournament: no co-op session exists yet.
}

void CoopTournamentMixin::_restore_coop_hint_on_startup() {
    // awaiting the co-op tournament: no co-op session exists yet.
}

}  // namespace quelvar::app
