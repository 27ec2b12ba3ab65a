#pragma once
// The texts an achievement shows: title, description and three tier texts, each looked up under
// its translation key and falling back to the authored text; milestone rules show their
// thresholds with the unit text instead.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/achievements/thresholds.h"

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;
// The main window's `tr`: the key itself when no table has it, fields filled when given.
using Translate = std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

// 1000000 -> "1,000,000", whatever the locale.
std::string group_thousands(std::int64_t value);
// The translation of the trimmed key, or the fallback when there is none (an entry equal to its
// key counts as none); a blank key answers the fallback unasked.
std::string tr_fallback(const Translate& tr, std::string_view key, std::string_view fallback = {});
// "achievements_<id>_<field>[_<tier>]"; empty when the id or the field is.
std::string achievement_localization_key(const ordered_json& achievement_id, const ordered_json& field_name,
                                         std::optional<std::int64_t> tier = std::nullopt);
// `text` with every "{value}" filled and doubled braces made single; nothing when the text
// names any other field or its braces do not pair.
std::optional<std::string> fill_value_field(std::string_view text, std::int64_t value);

std::string achievement_title(const Translate& tr, const ordered_json& row, const ordered_json& argument = nullptr);
std::string achievement_description(const Translate& tr, const ordered_json& row);

struct TierTextInputs {
    Translate tr;
    BalanceNumber balance;
    // The lessons that count for graduation (every lesson but the diploma).
    std::int64_t graduation_lesson_count = 0;
};
std::array<std::string, 3> achievement_tier_texts(const ordered_json& row, const TierTextInputs& in);

}  // namespace quelvar::modes::achievements
