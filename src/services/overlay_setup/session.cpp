/*
 * Small stateless decisions for the overlay set-up session: reading the saved flag, filling the
 * session's settings from a race configuration, checking the preset and choosing what the end
 * shows. The saved flag and the profile's state are plain inputs to the last step, so the caller
 * carries results from one function to the next.
 */
#include "services/overlay_setup/session.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::overlay_setup {

namespace {

// Zero doubles as "not given": an unreadable value becomes 0 and then the fallback, while a
// negative number passes through unchanged.
std::int64_t whole_or(const ordered_json& value, std::int64_t fallback) {
    const std::int64_t number = values::to_int(value).value_or(0);
    return number != 0 ? number : fallback;
}

double real_or(const ordered_json& value, double fallback) {
    const double number = values::to_finite_real(value).value_or(0.0);
    return number != 0.0 ? number : fallback;
}

}  // namespace

bool is_overlay_setup_saved(const race_config::SettingsMap& settings) {
    const auto found = settings.find("OVERLAY_SETUP_SAVED");
    // " 1 " counts as saved; "01" and "true" do not.
    return found != settings.end() && values::trim(found->second) == "1";
}

SessionSettings check_overlay_session_settings(const ordered_json& race_config, double fallback_early_win_gap,
                                               double fallback_time_mult) {
    SessionSettings out;
    out.overtake_duration = whole_or(values::member(race_config, "default_overtake"), 20);
    out.session_duration = whole_or(values::member(race_config, "default_session"), 10);
    out.early_win_gap = real_or(values::member(race_config, "early_win_gap"), fallback_early_win_gap);
    out.time_mult = real_or(values::member(race_config, "time_mult"), fallback_time_mult);
    return out;
}

std::string check_overlay_preset(std::string_view selected_preset) {
    const auto& ids = config::PRESET_IDS;
    return std::find(ids.begin(), ids.end(), selected_preset) != ids.end() ? std::string(selected_preset)
                                                                           : std::string("amateur");
}

SessionEnd decide_check_overlay_session_end(bool layout_saved, bool profile_completed) {
    // The layout is tested first, so a fresh save is a success even for a profile that completed
    // the set-up before.
    if (layout_saved) return {true, true, {}, false};
    if (profile_completed) return {true, false, {}, false};
    return {false, false, std::string(STATUS_NOT_SAVED), true};
}

}  // namespace quelvar::overlay_setup
