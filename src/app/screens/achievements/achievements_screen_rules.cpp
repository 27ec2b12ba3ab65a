/*
 * Pure functions that turn gathered values into what the achievements screen shows, without
 * touching the hub or a widget. achievements_view is the main entry: it colours the tiles through
 * tile_color and builds the detail pane through tier_rows, while star_count_of prepares the star
 * numbers beforehand. The two timing functions stand apart and serve the presenter's log line.
 */
#include "app/screens/achievements/achievements_screen_rules.h"

#include <algorithm>
#include <cmath>

#include "app/screens/shared/refresh_timing.h"
#include "core/values.h"
#include "services/modes/achievements/readings.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::achievements_screen {

namespace theme = ui::theme;
namespace ach = modes::achievements;

std::string_view tile_color(bool is_complete, bool active) {
    if (is_complete) return active ? theme::ROW_GOLD_ACTIVE : theme::ROW_GOLD;
    return active ? theme::ROW_SUBSCRIBER : theme::ROW_NORMAL;
}

int star_count_of(const nlohmann::ordered_json& counts, std::string_view id) {
    const nlohmann::ordered_json* value = values::find_member(counts, id);
    if (!value) return 0;
    // Limited as a 64-bit number before it is narrowed to int, so a huge stored value such as
    // 5000000000 gives 3 instead of a wrapped number.
    return static_cast<int>(std::clamp<std::int64_t>(ach::whole_or(*value), 0, 3));
}

std::array<TierRowView, 3> tier_rows(const std::vector<std::string>& tier_texts, int selected_stars) {
    std::array<TierRowView, 3> rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TierRowView& row = rows[i];
        row.text = i < tier_texts.size() ? tier_texts[i] : std::string();
        // Row 0 is tier 1. With 2 selected stars, rows 0 and 1 are met (1 <= 2, 2 <= 2) and row 2
        // is not.
        const bool met = static_cast<int>(i) + 1 <= selected_stars;
        row.check = met ? "\u2713" : "";
        row.text_colour = std::string(met ? theme::SUBTLE_TEXT : theme::TEXT);
    }
    return rows;
}

AchievementsView achievements_view(const std::vector<TileInputs>& tiles, const DetailInputs& detail) {
    AchievementsView view;
    for (const TileInputs& tile : tiles) {
        // Without the empty check, tiles that have no id would all light up whenever nothing is
        // selected.
        const bool active = !tile.id.empty() && tile.id == detail.selected_id;
        // Limited again here because the inputs are plain values that need not come from
        // star_count_of.
        const int stars = std::clamp(tile.stars, 0, 3);
        TileView shown;
        shown.title = tile.title;
        shown.stars = stars;
        shown.fill = std::string(tile_color(stars >= 3, active));
        shown.title_colour = std::string(active ? theme::TEXT : theme::MUTED_TEXT);
        view.tiles.push_back(std::move(shown));
    }
    const int stars = std::clamp(detail.stars, 0, 3);
    view.title = detail.title;
    view.description_heading = detail.description_heading;
    view.description = detail.description;
    view.tiers = tier_rows(detail.tier_texts, stars);
    view.progress = detail.progress_text;
    view.progress_visible = !detail.progress_text.empty();
    view.go_to_text = detail.go_to_text;
    // A complete achievement has nowhere left to go.
    view.go_to_visible = !detail.target_mode.empty() && stars < 3;
    view.developer_button = detail.selected_id;
    return view;
}

bool refresh_timing_due(std::optional<std::chrono::steady_clock::time_point> last,
                        std::chrono::steady_clock::time_point now) {
    // Exactly 250 ms after the last line already counts as due.
    return !last || now - *last >= std::chrono::milliseconds(250);
}

std::string refresh_timing_line(double elapsed_ms) {
    return screen_refresh_timing_line("Achievements", std::llround(elapsed_ms));
}

}  // namespace quelvar::app::achievements_screen
