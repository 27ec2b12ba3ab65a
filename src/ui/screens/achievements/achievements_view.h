#pragma once
// What the achievements screen shows: one record, built by the presenter from the achievements'
// state. Texts are ready to show; colours are theme tokens. The screen compares each part with
// what it shows and writes only what differs.
#include <array>
#include <string>
#include <vector>

#include "ui/foundation/theme.h"

namespace quelvar::ui::achievements_screen {

// One tile of the left half, by its position among the tiles the screen was built with.
struct TileView {
    std::string title;
    std::string fill = std::string(theme::ROW_NORMAL);
    std::string title_colour = std::string(theme::MUTED_TEXT);
    int stars = 0;  // earned, 0..3
    bool operator==(const TileView&) const = default;
};

// One star tier of the selected achievement: its check mark and its requirement.
struct TierRowView {
    std::string check;
    std::string text;
    std::string text_colour = std::string(theme::TEXT);
    bool operator==(const TierRowView&) const = default;
};

struct AchievementsView {
    // A tile without an entry here shows blank: no title, the plain colour, no stars.
    std::vector<TileView> tiles;
    std::string title;
    std::string description_heading;
    std::string description;
    std::array<TierRowView, 3> tiers;
    std::string progress;
    bool progress_visible = false;
    std::string go_to_text;
    bool go_to_visible = false;
    // The achievement whose developer button shows (in a developer build); empty: none.
    std::string developer_button;
    bool operator==(const AchievementsView&) const = default;
};

}  // namespace quelvar::ui::achievements_screen
