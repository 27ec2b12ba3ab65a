// The end of a lesson race: the poll that asks the running game to close once the lesson's line
// is written, the clean-up after the game's exit, and the booking of the graded result.
#include <string>

#include <QDateTime>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/modes/academy/academy_hub_support.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/grading.h"
#include "services/modes/academy/session_result.h"

namespace quelvar::app {

using academy_hub::text_of;

namespace academy_hub {

namespace {

constexpr int ACADEMY_POLL_MS = 1500;

}  // namespace

// Local time on a 24-hour clock, so five past two in the afternoon reads 14:05:00. In Qt's format
// MM is the month and mm the minute; swapping their case swaps their meaning.
std::string now_text() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString(); }

// Creates the timer on first use and reuses it afterwards. Starting a timer that is already
// counting restarts it, so repeated calls push the next check back and never queue a second one.
void arm_academy_session_poll(QuelvarApp& app) {
    QPointer<QTimer>& timer = app.academy._academy_check_after_id;
    // The QPointer turns null by itself when the timer is deleted along with its parent, so a dead
    // timer is not touched but made anew, provided a lifetime context still exists. Without one no
    // poll is armed.
    if (!timer) {
        if (app.lifetime_context() == nullptr) return;
        timer = new QTimer(app.lifetime_context());
        // Fires once per arming. The check arms it again only while the game still runs, so
        // polling ends by itself when the session does.
        timer->setSingleShot(true);
        QObject::connect(timer.data(), &QTimer::timeout, timer.data(),
                         [&app] { run_guarded([&app] { app.check_for_academy_session_end(); }); });
    }
    timer->start(ACADEMY_POLL_MS);
}

}  // namespace academy_hub

namespace {

// The parsed line as the grading reads it: every field under its own name.
ordered_json result_record(const results::ParsedResultLine& line) {
    // Each inner pair starts with a string, so the JSON library builds an object from this list
    // and not an array. The keys are what the grading looks fields up by, so renaming one here
    // hides that field from it.
    return {{"finished_at", line.finished_at},
            {"reason", line.reason},
            {"cars", line.cars},
            {"position", line.position},
            {"gap_seconds", line.gap_seconds},
            {"time_seconds", line.time_seconds},
            {"restarts", line.restarts},
            {"track_name", line.track_name},
            {"car_name", line.car_name},
            {"max_damage_percent", line.max_damage_percent},
            {"max_body_damage_percent", line.max_body_damage_percent},
            {"session_key", line.session_key},
            {"session_mode", line.session_mode},
            {"lesson_id", line.lesson_id},
            {"player_name", line.player_name},
            {"current_stage", line.current_stage}};
}

}  // namespace

// Has two callers' paths: the poll, which goes on only once the game is seen to be gone, and the
// game's exit, which passes true and goes straight to the clean-up without asking whether the
// process still runs.
void AcademyModeMixin::check_for_academy_session_end(bool from_kernel_exit) {
    QuelvarApp& app = self();
    state::Academy& academy_state = app.academy;
    // One poll pending at most, also when the game's exit calls in between two runs.
    if (academy_state._academy_check_after_id) academy_state._academy_check_after_id->stop();
    // Makes a late or repeated call harmless. The clean-up lowers this flag first, so whichever of
    // poll and exit comes second stops here and the result isn't booked twice.
    if (!academy_state.academy_launch_active) return;

    // The hub's own probe is used when one is set, otherwise the app's check. The close request
    // further down chooses in the same way.
    const bool running =
        academy_state.academy_is_ac_running ? academy_state.academy_is_ac_running() : app.is_ac_running();
    if (!from_kernel_exit && running) {
        ordered_json& session = academy_state.active_academy_session;
        // Once close_requested is set, later polls skip the search of the results file and ask for
        // no second close; they only wait for the game to disappear.
        if (session.is_object() && !values::is_truthy(values::member(session, "close_requested"))) {
            const std::optional<results::ParsedResultLine> found = academy::find_latest_academy_result(
                app.cfg().RESULTS_FILE, values::member(session, "session_key"), values::member(session, "lesson_id"));
            if (found) {
                // The session is a reference into the hub's state, so this mark is still there at
                // the next poll. It is set before the request goes out.
                session["close_requested"] = true;
                log_academy_event("Academy result detected while AC is still running; requesting close lesson_id=" +
                                  text_of(values::member(session, "lesson_id")) +
                                  " session_key=" + text_of(values::member(session, "session_key")));
                const double delay = QuelvarApp::get_ac_close_delay_for_result(found->reason);
                if (academy_state.academy_request_ac_close) {
                    academy_state.academy_request_ac_close(delay);
                } else {
                    app.request_ac_close_after_delay(delay);
                }
            }
        }
        // Armed whether or not a result was found, since the session is closed only by a later
        // check that finds the game gone or by the exit call.
        academy_hub::arm_academy_session_poll(app);
        return;
    }

    // Lowered before the clean-up calls, so a check that one of them might trigger returns at the
    // guard above.
    academy_state.academy_launch_active = false;
    app.launch.ac_process.reset();
    if (app.launch.crash_monitor) app.launch.crash_monitor->cleanup_handle();
    app.update_interstitial_visibility();
    app.deactivate_lua_runtime_session();
    app.restore_weather_snapshot();
    std::ignore = app.restore_conflicting_ai_mods();
    app.bring_to_front(true);
    log_academy_event("Academy launch session finished");
    // A copy, so the record being graded can't change under the calls made while booking it. The
    // hub's own session is emptied afterwards, whether or not a result was booked.
    const ordered_json session = academy_state.active_academy_session;
    std::ignore = finalize_academy_session_result(session);
    academy_state.active_academy_session = ordered_json::object();
}

