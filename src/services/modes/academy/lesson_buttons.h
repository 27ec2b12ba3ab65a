#pragma once
// The texts and states of the buttons under the selected lesson (Start, Next, the diploma claim
// or improvement) and the lesson the diploma's improvement sends the player to.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/academy/lesson_texts.h"

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// What a lesson's result counts as (the diploma lesson's is its graduation result): the lesson
// and its stored result, or null when none is stored.
using EffectiveResult = std::function<ordered_json(const ordered_json& lesson, const ordered_json& stored_result)>;

struct AcademyButtonInputs {
    const ordered_json& catalogue;
    const ordered_json& progress;
    EffectiveResult effective_result;
};

std::string get_academy_finalize_button_text_key(const AcademyButtonInputs& in, const ordered_json& lesson_result,
                                                 const ordered_json& lesson);
// {"text_key": ...}
ordered_json get_academy_start_button_style(const AcademyButtonInputs& in, const ordered_json& lesson,
                                            const ordered_json& lesson_result);
std::string get_academy_next_button_text_key(const AcademyButtonInputs& in, const ordered_json& lesson,
                                             std::int64_t current_index);
bool get_academy_next_button_enabled(const AcademyButtonInputs& in, std::int64_t current_index,
                                     const ordered_json& lesson_id);

// The first graduation lesson holding fewer stars than the next diploma tier needs:
// {lesson_index, lesson_id, required_star_count, current_star_count, lesson_title}; nothing for
// no diploma, the top tier or when every lesson already qualifies.
[[nodiscard]] std::optional<ordered_json> get_academy_diploma_improvement_target(const ordered_json& catalogue,
                                                                                const ordered_json& progress,
                                                                                const Translate& tr,
                                                                                const ordered_json& diploma_star_count);

}  // namespace quelvar::academy
