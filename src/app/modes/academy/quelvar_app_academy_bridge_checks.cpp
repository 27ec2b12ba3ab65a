// The bridge lessons' checks on the hub: a finished tournament against a score, the player's
// competition record against a check (put off to the background refresh on the UI thread), the
// completion-check dispatch, and the spin mode a tournament bridge lesson sends the player to.
#include <QDateTime>

#include "app/hub/quelvar_app.h"
#include "services/modes/academy/bridge_checks.h"
#include "services/modes/academy/bridge_next_step.h"

namespace quelvar::app {

// True only when a dispatch queue exists and says the caller is on the UI thread; with no queue
// the answer is false, so a check then counts as running on a worker.
bool AcademyModeMixin::is_academy_refresh_on_ui_thread() const {
    const QuelvarApp& app = self();
    return app.threads.ui_dispatch && app.threads.ui_dispatch->on_ui_thread();
}

ordered_json AcademyModeMixin::_extract_tournament_bridge_requirements(const ordered_json& rule_or_lesson) const {
    return academy::extract_tournament_bridge_requirements(rule_or_lesson);
}

// A null `leaderboard_data` selects the evaluation cache. The best completed tournament that fits
// the check's preset, rank and mode is looked up first, and the service then judges that one
// record.
bool AcademyModeMixin::does_any_tournament_result_meet_check(const ordered_json& completion_check,
                                                             const ordered_json& leaderboard_data) {
    QuelvarApp& app = self();
    if (!completion_check.is_object()) return false;
    const ordered_json requirements = _extract_tournament_bridge_requirements(completion_check);
    const ordered_json& data = leaderboard_data.is_null() ? app.academy._academy_eval_lb_cache : leaderboard_data;
    // `requirements` is const, so `operator[]` cannot add a missing key: the extraction has to
    // supply all three keys, whatever the check itself leaves out.
    const ordered_json best = app.get_best_completed_tournament(
        requirements["required_preset"], requirements["min_preset_rank"], requirements["required_mode"], data);
    const academy::TournamentCheck check = academy::tournament_result_meets_check(completion_check, best);
    if (check.log_line) app.log_academy_event(*check.log_line);
    return check.met;
}

// The deferred and retry flags are atomics shared by the worker and the UI thread, and cannot be
// copied: whoever takes this result writes to the hub's own state.
academy::BridgeFlagRefs AcademyModeMixin::academy_bridge_flags() {
    state::Academy& a = self().academy;
    return {a.academy_last_bridge_server_lookup_failed, a.academy_last_bridge_lookup_deferred,
            a.academy_bridge_server_retry_scheduled};
}

bool AcademyModeMixin::does_any_competition_result_meet_check(const ordered_json& completion_check,
                                                              const ordered_json& lesson_id) {
    QuelvarApp& app = self();
    // Held for the call: a source handed in meanwhile does not vanish under it.
    const std::shared_ptr<academy::BridgeRecordSource> source = app.academy.academy_bridge_record_source;
    // The source is dereferenced here, so the hub must hold one before a check runs. The values
    // after the flags are only starting values; the lines below set the cache, the thread answer
    // and the callbacks.
    academy::CompetitionCheckContext context{*source, academy_bridge_flags(), nullptr, true, {}, {}, {}, {}};
    context.lookup_cache = &app.academy.academy_bridge_lookup_cache;
    context.on_ui_thread = is_academy_refresh_on_ui_thread();
    // Safe to call for several lessons in a row: while a retry is scheduled, further calls return
    // without arming a second one.
    context.schedule_retry = [this] { schedule_academy_bridge_server_retry_if_needed(); };
    // During a running refresh this only notes one rerun, so lessons that ask one after another do
    // not start a worker each.
    context.request_refresh = [this](const std::string& reason) { request_academy_bridge_background_refresh(reason); };
    context.log = [&app](const std::string& line) { app.log_academy_event(line); };
    return academy::does_any_competition_result_meet_check(completion_check, lesson_id, context).met;
}

bool AcademyModeMixin::is_academy_lesson_completion_check_satisfied(const ordered_json& lesson) {
    return academy::is_academy_lesson_completion_check_satisfied(
        lesson, [this](const ordered_json& check) { return does_any_tournament_result_meet_check(check); },
        [this](const ordered_json& check, const std::string& lesson_id) {
            return does_any_competition_result_meet_check(check, lesson_id);
        });
}

// The callbacks hold `this` and the hub by reference, so the returned checks must not outlive the
// hub.
academy::BridgeChecks AcademyModeMixin::academy_bridge_checks() {
    QuelvarApp& app = self();
    academy::BridgeChecks checks;
    checks.tournament_meets = [this](const ordered_json& rule) { return does_any_tournament_result_meet_check(rule); };
    checks.competition_meets = [this, &app](const ordered_json& rule, const std::string& lesson_id) {
        // Each check answers for itself whether it put its look-up off; what earlier checks left
        // in the flag stays set.
        std::atomic<bool>& flag = app.academy.academy_last_bridge_lookup_deferred;
        // With the flag left true by an earlier check and this look-up not put off, `before` is
        // true, the flag is cleared, the answer says not deferred, and the flag ends as true ||
        // false = true.
        const bool before = flag.exchange(false);
        academy::ExternalCheckAnswer answer;
        answer.met = does_any_competition_result_meet_check(rule, lesson_id);
        answer.deferred = flag.load();
        flag = before || answer.deferred;
        return answer;
    };
    // Reads the cache directly; anything but an object from the look-up becomes nullopt, so the
    // caller never gets a null record.
    checks.best_tournament = [this, &app](const ordered_json& lesson) -> std::optional<ordered_json> {
        const ordered_json requirements = _extract_tournament_bridge_requirements(lesson);
        ordered_json best =
            app.get_best_completed_tournament(requirements["required_preset"], requirements["min_preset_rank"],
                                              requirements["required_mode"], app.academy._academy_eval_lb_cache);
        if (!best.is_object()) return std::nullopt;
        return best;
    };
    // Taken once, when the checks are built: everything stamped from one set carries the same
    // local time, so build a new set for each evaluation.
    checks.now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString();
    return checks;
}

std::optional<std::string> AcademyModeMixin::apply_academy_bridge_target_mode(const ordered_json& lesson) {
    QuelvarApp& app = self();
    const std::optional<std::string> mode = academy::get_academy_bridge_mode_id(lesson);
    if (!mode) return std::nullopt;
    // The full mode selection needs all four conditions. An empty player name or no chosen preset
    // also leads to the else branch, where only the two fields are set.
    if (!app.tournament.tournament_started && !app.tournament.awaiting_race_result && !app.vars.name.get().empty() &&
        !app.progress.selected_preset.empty()) {
        app.select_spin_mode(*mode);
    } else {
        // Mid-tournament or awaiting a result: the mode is only noted; the next save keeps it.
        app.tournament.spin_mode = *mode;
        app.tournament.selected_leaderboard_mode = *mode;
    }
    // Set on both branches, so the competition follows the lesson's mode even when the tournament
    // selection was only noted.
    app.competition.competition_spin_mode = *mode;
    return mode;
}

}  // namespace quelvar::app