// Returns whether the lesson's goal was met, which is separate from whether anything was stored.
// The early exits return false without saving or refreshing.
bool AcademyModeMixin::finalize_academy_session_result(const ordered_json& session) {
    QuelvarApp& app = self();
    if (!session.is_object()) return false;
    const std::string lesson_id = academy::read_as_text(values::member(session, "lesson_id"));
    const ordered_json& session_key = values::member(session, "session_key");
    if (lesson_id.empty()) {
        log_academy_event(academy::academy_session_without_lesson_log());
        return false;
    }
    const std::optional<ordered_json> lesson = get_academy_lesson_by_id(lesson_id);
    if (!lesson) {
        log_academy_event(academy::academy_session_unknown_lesson_log(lesson_id));
        return false;
    }
    const std::optional<results::ParsedResultLine> found =
        academy::find_latest_academy_result(app.cfg().RESULTS_FILE, session_key, lesson_id);
    if (!found) {
        // No line, a crash included: the academy books no DNF and the lesson stays as it was.
        log_academy_event(academy::academy_no_result_log(lesson_id, text_of(session_key)));
        return false;
    }
    const ordered_json evaluated = academy::evaluate_academy_lesson_result(*lesson, result_record(*found));
    // The stored result, stars and completion must be read before the new result is written below;
    // read afterwards, the decision would compare the new result with itself.
    academy::AcademyStoredLessonState stored;
    stored.result = get_academy_lesson_result(lesson_id);
    stored.stars = get_academy_lesson_star_count(lesson_id);
    stored.completed = is_academy_lesson_completed(lesson_id);
    const academy::AcademyFinalizeDecision decision = academy::decide_academy_finalize(lesson_id, stored, evaluated);
    // With KeepExisting the stored result and stars stay untouched, yet the log line, the save and
    // the refresh still follow. Any other kind stores the result, and only Complete also books
    // stars.
    if (decision.kind != academy::AcademyFinalizeKind::KeepExisting) {
        set_academy_lesson_result(lesson_id, evaluated);
        if (decision.kind == academy::AcademyFinalizeKind::Complete) {
            mark_academy_lesson_completed(lesson_id, decision.new_stars);
            if (decision.animation) {
                // Left in the hub's state for later use, and placed before the refresh below so it
                // is already there when the screen is redrawn.
                app.academy.academy_pending_star_animation = {{"lesson_id", decision.animation->lesson_id},
                                                              {"from_stars", decision.animation->from_stars},
                                                              {"to_stars", decision.animation->to_stars}};
            }
        }
    }
    log_academy_event(decision.log_line);
    app.save_tournament();
    refresh_academy_state();
    return decision.goal_met;
}

}  // namespace quelvar::app
