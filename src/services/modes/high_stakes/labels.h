#pragma once
// The texts high-stakes mode writes: a target's label, multipliers, signed credit amounts and the
// labels of the stake steps and the developer balance actions. Never throw: a value that does not
// convert is written as 1.0 (multiplier) or 0 (the others).
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// A translation by key with named values filled in ({amount}); the key itself when no locale
// holds it, as the hub's tr answers.
using TranslateFields =
    std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

// The translation of "high_stakes_target_<key>" up to its first "|", trimmed; the built-in text
// ("Top 10", "Top 5", "Top 3", "1 place") when that is blank. An unknown key is labelled top10.
std::string get_high_stakes_target_label(const ordered_json& target_key, const TranslateFields& tr);

// "x2", "x1.5": one decimal at most, none for a whole factor.
std::string format_high_stakes_multiplier(const ordered_json& value);
// "+12,500 cr", "-5,000 cr", "0 cr"; halves round to the even neighbour.
std::string format_high_stakes_credit_amount(const ordered_json& value);
// "+100k", "-5k", "+1500", "0".
std::string format_high_stakes_cheat_delta_label(const ordered_json& value);
// "+10", "+10000"; "+0" for zero or less.
std::string format_high_stakes_step_button_label(const ordered_json& value);

}  // namespace quelvar::modes::high_stakes
