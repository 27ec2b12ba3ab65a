/*
 * Works over plain values in three stages: mode and phase choose a table and its title keys,
 * stored JSON records become typed rows, and rows become rectangles, texts and hit boxes for a
 * given canvas size. The field readers supply empty texts, zeros or a fallback where a record
 * lacks a usable value. The co-op session table has two sources, the organizer's stored results or
 * the last standings a participant holds, and crosses for removal appear only on the organizer's
 * side. Each cross carries its row's nickname in a hit box, which ties a later click to a
 * participant without a row index.
 */
#include "app/screens/tournament/side_panel_rules.h"

#include <algorithm>
#include <utility>

#include "config/constants.h"
#include "core/values.h"
#include "services/profile/local_profile.h"
#include "services/progress/leaderboard_records.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::tournament {

namespace theme = ui::theme;
using ui::tournament::CanvasDrawing;
using ui::tournament::CanvasHitBox;
using ui::tournament::TextAnchor;

namespace {

// Returns a reference, not a copy: either into record, which must outlive it, or to a shared
// static null that stands both for a missing key and for a record that is not an object. Calls can
// therefore be chained without checks between them.
const ordered_json& field(const ordered_json& record, std::string_view key) {
    static const ordered_json none;
    if (!record.is_object()) return none;
    const auto found = record.find(key);
    return found == record.end() ? none : *found;
}

// A stored value as text; missing and empty values give the empty text.
std::string text_of(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

// The fallback applies only when the value does not convert; a converted 0 is kept as 0.
std::int64_t int_of(const ordered_json& value, std::int64_t fallback = 0) {
    return values::to_int(value).value_or(fallback);
}

// A value that does not convert counts as 0.0 and so adds nothing to a summed time.
double real_of(const ordered_json& value) { return values::to_finite_real(value).value_or(0.0); }

// The size is passed along because a string_view need not end in a null character.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString number(std::int64_t value) { return QString::number(value); }

// A position's points; a position that does not read as a whole number is 99.
std::int64_t points_of(const rules::PointsMap& points, const ordered_json& position) {
    return rules::points_for_place(points, int_of(position, 99));
}

constexpr int kLeaderboardLimit = config::LEADERBOARD_LIMIT;

}  // namespace

// ---------------------------------------------------------------- the switch

SideTable side_table(bool coop_mode_active, std::string_view tournament_side_panel_mode,
                     std::string_view coop_side_panel_mode) {
    // Any co-op mode other than all_time, an empty one included, gives the session table; solo
    // play falls back to the leaderboard in the same way.
    if (coop_mode_active) return coop_side_panel_mode == "all_time" ? SideTable::coop_all_time : SideTable::coop_session;
    return tournament_side_panel_mode == "score_table" ? SideTable::score_table : SideTable::leaderboard;
}

SideTitle side_title(SideTable table, bool spin_animation_active) {
    SideTitle out;
    out.toggle_enabled = !spin_animation_active;
    // In each case title_key names the table on show and toggle_key the one a click leads to, so
    // the cases mirror each other in pairs.
    switch (table) {
        case SideTable::leaderboard:
            out.title_key = "tournament_leaderboard_title_solo";
            out.toggle_key = "btn_show_score_table";
            break;
        case SideTable::score_table:
            out.title_key = "score_table_title";
            out.toggle_key = "btn_show_leaderboard";
            break;
        case SideTable::coop_session:
            out.title_key = "tournament_leaderboard_title_coop_session";
            out.toggle_key = "btn_coop_show_all_time";
            break;
        case SideTable::coop_all_time:
            out.title_key = "tournament_leaderboard_title_coop_all_time";
            out.toggle_key = "btn_coop_show_session";
            break;
    }
    return out;
}

std::optional<CoopStageLine> coop_stage_line(SideTable table, const ordered_json& coop_progress,
                                             std::string_view phase, std::int64_t local_stage_count) {
    // An empty phase is treated like setup, as coop_stage_table does too.
    if (table != SideTable::coop_session || phase.empty() || phase == "setup") return std::nullopt;
    CoopStageLine line;
    const std::int64_t current = int_of(field(coop_progress, "current_stage"));
    // A stage that is missing or 0 reads as stage 1, so the line does not start at zero.
    line.current = current == 0 ? 1 : current;
    const std::int64_t session_total = int_of(field(coop_progress, "stage_count"));
    // The session's own count wins over the local one: a stored 5 with a local 8 shows 5, while a
    // missing, zero or negative count shows 8.
    line.total = session_total > 0 ? session_total : local_stage_count;
    return line;
}

// ---------------------------------------------------------------- rows

rules::PointsMap score_table_rows(rules::PointsMap points) {
    // The map arrives by value, so the sort works on this function's own copy. Entries with the
    // same place would keep their given order.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return points;
}

// The active spin mode is tried first, then the one selected for the leaderboard, then the
// default. A name the configuration does not know is passed over, so it does not reach the record
// lookup.
std::string leaderboard_spin_mode(std::string_view spin_mode, std::string_view selected_leaderboard_mode) {
    if (config::find_spin_mode(spin_mode)) return std::string(spin_mode);
    if (config::find_spin_mode(selected_leaderboard_mode)) return std::string(selected_leaderboard_mode);
    return std::string(config::DEFAULT_SPIN_MODE);
}

namespace {

// The name comes in as a separate text because the co-op caller also compares that raw text with
// the local player's name.
LeaderboardRow leaderboard_row(const ordered_json& record, const std::string& name_text) {
    LeaderboardRow row;
    row.name = profile::normalize_player_name(name_text);
    row.score = progress::_safe_int(field(record, "score"));
    row.restarts = progress::_safe_int(field(record, "restarts"));
    row.time = rules::format_time(field(record, "time"));
    return row;
}

}  // namespace

std::vector<LeaderboardRow> solo_leaderboard_rows(const ordered_json& records) {
    const ordered_json ranked = progress::sort_and_limit_leaderboard_records(records, kLeaderboardLimit);
    std::vector<LeaderboardRow> rows;
    for (const ordered_json& record : ranked) {
        // Repeats the limit, so the number of rows holds whatever the ranking returns.
        if (rows.size() >= static_cast<std::size_t>(kLeaderboardLimit)) break;
        rows.push_back(leaderboard_row(record, text_of(field(record, "name"))));
    }
    return rows;
}

// Unlike the solo rows, these are not ranked here: the records keep the order they arrive in, and
// those past the limit are dropped.
std::vector<LeaderboardRow> coop_all_time_rows(const ordered_json& records, std::string_view effective_player_name) {
    std::vector<LeaderboardRow> rows;
    if (!records.is_array()) return rows;
    const std::string me = values::to_lower(effective_player_name);
    for (const ordered_json& record : records) {
        if (rows.size() >= static_cast<std::size_t>(kLeaderboardLimit)) break;
        const std::string name_text = text_of(field(record, "name"));
        LeaderboardRow row = leaderboard_row(record, name_text);
        // Compares the raw stored text, not the normalized name in the row. The stored side is
        // trimmed and lower-cased and the player's side only lower-cased, so a record with spaces
        // around "Ann" still matches the player "ann".
        row.local_player = values::trim_lower(name_text) == me;
        rows.push_back(std::move(row));
    }
    return rows;
}

// An unset role counts as the organizer, so the callers need a single comparison.
std::string effective_coop_role(std::string_view role) { return role.empty() ? "organizer" : std::string(role); }

// Asked both when crosses are put on the rows and when one is clicked, so a cross drawn before the
// session completed does nothing afterwards.
bool may_exclude_participants(std::string_view role, std::string_view phase) {
    return effective_coop_role(role) == "organizer" && phase != "complete";
}

// A roster entry is either a bare string or an object with a nickname; any other form gives the
// empty text.
std::string roster_nickname(const ordered_json& entry) {
    if (entry.is_string()) return entry.get<std::string>();
    return text_of(field(entry, "nickname"));
}

// Adds up each participant's past stages and the current result, decides whether the participant
// is done, and ranks the rows. The participants list decides who appears: results stored under a
// name that is not on it affect max_stages at most.
std::vector<CoopStageRow> coop_organizer_rows(const ordered_json& session, std::string_view phase,
                                              const rules::PointsMap& points) {
    const ordered_json& participants = field(session, "participants");
    const ordered_json& all_results = field(session, "all_stage_results");
    const ordered_json& current_results = field(session, "current_stage_results");
    const std::int64_t stage_count = int_of(field(session, "stage_count"));

    // The longest history tells how many stages have been recorded, whatever number was planned.
    std::int64_t max_stages = 0;
    if (all_results.is_object()) {
        for (const auto& [name, history] : all_results.items()) {
            if (history.is_array()) max_stages = std::max<std::int64_t>(max_stages, std::ssize(history));
        }
    }
    // How many stages a participant needs to count as done in a completed session: the planned
    // number if some history has reached it, otherwise the longest history. With 5 planned and
    // histories of 5 and 3, 5 are required; if the longest is 3, then 3 are enough.
    const std::int64_t required_stages = stage_count > 0 && max_stages >= stage_count ? stage_count : max_stages;

    std::vector<CoopStageRow> rows;
    if (!participants.is_array()) return rows;
    for (const ordered_json& entry : participants) {
        CoopStageRow row;
        // The nickname is also the key into both result objects, so a stored key that differs from
        // it in spelling or case finds nothing.
        row.name = roster_nickname(entry);
        const ordered_json& stored_history = field(all_results, row.name);
        // An empty array in place of a missing history keeps the participant in the table with
        // zeros and lets the size be taken below without a check.
        const ordered_json history = stored_history.is_array() ? stored_history : ordered_json::array();
        for (const ordered_json& result : history) {
            row.pts += points_of(points, field(result, "position"));
            row.time += real_of(field(result, "time"));
            row.restarts += int_of(field(result, "restarts"));
        }
        // Presence and content are judged separately. A null stored under the name makes
        // has_current true, and so marks the row done during a stage, but adds no points and does
        // not count as a stage.
        const bool has_current = current_results.is_object() && current_results.contains(row.name);
        const ordered_json& cur = field(current_results, row.name);
        const bool cur_counts = values::is_truthy(cur);
        if (cur_counts) {
            row.pts += points_of(points, field(cur, "position"));
            row.time += real_of(field(cur, "time"));
            row.restarts += int_of(field(cur, "restarts"));
        }
        // Two past stages and a current result that counts give 3.
        const std::int64_t stages_done = std::ssize(history) + (cur_counts ? 1 : 0);
        // During a stage, done means that the current result is there. Once the session is
        // complete it means that enough stages were played: with 3 required, 2 past stages and a
        // current result are enough, and with none required nobody is done.
        row.done = phase == "complete" ? required_stages > 0 && stages_done >= required_stages : has_current;
        rows.push_back(std::move(row));
    }
    // More points come first, then fewer restarts, then less time. With 30 points each, 2 restarts
    // rank above 3 whatever the times; rows equal in all three keep the roster's order.
    std::stable_sort(rows.begin(), rows.end(), [](const CoopStageRow& a, const CoopStageRow& b) {
        if (a.pts != b.pts) return a.pts > b.pts;
        if (a.restarts != b.restarts) return a.restarts < b.restarts;
        return a.time < b.time;
    });
    return rows;
}

// Takes the standings as they were stored: the points are already summed and the order is kept,
// with no ranking here. Restarts stay unset, which the session drawing does not show anyway.
std::vector<CoopStageRow> coop_participant_rows(const ordered_json& session, std::string_view phase) {
    std::vector<CoopStageRow> rows;
    const ordered_json& standings = field(session, "last_standings");
    if (phase == "setup" || !standings.is_array()) return rows;
    const std::string me = text_of(field(session, "participant_name"));
    // In these phases the participant's own row shows as done even if the last standings do not
    // say so yet. Other rows depend on their stored flag alone.
    const bool me_done = phase == "awaiting_next" || phase == "complete";
    for (const ordered_json& standing : standings) {
        CoopStageRow row;
        row.name = text_of(field(standing, "p"));
        row.pts = int_of(field(standing, "pts"));
        row.time = real_of(field(standing, "t"));
        row.done = values::is_truthy(field(standing, "done")) || (row.name == me && me_done);
        rows.push_back(std::move(row));
    }
    return rows;
}

CoopStageTable coop_stage_table(const ordered_json& coop_progress, std::string_view role, std::string_view phase,
                                const rules::PointsMap& points, std::array<std::string, 3> headers) {
    CoopStageTable table;
    table.headers = std::move(headers);
    table.has_record = coop_progress.is_object();
    // has_record tells a missing session from one without participants: the first draws nothing at
    // all, the second still draws its header.
    if (!table.has_record) return table;
    const std::string effective_role = effective_coop_role(role);
    // The empty phase is resolved once here, so the row builders and the check for crosses work
    // from the same value.
    const std::string effective_phase = phase.empty() ? std::string("setup") : std::string(phase);
    if (effective_role != "organizer") {
        table.rows = coop_participant_rows(coop_progress, effective_phase);
        return table;
    }
    table.rows = coop_organizer_rows(coop_progress, effective_phase, points);
    if (!may_exclude_participants(effective_role, effective_phase)) return table;
    const ordered_json& roster = field(coop_progress, "participants");
    // The organizer's own entry is the roster's first, whatever form it was stored in.
    const std::string organizer =
        roster.is_array() && !roster.empty() ? roster_nickname(roster.front()) : std::string();
    // Matched by nickname because the rows were sorted by result and no longer follow the roster's
    // order. Where the roster is empty or not an array there are no rows to mark.
    for (CoopStageRow& row : table.rows) row.cross = row.name != organizer;
    return table;
}

// ---------------------------------------------------------------- layout

std::size_t rows_fitting(std::size_t count, double first_top, double pitch, double band, int height) {
    // A pitch of zero or less cannot be divided by, so the limit on height is given up and all
    // rows are kept.
    if (pitch <= 0) return count;
    // The space left once the first row's full band is placed; each further pitch in it adds a
    // row. With first_top 30, pitch 34, band 32 and height 130, the room is 68, which gives 68 /
    // 34 + 1 = 3 rows, the third ending exactly at 130.
    const double room = static_cast<double>(height) - first_top - band;
    // Not even the first row fits. Returning here also keeps a negative quotient away from the
    // cast to an unsigned type.
    if (room < 0) return 0;
    // A hair of slack: scaled sizes are not whole, and a row ending on the edge fits.
    const auto fitting = static_cast<std::size_t>(room / pitch + 1e-9) + 1;
    return std::min(count, fitting);
}

CanvasDrawing score_table_drawing(const ScoreTable& table, int width, int height) {
    CanvasDrawing d;
    const double header_h = theme::table_scale(30);
    const double row_h = theme::table_scale(34);
    const double gap = theme::table_scale(3);
    const int margin_x = 18;
    // At least 1, so a canvas narrower than its two margins gives a sliver of a table instead of
    // edges in reverse order.
    const int table_w = std::max(1, width - 2 * margin_x);
    const double x0 = margin_x;
    // The cast puts the column border on a whole pixel: a width of 337 gives a table of 301, whose
    // half of 150.5 becomes 150, so the border is at 168.
    const double x1 = x0 + static_cast<int>(table_w * 0.5);
    const double x2 = x0 + table_w;
    d.add_rect(x0, 0, x2, header_h, theme::PANEL_ALT);
    const auto header_font = theme::table_font(9, true);
    d.add_text((x0 + x1) / 2, header_h / 2, qs(table.place_header), TextAnchor::center, theme::TEXT, header_font);
    d.add_text((x1 + x2) / 2, header_h / 2, qs(table.score_header), TextAnchor::center, theme::TEXT, header_font);
    if (table.rows.empty()) return d;
    // Covers all rows, including those the height leaves undrawn. Each row takes its height and
    // the gap above it, so before scaling two rows end at 30 + 2 * 37 = 104.
    d.content_height = header_h + static_cast<double>(table.rows.size()) * (row_h + gap);
    const auto cell_font = theme::table_font(11, true);
    double bottom = header_h;
    // Rows are row_h + gap apart, but the band is row_h alone, so the last row fits without a free
    // gap below it.
    const std::size_t shown = rows_fitting(table.rows.size(), header_h + gap, row_h + gap, row_h, height);
    for (std::size_t index = 0; index < shown; ++index) {
        const double y = header_h + gap + static_cast<double>(index) * (row_h + gap);
        d.add_rect(x0, y, x2, y + row_h, index % 2 == 1 ? theme::ROW_ALT : theme::PANEL);
        d.add_text((x0 + x1) / 2, y + row_h / 2, number(table.rows[index].first), TextAnchor::center, theme::TEXT,
                   cell_font);
        d.add_text((x1 + x2) / 2, y + row_h / 2, number(table.rows[index].second), TextAnchor::center,
                   theme::ACCENT, cell_font);
        // Follows the last row drawn, so that the dividing line ends there and not at the full
        // content height.
        bottom = y + row_h;
    }
    // Drawn last: a line of the panel colour through the header and every row.
    d.add_rect(x1 - 1, 0, x1 + 1, bottom, theme::PANEL);
    return d;
}

CanvasDrawing leaderboard_drawing(const LeaderboardTable& table, int width, int height) {
    CanvasDrawing d;
    // Five edges bound four columns. The last edge is the width itself, so rounding down leaves no
    // strip on the right: a width of 310 gives 0, 105, 164, 235 and 310.
    const std::array<int, 5> columns = {0, static_cast<int>(width * 0.34), static_cast<int>(width * 0.53),
                                        static_cast<int>(width * 0.76), width};
    // Dividing by 2.0 keeps half pixels: the edges 105 and 164 have their centre at 134.5.
    const auto middle = [&](std::size_t k) { return (columns[k] + columns[k + 1]) / 2.0; };
    const double header_h = theme::table_scale(28);
    const double row_h = theme::table_scale(34);
    d.add_rect(0, 0, width, header_h, theme::PANEL_ALT);
    const auto header_font = theme::table_font(8, true);
    d.add_text(columns[0] + 6, header_h / 2, qs(table.headers[0]), TextAnchor::west, theme::TEXT, header_font);
    // Starts at 1 because the name header, aligned to the left, is already drawn above.
    for (std::size_t k = 1; k < 4; ++k) {
        d.add_text(middle(k), header_h / 2, qs(table.headers[k]), TextAnchor::center, theme::TEXT, header_font);
    }
    const auto plain = theme::table_font(9);
    const auto bold = theme::table_font(9, true);
    const std::size_t listed = std::min(table.rows.size(), static_cast<std::size_t>(kLeaderboardLimit));
    // Each band is 2 shorter than the pitch, and the subtraction leaves out that space below the
    // last row. Before scaling, three rows end at 28 + 3 * 34 - 2 = 128.
    if (listed > 0) d.content_height = header_h + static_cast<double>(listed) * row_h - 2;
    const std::size_t shown = rows_fitting(listed, header_h, row_h, row_h - 2, height);
    for (std::size_t index = 0; index < shown; ++index) {
        const LeaderboardRow& row = table.rows[index];
        const double y = header_h + static_cast<double>(index) * row_h;
        const double mid_y = y + row_h / 2;
        d.add_rect(0, y, width, y + row_h - 2, index % 2 == 0 ? theme::PANEL : theme::ROW_ALT);
        const auto& name_font = row.local_player ? bold : plain;
        // The 12 is the inset of 6 on the left and as much again on the right. The name is
        // measured in the font it is drawn with, since bold and plain text differ in width.
        d.add_text(columns[0] + 6, mid_y, ui::truncate_to_width(qs(row.name), name_font, columns[1] - columns[0] - 12),
                   TextAnchor::west, row.local_player ? theme::ACCENT : theme::TEXT, name_font);
        d.add_text(middle(1), mid_y, number(row.score), TextAnchor::center, theme::ACCENT, bold);
        d.add_text(middle(2), mid_y, number(row.restarts), TextAnchor::center, theme::TEXT, plain);
        d.add_text(middle(3), mid_y, qs(row.time), TextAnchor::center, theme::TEXT, plain);
    }
    return d;
}

CanvasDrawing coop_stage_drawing(const CoopStageTable& table, int width, int height) {
    CanvasDrawing d;
    if (!table.has_record) return d;
    const double h = theme::table_scale(28);
    const double r = theme::table_scale(34);
    const double c = theme::table_scale(18);
    const double x0 = 0;
    const double x1 = static_cast<int>(width * 0.54);
    const double x2 = static_cast<int>(width * 0.74);
    const double x3 = width;
    d.add_rect(0, 0, width, h, theme::PANEL_ALT);
    const auto header_font = theme::table_font(8, true);
    d.add_text(x0 + 6, h / 2, qs(table.headers[0]), TextAnchor::west, theme::TEXT, header_font);
    d.add_text((x1 + x2) / 2, h / 2, qs(table.headers[1]), TextAnchor::center, theme::TEXT, header_font);
    d.add_text((x2 + x3) / 2, h / 2, qs(table.headers[2]), TextAnchor::center, theme::TEXT, header_font);
    const auto name_font = theme::table_font(9);
    const auto points_font = theme::table_font(9, true);
    const auto status_font = theme::table_font(11, true);
    const auto cross_font = theme::table_font(7, true);
    if (!table.rows.empty()) d.content_height = h + static_cast<double>(table.rows.size()) * r - 2;
    // As in the leaderboard, the band is 2 less than the pitch, so a row counts as fitting when
    // its visible part does.
    const std::size_t shown = rows_fitting(table.rows.size(), h, r, r - 2, height);
    for (std::size_t index = 0; index < shown; ++index) {
        const CoopStageRow& row = table.rows[index];
        const double y = h + static_cast<double>(index) * r;
        const double mid_y = y + r / 2;
        d.add_rect(0, y, width, y + r - 2, index % 2 == 0 ? theme::PANEL : theme::ROW_ALT);
        // The cut applies to the drawn text only; row.name keeps the full nickname for the hit box
        // below.
        d.add_text(x0 + 6, mid_y, ui::truncate_to_width(qs(row.name), name_font, x1 - x0 - 12), TextAnchor::west,
                   theme::TEXT, name_font);
        d.add_text((x1 + x2) / 2, mid_y, number(row.pts), TextAnchor::center, theme::ACCENT, points_font);
        d.add_text((x2 + x3) / 2, mid_y, row.done ? QStringLiteral("\u2713") : QStringLiteral("\u2026"),
                   TextAnchor::center, row.done ? theme::SUCCESS_TEXT : theme::MUTED_TEXT, status_font);
        if (!row.cross) continue;
        // The corner is cut to whole numbers once and used for both the square and its hit box, so
        // the area that reacts is the one drawn. Before scaling, a width of 300 and a row at y 28
        // give bx 300 - 6 - 18 = 276 and by 28 + (34 - 18) / 2 = 36.
        const int bx = static_cast<int>(width - 6 - c);
        const int by = static_cast<int>(y + (r - c) / 2);
        const int side = static_cast<int>(c);
        d.add_rect(bx, by, bx + side, by + side, theme::BTN_RED);
        d.add_text(bx + c / 2, by + c / 2, QStringLiteral("\u2715"), TextAnchor::center, theme::DANGER_GLYPH,
                   cross_font);
        // Added only for a row that is drawn with a cross, so participants cut off by the height
        // have nothing to click.
        d.hit_boxes.push_back({bx, by, bx + side, by + side, row.name});
    }
    return d;
}

CanvasDrawing side_table_drawing(const SideTableModel& table, int width, int height) {
    return std::visit(
        [width, height](const auto& t) -> CanvasDrawing {
            using T = std::decay_t<decltype(t)>;
            // The choice is made at compile time for each alternative. The last branch takes
            // whatever type is left, so a further kind of table needs its own branch before it.
            if constexpr (std::is_same_v<T, ScoreTable>) return score_table_drawing(t, width, height);
            else if constexpr (std::is_same_v<T, LeaderboardTable>) return leaderboard_drawing(t, width, height);
            else return coop_stage_drawing(t, width, height);
        },
        table);
}

std::optional<std::string> hit_nickname(const std::vector<CanvasHitBox>& boxes, int x, int y) {
    for (const CanvasHitBox& box : boxes) {
        // Both edges are inclusive, so a box from 276 to 294 still takes a click at 294, and the
        // first box that matches wins. The nickname is copied into the result, which therefore
        // does not depend on the boxes afterwards.
        if (box.x0 <= x && x <= box.x1 && box.y0 <= y && y <= box.y1) return box.nickname;
    }
    return std::nullopt;
}

}  // namespace quelvar::app::tournament
