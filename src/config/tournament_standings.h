#pragma once
// The tournament screen's standings columns and result-card size: one table that the header
// strip and the painted rows both read, so header and cells always have the same columns.
#include <array>
#include <cstddef>
#include <string_view>

namespace quelvar::config {

// Height of each co-op result card, and of the card row (unscaled logical pixels).
inline constexpr int TOURNAMENT_RESULT_CARD_HEIGHT = 127;
// Width of the card row: four columns of 137, each a card 127 wide with 5 on either side.
inline constexpr int TOURNAMENT_RESULT_CARDS_WIDTH = 548;

inline constexpr std::array<std::string_view, 8> TOURNAMENT_STANDINGS_KEYS = {
    "stage", "status", "finish", "track", "car", "score", "restarts", "time"};
inline constexpr std::array<int, 8> TOURNAMENT_STANDINGS_WEIGHTS = {5, 12, 9, 20, 26, 7, 9, 11};
inline constexpr std::array<std::string_view, 3> TOURNAMENT_STANDINGS_LEFT_ALIGNED = {"status", "track", "car"};
inline constexpr std::array<std::string_view, 1> TOURNAMENT_STANDINGS_HIDDEN = {"finish"};
// Thin lines between the stage rows.
inline constexpr bool SHOW_STANDINGS_SEPARATORS = false;

namespace standings_detail {
template <std::size_t N>
constexpr bool contains(const std::array<std::string_view, N>& set, std::string_view key) {
    for (const std::string_view item : set) {
        if (item == key) return true;
    }
    return false;
}
constexpr std::size_t visible_count() {
    std::size_t count = 0;
    for (const std::string_view key : TOURNAMENT_STANDINGS_KEYS) count += contains(TOURNAMENT_STANDINGS_HIDDEN, key) ? 0 : 1;
    return count;
}
}  // namespace standings_detail

// One drawn column: its key, its share of the width and whether its texts start at the left.
struct StandingsColumn {
    std::string_view key;
    int weight = 0;
    bool left_aligned = false;
};

// The shown columns, in order: the full table with the hidden keys dropped.
inline constexpr auto TOURNAMENT_STANDINGS_VISIBLE = [] {
    std::array<StandingsColumn, standings_detail::visible_count()> columns{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < TOURNAMENT_STANDINGS_KEYS.size(); ++i) {
        const std::string_view key = TOURNAMENT_STANDINGS_KEYS[i];
        if (standings_detail::contains(TOURNAMENT_STANDINGS_HIDDEN, key)) continue;
        columns[at++] = {key, TOURNAMENT_STANDINGS_WEIGHTS[i],
                         standings_detail::contains(TOURNAMENT_STANDINGS_LEFT_ALIGNED, key)};
    }
    return columns;
}();

inline constexpr int TOURNAMENT_STANDINGS_VISIBLE_WEIGHT_SUM = [] {
    int sum = 0;
    for (const StandingsColumn& column : TOURNAMENT_STANDINGS_VISIBLE) sum += column.weight;
    return sum;
}();

static_assert(TOURNAMENT_STANDINGS_VISIBLE.size() == 7);
static_assert(TOURNAMENT_STANDINGS_VISIBLE_WEIGHT_SUM == 90);

}  // namespace quelvar::config
