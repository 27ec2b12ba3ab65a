#pragma once
// Questions asked of the player's academy record: completion, stars, stored result, unlocks, the
// diploma lesson, the lessons that count for graduation and the fill of the progress track.
// `progress` is a normalised academy record; only lessons the catalogue knows are counted, so
// entries kept for unknown lessons never unlock, fill or graduate anything.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The lesson at the record's current index; the first lesson when the index is out of range;
// nullptr when the catalogue has none.
const ordered_json* get_current_academy_lesson(const ordered_json& catalogue, const ordered_json& progress);

bool is_academy_lesson_completed(const ordered_json& catalogue, const ordered_json& progress,
                                 const ordered_json& lesson_id);
std::int64_t get_academy_lesson_star_count(const ordered_json& catalogue, const ordered_json& progress,
                                           const ordered_json& lesson_id);
std::optional<ordered_json> get_academy_lesson_result(const ordered_json& catalogue, const ordered_json& progress,
                                                      const ordered_json& lesson_id);

bool is_academy_lesson_unlocked(const ordered_json& catalogue, const ordered_json& progress, const ordered_json& lesson);
bool is_academy_finalize_lesson(const ordered_json& lesson);

// Copies of the lessons that are not the diploma lesson, in catalogue order.
ordered_json get_academy_required_graduation_lessons(const ordered_json& catalogue);
// The trimmed ids of the graduation lessons, empty ones left out.
std::vector<std::string> academy_graduation_lesson_ids(const ordered_json& catalogue);
bool get_academy_lessons_completed_state(const ordered_json& catalogue, const ordered_json& progress);
std::int64_t get_completed_academy_lessons_count(const ordered_json& catalogue, const ordered_json& progress);
double get_academy_progress_ratio(const ordered_json& catalogue, const ordered_json& progress);

}  // namespace quelvar::academy
