#pragma once
// The diploma lesson and the funnel that steers the player to it once every other lesson holds
// three stars, until the player first stands on it.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

inline constexpr const char* ACADEMY_DIPLOMA_PAGE_REACHED_LOG =
    "Diploma page reached; claim-diploma funnel disarmed, navigation stays open";

// The first finalize lesson in catalogue order; nullptr and -1 when there is none.
const ordered_json* get_academy_diploma_lesson(const ordered_json& catalogue);
std::int64_t get_academy_diploma_lesson_index(const ordered_json& catalogue);

// The record's current lesson index as a whole number, 0 when missing.
std::int64_t get_current_academy_lesson_index(const ordered_json& progress);

// Standing on the diploma lesson, or the stored flag.
bool is_academy_diploma_page_reached(const ordered_json& catalogue, const ordered_json& progress);
// The record with the flag set when the player stands on the diploma lesson and it is not yet
// stored; nothing otherwise. The caller stores it, logs the line above and saves.
[[nodiscard]] std::optional<ordered_json> academy_progress_with_diploma_page_reached(const ordered_json& catalogue,
                                                                                     const ordered_json& progress);

bool get_academy_all_lessons_three_star_state(const ordered_json& catalogue, const ordered_json& progress);
bool is_academy_diploma_funnel_active(const ordered_json& catalogue, const ordered_json& progress);

}  // namespace quelvar::academy
