// The commands that move the player's academy record: the lesson selection (directly, Previous,
// Next), a completion with its stars, a stored result, the developer's skip and reset.
#include <algorithm>
#include <string>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/modes/academy/academy_hub_support.h"
#include "core/values.h"
#include "services/modes/academy/funnel.h"
#include "services/modes/academy/lesson_texts.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

// Brings a stored star value into 0 to 3: 7 gives 3, -2 gives 0, and null, false or unreadable
// text gives 0.
std::int64_t clamped_stars(const ordered_json& value) {
    const std::int64_t stars = values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
    return std::clamp<std::int64_t>(stars, 0, 3);
}

// The fallback's type is the type expected: a stored value of another type, null included, is
// replaced by the empty container, so callers can push to or index the result without testing it.
ordered_json copy_of(const ordered_json& record, const char* key, ordered_json fallback) {
    const ordered_json& value = values::member(record, key);
    return value.type() == fallback.type() ? value : fallback;
}

}  // namespace

// ---------------------------------------------------------------- the selection

void AcademyModeMixin::set_current_academy_lesson_index(std::int64_t lesson_index) {
    // The one path by which Previous, Next and the skip move the selection; it stores, logs, saves
    // and redraws only when the index really changes.
    QuelvarApp& app = self();
    const ordered_json& lessons = get_academy_lessons_list();
    if (lessons.empty()) return;
    // With 5 lessons, 9 becomes 4 and -1 becomes 0. The list must not be empty here, since the
    // upper bound would be -1 and below the lower one.
    const auto target = std::clamp<std::int64_t>(lesson_index, 0, static_cast<std::int64_t>(lessons.size()) - 1);
    ordered_json progress = get_current_academy_progress();
    // Ends a step past either end quietly: the clamped target equals the stored index, so nothing
    // is saved or redrawn.
    if (academy::get_current_academy_lesson_index(progress) == target) return;
    progress["current_lesson_index"] = target;
    set_current_academy_progress(progress);
    const ordered_json& lesson = lessons[static_cast<std::size_t>(target)];
    const ordered_json& lesson_id = values::member(lesson, "lesson_id");
    log_academy_event(
        "Selected lesson index=" + std::to_string(target) +
        ", lesson_id=" + (lesson_id.is_null() ? std::string() : values::to_text(lesson_id)) +
        ", title=" + academy::get_academy_lesson_title([&app](const std::string& key) { return app.tr(key); }, lesson));
    app.save_tournament();
    refresh_academy_state();
}

void AcademyModeMixin::go_to_previous_academy_lesson() {
    // No bounds test is needed: from index 0 this asks for -1, which is clamped back to 0 and
    // dropped as no change.
    set_current_academy_lesson_index(get_current_academy_lesson_index() - 1);
}

void AcademyModeMixin::go_to_next_academy_lesson() {
    const QuelvarApp& app = self();
    // While the diploma funnel is active, Next jumps straight to the diploma lesson. A negative
    // index means the catalogue has none, and the plain step below applies.
    if (academy::is_academy_diploma_funnel_active(app.data.academy_lessons, app.progress.academy_progress)) {
        const std::int64_t diploma = academy::get_academy_diploma_lesson_index(app.data.academy_lessons);
        if (diploma >= 0) {
            set_current_academy_lesson_index(diploma);
            return;
        }
    }
    set_current_academy_lesson_index(get_current_academy_lesson_index() + 1);
}

// ---------------------------------------------------------------- completion and results

void AcademyModeMixin::mark_academy_lesson_completed(std::string_view lesson_id, std::int64_t star_count) {
    // Works on a copy of the progress and stores it whole at the end. It does not call
    // `save_tournament` or redraw the view itself; the skip below does both after it.
    QuelvarApp& app = self();
    const std::string key = values::trim(lesson_id);
    if (key.empty()) return;
    ordered_json progress = get_current_academy_progress();
    ordered_json completed = copy_of(progress, "completed_lesson_ids", ordered_json::array());
    // A lesson finished again must not be listed twice, so the id is added only when absent.
    if (std::find(completed.begin(), completed.end(), ordered_json(key)) == completed.end()) completed.push_back(key);
    // With 2 stars stored, a new 1 leaves 2; with none stored, a new 5 is cut to 3.
    ordered_json stars = copy_of(progress, "lesson_star_counts", ordered_json::object());
    // A lesson's stars never go down.
    stars[key] = std::max(std::clamp<std::int64_t>(star_count, 0, 3), clamped_stars(values::member(stars, key)));
    progress["completed_lesson_ids"] = completed;
    progress["lesson_star_counts"] = stars;
    set_current_academy_progress(progress);
    // Gets the whole star map, this lesson's new count included, because the achievement counts
    // lessons across the record.
    app.sync_achievement_academy_three_star_lesson_count(stars);
    app.sync_all_achievement_progress(true);
}

