/*
 * Looks up spin modes, reads the switch for the custom content list, and builds an empty
 * leaderboard document from the preset and spin mode tables, so an entry added to either table
 * gets its own board without a change here.
 */
#include "config/constants.h"

#include "core/values.h"

namespace quelvar::config {

const SpinMode* find_spin_mode(std::string_view key) {
    for (const auto& mode : SPIN_MODES) {
        // Points into the constexpr table, so the caller never owns or frees it.
        if (mode.key == key) return &mode;
    }
    return nullptr;
}

bool custom_whitelist_feature_enabled(const char* env_value) {
    // Only null counts as unset; a set but blank value turns the list off.
    const std::string value = values::trim_lower(env_value ? env_value : "1");
    return value == "1" || value == "true" || value == "yes";
}

nlohmann::ordered_json get_default_leaderboard_data() {
    using nlohmann::ordered_json;
    ordered_json presets = ordered_json::object();
    for (const auto preset : PRESET_IDS) {
        ordered_json leaderboards = ordered_json::object();
        for (const auto& mode : SPIN_MODES) leaderboards[std::string(mode.key)] = ordered_json::array();
        presets[std::string(preset)] = {{"leaderboards", std::move(leaderboards)},
                                        {"coop_leaderboard", ordered_json::array()}};
    }
    ordered_json seasons = ordered_json::object();
    seasons[std::string(DEFAULT_SEASON_ID)] = {{"presets", std::move(presets)}};
    return {{"version", 1}, {"seasons", std::move(seasons)}};
}

}  // namespace quelvar::config
