#pragma once
// What each rule type counts (its unit text and the step that rounds anchored thresholds) and
// the thresholds of a milestone rule: stored, or derived from a balance value.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

struct UnitMeta {
    std::string unit_key;  // empty: the type has no unit
    std::int64_t step = 1;
};
UnitMeta achievement_progress_unit_meta(std::string_view rule_type);

// A balance value as a number; nothing when the key names none or it is no number.
using BalanceNumber = std::function<std::optional<double>(std::string_view key)>;

struct MilestoneThresholds {
    ordered_json thresholds = ordered_json::array();
    bool anchored = false;
    // Set when an anchored rule could not be derived (unknown balance key, bad fraction);
    // the thresholds are then empty and no tier is reached.
    std::optional<std::string> error;
};
// The derived thresholds of an anchored rule, else a copy of its stored "thresholds".
[[nodiscard]] MilestoneThresholds milestone_rule_thresholds(const ordered_json& rule, const BalanceNumber& balance);

}  // namespace quelvar::modes::achievements
