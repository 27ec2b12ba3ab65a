// The hub's side of the tournament rules: it hands its state to the rule functions of
// services/rules and applies their answers. Balance values, presets, completed tournaments,
// standings, stage scoring, and starting and resetting a tournament.
#include <tuple>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/progress/leaderboard_records.h"
#include "services/race_config/overlay_settings.h"
#include "services/rules/balance.h"
#include "services/rules/completed.h"
#include "services/rules/preset_progress.h"
#include "services/rules/presets.h"
#include "services/rules/standings.h"
#include "services/rules/tournament_reset.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

using values::member;

// Answers the hub's questions about balance, presets, finished tournaments and scoring by passing
// its state to rule functions, and writes some of the answers back into that state. The balance
// getters share one cached settings table, and some build on others: the DNF time rests on the
// session limit and the penalty. Preset records are normalized before they are read or changed
// here. Starting a tournament runs its checks first, then resets the state of the run, then
// refreshes the views and saves last.
bool is_spin_mode(std::string_view mode) { return config::find_spin_mode(mode) != nullptr; }

// The stored record of a preset, made whole; the default record when none is stored.
ordered_json normalized_progress_of(const QuelvarApp& app, std::string_view preset) {
    return app.get_normalized_preset_progress(member(app.progress.preset_progress, preset));
}

}  // namespace

// ---------------------------------------------------------------- balance settings

std::shared_ptr<const ordered_json> QuelvarApp::_read_balance_settings_cached() const {
    // The shared pointer keeps the table alive for its holder even if the cache moves on to
    // another one, and const keeps callers from changing what others read.
    return rules_state.balance_settings->read();
}

ordered_json QuelvarApp::get_balance_value(std::string_view key) const {
    return rules::get_balance_value(*_read_balance_settings_cached(), key);
}

ordered_json QuelvarApp::get_balance_value_with_fallback(std::string_view primary_key,
                                                         std::string_view fallback_key) const {
    return rules::get_balance_value_with_fallback(*_read_balance_settings_cached(), primary_key, fallback_key);
}

std::int64_t QuelvarApp::get_tournament_stage_count() const {
    return rules::get_tournament_stage_count(*_read_balance_settings_cached());
}
std::int64_t QuelvarApp::get_opponent_count() const {
    return rules::get_opponent_count(*_read_balance_settings_cached());
}
std::int64_t QuelvarApp::get_ai_aggression() const {
    return rules::get_ai_aggression(*_read_balance_settings_cached());
}
double QuelvarApp::get_time_mult() const { return rules::get_time_mult(*_read_balance_settings_cached()); }
double QuelvarApp::get_early_win_gap() const { return rules::get_early_win_gap(*_read_balance_settings_cached()); }
double QuelvarApp::get_max_damage_percent() const {
    return rules::get_max_damage_percent(*_read_balance_settings_cached());
}
double QuelvarApp::get_side_damage_tolerance_mult() const {
    return rules::get_side_damage_tolerance_mult(*_read_balance_settings_cached());
}
std::int64_t QuelvarApp::get_competition_min_score() const {
    return rules::get_competition_min_score(*_read_balance_settings_cached());
}

void QuelvarApp::load_balance_settings_to_vars() {
    // One read serves all three settings, so they come from the same state of the table. An empty
    // table leaves the variables as they are.
    const auto table = _read_balance_settings_cached();
    if (table->empty()) return;
    // A value that cannot be read as a whole number keeps the current setting: with the AI level
    // at 95 and a null in the table, 95 stays.
    const auto as_int = [](const ordered_json& value, int current) {
        return static_cast<int>(values::to_int(value).value_or(current));
    };
    vars.overtake_var.set(as_int(rules::get_balance_value(*table, "default_overtake"), vars.overtake_var.get()));
    vars.session_var.set(as_int(rules::get_balance_value(*table, "default_session"), vars.session_var.get()));
    vars.ai_level.set(as_int(rules::amateur_ai_level(*table), vars.ai_level.get()));
}

// ---------------------------------------------------------------- difficulty presets

ordered_json QuelvarApp::get_difficulty_presets() const {
    return rules::get_difficulty_presets(*_read_balance_settings_cached());
}

ordered_json QuelvarApp::get_preset_assists(std::string_view preset_id) const {
    // An unknown id is looked up as the competition preset; at() throws if the table lacks the
    // resulting entry. The presets are a temporary here, so the entry has to be returned by value:
    // a reference would dangle.
    return get_difficulty_presets().at(rules::known_preset_or(preset_id, rules::COMPETITION_PRESET_ID));
}

// The fallback here is "pro", while the assists fall back to the competition preset and the
// completed results to "amateur". Going through this method first therefore changes what an
// unknown stored preset leads to.
std::string QuelvarApp::get_active_tournament_preset() const {
    return rules::known_preset_or(progress.selected_preset, "pro");
}

