/*
 * Chooses the text keys of the start and next buttons, decides whether next is enabled, and finds
 * the lesson that holds back a better diploma. Diploma wording comes from one function: the start
 * button hands it the result it was given, while the next button first builds the diploma's
 * effective result through in.effective_result. An active diploma funnel takes precedence over the
 * ordinary next lesson in the next button's text, and lifts the star requirement from its enabled
 * state.
 */
#include "services/modes/academy/lesson_buttons.h"

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/funnel.h"
#include "services/modes/academy/queries.h"

namespace quelvar::academy {

namespace {

std::int64_t result_star_count(const ordered_json& result) {
    const ordered_json& stars = values::member(result, "star_count");
    return values::is_truthy(stars) ? values::to_int(stars).value_or(0) : 0;
}

// The diploma button of a finalize lesson, over its effective result.
std::string diploma_text_of(const AcademyButtonInputs& in, const ordered_json& lesson) {
    const std::string key = read_as_text(values::member(lesson, "lesson_id"));
    ordered_json result = ordered_json::object();
    // Without an id or an evaluator the result stays empty, which reads as 0 stars and gives the
    // claim text. The evaluator receives a null value when no result is stored, so it has to cope
    // with one.
    if (!key.empty() && in.effective_result) {
        const std::optional<ordered_json> stored = get_academy_lesson_result(in.catalogue, in.progress, key);
        result = in.effective_result(lesson, stored ? *stored : ordered_json());
    }
    return get_academy_finalize_button_text_key(in, result, lesson);
}

}  // namespace

std::string get_academy_finalize_button_text_key(const AcademyButtonInputs& in, const ordered_json& lesson_result,
                                                 const ordered_json& lesson) {
    const std::int64_t stars = result_star_count(lesson_result);
    std::string diploma_id = lesson.is_object() ? read_as_text(values::member(lesson, "lesson_id")) : std::string();
    // A lesson that is not a record or has no id falls back to the catalogue's own diploma lesson,
    // so the completion check still has an id to work with.
    if (diploma_id.empty()) {
        const ordered_json* diploma = get_academy_diploma_lesson(in.catalogue);
        if (diploma != nullptr) diploma_id = read_as_text(values::member(*diploma, "lesson_id"));
    }
    const bool claimed = !diploma_id.empty() && is_academy_lesson_completed(in.catalogue, in.progress, diploma_id);
    // The improve text needs a completed diploma at 1 or 2 stars. A diploma that is not completed,
    // or one at 3 stars, shows the claim text.
    return claimed && stars >= 1 && stars < 3 ? "academy_btn_improve_diploma" : "academy_btn_claim_diploma";
}

ordered_json get_academy_start_button_style(const AcademyButtonInputs& in, const ordered_json& lesson,
                                            const ordered_json& lesson_result) {
    if (is_academy_finalize_lesson(lesson)) {
        return {{"text_key", get_academy_finalize_button_text_key(in, lesson_result, lesson)}};
    }
    // The double braces build a record with a text_key entry; a single pair of braces would make a
    // two-element list.
    return {{"text_key", result_star_count(lesson_result) >= 3 ? "academy_btn_repeat" : "academy_btn_start"}};
}

std::string get_academy_next_button_text_key(const AcademyButtonInputs& in, const ordered_json& lesson,
                                             std::int64_t current_index) {
    if (!lesson.is_object()) return "academy_btn_next";
    // This comes before the index is looked at, so with the funnel active the text is the
    // diploma's wherever the player stands.
    if (is_academy_diploma_funnel_active(in.catalogue, in.progress)) {
        const ordered_json* diploma = get_academy_diploma_lesson(in.catalogue);
        if (diploma != nullptr) return diploma_text_of(in, *diploma);
        return get_academy_finalize_button_text_key(in, ordered_json::object(), ordered_json());
    }
    const ordered_json& lessons = academy_lessons_list(in.catalogue);
    // An index of -1 is valid and makes the first lesson the next one. With nine lessons, index 7
    // looks at the last lesson, while index 8 has nothing after it and gets the plain text.
    if (current_index < -1 || current_index + 1 >= static_cast<std::int64_t>(lessons.size())) return "academy_btn_next";
    const ordered_json& next = lessons[static_cast<std::size_t>(current_index + 1)];
    if (!is_academy_finalize_lesson(next)) return "academy_btn_next";
    return diploma_text_of(in, next);
}

bool get_academy_next_button_enabled(const AcademyButtonInputs& in, std::int64_t current_index,
                                     const ordered_json& lesson_id) {
    const ordered_json& lessons = academy_lessons_list(in.catalogue);
    // The size is made signed before 1 is subtracted, so an empty list gives -1 instead of
    // wrapping to a huge number. Both range checks must stay ahead of the list access, and they
    // also disable the button at the last lesson while the funnel is active.
    if (current_index >= static_cast<std::int64_t>(lessons.size()) - 1) return false;
    if (current_index < -1) return false;
    const ordered_json& next = lessons[static_cast<std::size_t>(current_index + 1)];
    // The funnel opens the button whatever stars the current lesson holds, so this has to precede
    // the star check.
    if (is_academy_diploma_funnel_active(in.catalogue, in.progress)) return true;
    if (get_academy_lesson_star_count(in.catalogue, in.progress, lesson_id) <= 0) return false;
    if (!is_academy_finalize_lesson(next)) return true;
    // One star is enough to move on to an ordinary lesson; moving on to the diploma also needs the
    // current lesson to be completed.
    return is_academy_lesson_completed(in.catalogue, in.progress, lesson_id);
}

std::optional<ordered_json> get_academy_diploma_improvement_target(const ordered_json& catalogue,
                                                                  const ordered_json& progress, const Translate& tr,
                                                                  const ordered_json& diploma_star_count) {
    const std::int64_t tier =
        values::is_truthy(diploma_star_count) ? values::to_int(diploma_star_count).value_or(0) : 0;
    if (tier <= 0 || tier >= 3) return std::nullopt;
    // The next tier asks one star more of each lesson: a diploma at 1 star needs 2 everywhere, one
    // at 2 stars needs 3. Tiers of 0 and 3 have already left without a target.
    const std::int64_t required = tier == 1 ? 2 : 3;
    std::int64_t position = -1;
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        // Counted before anything is skipped, so lesson_index is the position in the full
        // catalogue list.
        ++position;
        if (!lesson.is_object() || is_academy_finalize_lesson(lesson)) continue;
        const std::string key = read_as_text(values::member(lesson, "lesson_id"));
        if (key.empty()) continue;
        const std::int64_t stars = get_academy_lesson_star_count(catalogue, progress, key);
        // The first lesson below the requirement wins, not the weakest. At tier 2, star counts of
        // 3, 2 and 1 give the lesson at index 1 as the target, with 3 required and 2 held.
        if (stars >= required) continue;
        std::string title = get_academy_lesson_title(tr, lesson);
        if (title.empty()) title = key;
        ordered_json target;
        target["lesson_index"] = position;
        target["lesson_id"] = key;
        target["required_star_count"] = required;
        target["current_star_count"] = stars;
        target["lesson_title"] = std::move(title);
        return target;
    }
    return std::nullopt;
}

}  // namespace quelvar::academy