// Replaces the stored result even when the new one is worse, unlike the stars. Anything but an
// object, such as null, removes the entry; completion and stars are left untouched.
void AcademyModeMixin::set_academy_lesson_result(std::string_view lesson_id, const ordered_json& lesson_result) {
    const std::string key = values::trim(lesson_id);
    if (key.empty()) return;
    ordered_json progress = get_current_academy_progress();
    ordered_json results = copy_of(progress, "lesson_results", ordered_json::object());
    if (lesson_result.is_object()) {
        results[key] = lesson_result;
    } else {
        results.erase(key);
    }
    progress["lesson_results"] = results;
    set_current_academy_progress(progress);
}

// ---------------------------------------------------------------- the developer's shortcuts

void AcademyModeMixin::cheat_complete_current_academy_lesson() {
    QuelvarApp& app = self();
    if (!app.developer_tools_allow("cheat_complete_current_academy_lesson")) return;
    const ordered_json lesson = get_current_academy_lesson();
    if (!lesson.is_object()) {
        log_academy_event("Cheat complete requested but no lesson is selected");
        return;
    }
    const std::string lesson_id = get_current_academy_lesson_id();
    if (lesson_id.empty()) {
        log_academy_event("Cheat complete requested for lesson without lesson_id");
        return;
    }
    // Has the form of a stored result, with "CHEAT_SKIP" as the reason that tells it from a played
    // one.
    const ordered_json result = {{"reason", "CHEAT_SKIP"},
                                 {"position", 1},
                                 {"restarts", 0},
                                 {"time_seconds", 0.0},
                                 {"max_damage_percent", 0.0},
                                 {"goal_completed", true},
                                 {"star_count", 3},
                                 {"finished_at", academy_hub::now_text()}};
    set_academy_lesson_result(lesson_id, result);
    mark_academy_lesson_completed(lesson_id, 3);
    log_academy_event("Cheat-completed lesson and advanced: " + lesson_id);
    const auto count = static_cast<std::int64_t>(get_academy_lessons_list().size());
    const std::int64_t index = get_current_academy_lesson_index();
    // Saved before moving on: on the last lesson no selection change follows, so this is the only
    // explicit save there.
    app.save_tournament();
    // With 5 lessons, index 3 moves to 4, which redraws through the selection; index 4 has no next
    // lesson and needs the redraw below.
    if (index < count - 1) {
        set_current_academy_lesson_index(index + 1);
    } else {
        refresh_academy_state();
    }
}

void AcademyModeMixin::reset_academy_progress() {
    QuelvarApp& app = self();
    if (!app.developer_tools_allow("reset_academy_progress")) return;
    QWidget* parent = app.threads.root.data();
    const std::string title = app.tr("msgbox_reset_title");
    // Nothing has been changed up to this question, so a refusal leaves the record as it was.
    if (!ui::askyesno(title, "Reset Academy progress and start the lesson path from the beginning?", parent)) {
        log_academy_event("Reset cancelled by user");
        return;
    }
    app.progress.academy_progress = get_default_academy_progress();
    // Both session records are emptied along with the progress and before the save, so no session
    // from the old path stays beside the fresh one.
    app.academy.pending_academy_session = ordered_json::object();
    app.academy.active_academy_session = ordered_json::object();
    log_academy_event("Academy progress reset to defaults");
    app.save_tournament();
    refresh_academy_state();
    // Shown last: the save and the redraw have been called before the player sees the message.
    ui::showinfo(title, "Academy progress reset completed.", parent);
}

}  // namespace quelvar::app
