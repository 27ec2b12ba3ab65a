/*
 * Finds the diploma lesson in the catalogue and decides from a progress record whether the player
 * is to be steered towards it. The funnel is active while the diploma page has not been reached, a
 * diploma lesson exists and the graduation lessons all hold three stars. Nothing here keeps state:
 * the page-reached flag is returned in a copied record, and once the caller stores it the funnel
 * stays off even when the player moves to another lesson.
 */
#include "services/modes/academy/funnel.h"

#include <algorithm>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/queries.h"

namespace quelvar::academy {

const ordered_json* get_academy_diploma_lesson(const ordered_json& catalogue) {
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        if (is_academy_finalize_lesson(lesson)) return &lesson;
    }
    return nullptr;
}

// Entries that are not finalize lessons are counted too, so the position can be compared directly
// with current_lesson_index.
std::int64_t get_academy_diploma_lesson_index(const ordered_json& catalogue) {
    std::int64_t position = 0;
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        if (is_academy_finalize_lesson(lesson)) return position;
        ++position;
    }
    return -1;
}

std::int64_t get_current_academy_lesson_index(const ordered_json& progress) {
    const ordered_json& raw = values::member(progress, "current_lesson_index");
    return values::is_truthy(raw) ? values::to_int(raw).value_or(0) : 0;
}

bool is_academy_diploma_page_reached(const ordered_json& catalogue, const ordered_json& progress) {
    const std::int64_t diploma = get_academy_diploma_lesson_index(catalogue);
    // The diploma >= 0 test keeps a stored index of -1 from matching the -1 that means no diploma
    // lesson.
    if (diploma >= 0 && get_current_academy_lesson_index(progress) == diploma) return true;
    return values::is_truthy(values::member(progress, "diploma_page_reached"));
}

std::optional<ordered_json> academy_progress_with_diploma_page_reached(const ordered_json& catalogue,
                                                                      const ordered_json& progress) {
    const std::int64_t diploma = get_academy_diploma_lesson_index(catalogue);
    if (diploma < 0 || get_current_academy_lesson_index(progress) != diploma) return std::nullopt;
    if (values::is_truthy(values::member(progress, "diploma_page_reached"))) return std::nullopt;
    ordered_json updated = progress;
    updated["diploma_page_reached"] = true;
    return updated;
}

bool get_academy_all_lessons_three_star_state(const ordered_json& catalogue, const ordered_json& progress) {
    const std::vector<std::string> ids = academy_graduation_lesson_ids(catalogue);
    // all_of is true for an empty list, so without the empty test a catalogue with no graduation
    // lessons would count as fully starred.
    return !ids.empty() && std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
               return get_academy_lesson_star_count(catalogue, progress, id) >= 3;
           });
}

bool is_academy_diploma_funnel_active(const ordered_json& catalogue, const ordered_json& progress) {
    if (is_academy_diploma_page_reached(catalogue, progress)) return false;
    if (get_academy_diploma_lesson(catalogue) == nullptr) return false;
    return get_academy_all_lessons_three_star_state(catalogue, progress);
}

}  // namespace quelvar::academy
