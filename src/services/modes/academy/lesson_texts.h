#pragma once
// The texts a lesson shows (title, description, goal, star conditions): each is the translation
// of a key formed from the lesson id and the field, the lesson record's own text only standing in
// when the key has no translation.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The translation of a key; the key itself when no table translates it.
using Translate = std::function<std::string(const std::string& key)>;

inline constexpr const char* ACADEMY_MISSING_STAR_CONDITION = "Missing localized Academy star condition.";

// "academy_<id>_<field>[_<index>]", id and field trimmed and lower-cased; empty when either is.
std::string get_academy_lesson_localization_key(const ordered_json& lesson_id, const ordered_json& field,
                                                std::optional<std::int64_t> index = std::nullopt);

// The translation of `key`, or `fallback` when the key is empty or untranslated.
std::string tr_fallback(const Translate& tr, const std::string& key, const std::string& fallback);

// The distinct star counts the lesson's star rules award, ascending; without usable rules
// 1..k for its k stored star conditions.
std::vector<std::int64_t> get_academy_lesson_star_condition_indexes(const ordered_json& lesson);

std::string get_academy_lesson_title(const Translate& tr, const ordered_json& lesson);
std::string get_academy_lesson_description(const Translate& tr, const ordered_json& lesson, bool completed = false);
std::string get_academy_lesson_goal_text(const Translate& tr, const ordered_json& lesson);
std::vector<std::string> get_academy_lesson_star_conditions(const Translate& tr, const ordered_json& lesson);

}  // namespace quelvar::academy
