/*
 * Overlays the built-in driving assists with a balance table's changes for each preset, ranks
 * preset ids, and finds another preset whose co-op tournament is under way. The order of
 * config::PRESET_IDS drives these results: it fixes the key order of the assists map, the rank
 * numbers and which live co-op record is found first. The co-op search picks out one record per
 * preset and leaves the verdict to is_coop_record_live. Nothing is kept between calls, so the
 * functions can be called in any order.
 */
#include "services/rules/presets.h"

#include <algorithm>
#include <stdexcept>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::rules {

ordered_json get_default_preset_assists() {
    return {{"AI_LEVEL", 100},  {"IDEAL_LINE", 0},    {"AUTO_BLIP", 1}, {"STABILITY_CONTROL", 0},
            {"AUTO_BRAKE", 0},  {"AUTO_SHIFTER", 0},  {"ABS", 1},       {"TRACTION_CONTROL", 1},
            {"AUTO_CLUTCH", 1}, {"VISUALDAMAGE", 1},  {"DAMAGE", 100},  {"FUEL_RATE", 0},
            {"TYRE_WEAR", 1},   {"TYRE_BLANKETS", 1}, {"SLIPSTREAM", 1}};
}

ordered_json get_difficulty_presets(const ordered_json& balance_table) {
    const ordered_json defaults = get_default_preset_assists();
    ordered_json out = ordered_json::object();
    const bool empty = !balance_table.is_object() || balance_table.empty();
    ordered_json entries = ordered_json::object();
    if (!empty) {
        if (const auto it = balance_table.find("difficulty_presets"); it != balance_table.end()) {
            // A wrong shape throws, while a missing key or an empty table only leaves `entries`
            // empty, which gives every preset the built-in assists.
            if (!it->is_object()) throw std::invalid_argument("difficulty_presets is not a map");
            entries = *it;
        }
    }
    for (const auto preset : config::PRESET_IDS) {
        ordered_json assists = defaults;
        if (const auto it = entries.find(std::string(preset)); it != entries.end()) {
            if (!it->is_object()) {
                throw std::invalid_argument("difficulty_presets entry " + std::string(preset) + " is not a map");
            }
            // Writing to a key that exists keeps its place, and a new key goes to the end. An
            // entry {"ABS": 0, "X": 1} gives ABS 0 in its old position and X after SLIPSTREAM.
            for (const auto& [key, value] : it->items()) assists[key] = value;
        }
        out[std::string(preset)] = std::move(assists);
    }
    return out;
}

bool is_preset_id(std::string_view preset_id) {
    return std::find(config::PRESET_IDS.begin(), config::PRESET_IDS.end(), preset_id) != config::PRESET_IDS.end();
}

std::string known_preset_or(std::string_view preset_id, std::string_view fallback) {
    return std::string(is_preset_id(preset_id) ? preset_id : fallback);
}

int get_preset_rank(const ordered_json& preset_id) {
    // A falsy value becomes the empty text, which matches no preset id and so ranks -1.
    const std::string text = values::is_truthy(preset_id) ? values::trim_lower(values::to_text(preset_id)) : "";
    for (std::size_t i = 0; i < config::PRESET_IDS.size(); ++i) {
        if (config::PRESET_IDS[i] == text) return static_cast<int>(i);
    }
    return -1;
}

namespace {

std::string text_or_empty(const ordered_json& value) {
    return value.is_string() ? value.get<std::string>() : (values::is_truthy(value) ? values::to_text(value) : "");
}

}  // namespace

bool is_coop_record_live(const ordered_json& coop_record) {
    std::string phase;
    std::string session_id;
    bool started = false;
    if (coop_record.is_object()) {
        // Only the JSON value true counts as started; a stored 1 or "true" does not.
        started = coop_record.value("tournament_started", ordered_json(false)) == true;
        if (const auto it = coop_record.find("coop_progress"); it != coop_record.end() && it->is_object()) {
            phase = text_or_empty(it->value("phase", ordered_json()));
            session_id = text_or_empty(it->value("session_id", ordered_json()));
        }
    }
    // Must come before the test of `started`: a completed tournament is over even when its started
    // flag is still set.
    if (phase == "complete") return false;
    if (started) return true;
    if (phase == "tournament" || phase == "racing" || phase == "awaiting_stage" || phase == "awaiting_next")
        return true;
    return phase == "setup" && !session_id.empty();
}

std::string get_other_preset_with_active_coop(const ordered_json& preset_progress, std::string_view selected_preset) {
    for (const auto preset : config::PRESET_IDS) {
        if (preset == selected_preset) continue;
        // Stays null when the preset has no co-op record, and a null record is not live.
        ordered_json record;
        if (preset_progress.is_object()) {
            const auto it = preset_progress.find(std::string(COOP_PROGRESS_PREFIX) + std::string(preset));
            if (it != preset_progress.end()) record = *it;
        }
        if (is_coop_record_live(record)) return std::string(preset);
    }
    return {};
}

}  // namespace quelvar::rules
