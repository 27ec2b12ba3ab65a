#pragma once
// The insignia rules: which progress field opens which insignia, which preset opened a gold
// layer, and what an announcement says. Plain functions over the modes' records; the
// application object gathers the records and acts on the answers.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::profile {

using nlohmann::ordered_json;

// The insignia slots and tiers, in the order they are listed everywhere.
inline constexpr std::array<std::string_view, 4> INSIGNIA_SLOTS = {"academy", "high_stakes", "knockout",
                                                                   "achievements"};
inline constexpr std::array<std::string_view, 2> INSIGNIA_TIERS = {"silver", "gold"};

// The insignia pictures of each slot, in slot order: its gold and silver medal and the picture
// of the slot while it holds none.
struct MedalIcons {
    std::string_view slot;
    std::string_view gold;
    std::string_view silver;
    std::string_view empty;
};
inline constexpr std::array<MedalIcons, 4> MEDAL_ICONS = {{
    {"academy", "academy_graduate", "academy_silver", "academy_silver_empty"},
    {"high_stakes", "high_stakes_gold", "high_stakes_silver", "high_stakes_silver_empty"},
    {"knockout", "knockout_gold", "knockout_silver", "knockout_silver_empty"},
    {"achievements", "achievements_gold", "achievements_silver", "achievements_silver_empty"},
}};

// Whether `record` (anything; a non-record reads as empty) holds a true value under `key`.
bool record_flag(const ordered_json& record, std::string_view key);

// The record under `key` of `record`, or an empty record when it is absent or not a record.
ordered_json sub_record(const ordered_json& record, std::string_view key);

// The graduation tier 0..3 from the diploma lesson's stored result: its "star_count" (0 when
// missing, empty or unreadable) clamped to 0..3; no result, tier 0.
int academy_graduation_tier(const std::optional<ordered_json>& diploma_result);

// Academy gold is held when any one of these says so: a three-star graduation, the insignia
// progress's "endpoint_sent", the grants' "academy_gold_earned".
bool academy_gold(int graduation_tier, const ordered_json& insignia_progress, const ordered_json& grants);

// A layered mode's name as the gold gate takes it: "high_stakes", else "knockout".
std::string normalize_layered_mode(std::string_view mode);

// Gold is open once the mode's silver chip is unlocked; the preset that opened it is the one
// asked about when it is a known preset, else "pro". Nothing while gold is closed.
std::optional<std::string> gold_source_preset(bool silver_chip_unlocked, std::string_view preset_id);

// The announcement of a newly earned insignia: its title and message keys, and whether it goes
// to the achievements' notification queue (the achievements slot) instead of a box shown at once.
struct InsigniaAnnouncement {
    std::string tier;
    std::string insignia_key;
    std::string title_key;
    std::string message_key;
    bool queued = false;
};
// Nothing for a tier other than "silver"/"gold" or an unknown slot (the key is trimmed and
// lower-cased first).
std::optional<InsigniaAnnouncement> insignia_announcement(std::string_view tier, std::string_view insignia_key);

}  // namespace quelvar::profile
