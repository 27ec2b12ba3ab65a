#pragma once
// The decisions of the achievements screen's refresh, over plain values the presenter gathers
// from the achievements: each tile's colours and stars, the selected achievement's tier rows
// (met tiers checked and subdued), when the progress line and the Go-to button show, and when a
// refresh's timing line is due. Texts come in already translated.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/screens/achievements/achievements_view.h"

namespace quelvar::app::achievements_screen {

using ui::achievements_screen::AchievementsView;
using ui::achievements_screen::TierRowView;
using ui::achievements_screen::TileView;

// The fill of a tile: gold when complete (brighter when selected), blue when selected, else plain.
std::string_view tile_color(bool is_complete, bool active);

// The stored stars of `id` in the star counts: 0 when missing, empty or unreadable, else the
// whole number limited to 0..3.
int star_count_of(const nlohmann::ordered_json& counts, std::string_view id);

// Tier n is met when n is at most the selected stars. At most three texts are used; missing
// ones are empty.
std::array<TierRowView, 3> tier_rows(const std::vector<std::string>& tier_texts, int selected_stars);

// What the refresh gathered for one tile.
struct TileInputs {
    std::string id;  // empty: the definition had none; such a tile is never selected
    std::string title;
    int stars = 0;
};

// What the refresh gathered for the selected achievement (empty id: none is selected).
struct DetailInputs {
    std::string selected_id;
    std::string title;
    std::string description;
    std::vector<std::string> tier_texts;
    int stars = 0;
    std::string progress_text;
    std::string target_mode;
    std::string description_heading;
    std::string go_to_text;
};

AchievementsView achievements_view(const std::vector<TileInputs>& tiles, const DetailInputs& detail);

// One timing line per quarter second at most: due when none was written yet or the last one is
// at least 0.25 s old.
bool refresh_timing_due(std::optional<std::chrono::steady_clock::time_point> last,
                        std::chrono::steady_clock::time_point now);
// "timing Qt Achievements refresh: elapsed=<whole ms>ms".
std::string refresh_timing_line(double elapsed_ms);

}  // namespace quelvar::app::achievements_screen