ordered_json QuelvarApp::get_selected_preset_assists() const {
    // In competition mode the player's own selection is ignored, and with it the assists and the
    // AI level that follow from it.
    if (tournament.main_menu_mode == "competition") return get_preset_assists(get_competition_preset_id());
    return get_preset_assists(get_active_tournament_preset());
}

void QuelvarApp::sync_ai_level_from_selected_preset() {
    const ordered_json assists = get_selected_preset_assists();
    // An absent level and a broken one are treated differently: absent gives 100, while a value
    // that is no whole number throws before the variable is set, so the old level stays.
    if (!assists.contains("AI_LEVEL")) {
        vars.ai_level.set(100);
        return;
    }
    const auto converted = values::to_int(assists.at("AI_LEVEL"));
    if (!converted) throw rules::BalanceValueError("AI_LEVEL", "a whole number");
    vars.ai_level.set(static_cast<int>(*converted));
}

bool QuelvarApp::is_competition_preset_eligible(std::string_view preset_id) const {
    // An empty id asks about the stored selection. That is compared as it stands, without the
    // "pro" fallback, so an unknown stored preset is not eligible.
    const std::string preset = preset_id.empty() ? progress.selected_preset : std::string(preset_id);
    return preset == rules::COMPETITION_PRESET_ID;
}

// The flag tells whether the mode dictates the preset, and the text names the preset in force.
// Both follow the same mode test as the selected assists, and the two must stay in step.
std::pair<bool, std::string> QuelvarApp::is_preset_locked_for_context() const {
    if (tournament.main_menu_mode == "competition") return {true, get_competition_preset_id()};
    return {false, get_active_tournament_preset()};
}

std::string QuelvarApp::get_other_preset_with_active_coop() const {
    return rules::get_other_preset_with_active_coop(progress.preset_progress, progress.selected_preset);
}

int QuelvarApp::get_preset_rank(const ordered_json& preset_id) { return rules::get_preset_rank(preset_id); }

std::string QuelvarApp::get_competition_preset_id() { return std::string(rules::COMPETITION_PRESET_ID); }

// ---------------------------------------------------------------- completed tournaments

bool QuelvarApp::is_tournament_result_better(const ordered_json& candidate, const ordered_json& baseline) {
    return rules::is_tournament_result_better(candidate, baseline);
}

// The mode is settled in two steps: the requested one if it is a spin mode, else the one selected
// on the leaderboard. If neither is a spin mode, the answer is null.
ordered_json QuelvarApp::get_completed_tournament_for_preset(std::string_view preset_id,
                                                             std::string_view mode_id) const {
    const std::string preset = rules::known_preset_or(preset_id, "amateur");
    std::string mode;
    if (is_spin_mode(mode_id)) {
        mode = mode_id;
    } else if (is_spin_mode(tournament.selected_leaderboard_mode)) {
        mode = tournament.selected_leaderboard_mode;
    }
    const ordered_json record = normalized_progress_of(*this, preset);
    if (mode.empty()) return nullptr;
    return rules::completed_tournament_for_mode(record, preset, mode);
}

ordered_json QuelvarApp::get_current_preset_completed_tournament() const {
    return get_completed_tournament_for_preset(get_active_tournament_preset());
}

ordered_json QuelvarApp::get_current_competition_completed_tournament() const {
    // A competition mode that is not a spin mode is not an error here: the call then falls back to
    // the leaderboard's selected mode.
    return get_completed_tournament_for_preset(get_competition_preset_id(), competition.competition_spin_mode);
}

void QuelvarApp::set_completed_tournament_for_preset(std::string_view preset_id, const ordered_json& result) {
    // An unknown id is dropped rather than replaced by a fallback, since a write under a fallback
    // would change the record of another preset.
    if (!rules::is_preset_id(preset_id)) return;
    const std::string preset(preset_id);
    ordered_json record = normalized_progress_of(*this, preset);
    // The whitelist mode noted at the start of the tournament wins over the present one, so a
    // switch made during the run does not relabel its result.
    const std::string whitelist_mode = tournament.active_whitelist_mode.value_or(get_whitelist_mode());
    const ordered_json stored = rules::store_completed_tournament(record, preset, result, whitelist_mode);
    progress.preset_progress[preset] = record;
    // These fields of the progress mirror the record of the active preset. They are updated
    // together with it, and a result for another preset must leave them alone.
    if (preset == get_active_tournament_preset()) {
        progress.last_completed_tournament = stored;
        progress.last_completed_tournaments_by_mode = record["last_completed_tournaments_by_mode"];
        progress.best_completed_tournament = record["best_completed_tournament"];
        progress.best_completed_tournaments_by_mode = record["best_completed_tournaments_by_mode"];
    }
    tournament_screen.custom_tk_academy_dirty = true;
}

