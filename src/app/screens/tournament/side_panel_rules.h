#pragma once
// The side panel's decisions: which of its four tables it shows, the title and the switch's
// caption, the co-op stage line, each table's rows, and how a table is laid out at a width
// and height (the drawing, with the boxes of the co-op exclusion crosses). Free functions over plain
// values, no widget, no application object.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/rules/scoring.h"
#include "ui/screens/tournament/side_canvas_drawing.h"

namespace quelvar::app::tournament {

using ordered_json = nlohmann::ordered_json;

// ---------------------------------------------------------------- the switch

enum class SideTable { leaderboard, score_table, coop_session, coop_all_time };

// Only "score_table" and "all_time" select the second view; anything else is the first.
SideTable side_table(bool coop_mode_active, std::string_view tournament_side_panel_mode,
                     std::string_view coop_side_panel_mode);

// Translation keys: the title names the table shown, the switch the other one. The switch is
// disabled while a spin runs.
struct SideTitle {
    std::string title_key;
    std::string toggle_key;
    bool toggle_enabled = true;
    bool operator==(const SideTitle&) const = default;
};
SideTitle side_title(SideTable table, bool spin_animation_active);

// The stage line of the co-op session table: none in the set-up phase (an empty phase counts
// as set-up) and in every other table; else the current stage (1 when the record has none) of
// the session's stage count, or of the local tournament's when the session sets none.
struct CoopStageLine {
    std::int64_t current = 1;
    std::int64_t total = 0;
    bool operator==(const CoopStageLine&) const = default;
};
std::optional<CoopStageLine> coop_stage_line(SideTable table, const ordered_json& coop_progress,
                                             std::string_view phase, std::int64_t local_stage_count);

// ---------------------------------------------------------------- the tables' rows

// The points table: every (place, points) pair, places ascending as numbers.
struct ScoreTable {
    std::string place_header, score_header;
    rules::PointsMap rows;
    bool operator==(const ScoreTable&) const = default;
};
rules::PointsMap score_table_rows(rules::PointsMap points);

// The solo leaderboard and the co-op all-time one share their columns and rules.
struct LeaderboardRow {
    std::string name;  // normalised, not yet clipped
    std::int64_t score = 0;
    std::int64_t restarts = 0;
    std::string time;  // MM:SS.mmm
    bool local_player = false;
    bool operator==(const LeaderboardRow&) const = default;
};
struct LeaderboardTable {
    std::array<std::string, 4> headers;  // name, points, restarts, time
    std::vector<LeaderboardRow> rows;
    bool operator==(const LeaderboardTable&) const = default;
};

// The spin mode whose records the solo leaderboard shows: the tournament's own when it is a
// spin mode, else the one chosen for viewing when it is one, else the default.
std::string leaderboard_spin_mode(std::string_view spin_mode, std::string_view selected_leaderboard_mode);
// The stored records ranked and cut (score above 0, best first, at most 25).
std::vector<LeaderboardRow> solo_leaderboard_rows(const ordered_json& records);
// The stored personal bests in their stored order, cut to 25; the local player's (names
// compared trimmed and without letter case) is marked.
std::vector<LeaderboardRow> coop_all_time_rows(const ordered_json& records, std::string_view effective_player_name);

// The co-op session table.
struct CoopStageRow {
    std::string name;
    std::int64_t pts = 0;
    double time = 0.0;
    std::int64_t restarts = 0;
    bool done = false;
    bool cross = false;  // the exclusion cross is drawn on this row
    bool operator==(const CoopStageRow&) const = default;
};
struct CoopStageTable {
    bool has_record = false;  // without a co-op record nothing at all is drawn
    std::array<std::string, 3> headers;  // name, points, status
    std::vector<CoopStageRow> rows;
    bool operator==(const CoopStageTable&) const = default;
};

// An empty role counts as the organizer.
std::string effective_coop_role(std::string_view role);
// Whether the organizer may remove participants: not once the session is complete, and never
// on a participant's machine.
bool may_exclude_participants(std::string_view role, std::string_view phase);
// A roster entry's nickname: its `nickname`, or the entry itself when it is a text.
std::string roster_nickname(const ordered_json& entry);
// The organizer's rows from the record, sorted by points down, restarts up, time up (stable).
std::vector<CoopStageRow> coop_organizer_rows(const ordered_json& session, std::string_view phase,
                                              const rules::PointsMap& points);
// A participant's rows: the received standings as they came; none in the set-up phase.
std::vector<CoopStageRow> coop_participant_rows(const ordered_json& session, std::string_view phase);
// The rows of the role, with the crosses: on every row but the organizer's own (the first
// roster entry), only while participants may be removed.
CoopStageTable coop_stage_table(const ordered_json& coop_progress, std::string_view role, std::string_view phase,
                                const rules::PointsMap& points, std::array<std::string, 3> headers);

using SideTableModel = std::variant<ScoreTable, LeaderboardTable, CoopStageTable>;

// ---------------------------------------------------------------- layout

// How many of `count` rows fit whole above `height`: the first row's band starts at
// `first_top`, each next one `pitch` lower, and a row fits while its band's `band` pixels end
// at or above the height.
std::size_t rows_fitting(std::size_t count, double first_top, double pitch, double band, int height);

// The drawing of each table at `width` (at least 1) and `height`: the rows that fit whole, the
// header always. Only the co-op session table has hit boxes, one per cross drawn.
ui::tournament::CanvasDrawing score_table_drawing(const ScoreTable& table, int width, int height);
ui::tournament::CanvasDrawing leaderboard_drawing(const LeaderboardTable& table, int width, int height);
ui::tournament::CanvasDrawing coop_stage_drawing(const CoopStageTable& table, int width, int height);
ui::tournament::CanvasDrawing side_table_drawing(const SideTableModel& table, int width, int height);

// The nickname of the first box that holds (x, y), edges included; nothing outside them all.
std::optional<std::string> hit_nickname(const std::vector<ui::tournament::CanvasHitBox>& boxes, int x, int y);

}  // namespace quelvar::app::tournament
