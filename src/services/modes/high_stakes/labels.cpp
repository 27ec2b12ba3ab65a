/*
 * Builds the short display texts of the mode from loosely typed json values. Values are converted
 * first, with a neutral fallback, and then formatted; credit amounts go through format_credits for
 * grouping and unit.
 */
#include "services/modes/high_stakes/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/values.h"
#include "services/modes/credits.h"
#include "services/modes/high_stakes/stored_values.h"
#include "services/modes/high_stakes/tuning.h"

namespace quelvar::modes::high_stakes {

std::string get_high_stakes_target_label(const ordered_json& target_key, const TranslateFields& tr) {
    const std::string key = normalize_high_stakes_target_key(target_key);
    std::string answer = tr ? tr("high_stakes_target_" + key, {}) : std::string();
    // Without a "|" find gives npos, and substr then keeps the whole text.
    answer = values::trim(answer.substr(0, answer.find('|')));
    if (!answer.empty()) return answer;
    if (key == "top5") return "Top 5";
    if (key == "top3") return "Top 3";
    if (key == "first") return "1 place";
    return "Top 10";
}

std::string format_high_stakes_multiplier(const ordered_json& value) {
    const double factor = values::to_finite_real(value).value_or(1.0);
    const double nearest = std::nearbyint(factor);
    // Factors within 0.001 of a whole number print as that number, so 1.9995 gives "x2".
    if (std::fabs(factor - nearest) < 0.001) return "x" + values::fixed_decimals(nearest + 0.0, 0);  // + 0.0: no "x-0"
    // One decimal can still end in zero: 2.04 becomes "2.0", and stripping the zero and then the
    // point leaves "x2".
    std::string text = values::fixed_decimals(factor, 1);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return "x" + text;
}

std::string format_high_stakes_credit_amount(const ordered_json& value) {
    const std::int64_t amount = stored::whole_credits(values::to_finite_real(value).value_or(0.0));
    if (amount == 0) return "0 cr";
    // Only the plus is added here; the minus already comes from format_credits.
    return (amount > 0 ? "+" : "") + format_credits(amount);
}

std::string format_high_stakes_cheat_delta_label(const ordered_json& value) {
    const std::int64_t delta = values::to_int(value).value_or(0);
    if (delta == 0) return "0";
    // Negating as unsigned also works for the smallest int64, whose magnitude does not fit the
    // signed type.
    const std::uint64_t magnitude =
        delta < 0 ? 0 - static_cast<std::uint64_t>(delta) : static_cast<std::uint64_t>(delta);
    // Only whole thousands are shortened: 5000 gives "5k", 1500 stays "1500".
    const std::string amount =
        magnitude % 1000 == 0 ? std::to_string(magnitude / 1000) + "k" : std::to_string(magnitude);
    return (delta > 0 ? "+" : "-") + amount;
}

std::string format_high_stakes_step_button_label(const ordered_json& value) {
    const std::int64_t step = values::to_int(value).value_or(0);
    return step <= 0 ? std::string("+0") : "+" + std::to_string(step);
}

}  // namespace quelvar::modes::high_stakes
