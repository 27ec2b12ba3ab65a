#pragma once
// The decisions of the overlay set-up session: whether the overlay reported a saved layout, the
// practice session's settings from the lesson race it borrows, and what the end of a session
// shows. Plain values in, plain values out.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/race_config/overlay_settings.h"

namespace quelvar::overlay_setup {

using ordered_json = nlohmann::ordered_json;

// The lesson whose race the set-up session drives, and the session's launch mode.
inline constexpr std::string_view CHECK_OVERLAY_LESSON_ID = "lesson_02";
inline constexpr std::string_view CHECK_OVERLAY_MODE = "check_overlay";

// The status keys of the set-up screen's status line.
inline constexpr std::string_view STATUS_LAUNCHING = "check_overlay_launching";
inline constexpr std::string_view STATUS_SAVED_WAITING = "check_overlay_saved_waiting";
inline constexpr std::string_view STATUS_NOT_SAVED = "check_overlay_not_saved";

// The overlay's OVERLAY_SETUP_SAVED, trimmed, is exactly "1"; a missing key is not.
bool is_overlay_setup_saved(const race_config::SettingsMap& settings);

struct SessionSettings {
    std::int64_t overtake_duration = 20;  // seconds
    std::int64_t session_duration = 10;   // minutes
    double early_win_gap = 0.0;
    double time_mult = 1.0;
    bool operator==(const SessionSettings&) const = default;
};
// The lesson race's default_overtake (20 when missing or 0), default_session (10 likewise),
// early_win_gap and time_mult (the given fallbacks when missing, 0 or no number).
SessionSettings check_overlay_session_settings(const ordered_json& race_config, double fallback_early_win_gap,
                                               double fallback_time_mult);

// The selected preset when it is one of the presets, else "amateur".
std::string check_overlay_preset(std::string_view selected_preset);

struct SessionEnd {
    bool setup_saved = false;       // the screen's saved look
    bool success = false;           // the success state runs (profile flag, sound)
    std::string status_key;         // set after a session without a saved layout
    bool show_not_saved_box = false;
    bool operator==(const SessionEnd&) const = default;
};
// The end of a session: a saved layout is a success; without one, a profile that completed the
// set-up earlier stays quietly saved, any other is told it was not saved.
SessionEnd decide_check_overlay_session_end(bool layout_saved, bool profile_completed);

}  // namespace quelvar::overlay_setup
