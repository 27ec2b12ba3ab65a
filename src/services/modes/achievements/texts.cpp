/*
 * Builds the display strings of an achievement from its row, a translator and, for the tiers, a
 * balance lookup. Title, description and ordinary tier texts share one path: the row's id becomes
 * a localization key, and the translation under that key wins over the authored text. Tier texts
 * of milestone rules leave that path early and are made from computed thresholds and the unit
 * text. Graduation tiers get their numbers filled in after the translation has been chosen.
 */
#include "services/modes/achievements/texts.h"

#include <set>

#include "core/values.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/academy/lesson_texts.h"

namespace quelvar::modes::achievements {

std::string group_thousands(std::int64_t value) {
    const bool negative = value < 0;
    // The sign is cut from the text instead of negating the number, because the lowest 64-bit
    // value has no positive counterpart.
    std::string digits = std::to_string(value);
    if (negative) digits.erase(0, 1);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 has 6
        // left at index 1 and 3 left at index 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string tr_fallback(const Translate& tr, std::string_view key, std::string_view fallback) {
    academy::Translate plain;
    // No fields are passed, so a "{value}" in the translation survives for the tier texts to fill.
    // An empty translator leaves plain empty too. The lambda holds tr by reference and must not
    // outlive this call.
    if (tr) plain = [&tr](const std::string& k) { return tr(k, {}); };
    return academy::tr_fallback(plain, std::string(key), std::string(fallback));
}

std::string achievement_localization_key(const ordered_json& achievement_id, const ordered_json& field_name,
                                         std::optional<std::int64_t> tier) {
    const std::string id = loose_key(achievement_id);
    const std::string name = loose_key(field_name);
    // An empty id or name must not yield a partial key; tr_fallback answers the fallback for an
    // empty one. Otherwise id "rain", name "tier" and tier 2 give "achievements_rain_tier_2".
    if (id.empty() || name.empty()) return {};
    std::string key = "achievements_" + id + "_" + name;
    if (tier) key += "_" + std::to_string(*tier);
    return key;
}

// Scans once from left to right, checking for doubled braces before fields. With 5, "Win {value}
// of {{x}}" becomes "Win 5 of {x}", while "{count}", an unclosed "{value" or a lone "}" gives
// nothing at all, not a half-filled text.
std::optional<std::string> fill_value_field(std::string_view text, std::int64_t value) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            const std::size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos || text.substr(i + 1, close - i - 1) != "value") return std::nullopt;
            out += std::to_string(value);
            i = close;
        } else if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

namespace texts_detail {

// The row's own id wins over the argument. An argument that is an object is not read as an id, so
// the id may stay empty, which leads to an empty key and the fallback text.
std::string row_id(const ordered_json& row, const ordered_json& argument) {
    std::string id = loose_key(field(row, "achievement_id"));
    return id.empty() && !argument.is_object() ? loose_key(argument) : id;
}

// These types take the milestone path in achievement_tier_texts even when their rule names no
// anchor; their thresholds then come from the stored list.
bool is_explicit_milestone(const std::string& type) {
    static const std::set<std::string> types = {"tournament_mode_points_sum",        "tournament_rain_points_sum",
                                                "tournament_night_points_sum",       "coop_tournament_points_sum",
                                                "high_stakes_credits_earned_milestone", "knockout_credits_earned_milestone"};
    return types.count(type) > 0;
}

}  // namespace texts_detail

std::string achievement_title(const Translate& tr, const ordered_json& row, const ordered_json& argument) {
    const std::string id = texts_detail::row_id(row, argument);
    std::string fallback = loose_text(field(row, "title"));
    // A title without authored text falls back to the id, whereas a description may end up empty.
    if (fallback.empty()) fallback = id;
    return tr_fallback(tr, achievement_localization_key(id, "title"), fallback);
}

std::string achievement_description(const Translate& tr, const ordered_json& row) {
    const std::string id = texts_detail::row_id(row, nullptr);
    return tr_fallback(tr, achievement_localization_key(id, "description"), loose_text(field(row, "description")));
}

std::array<std::string, 3> achievement_tier_texts(const ordered_json& row, const TierTextInputs& in) {
    const std::string id = texts_detail::row_id(row, nullptr);
    const ordered_json rule = as_record(field(row, "rule"));
    const std::string type = rule_type_of(rule);
    std::array<std::string, 3> texts;
    if (!loose_text(field(rule, "anchor_balance_key")).empty() || texts_detail::is_explicit_milestone(type)) {
        const std::string unit_key = achievement_progress_unit_meta(type).unit_key;
        // The error of a failed derivation is not read here: the threshold list is then empty and
        // the three texts stay empty. A list of two thresholds likewise leaves the third text
        // empty.
        const MilestoneThresholds milestones = milestone_rule_thresholds(rule, in.balance);
        for (std::size_t i = 0; i < 3; ++i) {
            if (unit_key.empty() || i >= milestones.thresholds.size()) continue;
            const std::int64_t threshold = std::max<std::int64_t>(0, whole_or(milestones.thresholds[i]));
            // Without a translator the bare unit key is shown and the number is left out.
            texts[i] = in.tr ? in.tr(unit_key, {{"value", group_thousands(threshold)}}) : unit_key;
        }
        return texts;
    }
    const ordered_json& authored = as_list(field(row, "tier_texts"));
    std::array<std::optional<std::int64_t>, 3> tier_values{};
    if (type == "academy_graduation_progress") {
        const auto [t1, t2] = graduation_tier_thresholds(rule, in.graduation_lesson_count);
        // The third graduation tier carries no number, so a "{value}" in its text stays as
        // written, as it does for the other rule types on this path.
        tier_values = {t1, t2, std::nullopt};
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string fallback = i < authored.size() ? loose_text(authored[i]) : std::string();
        std::string text = tr_fallback(in.tr, achievement_localization_key(id, "tier", static_cast<std::int64_t>(i + 1)),
                                       fallback);
        if (tier_values[i] && text.find("{value}") != std::string::npos) {
            // When filling fails, for example because the text also names another field, the
            // unfilled text is kept.
            if (std::optional<std::string> filled = fill_value_field(text, *tier_values[i])) text = std::move(*filled);
        }
        texts[i] = std::move(text);
    }
    return texts;
}

}  // namespace quelvar::modes::achievements
