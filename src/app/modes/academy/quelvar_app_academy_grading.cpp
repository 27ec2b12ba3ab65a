// Grading on the hub: the bridge lessons' results over the checks that read the tournaments and
// the competition, the result the academy shows for any lesson (cached while a refresh runs),
// the lit stars, and the lesson that completes itself once its outside condition is met.
#include <algorithm>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/modes/academy/academy_hub_support.h"
#include "core/values.h"
#include "services/modes/academy/bridge_checks.h"
#include "services/modes/academy/bridge_result.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/graduation.h"
#include "services/modes/academy/queries.h"
#include "services/modes/academy/rules.h"

namespace quelvar::app {

using academy_hub::star_count_of;
using academy_hub::text_of;

namespace {

// Resets a field when the scope ends, however it ends.
class ResetOnExit {
public:
    // The guard keeps a reference, so the field must outlive it. Building it changes nothing; only
    // its destruction writes null.
    explicit ResetOnExit(ordered_json& field) : field_(field) {}
    // Runs on a normal return and while an exception unwinds, so a value loaded for one evaluation
    // does not stay behind for the next.
    ~ResetOnExit() { field_ = nullptr; }
    // A copied guard would clear the field at the end of the copy's own scope, while the first
    // guard's evaluation may still need it.
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    ordered_json& field_;
};


// What an unlocked bridge lesson shows: its fresh evaluation, unless the stored result holds more.
ordered_json effective_bridge_result(const ordered_json& stored, ordered_json fresh) {
    // With nothing usable stored (null, another type, or an empty object) the fresh evaluation
    // stands unchanged; the two are only weighed against each other when the stored object has
    // content.
    if (!stored.is_object() || stored.empty()) return fresh;
    return academy::choose_academy_effective_bridge_result(stored, fresh);
}

}  // namespace

// ---------------------------------------------------------------- bridge lessons

bool AcademyModeMixin::evaluate_academy_external_rule(const ordered_json& rule, const ordered_json& lesson_id) {
    return academy::evaluate_academy_external_rule(rule, academy::read_as_text(lesson_id), self().academy_bridge_checks());
}

// Grades one bridge lesson against the outside data and stores nothing in the progress; callers
// decide whether the result is kept. It does touch two fields of the academy state: the
// leaderboard cache for the length of the evaluation, and the deferred flag.
ordered_json AcademyModeMixin::evaluate_academy_external_lesson_result(const ordered_json& lesson) {
    QuelvarApp& app = self();
    if (!lesson.is_object()) return ordered_json::object();
    // A locked lesson is evaluated with the unlocked argument false and returns before the
    // leaderboard is loaded. The deferred flag then keeps the value of the last unlocked
    // evaluation.
    if (!is_academy_lesson_unlocked(lesson)) {
        return academy::evaluate_academy_external_lesson_result(lesson, false, app.academy_bridge_checks());
    }
    ordered_json& leaderboard = app.academy._academy_eval_lb_cache;
    // Cleared first, so a lesson of another type is evaluated with a null cache rather than an
    // earlier leaderboard.
    leaderboard = nullptr;
    if (academy::academy_lesson_type(lesson) == "tournament_bridge") {
        // The goal, every star rule and the best tournament shown read the file once.
        try {
            leaderboard = app.load_leaderboard_data();
        } catch (const std::exception&) {
            // A leaderboard that fails to load does not stop the grading: the evaluation goes on
            // with a null cache.
            leaderboard = nullptr;
        }
    }
    // Must come after the load and before the evaluation: the cache has to be filled while the
    // checks run, and is dropped on return or if the evaluation throws.
    const ResetOnExit reset(leaderboard);
    ordered_json result = academy::evaluate_academy_external_lesson_result(lesson, true, app.academy_bridge_checks());
    // Overwritten by each unlocked evaluation, so the flag speaks for the latest one and not for a
    // particular lesson.
    app.academy.academy_last_bridge_lookup_deferred = values::is_truthy(values::member(result, "lookup_deferred"));
    return result;
}

// Works out the diploma result from the whole catalogue and the current progress, stamped with the
// present time. It is const and stores nothing; the Start button's diploma branch does the
// storing.
ordered_json AcademyModeMixin::evaluate_academy_finalize_lesson_result(const ordered_json& lesson) const {
    const QuelvarApp& app = self();
    return academy::evaluate_academy_finalize_lesson_result(app.data.academy_lessons, app.progress.academy_progress,
                                                            lesson, academy_hub::now_text());
}

// ---------------------------------------------------------------- what a lesson shows

ordered_json AcademyModeMixin::get_academy_effective_lesson_result(const ordered_json& lesson,
                                                                   const ordered_json& lesson_result) {
    QuelvarApp& app = self();
    if (!lesson.is_object()) return ordered_json::object();
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    ordered_json& cache = app.academy.academy_refresh_effective_result_cache;
    // Caching is on only while this field holds an object. With null in it the look-up and the
    // store at the end are both skipped, and each call works the result out again.
    if (cache.is_object()) {
        const auto cached = cache.find(lesson_id);
        // The key is the lesson id alone, so while the cache is on, the first result settled for a
        // lesson answers later calls whatever lesson_result they pass.
        if (cached != cache.end()) return cached->is_object() ? *cached : ordered_json::object();
    }

    ordered_json stored = nullptr;
    // A result handed in by the caller takes precedence; the stored progress is consulted only
    // when the argument is not an object.
    if (lesson_result.is_object()) {
        stored = lesson_result;
    } else if (std::optional<ordered_json> found = get_academy_lesson_result(lesson_id)) {
        stored = std::move(*found);
    }
    ordered_json chosen;
    // The diploma is tested first and always graded anew, so a stored diploma result has no say in
    // what is shown here.
    if (academy::is_academy_finalize_lesson(lesson)) {
        chosen = evaluate_academy_finalize_lesson_result(lesson);
    } else if (!academy::is_academy_bridge_lesson(lesson)) {
        // An ordinary lesson shows exactly what is stored, or an empty object if it has no result
        // yet.
        chosen = stored.is_object() ? stored : ordered_json::object();
    } else if (!is_academy_lesson_unlocked(lesson)) {
        // The lock goes before the stored result: a locked bridge lesson shows the default even if
        // it earned stars earlier.
        chosen = academy::academy_locked_bridge_default();
    } else {
        chosen = effective_bridge_result(stored, evaluate_academy_external_lesson_result(lesson));
    }
    // A lesson without an id is not cached, since all such lessons would share the empty key.
    if (cache.is_object() && !lesson_id.empty()) cache[lesson_id] = chosen;
    return chosen;
}

std::vector<bool> AcademyModeMixin::get_academy_star_rule_statuses(const ordered_json& lesson,
                                                                   const ordered_json& lesson_result) {
    // The effective result is passed as a callable, so a bridge evaluation is run only if the star
    // rules ask for it.
    return academy::get_academy_star_rule_statuses(
        lesson, lesson_result, [&] { return get_academy_effective_lesson_result(lesson, lesson_result); });
}

// ---------------------------------------------------------------- completing by itself

bool AcademyModeMixin::can_start_current_academy_lesson() const {
    return is_academy_lesson_unlocked(get_current_academy_lesson());
}

// Returns true only when a completion was stored and saved. Ordinary lessons complete once with
// full stars, while bridge lessons can come through again each time the outside data yields more
// stars than are stored.
bool AcademyModeMixin::maybe_auto_complete_current_academy_lesson() {
    QuelvarApp& app = self();
    const ordered_json lesson = get_current_academy_lesson();
    if (!lesson.is_object()) return false;
    const std::string lesson_id = academy::read_as_text(values::member(lesson, "lesson_id"));
    if (lesson_id.empty()) return false;

    if (!academy::is_academy_bridge_lesson(lesson)) {
        // Tested before the outside condition, so a finished lesson costs no further check.
        if (is_academy_lesson_completed(lesson_id)) return false;
        if (!app.is_academy_lesson_completion_check_satisfied(lesson)) return false;
        // Read before the lesson is marked, because the animation needs the count from before this
        // completion. With 1 star stored it runs from 1 to 3; with 3 stored there is none.
        const std::int64_t existing = get_academy_lesson_star_count(lesson_id);
        mark_academy_lesson_completed(lesson_id, 3);
        if (existing < 3) {
            app.academy.academy_pending_star_animation = {
                {"lesson_id", lesson_id}, {"from_stars", existing}, {"to_stars", 3}};
        }
        log_academy_event("Auto-completed lesson from external check: " + lesson_id);
        app.save_tournament();
        return true;
    }

    const ordered_json evaluated = evaluate_academy_external_lesson_result(lesson);
    // Within a refresh this evaluation is the lesson's one: what it shows is settled here, after
    // whatever this completion stores, and the refresh reads the lesson's results no second time.
    const auto remember_shown = [&] {
        // The stored result is read when this is called, not when it is defined, so on the
        // completing path it has to run after the new result is set.
        ordered_json& cache = app.academy.academy_refresh_effective_result_cache;
        if (!cache.is_object() || !is_academy_lesson_unlocked(lesson)) return;
        cache[lesson_id] = effective_bridge_result(get_academy_lesson_result(lesson_id).value_or(nullptr), evaluated);
    };
    if (!values::is_truthy(values::member(evaluated, "goal_completed"))) {
        remember_shown();
        return false;
    }
    const std::int64_t existing = star_count_of(get_academy_lesson_result(lesson_id).value_or(ordered_json()));
    const std::int64_t fresh = star_count_of(evaluated);
    // A completed lesson with 2 stars stored and 2 fresh stops here, while 3 fresh go on and are
    // stored. A lesson not yet marked completed goes on whatever its stored count.
    if (is_academy_lesson_completed(lesson_id) && existing >= fresh) {
        remember_shown();
        return false;
    }
    set_academy_lesson_result(lesson_id, evaluated);
    mark_academy_lesson_completed(lesson_id, fresh);
    remember_shown();
    if (fresh > existing) {
        app.academy.academy_pending_star_animation = {
            {"lesson_id", lesson_id}, {"from_stars", existing}, {"to_stars", fresh}};
    }
    log_academy_event("Auto-completed bridge lesson from external progress: " + lesson_id +
                      " stars=" + std::to_string(fresh));
    app.save_tournament();
    return true;
}

bool AcademyModeMixin::refresh_academy_finalize_bridge_progress_if_needed() {
    QuelvarApp& app = self();
    if (!academy::is_academy_finalize_lesson(get_current_academy_lesson())) return false;
    // Saved only when some bridge result changed, and the return value passes that on to the
    // caller.
    const bool changed = app.refresh_academy_bridge_progress_for_current_channel();
    if (changed) {
        log_academy_event("Academy refreshed bridge stars before diploma evaluation");
        app.save_tournament();
    }
    return changed;
}

}  // namespace quelvar::app
