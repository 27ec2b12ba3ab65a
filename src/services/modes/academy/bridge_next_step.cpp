/*
 * Works out what to launch for a lesson from its plain JSON and the stars already held. The step
 * builder first asks for the next star rule and then takes the preset from that rule; the mode
 * look-up stands apart and is not part of that path. Nothing is stored between calls, and the
 * results are copies.
 */
#include "services/modes/academy/bridge_next_step.h"

#include <algorithm>
#include <cstdint>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

namespace {

std::int64_t whole_or_zero_of(const ordered_json& value) {
    return values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
}

}  // namespace

std::optional<std::string> get_academy_bridge_mode_id(const ordered_json& lesson) {
    if (!lesson.is_object()) return std::nullopt;
    const std::string mode = read_as_text(values::member(values::member(lesson, "completion_check"), "mode_id"));
    // Letter case counts here, unlike the preset below, which is lowered before it is compared.
    if (config::find_spin_mode(mode) == nullptr) return std::nullopt;
    return mode;
}

ordered_json get_academy_bridge_next_star_rule(const ordered_json& lesson, const ordered_json& current_star_count) {
    if (!lesson.is_object()) return ordered_json::object();
    const std::int64_t current = whole_or_zero_of(current_star_count);
    const ordered_json& rules = values::member(lesson, "star_rules");
    const ordered_json* best = nullptr;
    std::int64_t best_awards = 0;
    if (rules.is_array()) {
        for (const ordered_json& rule : rules) {
            if (!rule.is_object()) continue;
            const std::int64_t awards = whole_or_zero_of(values::member(rule, "awards_stars"));
            if (awards <= current) continue;
            // Strictly less keeps the first of two rules with equal awards. With awards 3, 2, 1
            // and one star held, 3 is taken, 2 replaces it and 1 is skipped above.
            if (best == nullptr || awards < best_awards) {
                best = &rule;
                best_awards = awards;
            }
        }
    }
    return best == nullptr ? ordered_json::object() : *best;
}

ordered_json get_academy_bridge_next_step(const ordered_json& lesson, const ordered_json& current_star_count) {
    ordered_json rule = get_academy_bridge_next_star_rule(lesson, current_star_count);
    const ordered_json& named = values::member(rule, "preset_id");
    std::string preset =
        values::to_lower(read_as_text(values::is_truthy(named) ? named : values::member(rule, "min_preset_rank")));
    // When no rule is left the text is empty, matches no preset and so ends as "amateur" too.
    if (std::find(config::PRESET_IDS.begin(), config::PRESET_IDS.end(), preset) == config::PRESET_IDS.end()) {
        preset = "amateur";
    }
    ordered_json step;
    step["mode"] = "tournament";
    step["preset_id"] = preset;
    // Moved only now, because `named` may refer into the rule and the preset had to be read first.
    step["rule"] = std::move(rule);
    return step;
}

}  // namespace quelvar::academy
