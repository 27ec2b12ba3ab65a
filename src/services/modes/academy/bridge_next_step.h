#pragma once
// What a tournament bridge lesson's Start button aims at: the spin mode the lesson requires, the
// next star rule above the stars held and the difficulty preset to play it on.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The completion check's "mode_id", trimmed, when it is exactly a spin mode key.
std::optional<std::string> get_academy_bridge_mode_id(const ordered_json& lesson);
// A copy of the lowest-awarding stored star rule above `current_star_count`; {} for none.
ordered_json get_academy_bridge_next_star_rule(const ordered_json& lesson, const ordered_json& current_star_count);
// {"mode": "tournament", "preset_id": ..., "rule": ...}; the preset "amateur" unless the rule
// names a known one.
ordered_json get_academy_bridge_next_step(const ordered_json& lesson, const ordered_json& current_star_count);

}  // namespace quelvar::academy
