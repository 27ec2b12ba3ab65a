// The academy's record on the hub: its default, the normalised read and the store, and the
// questions every academy operation (and the insignia) asks of it.
#include <string>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/funnel.h"
#include "services/modes/academy/progress.h"
#include "services/modes/academy/queries.h"

namespace quelvar::app {

namespace {

// The academy queries take lesson ids as JSON values, so the view is copied into an owned string
// and wrapped once here instead of at each call.
ordered_json id_value(std::string_view lesson_id) { return ordered_json(std::string(lesson_id)); }

}  // namespace

void AcademyModeMixin::log_academy_event(std::string_view text) const {
    self().log_event("Academy: " + std::string(text));
}

ordered_json AcademyModeMixin::get_default_academy_progress() const { return academy::get_default_academy_progress(); }

const ordered_json& AcademyModeMixin::get_academy_lessons_list() const {
    return academy::academy_lessons_list(self().data.academy_lessons);
}

// Reads the record as it is stored, without normalising it first; being const, it can't write a
// mended record back the way get_current_academy_progress does.
std::int64_t AcademyModeMixin::get_current_academy_lesson_index() const {
    return academy::get_current_academy_lesson_index(self().progress.academy_progress);
}

// Gives a copy, or JSON null when there is no current lesson. Callers therefore test is_object()
// before using it, as refresh_academy_state does.
ordered_json AcademyModeMixin::get_current_academy_lesson() const {
    const QuelvarApp& app = self();
    const ordered_json* lesson = academy::get_current_academy_lesson(app.data.academy_lessons, app.progress.academy_progress);
    return lesson == nullptr ? ordered_json(nullptr) : *lesson;
}

std::string AcademyModeMixin::get_current_academy_lesson_id() const {
    return academy::read_as_text(values::member(get_current_academy_lesson(), "lesson_id"));
}

// Not a plain getter: the stored record is replaced by its normalised form, then a copy is
// returned. Edits to that copy reach the hub only through set_current_academy_progress. The screen
// isn't marked dirty here.
ordered_json AcademyModeMixin::get_current_academy_progress() {
    QuelvarApp& app = self();
    app.progress.academy_progress =
        academy::get_normalized_academy_progress(app.progress.academy_progress, app.data.academy_lessons);
    return app.progress.academy_progress;
}

// Whatever the caller passes is normalised against the lesson list before it is stored. This
// changes memory only and marks the screen for a redraw; a caller that needs the change kept must
// call save_tournament itself, as the diploma step below does.
void AcademyModeMixin::set_current_academy_progress(const ordered_json& progress) {
    QuelvarApp& app = self();
    app.progress.academy_progress = academy::get_normalized_academy_progress(progress, app.data.academy_lessons);
    // What the insignia last claimed was read from the record just replaced.
    app.academy.academy_insignia_last_autoclaim_signature.reset();
    app.custom_tk_dirty("academy") = true;
}

bool AcademyModeMixin::is_academy_lesson_completed(std::string_view lesson_id) const {
    const QuelvarApp& app = self();
    return academy::is_academy_lesson_completed(app.data.academy_lessons, app.progress.academy_progress,
                                                id_value(lesson_id));
}

std::int64_t AcademyModeMixin::get_academy_lesson_star_count(std::string_view lesson_id) const {
    const QuelvarApp& app = self();
    return academy::get_academy_lesson_star_count(app.data.academy_lessons, app.progress.academy_progress,
                                                  id_value(lesson_id));
}

std::optional<ordered_json> AcademyModeMixin::get_academy_lesson_result(std::string_view lesson_id) const {
    const QuelvarApp& app = self();
    return academy::get_academy_lesson_result(app.data.academy_lessons, app.progress.academy_progress,
                                              id_value(lesson_id));
}

bool AcademyModeMixin::is_academy_lesson_unlocked(const ordered_json& lesson) const {
    const QuelvarApp& app = self();
    return academy::is_academy_lesson_unlocked(app.data.academy_lessons, app.progress.academy_progress, lesson);
}

// The query yields a pointer, null when no diploma lesson is found; that becomes nullopt, and a
// found lesson is copied out so the caller holds no pointer into the hub's data.
std::optional<ordered_json> AcademyModeMixin::get_academy_diploma_lesson() const {
    const ordered_json* lesson = academy::get_academy_diploma_lesson(self().data.academy_lessons);
    if (lesson == nullptr) return std::nullopt;
    return *lesson;
}

ordered_json AcademyModeMixin::get_current_academy_insignia_progress() const {
    return academy::get_normalized_academy_insignia_progress(values::member(self().progress.academy_progress, "insignia"));
}

// Takes the whole normalised record, swaps in the insignia part and stores the whole again, so the
// other fields survive. Going through set_current_academy_progress also clears the autoclaim
// signature and marks the screen dirty. Nothing is saved here.
void AcademyModeMixin::set_current_academy_insignia_progress(const ordered_json& insignia) {
    ordered_json progress = get_current_academy_progress();
    progress["insignia"] = academy::get_normalized_academy_insignia_progress(insignia);
    set_current_academy_progress(progress);
}

void AcademyModeMixin::mark_academy_diploma_page_reached_if_needed() {
    QuelvarApp& app = self();
    const std::optional<ordered_json> marked =
        academy::academy_progress_with_diploma_page_reached(app.data.academy_lessons, get_current_academy_progress());
    // No value means there is nothing to mark. Leaving here matters because each refresh past the
    // startup check calls this method: without the exit every refresh would store, log and save
    // again.
    if (!marked) return;
    set_current_academy_progress(*marked);
    log_academy_event(academy::ACADEMY_DIPLOMA_PAGE_REACHED_LOG);
    app.save_tournament();
}

}  // namespace quelvar::app
