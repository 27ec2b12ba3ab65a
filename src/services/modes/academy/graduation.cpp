/*
 * Grades the diploma from the stars of the graduation lessons, and brings the stored progress of
 * bridge lessons in line with an outside evaluation. The diploma tier follows the weakest
 * graduation lesson. The reconciliation edits copies of the results, stars and completions, lesson
 * by lesson, and builds a new progress record only if one of them changed. It never lowers a star
 * count that lies within 0..3, so a poor lookup can be followed by a better one without loss.
 */
#include "services/modes/academy/graduation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/queries.h"

namespace quelvar::academy {

namespace {

std::int64_t stars_of(const ordered_json& value) {
    const std::int64_t stars = values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
    return std::clamp<std::int64_t>(stars, 0, 3);
}

bool is_bridge_lesson(const ordered_json& lesson) {
    const std::string type = values::to_lower(read_as_text(values::member(lesson, "lesson_type")));
    return type == "competition_bridge" || type == "tournament_bridge";
}

}  // namespace

ordered_json evaluate_academy_finalize_lesson_result(const ordered_json& catalogue, const ordered_json& progress,
                                                     const ordered_json& lesson, const std::string& now) {
    if (!lesson.is_object()) return ordered_json::object();
    ordered_json result;
    result["reason"] = "ACADEMY_GRADUATION";
    result["goal_completed"] = false;
    result["star_count"] = 0;
    result["star_rule_statuses"] = {false, false, false};
    result["finished_at"] = "";
    // Without graduation lessons the record ends here, unearned and without the four lesson counts
    // set further down.
    if (get_academy_required_graduation_lessons(catalogue).empty()) return result;

    std::vector<std::int64_t> counts;
    for (const std::string& id : academy_graduation_lesson_ids(catalogue)) {
        counts.push_back(get_academy_lesson_star_count(catalogue, progress, id));
    }
    const auto at_least = [&counts](std::int64_t n) {
        return std::count_if(counts.begin(), counts.end(), [n](std::int64_t c) { return c >= n; });
    };
    const auto total = static_cast<std::int64_t>(counts.size());
    // Each tier needs all lessons at that level: counts of 3, 2 and 2 make one and two true and
    // three false, so the diploma has 2 stars. The total > 0 test stops an empty list from passing
    // as 0 == 0.
    const bool one = total > 0 && at_least(1) == total;
    const bool two = total > 0 && at_least(2) == total;
    const bool three = total > 0 && at_least(3) == total;
    result["goal_completed"] = one;
    result["star_count"] = three ? 3 : two ? 2 : one ? 1 : 0;
    result["star_rule_statuses"] = {one, two, three};
    result["finished_at"] = one ? now : std::string();
    result["required_lessons_count"] = total;
    result["completed_lessons_count"] = at_least(1);
    result["two_star_lessons_count"] = at_least(2);
    result["three_star_lessons_count"] = at_least(3);
    return result;
}

std::optional<ordered_json> reconcile_academy_bridge_progress(const BridgeReconcileInputs& in) {
    const bool channel = !values::trim(in.channel_id).empty();
    // The local grants matter only without a channel: a set academy_gold_earned then ends the work
    // before any lesson is evaluated. With a channel neither this flag nor the granted stars are
    // used.
    if (!channel && values::is_truthy(values::member(in.local_grants, "academy_gold_earned"))) return std::nullopt;
    const ordered_json& granted_stars = values::member(in.local_grants, "bridge_lesson_stars");
    const ordered_json granted = !channel && granted_stars.is_object() ? granted_stars : ordered_json::object();

    // These are copies, and in.progress stays as it was passed in. The unlock checks in the loop
    // read in.progress, so a completion added for one bridge lesson does not unlock a later one
    // within the same call.
    ordered_json results = values::member(in.progress, "lesson_results");
    ordered_json stars = values::member(in.progress, "lesson_star_counts");
    ordered_json completed = values::member(in.progress, "completed_lesson_ids");
    if (!results.is_object()) results = ordered_json::object();
    if (!stars.is_object()) stars = ordered_json::object();
    if (!completed.is_array()) completed = ordered_json::array();
    const ordered_json* current = get_current_academy_lesson(in.catalogue, in.progress);
    const std::string current_id = current ? read_as_text(values::member(*current, "lesson_id")) : std::string();
    bool changed = false;

    for (const ordered_json& lesson : academy_lessons_list(in.catalogue)) {
        if (!is_bridge_lesson(lesson)) continue;
        const std::string id = read_as_text(values::member(lesson, "lesson_id"));
        if (id.empty() || id == current_id || !is_academy_lesson_unlocked(in.catalogue, in.progress, lesson)) continue;

        // An unset evaluator acts like an evaluation that found nothing: 0 stars and no goal.
        ordered_json fresh = in.evaluate_external ? in.evaluate_external(lesson) : ordered_json::object();
        std::int64_t fresh_stars = stars_of(values::member(fresh, "star_count"));
        bool goal = values::is_truthy(values::member(fresh, "goal_completed"));
        const ordered_json* stored = values::find_member(results, id);
        const std::int64_t stored_stars = stars_of(values::member(stars, id));
        // The floor is what the player already holds from either source: 1 stored star and 2
        // granted give 2.
        const std::int64_t floor = std::max(stored_stars, stars_of(values::member(granted, id)));
        const bool deferred = values::is_truthy(values::member(fresh, "lookup_deferred"));
        // A deferred lookup, or one below the floor, is replaced by the stored result: with 2
        // stars held and 1 found, the old record stays. This needs a stored record and a floor of
        // at least 1; otherwise the fresh result is taken, even a deferred one.
        if ((deferred || fresh_stars < floor) && floor >= 1 && stored != nullptr && stored->is_object()) {
            fresh = *stored;
            fresh["server_unavailable"] = false;
            fresh["lookup_deferred"] = false;
            // The record is rewritten only where it disagrees with the floor, for instance when 2
            // granted stars meet a stored result of 1. If they agree, its own goal flag is kept.
            if (floor != std::max<std::int64_t>(0, values::to_int(values::member(fresh, "star_count")).value_or(0))) {
                fresh["star_count"] = floor;
                fresh["goal_completed"] = true;
            }
            fresh_stars = floor;
            // A kept record without a goal flag counts as met, because the floor is at least 1 on
            // this path.
            const ordered_json* kept_goal = values::find_member(fresh, "goal_completed");
            goal = kept_goal == nullptr || values::is_truthy(*kept_goal);
        }
        // The two flags cleared on a kept record take part in this comparison, so a record that
        // lacked them is saved once and then compares equal. The pointer stored refers to an entry
        // of results, which the assignment overwrites, so it must not be read afterwards.
        if (stored == nullptr || *stored != fresh) {
            results[id] = fresh;
            changed = true;
        }
        // Raise only: a lower evaluation leaves the stars the player holds.
        const std::int64_t kept_stars = std::max(stored_stars, fresh_stars);
        // A lesson without an entry gets one even at 0 stars. The old value is compared after
        // clamping, so a stored 5 counts as 3 and is left as it stands.
        if (!stars.contains(id) || stars_of(stars[id]) != kept_stars) {
            stars[id] = kept_stars;
            changed = true;
        }
        // Entries are compared as trimmed text, so a completed id stored as the number 7 matches
        // "7" and is not added twice.
        const bool done = std::any_of(completed.begin(), completed.end(),
                                      [&id](const ordered_json& entry) { return read_as_text(entry) == id; });
        if (goal && !done) {
            completed.push_back(id);
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    ordered_json updated = in.progress;
    updated["lesson_results"] = std::move(results);
    updated["lesson_star_counts"] = std::move(stars);
    updated["completed_lesson_ids"] = std::move(completed);
    return updated;
}

std::string academy_channel_change_log(const ordered_json& previous_id, const ordered_json& previous_title,
                                       const ordered_json& next_id, const ordered_json& next_title) {
    const auto side = [](const ordered_json& id, const ordered_json& title) {
        // The title is used untrimmed, so one made only of blanks still wins over the id.
        if (title.is_string() && !title.get_ref<const std::string&>().empty()) return title.get<std::string>();
        const std::string trimmed = read_as_text(id);
        return trimmed.empty() ? std::string("-") : trimmed;
    };
    return "Academy refreshed bridge stars after Competition user change from=" + side(previous_id, previous_title) +
           " to=" + side(next_id, next_title);
}

}  // namespace quelvar::academy