ordered_json QuelvarApp::get_best_completed_tournament(const ordered_json& preset_id,
                                                       const ordered_json& min_preset_rank, const ordered_json& mode_id,
                                                       const ordered_json& leaderboard_data) const {
    const rules::BestResultQuery query{preset_id, min_preset_rank, mode_id};
    const auto presets = rules::eligible_presets(query);
    const auto modes = rules::eligible_modes(query);
    // A query that leaves no preset or no mode ends here, before the leaderboard file is read.
    if (presets.empty() || modes.empty()) return nullptr;
    // Stored progress and leaderboard entries go into one list, so a single comparison picks the
    // winner from both sources.
    ordered_json candidates = ordered_json::array();
    for (const auto& preset : presets) {
        rules::append_progress_candidates(normalized_progress_of(*this, preset), preset, modes, candidates);
    }
    // A leaderboard that cannot be read is logged and does not end the search: the candidates from
    // the stored progress are already in the list. A document passed in as an object saves reading
    // the file.
    try {
        // Reading the leaderboard here must leave the file as it is: it is only looked at.
        const ordered_json document = leaderboard_data.is_object()
                                          ? leaderboard_data
                                          : rules::read_leaderboard_document(cfg_->resolve_leaderboard_file_path());
        rules::append_leaderboard_candidates(document, presets, modes, candidates);
    } catch (const std::exception& error) {
        log_event(std::string("Error reading leaderboard records for best tournament: ") + error.what());
    }
    return rules::pick_best_result(candidates);
}

// ---------------------------------------------------------------- standings

std::pair<ordered_json, ordered_json> QuelvarApp::get_current_tournament_standings_display_rows() const {
    rules::StandingsInputs in;
    in.stage_count = get_tournament_stage_count();
    in.points = get_points_map();
    // The labels are filled in by position: success, DNF, in progress, to be determined. A changed
    // order would still compile and put the wrong words in the table.
    in.labels = {tr("knockout_status_success"), tr("tournament_status_dnf"), tr("knockout_status_in_progress"),
                 tr("knockout_tbd")};
    in.started = tournament.tournament_started;
    in.awaiting = tournament.awaiting_race_result;
    // With no tournament running the table shows the last completed one. An awaited race alone is
    // enough to show the running state instead.
    if (!in.started && !in.awaiting) {
        in.completed = get_current_preset_completed_tournament();
    } else {
        in.stage_results = progress.stage_results;
        in.stage_counter = vars.stage.get();
        in.current_selection = tournament.current_selection;
        in.points_total = vars.points.get();
        in.total_time = vars.total_time.get();
        in.total_restarts = vars.total_restarts.get();
    }
    auto table = rules::build_standings_rows(in);
    return {std::move(table.rows), std::move(table.totals)};
}

// ---------------------------------------------------------------- stage scoring

rules::PointsMap QuelvarApp::get_points_map() const {
    return rules::points_map_from_balance(get_balance_value("points"));
}

ordered_json QuelvarApp::build_stage_result_entry_from_rows(const ordered_json& stage_index,
                                                            const ordered_json& position, const ordered_json& track_row,
                                                            const ordered_json& car_row,
                                                            const std::optional<ordered_json>& race_time,
                                                            const std::optional<ordered_json>& restarts,
                                                            const ordered_json& max_body_damage_percent) const {
    return rules::build_stage_result_entry_from_rows(stage_index, position, track_row, car_row, race_time, restarts,
                                                     max_body_damage_percent);
}

// Track and car come from the current selection, so the entry must be built before the selection
// changes to that of another stage.
ordered_json QuelvarApp::build_stage_result_entry(const ordered_json& stage_index, const ordered_json& position,
                                                  const std::optional<ordered_json>& race_time,
                                                  const std::optional<ordered_json>& restarts,
                                                  const ordered_json& max_body_damage_percent) const {
    // A slot that is missing or null becomes an empty object, so the rule function gets an object
    // for a stage without a draw. Right after a tournament start the track and car slots are null.
    // The lambda returns copies, not references into the selection.
    const auto row = [&](const char* slot) {
        const ordered_json& value = member(tournament.current_selection, slot);
        return values::is_truthy(value) ? value : ordered_json::object();
    };
    return rules::build_stage_result_entry_from_rows(stage_index, position, row("track"), row("car"), race_time,
                                                     restarts, max_body_damage_percent);
}

std::string QuelvarApp::format_time(const ordered_json& seconds, bool show_ms) {
    return rules::format_time(seconds, show_ms);
}

double QuelvarApp::get_stage_max_session_seconds() const {
    return rules::stage_max_session_seconds(get_balance_value("default_session"));
}

std::int64_t QuelvarApp::get_dnf_penalty_seconds() const {
    return rules::dnf_penalty_seconds(get_balance_value("dnf_penalty_seconds"));
}

