#pragma once
// The difficulty presets: the driving assists and AI level of each, the rank of a preset, and
// whether a preset other than the selected one holds a live co-op tournament.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::string_view COMPETITION_PRESET_ID = "pro";
inline constexpr std::string_view COOP_PROGRESS_PREFIX = "_coop_";

// The fifteen built-in assists in their fixed order (AI_LEVEL first).
ordered_json get_default_preset_assists();

// Each preset id, in order, to its own assists: the built-in ones overlaid key by key with the
// preset's entry of the balance key `difficulty_presets` (added keys follow the built-in ones).
// An empty table gives every preset the built-in assists. Throws std::invalid_argument when
// `difficulty_presets` or a preset's entry is not a map.
ordered_json get_difficulty_presets(const ordered_json& balance_table);

// The preset id when it is one, else `fallback`.
std::string known_preset_or(std::string_view preset_id, std::string_view fallback);
bool is_preset_id(std::string_view preset_id);

// 0, 1, 2 for "beginner", "amateur", "pro" (trimmed, any case); -1 for anything else.
int get_preset_rank(const ordered_json& preset_id);

// Whether a co-op record holds a tournament under way: not complete, and started, racing or a
// set-up with a session id.
bool is_coop_record_live(const ordered_json& coop_record);
// The first preset other than `selected_preset` whose co-op record is live; empty when none.
std::string get_other_preset_with_active_coop(const ordered_json& preset_progress, std::string_view selected_preset);

}  // namespace quelvar::rules
