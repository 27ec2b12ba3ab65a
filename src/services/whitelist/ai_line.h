#pragma once
// The AI line step of a track layout's validation: reads the game's "fast_lane.ai", fails lines
// that are broken, too narrow or (point to point) too short for a race, proposes the "SURFACE"
// limits mode for narrow tracks and works out the line's average speed.
#include <cstdint>
#include <filesystem>
#include <string>

namespace quelvar::whitelist {

struct AiLineInput {
    std::filesystem::path fast_lane_path;
    std::int64_t length_m = 0;  // the layout's length in whole metres
    double default_session_minutes = 15.0;
    bool skip_limits_heuristic = false;  // the caller already has a limits mode
    std::string track_id;                // track and layout ids only name the layout in the log line
    std::string layout_id;
};

struct AiLineOutcome {
    std::string reason;            // empty when the line passes
    std::string auto_limits_mode;  // "SURFACE" or empty
    double avg_speed_kmh = 0.0;    // a finite number whenever the line passes

    bool passed() const { return reason.empty(); }
};

// Never throws: every failure, a broken file included, comes back as a reason.
[[nodiscard]] AiLineOutcome analyze_ai_line(const AiLineInput& input);

}  // namespace quelvar::whitelist