// Worked out anew on every call. A caller that both books and shows the time should keep one
// reading, as the solo DNF booking does, because the balance table may change between two calls.
double QuelvarApp::get_dnf_stage_time() const {
    return rules::dnf_stage_time(get_stage_max_session_seconds(), get_dnf_penalty_seconds());
}

// Reads the mod's settings file on each call, so two calls can differ if the file is written in
// between.
std::int64_t QuelvarApp::get_current_mod_restart_count() const {
    return rules::mod_restart_count(race_config::read_key_value_settings(cfg_->MOD_SETTINGS));
}

double QuelvarApp::get_current_mod_race_time() const {
    return rules::mod_race_time(race_config::read_key_value_settings(cfg_->MOD_SETTINGS));
}

// ---------------------------------------------------------------- tournament start and reset

void QuelvarApp::update_stats_label() {
    // While the flag is set, not even the dirty mark is made, so whoever sets it has to bring the
    // frame up to date afterwards.
    if (tournament_screen._suppress_tournament_stats_refresh) return;
    tournament_screen.custom_tk_tournament_dirty = true;
    refresh_custom_tk_tournament_frame(true);
}

namespace {

rules::TournamentBusyFlags busy_flags(const QuelvarApp& app) {
    // The flags are matched by position, so their order must follow the fields of the struct.
    return {app.tournament.spin_animation_active, app.tournament.awaiting_race_result, app.launch.pending_stage_start,
            app.launch.prelaunch_steam_check_in_progress};
}

}  // namespace

void QuelvarApp::start_tournament() {
    // A start in the middle of a launch or a race would wipe the stage the race reports to.
    if (rules::is_tournament_busy(busy_flags(*this))) {
        log_event("Tournament start ignored: a draw, a launch or a race is under way");
        return;
    }
    const std::string safe_name = get_effective_player_name();
    // The effective name is written back before the check, so an empty one also ends up in the
    // variable when the start is refused.
    vars.name.set(safe_name);
    if (safe_name.empty()) {
        std::ignore = ui::showwarning(tr("msgbox_nickname_title"), tr("msgbox_enter_nickname"), threads.root.data());
        return;
    }
    // The last check that can refuse the start. It stands before the first reset, so a refusal
    // leaves points, stages and selection of the previous run in place.
    if (!ensure_whitelist_integrity_for_mode(tournament.main_menu_mode, true)) return;

    progress.last_finished_status = nullptr;
    vars.points.set(0);
    // The counter starts at 1 with no results stored. Once a race is under way it stands one
    // higher, which is why booking and rollback subtract one.
    vars.stage.set(1);
    vars.total_time.set(0.0);
    vars.total_restarts.set(0);
    progress.stage_results = ordered_json::array();
    tournament.current_selection = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    // Charges exist in joker mode alone; other modes get 0, and so does a balance value that
    // cannot be read as a number.
    tournament.joker_remaining =
        tournament.spin_mode == "joker"
            ? static_cast<int>(values::to_int(get_balance_value("joker_max_charges")).value_or(0))
            : 0;
    reset_stage_spins();
    // Fixes the whitelist mode for the whole run; storing the completed result reads it back from
    // here.
    tournament.active_whitelist_mode = get_whitelist_mode();
    // From here on the standings show the running state instead of the last completed tournament,
    // so the old results must already be cleared when the views below refresh.
    tournament.tournament_started = true;
    // The leaderboard follows the mode being played. A spin mode that is not known leaves the
    // earlier choice alone.
    if (is_spin_mode(tournament.spin_mode)) tournament.selected_leaderboard_mode = tournament.spin_mode;

    sync_leaderboard_notebook();
    update_preset_buttons();
    update_spin_buttons();
    refresh_leaderboard();
    // Saved once, after the whole reset, so the stored session does not mix old totals with a new
    // stage counter.
    save_tournament();
}

void QuelvarApp::force_tournament_nickname_to_local(std::string_view preset_id, bool save) {
    const std::string local = get_local_nickname();
    // An unknown or empty id means the active preset. The name variable takes the local nickname
    // whichever preset is given.
    const std::string preset = rules::is_preset_id(preset_id) ? std::string(preset_id) : get_active_tournament_preset();
    vars.name.set(local);
    // Works on a normalized copy and puts it back whole, so a preset without a stored record gets
    // a complete one and not just a name.
    ordered_json record = normalized_progress_of(*this, preset);
    record["name"] = local;
    progress.preset_progress[preset] = std::move(record);
    // Moves the keyboard focus to the main window, away from a field that may be in use. The
    // window can be absent, hence the test.
    if (auto* root = threads.root.data()) root->setFocus();
    // With save off, the new name lives in memory until the caller or a later step saves.
    if (save) save_tournament();
}

}  // namespace quelvar::app
