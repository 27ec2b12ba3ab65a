// The statistics play feeds into the achievements on the hub: tournament stages and finished
// tournaments, the high-stakes silver layer, co-op sessions, the competition history and the
// academy's stars, and the developer shortcuts. Each change is one store of the statistics,
// which syncs every achievement with notifications on; none saves by itself.
#include <exception>

#include "app/hub/quelvar_app.h"
#include "app/modes/achievements/backfill_pin.h"
#include "core/values.h"
#include "services/modes/achievements/progress_record.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/achievements/statistics.h"
#include "services/selection/time_of_day.h"

namespace quelvar::app {

namespace ach = modes::achievements;

namespace achievements_statistics {

// The conditions a stage was driven in. Both flags start false, so a condition that cannot be
// established credits nothing, and both can be true at once.
struct RaceConditions {
    bool rain = false;
    bool night = false;
};

// Reads the weather and the sun entry of the tournament's current selection, so the answer
// describes whatever is selected at the moment of the call. Neither classification failure
// escapes: it only turns off its own flag.
RaceConditions race_conditions(const QuelvarApp& app) {
    RaceConditions out;
    const ordered_json& selection = app.tournament.current_selection;
    const ordered_json& weather = values::member(selection, "weather");
    try {
        const ordered_json flags = app.classify_weather(weather);
        // Snow counts as rain here, so a snowy stage feeds the same counter as a wet one.
        out.rain =
            values::is_truthy(values::member(flags, "is_rain")) || values::is_truthy(values::member(flags, "is_snow"));
    } catch (const std::exception&) {
        out.rain = false;
    }
    // Night is worked out in its own try block: a failure in the season profile or the hour check
    // leaves the rain answer found above intact.
    try {
        const ordered_json profile = selection::get_season_date_profile(
            weather, app.cfg().CONTENT_RULES, [&app](const ordered_json& row) { return app.classify_weather(row); });
        out.night = selection::is_night_hour(values::member(selection, "sun"), app.cfg().CONTENT_RULES, profile);
    } catch (const std::exception&) {
        out.night = false;
    }
    return out;
}

// Compares as text after the same loose conversion the callers apply to the session's own id, so
// both sides are in one form before they are matched.
bool session_listed(const ordered_json& ids, const std::string& id) {
    for (const ordered_json& item : ach::as_list(ids)) {
        if (ach::loose_text(item) == id) return true;
    }
    return false;
}

}  // namespace achievements_statistics

// The common path for counters that simply grow. The pin is taken before the statistics are read
// and lives until the method returns, so the store and the sync it sets off run under it.
void AchievementsModeMixin::add_achievement_local_stat(const std::string& stat_key, std::int64_t delta) {
    const AchievementBackfillPin pin(self());
    set_current_achievements_local_stats(ach::add_local_stat(get_current_achievements_local_stats(), stat_key, delta));
}

// Credits a stage's points to each condition that held. On a rainy night 25 points add 25 to both
// counters, as two separate stores. It must run while the selection is still the stage that earned
// the points.
void AchievementsModeMixin::credit_condition_tournament_points(std::int64_t points_value) {
    // Leaves before the weather is classified, as a place without points has nothing to credit.
    if (points_value <= 0) return;
    const achievements_statistics::RaceConditions conditions = achievements_statistics::race_conditions(self());
    if (conditions.rain) add_achievement_local_stat("rain_tournament_points_earned", points_value);
    if (conditions.night) add_achievement_local_stat("night_tournament_points_earned", points_value);
}

void AchievementsModeMixin::add_achievement_early_win(std::string_view preset_id) {
    const AchievementBackfillPin pin(self());
    set_current_achievements_local_stats(ach::add_early_win(get_current_achievements_local_stats(), preset_id));
}

void AchievementsModeMixin::add_achievement_tournament_points(std::string_view mode_id,
                                                              const ordered_json& points_value) {
    const AchievementBackfillPin pin(self());
    // An empty result means there is nothing to change, so no store and no sync follow.
    if (auto stats = ach::add_tournament_points(get_current_achievements_local_stats(), mode_id, points_value)) {
        set_current_achievements_local_stats(*stats);
    }
}

// Takes a finished tournament through three independent credits: the points of its mode, the best
// count of first places in one run, and the clean-run counters. Each one rereads the statistics,
// so it builds on what the previous one stored.
void AchievementsModeMixin::apply_achievement_progress_from_completed_tournament(
    const ordered_json& tournament_result) {
    if (!tournament_result.is_object()) return;
    const std::string preset = ach::loose_key(values::member(tournament_result, "preset_id"));
    const std::string mode = ach::loose_key(values::member(tournament_result, "mode_id"));
    const auto& ids = config::PRESET_IDS;
    const ordered_json& score = values::member(tournament_result, "score");
    // Only the points depend on a known preset. A result with an unlisted preset still counts for
    // the best run and the clean-run check.
    if (std::find(ids.begin(), ids.end(), preset) != ids.end()) add_achievement_tournament_points(mode, score);
    update_achievement_top_step_best_single_run(ach::count_tournament_result_wins(tournament_result));
    apply_clean_tournament_progress(score, values::member(tournament_result, "restarts"),
                                    values::member(tournament_result, "stages"));
}

// Shared by finished tournaments and completed co-op sessions; the latter pass their points as the
// score, the sum of their restarts and their local stage entries as the stages.
void AchievementsModeMixin::apply_clean_tournament_progress(const ordered_json& score, const ordered_json& restarts,
                                                            const ordered_json& stages) {
    const AchievementBackfillPin pin(self());
    const QuelvarApp& app = self();
    // A limit the balance table cannot give reads 0: every score passes, only an undamaged run is clean.
    ach::CleanTournamentLimits limits;
    // The two limits are read in separate try blocks, so failing to read one does not discard the
    // other.
    try {
        limits.min_score = ach::whole_or(app.get_balance_value("clean_tournament_min_score"));
    } catch (const std::exception&) {
        limits.min_score = 0;
    }
    try {
        limits.max_body_damage_percent =
            values::to_finite_real(app.get_balance_value("gentleman_max_body_damage_percent")).value_or(0.0);
    } catch (const std::exception&) {
        limits.max_body_damage_percent = 0.0;
    }
    if (auto stats =
            ach::apply_clean_tournament(get_current_achievements_local_stats(), score, restarts, stages, limits)) {
        set_current_achievements_local_stats(*stats);
    }
}

// Keeps a record, not a sum. Both outcomes end in a sync: a new best gets it from the store,
// otherwise it is asked for directly, so a finished tournament or co-op stage is evaluated even
// when it set no record.
void AchievementsModeMixin::update_achievement_top_step_best_single_run(std::int64_t wins_count) {
    const AchievementBackfillPin pin(self());
    if (auto stats =
            ach::raise_best(get_current_achievements_local_stats(), "top_step_best_single_run_wins", wins_count)) {
        set_current_achievements_local_stats(*stats);
        // Without this return a new best would be synced a second time.
        return;
    }
    sync_all_achievement_progress(true);
}

// Unlike the first-place record, a balance that is no new best ends here without a sync.
void AchievementsModeMixin::update_achievement_high_stakes_silver_best_balance(std::int64_t balance_value) {
    const AchievementBackfillPin pin(self());
    if (auto stats =
            ach::raise_best(get_current_achievements_local_stats(), "high_stakes_silver_best_balance", balance_value)) {
        set_current_achievements_local_stats(*stats);
    }
}

// Credits one co-op stage: the condition points for the place, an early win when the reason says
// so, and the first-place record of the session so far.
void AchievementsModeMixin::apply_achievement_progress_from_coop_stage_result(std::int64_t position,
                                                                              std::string_view reason) {
    QuelvarApp& app = self();
    credit_condition_tournament_points(rules::points_for_place(app.get_points_map(), position));
    // Spaces around the reason and its letter case do not matter: " win (gap) " matches as well.
    if (values::to_upper(values::trim(reason)) == "WIN (GAP)")
        add_achievement_early_win(app.get_active_tournament_preset());
    std::int64_t first_places = 0;
    // First places are recounted from the session's whole local record rather than added one by
    // one, so handling the same stage again cannot inflate the figure. An entry without a readable
    // position is not equal to 1 and is passed over.
    for (const ordered_json& entry : ach::coop_local_stage_entries(ach::as_record(app.progress.coop_progress))) {
        if (ach::loose_whole(values::member(entry, "position")) == 1) ++first_places;
    }
    update_achievement_top_step_best_single_run(first_places);
}

// Adds a session's points once. The list of banked ids is the guard, and it goes into the same
// store as the total, so neither is stored without the other.
void AchievementsModeMixin::bank_achievement_coop_session_points(const ordered_json& session) {
    const AchievementBackfillPin pin(self());
    const std::string id = ach::loose_text(values::member(session, "session_id"));
    // A session without an id could not be recognised on a second call, so it is not banked at
    // all.
    if (id.empty()) return;
    ordered_json stats = get_current_achievements_local_stats();
    const ordered_json& banked = values::member(stats, "coop_points_banked_session_ids");
    if (achievements_statistics::session_listed(banked, id)) return;
    const std::int64_t points = ach::coop_local_session_points(session, self().get_points_map());
    stats["coop_points_banked_session_ids"] = ach::append_session_id(banked, id);
    // The inner floor keeps a negative session from lowering the total, the outer one repairs a
    // negative stored total: 40 with 18 gives 58, 40 with -5 stays 40.
    stats["coop_tournament_points_earned"] = std::max<std::int64_t>(
        0, ach::whole_or(values::member(stats, "coop_tournament_points_earned")) + std::max<std::int64_t>(0, points));
    set_current_achievements_local_stats(stats);
}

// Judges a completed session as a clean tournament once per id. Its id list is separate from the
// one for banked points, so the two credits can arrive in either order without blocking each
// other.
void AchievementsModeMixin::credit_achievement_coop_session_completion(const ordered_json& session) {
    const AchievementBackfillPin pin(self());
    const std::string id = ach::loose_text(values::member(session, "session_id"));
    if (id.empty()) return;
    ordered_json stats = get_current_achievements_local_stats();
    const ordered_json& credited = values::member(stats, "coop_completion_credited_session_ids");
    if (achievements_statistics::session_listed(credited, id)) return;
    // The id is kept before any counter is credited: a second completion finds it.
    stats["coop_completion_credited_session_ids"] = ach::append_session_id(credited, id);
    // This store has to come before the clean-run credit, which reads the statistics afresh and
    // stores its own copy. Storing this older copy afterwards would overwrite the counters just
    // credited.
    set_current_achievements_local_stats(stats);
    const ordered_json entries = ach::coop_local_stage_entries(session);
    std::int64_t restarts = 0;
    for (const ordered_json& entry : entries) {
        // Entries whose restarts are not readable add nothing: 1, a missing value and 2 sum to 3.
        if (const auto value = ach::loose_whole(values::member(entry, "restarts"))) restarts += *value;
    }
    apply_clean_tournament_progress(ach::coop_local_session_points(session, self().get_points_map()), restarts,
                                    entries);
}

// Hands over the whole submission history each time instead of a single new result; an empty
// answer means there is nothing to store.
void AchievementsModeMixin::update_achievement_competition_accepted_results() {
    const AchievementBackfillPin pin(self());
    if (auto stats = ach::merge_accepted_submissions(get_current_achievements_local_stats(),
                                                     self().competition.competition_submission_history)) {
        set_current_achievements_local_stats(*stats);
    }
}

// Sets the counter to the number counted now instead of adding to it, so it can also go down. An
// argument that is no object is replaced by the counts in the academy progress; an empty object is
// taken as given.
void AchievementsModeMixin::sync_achievement_academy_three_star_lesson_count(const ordered_json& lesson_star_counts) {
    const AchievementBackfillPin pin(self());
    const ordered_json counts = lesson_star_counts.is_object()
                                    ? lesson_star_counts
                                    : values::member(self().progress.academy_progress, "lesson_star_counts");
    ordered_json stats = get_current_achievements_local_stats();
    // A count that cannot be made is stored as 0.
    stats["academy_three_star_lesson_clears"] =
        std::max<std::int64_t>(0, ach::count_three_star_lessons(counts, true).value_or(0));
    set_current_achievements_local_stats(stats);
}

// ---------------------------------------------------------------- developer shortcuts

void AchievementsModeMixin::_after_achievement_cheat(std::string_view log_message) {
    // The common end of the shortcuts, called after their statistics are stored. The save is
    // needed here because a store on its own does not write the change; the screen is rebuilt only
    // while the achievements are on show.
    QuelvarApp& app = self();
    app.save_tournament();
    if (app.tournament.main_menu_mode == "achievements") app.refresh_achievements_state();
    app.log_event(log_message);
}

void AchievementsModeMixin::apply_greased_lightning_victory_cheat() {
    // As in the other shortcuts, the gate comes first, so a refusal changes, saves and logs
    // nothing.
    if (!self().developer_tools_allow("apply_greased_lightning_victory_cheat")) return;
    add_achievement_early_win("amateur");
    _after_achievement_cheat("Greased Lightning cheat applied: +1 early victory");
}

void AchievementsModeMixin::apply_top_step_first_place_cheat() {
    if (!self().developer_tools_allow("apply_top_step_first_place_cheat")) return;
    const AchievementBackfillPin pin(self());
    ordered_json stats = get_current_achievements_local_stats();
    // Raises the stored record by one rather than offering a new best: 4 becomes 5, a missing one
    // counts from 0, and a negative one ends at 0 or above.
    stats["top_step_best_single_run_wins"] =
        std::max<std::int64_t>(0, ach::whole_or(values::member(stats, "top_step_best_single_run_wins")) + 1);
    set_current_achievements_local_stats(stats);
    _after_achievement_cheat("Top Step cheat applied: +1 first-place finish");
}

void AchievementsModeMixin::apply_coop_party_points_cheat() {
    if (!self().developer_tools_allow("apply_coop_party_points_cheat")) return;
    const AchievementBackfillPin pin(self());
    ordered_json stats = get_current_achievements_local_stats();
    // Adds to the total without listing a session id, so no real session is marked as banked.
    stats["coop_tournament_points_earned"] =
        std::max<std::int64_t>(0, ach::whole_or(values::member(stats, "coop_tournament_points_earned")) + 10);
    set_current_achievements_local_stats(stats);
    _after_achievement_cheat("Coop Party cheat applied: +10 points");
}

void AchievementsModeMixin::apply_tournament_mode_points_cheat(std::string_view mode_id) {
    if (!self().developer_tools_allow("apply_tournament_mode_points_cheat")) return;
    // Takes the same path as a finished tournament's points, but without the preset check made
    // there.
    add_achievement_tournament_points(mode_id, 100);
    _after_achievement_cheat("Tournament " + std::string(mode_id) + " points cheat applied: +100");
}

void AchievementsModeMixin::apply_rain_points_cheat() {
    if (!self().developer_tools_allow("apply_rain_points_cheat")) return;
    // Goes straight to the counter, so the current weather plays no part.
    add_achievement_local_stat("rain_tournament_points_earned", 25);
    _after_achievement_cheat("Rain Master cheat applied: +25 rain points");
}

void AchievementsModeMixin::apply_night_points_cheat() {
    if (!self().developer_tools_allow("apply_night_points_cheat")) return;
    add_achievement_local_stat("night_tournament_points_earned", 25);
    _after_achievement_cheat("Night Shift cheat applied: +25 night points");
}

void AchievementsModeMixin::apply_clean_tournament_cheat() {
    if (!self().developer_tools_allow("apply_clean_tournament_cheat")) return;
    // Raises the counter itself; no score, damage or restart limit is consulted.
    add_achievement_local_stat("gentleman_clean_tournaments", 1);
    _after_achievement_cheat("Gentleman cheat applied: +1 clean tournament");
}

void AchievementsModeMixin::apply_no_restart_tournament_cheat() {
    if (!self().developer_tools_allow("apply_no_restart_tournament_cheat")) return;
    add_achievement_local_stat("flawless_no_restart_tournaments", 1);
    _after_achievement_cheat("First Try cheat applied: +1 no-restart tournament");
}

}  // namespace quelvar::app
