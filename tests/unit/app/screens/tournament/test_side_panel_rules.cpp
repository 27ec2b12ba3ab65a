// The side panel's decisions and layouts as tables: which table, its title and switch, the
// co-op stage line, the rows of the four tables, where everything is drawn at a width, and the
// exclusion crosses' boxes with the clicks they take.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/side_panel_rules.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/theme.h"

namespace side_panel_rules_test {

using namespace quelvar::app::tournament;
using nlohmann::ordered_json;
using quelvar::ui::tournament::CanvasDrawing;
using quelvar::ui::tournament::CanvasItem;
using quelvar::ui::tournament::CanvasRect;
using quelvar::ui::tournament::CanvasText;
namespace theme = quelvar::ui::theme;

// A canvas tall enough for every row of these tables.
constexpr int kRoomForAll = 2000;

// Places beyond the tenth are not in this map and earn nothing. Several expected totals below come
// from it, such as 12 + 15 = 27 for a second and a first place, so a change here changes them too.
const quelvar::rules::PointsMap kShippedPoints = {{1, 15}, {2, 12}, {3, 9}, {4, 7}, {5, 6},
                                                   {6, 5},  {7, 4},  {8, 3}, {9, 2}, {10, 1}};

// Keeps the order in which the items were drawn, so an index into the result is a claim about
// drawing order as well as about content. The rectangles are copies and stay valid after the
// drawing is gone.
std::vector<CanvasRect> rects(const CanvasDrawing& d) {
    std::vector<CanvasRect> out;
    for (const CanvasItem& item : d.items)
        if (item.kind == CanvasItem::Kind::rect) out.push_back(item.rect);
    return out;
}
std::vector<CanvasText> texts(const CanvasDrawing& d) {
    std::vector<CanvasText> out;
    for (const CanvasItem& item : d.items)
        if (item.kind == CanvasItem::Kind::text) out.push_back(item.text);
    return out;
}
// Takes the first item whose whole text matches, so a test should look for a text that occurs once
// or whose first use is the one it means. The pointer leads into the drawing's own items and is
// valid only as long as that drawing lives; nullptr means no such text was drawn.
const CanvasText* find_text(const CanvasDrawing& d, const QString& text) {
    for (const CanvasItem& item : d.items)
        if (item.kind == CanvasItem::Kind::text && item.text.text == text) return &item.text;
    return nullptr;
}
std::vector<std::string> names_of(const std::vector<CoopStageRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.name);
    return out;
}
// Reads the decision from the table's rows, before anything is drawn. The crosses test compares it
// with the number of hit boxes, so that the rules and the drawing are held to the same answer.
std::vector<std::string> crossed(const CoopStageTable& table) {
    std::vector<std::string> out;
    for (const auto& row : table.rows)
        if (row.cross) out.push_back(row.name);
    return out;
}
// One stage result in the shape the session record stores. Position is looked up in the points
// map; restarts and time only break ties between equal points.
ordered_json result(int position, double time, int restarts) {
    return {{"position", position}, {"time", time}, {"restarts", restarts}};
}
// Starts from an explicit array so that an empty list of names gives an empty array and not null.
// The order matters: the first entry is the organizer, who gets no cross, and players who tie keep
// this order.
ordered_json roster(const std::vector<std::string>& names) {
    ordered_json out = ordered_json::array();
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back({{"nickname", names[i]}, {"internal_id", i}});
    return out;
}
// The organizer Ann with Bob and Cid, one stage finished, Bob's result of the running one in.
ordered_json organizer_session(const std::string& phase) {
    // The finished stage is worth 15, 12 and 9 points to Ann, Bob and Cid. Bob's first place in
    // the running stage adds 15, which lifts him to 27 and above Ann, so the sorted rows differ
    // from the roster order and a test can tell the two apart.
    return {{"role", "organizer"},
            {"phase", phase},
            {"stage_count", 5},
            {"participants", roster({"Ann", "Bob", "Cid"})},
            {"all_stage_results",
             {{"Ann", {result(1, 100, 0)}}, {"Bob", {result(2, 101, 0)}}, {"Cid", {result(3, 102, 0)}}}},
            {"current_stage_results", {{"Bob", result(1, 90, 0)}}}};
}
// Role and phase are passed beside the record and not read from it here, so a caller can give an
// empty role or a phase that the record does not hold.
CoopStageTable table_of(const ordered_json& session, const std::string& role, const std::string& phase) {
    return coop_stage_table(session, role, phase, kShippedPoints, {"Name", "Points", "Status"});
}

// The theme's scale is shared by the whole process. It is reset on both sides of each test, so a
// test that changes it cannot shift the pixel positions the others expect.
class SidePanelRules : public ::testing::Test {
protected:
    void SetUp() override {
        // The layouts measure text with Qt font metrics, which need an application object to exist
        // first.
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }
};

TEST_F(SidePanelRules, TheViewsPickTheTableTitleAndSwitch) {
    struct Case {
        bool coop;
        const char* solo_mode;
        const char* coop_mode;
        bool spinning;
        SideTable table;
        const char* title;
        const char* toggle;
    };
    // Solo play looks only at the solo mode and co-op only at the co-op mode; the other one is
    // filled in to show that it has no effect. Empty or unknown modes fall back to the leaderboard
    // or the session table, and the match is case-sensitive: "Score_Table" gives the leaderboard.
    const Case cases[] = {
        {false, "leaderboard", "session", false, SideTable::leaderboard, "tournament_leaderboard_title_solo",
         "btn_show_score_table"},
        {false, "score_table", "all_time", false, SideTable::score_table, "score_table_title", "btn_show_leaderboard"},
        {false, "", "", true, SideTable::leaderboard, "tournament_leaderboard_title_solo", "btn_show_score_table"},
        {false, "Score_Table", "", false, SideTable::leaderboard, "tournament_leaderboard_title_solo",
         "btn_show_score_table"},
        {true, "score_table", "session", false, SideTable::coop_session, "tournament_leaderboard_title_coop_session",
         "btn_coop_show_all_time"},
        {true, "leaderboard", "all_time", true, SideTable::coop_all_time, "tournament_leaderboard_title_coop_all_time",
         "btn_coop_show_session"},
        {true, "", "bogus", false, SideTable::coop_session, "tournament_leaderboard_title_coop_session",
         "btn_coop_show_all_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.solo_mode) + "/" + c.coop_mode);
        const SideTable table = side_table(c.coop, c.solo_mode, c.coop_mode);
        EXPECT_EQ(table, c.table);
        // The switch keeps its caption during a spin; it is only disabled.
        EXPECT_EQ(side_title(table, c.spinning), (SideTitle{c.title, c.toggle, !c.spinning}));
    }
}

TEST_F(SidePanelRules, TheStageLineCountsTheSessionsStagesWhenItHasThem) {
    struct Case {
        const char* name;
        SideTable table;
        ordered_json session;
        const char* phase;
        std::optional<CoopStageLine> line;
    };
    // A line appears only for the co-op session table and only in a phase that is neither empty
    // nor set-up, even when the record has both numbers. After that each number has its own
    // fallback: a stage below 1 or missing is shown as 1, and a missing total is replaced by the
    // local count. A total stored as text is still read, so "4" gives 4.
    const Case cases[] = {
        {"set-up", SideTable::coop_session, {{"current_stage", 2}, {"stage_count", 4}}, "setup", std::nullopt},
        {"empty phase", SideTable::coop_session, {{"current_stage", 2}}, "", std::nullopt},
        {"the session's total", SideTable::coop_session, {{"current_stage", 3}, {"stage_count", 5}}, "tournament",
         CoopStageLine{3, 5}},
        {"no session total: the local one", SideTable::coop_session, {{"current_stage", 3}}, "racing",
         CoopStageLine{3, 7}},
        {"stage 0 and a text count", SideTable::coop_session, {{"current_stage", 0}, {"stage_count", "4"}},
         "tournament", CoopStageLine{1, 4}},
        {"no record", SideTable::coop_session, nullptr, "tournament", CoopStageLine{1, 7}},
        {"all-time view", SideTable::coop_all_time, {{"current_stage", 3}}, "tournament", std::nullopt},
        {"solo", SideTable::leaderboard, {{"current_stage", 3}}, "tournament", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The local stage count is 7, a number no record in the table uses, so a 7 in the result
        // can only have come from the fallback.
        EXPECT_EQ(coop_stage_line(c.table, c.session, c.phase, 7), c.line);
    }
}

TEST_F(SidePanelRules, ThePointsTableListsPlacesAsNumbersWithARowEachAndADividerLast) {
    // The places are given out of order to show that the rows are sorted by number. Sorted as
    // text, 10 would come before 2.
    const auto rows = score_table_rows({{10, 1}, {2, 12}, {1, 15}, {9, 2}, {3, 9}});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), (std::pair<std::int64_t, std::int64_t>{1, 15}));
    EXPECT_EQ(rows.back(), (std::pair<std::int64_t, std::int64_t>{10, 1}));

    // The table keeps 18 pixels free on each side, so at 390 it runs from 18 to 372. Rows start at
    // 33, repeat every 37 pixels and are 34 high, which leaves a gap of 3 between them; their
    // fills alternate.
    const CanvasDrawing d = score_table_drawing({"Place", "Points", score_table_rows(kShippedPoints)}, 390, kRoomForAll);
    const auto r = rects(d);
    ASSERT_EQ(r.size(), 12u);  // header, ten rows, divider
    EXPECT_EQ(r[0], (CanvasRect{18, 0, 372, 30, std::string(theme::PANEL_ALT)}));
    EXPECT_EQ(r[1], (CanvasRect{18, 33, 372, 67, std::string(theme::PANEL)}));
    EXPECT_EQ(r[2], (CanvasRect{18, 70, 372, 104, std::string(theme::ROW_ALT)}));
    // The tenth row has index 9: it starts at 33 + 333 = 366 and ends at 400.
    EXPECT_EQ(r[10].y1, 33 + 9 * 37 + 34);
    // x1 = 18 + int(354 / 2) = 195: a two-pixel line of the panel colour from the top to the last row.
    EXPECT_EQ(r[11], (CanvasRect{194, 0, 196, r[10].y1, std::string(theme::PANEL)}));
    // The divider has to come after the rows, because items drawn later cover earlier ones and the
    // row fills would hide it.
    EXPECT_TRUE(d.items.back().kind == CanvasItem::Kind::rect);
    // "10" can be looked up safely by text because it occurs only as a place; no place earns 10
    // points. In the same way "15" below occurs only as points.
    const CanvasText* place_ten = find_text(d, "10");
    ASSERT_NE(place_ten, nullptr);
    EXPECT_DOUBLE_EQ(place_ten->y, 33 + 9 * 37 + 17);
    // Each text is centred in its half of the table: the place column runs from 18 to the divider
    // at 195, so its middle is 106.5.
    EXPECT_DOUBLE_EQ(place_ten->x, (18 + 195) / 2.0);
    const CanvasText* fifteen = find_text(d, "15");
    ASSERT_NE(fifteen, nullptr);
    EXPECT_EQ(fifteen->color, theme::ACCENT);
    EXPECT_EQ(fifteen->font, theme::table_font(11, true));
    EXPECT_TRUE(d.hit_boxes.empty());

    // No points: the header band and its two texts only.
    const CanvasDrawing empty = score_table_drawing({"Place", "Points", {}}, 390, kRoomForAll);
    EXPECT_EQ(rects(empty).size(), 1u);
    EXPECT_EQ(texts(empty).size(), 2u);
    // A canvas narrower than the margins still gets a table one pixel wide.
    EXPECT_EQ(rects(score_table_drawing({"P", "S", {}}, 30, kRoomForAll))[0], (CanvasRect{18, 0, 19, 30, std::string(theme::PANEL_ALT)}));
}

TEST_F(SidePanelRules, TheSoloLeaderboardFollowsTheTournamentsSpinModeAndShowsTheBest25) {
    // The first mode wins when it is set, and an empty one gives way to the second. When neither
    // is a known mode the result is "triple".
    EXPECT_EQ(leaderboard_spin_mode("joker", "single"), "joker");
    EXPECT_EQ(leaderboard_spin_mode("", "single"), "single");
    EXPECT_EQ(leaderboard_spin_mode("bogus", "other"), "triple");

    ordered_json records = ordered_json::array();
    // The scores rise from 1 to 30, so the best record comes late in the input and the rows are
    // right only if they are sorted from the highest score down.
    for (int i = 1; i <= 30; ++i) records.push_back({{"name", "P" + std::to_string(i)}, {"score", i}, {"time", 60.0}});
    records.push_back({{"name", "Zero"}, {"score", 0}});
    // Three records now share the score 30. Restarts are compared before time: P30 and "Tie slow"
    // have none and are ordered by 60 against 70 seconds, while "Tie restarts" comes third
    // although its 10 seconds are the fastest.
    records.push_back({{"name", "Tie slow"}, {"score", 30}, {"restarts", 0}, {"time", 70.0}});
    records.push_back({{"name", "Tie restarts"}, {"score", 30}, {"restarts", 1}, {"time", 10.0}});
    const auto rows = solo_leaderboard_rows(records);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].name, "P30");
    EXPECT_EQ(rows[1].name, "Tie slow");
    EXPECT_EQ(rows[2].name, "Tie restarts");
    for (const auto& row : rows) EXPECT_NE(row.name, "Zero");

    const auto odd = solo_leaderboard_rows(ordered_json::array(
        {{{"name", "Line\r\nbreak " + std::string(40, 'x')}, {"score", 5}}, {{"score", 3}, {"restarts", "2"}}}));
    ASSERT_EQ(odd.size(), 2u);
    // The carriage return and the line feed each become a space, which gives two in a row. The
    // name is then cut to 30 characters: the 12 of "Line  break " and 18 of the 40 x's.
    EXPECT_EQ(odd[0].name, "Line  break " + std::string(18, 'x'));
    // A record without a time is listed with zero time, and one without a name with an empty name;
    // neither is dropped. Restarts stored as the text "2" are read as a number.
    EXPECT_EQ(odd[0].time, "00:00.000");
    EXPECT_EQ(odd[1].name, "");
    EXPECT_EQ(odd[1].restarts, 2);
    EXPECT_TRUE(solo_leaderboard_rows(nullptr).empty());
}

TEST_F(SidePanelRules, TheCoopAllTimeBoardKeepsTheStoredOrderAndMarksTheLocalPlayer) {
    ordered_json records = ordered_json::array();
    records.push_back({{"name", "  ANN "}, {"score", 10}, {"restarts", 1}, {"time", 83.4567}});
    records.push_back({{"name", "Bob"}, {"score", 20}});
    for (int i = 0; i < 30; ++i) records.push_back({{"name", "X" + std::to_string(i)}, {"score", 1}});
    // Bob's 20 points stay below Ann's 10 because this board is not sorted again. The 32 records
    // are cut to the first 25 as stored.
    const auto rows = coop_all_time_rows(records, "Ann");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].name, "  ANN ");
    // The local player is found without regard to case or surrounding spaces, so "  ANN " matches
    // "Ann". The name shown keeps its stored form.
    EXPECT_TRUE(rows[0].local_player);
    // 83.4567 seconds is one minute and 23.4567 seconds, rounded to the nearest millisecond and
    // not cut off at .456.
    EXPECT_EQ(rows[0].time, "01:23.457");
    EXPECT_EQ(rows[1].name, "Bob");
    EXPECT_FALSE(rows[1].local_player);

    const CanvasDrawing d = leaderboard_drawing({{"Name", "Points", "Restarts", "Time"}, rows}, 390, kRoomForAll);
    EXPECT_EQ(find_text(d, "  ANN ")->color, theme::ACCENT);
    EXPECT_EQ(find_text(d, "  ANN ")->font, theme::table_font(9, true));
    EXPECT_EQ(find_text(d, "Bob")->color, theme::TEXT);
    EXPECT_EQ(find_text(d, "Bob")->font, theme::table_font(9));
    // Only the name marks the player: the points are orange and bold on every row.
    EXPECT_EQ(find_text(d, "20")->color, theme::ACCENT);
    EXPECT_EQ(find_text(d, "01:23.457")->color, theme::TEXT);
}

TEST_F(SidePanelRules, TheLeaderboardLayoutAt390) {
    std::vector<LeaderboardRow> rows = {{"A", 10, 1, "01:00.000", false},
                                        {std::string(60, 'W'), 9, 0, "02:00.000", false}};
    const CanvasDrawing d = leaderboard_drawing({{"Name", "Points", "Restarts", "Time"}, rows}, 390, kRoomForAll);
    const auto r = rects(d);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (CanvasRect{0, 0, 390, 28, std::string(theme::PANEL_ALT)}));
    EXPECT_EQ(r[1], (CanvasRect{0, 28, 390, 60, std::string(theme::PANEL)}));
    EXPECT_EQ(r[2], (CanvasRect{0, 62, 390, 94, std::string(theme::ROW_ALT)}));
    // Columns 0, 132, 206, 296, 390.
    const auto t = texts(d);
    // The name is set 6 pixels in from the left edge of its column; the other captions are centred
    // in theirs, for example (132 + 206) / 2 = 169.
    EXPECT_DOUBLE_EQ(t[0].x, 6);
    EXPECT_EQ(t[0].anchor, quelvar::ui::tournament::TextAnchor::west);
    EXPECT_DOUBLE_EQ(t[1].x, 169);
    EXPECT_DOUBLE_EQ(t[2].x, 251);
    EXPECT_DOUBLE_EQ(t[3].x, 343);
    EXPECT_DOUBLE_EQ(t[0].y, 14);
    // Row text sits in the middle of the 34-pixel row step, 28 + 17 = 45, and not in the middle of
    // the 32-pixel band, which would be 44.
    EXPECT_DOUBLE_EQ(find_text(d, "A")->y, 45);
    // The wide name is cut to the column less 12 pixels, ending in an ellipsis.
    const CanvasText& cut = t[8];
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    // Measured with the font the item itself carries, so the check holds whatever font the
    // platform supplies.
    EXPECT_LE(quelvar::ui::canvas_font_metrics(cut.font)->horizontalAdvance(cut.text), 132 - 12);
    EXPECT_TRUE(d.hit_boxes.empty());
    // No records: the header alone.
    EXPECT_EQ(leaderboard_drawing({{"N", "P", "R", "T"}, {}}, 390, kRoomForAll).items.size(), 5u);
}

// The canvas does not scroll: a table shows the rows that end above its bottom edge, the header
// always, and a cross only on a row it draws.
TEST_F(SidePanelRules, OnlyTheRowsThatFitWholeInTheCanvasHeightAreDrawn) {
    // Picks out the row fills alone. The points table's divider has the panel colour too, so
    // colour is not enough: it is left out by its top at 0 and its width of two pixels. The red
    // squares behind the crosses drop out by their colour.
    const auto bands = [](const CanvasDrawing& d) {
        std::vector<CanvasRect> out;
        for (const CanvasRect& r : rects(d)) {
            const bool row_fill = r.fill == theme::PANEL || r.fill == theme::ROW_ALT;
            if (row_fill && r.y0 > 0 && r.x1 - r.x0 > 2) out.push_back(r);  // not the header, not the divider
        }
        return out;
    };
    std::vector<LeaderboardRow> board_rows(25, LeaderboardRow{"A", 1, 0, "01:00.000", false});
    const LeaderboardTable board{{"N", "P", "R", "T"}, board_rows};
    const ScoreTable points{"P", "S", score_table_rows(kShippedPoints)};
    ordered_json big = organizer_session("tournament");
    // The three added players have no results at all, yet they still get rows, which makes six to
    // cut from.
    big["participants"] = roster({"Ann", "Bob", "Cid", "Dan", "Eve", "Fay"});
    const CoopStageTable session = table_of(big, "organizer", "tournament");
    // Leaderboard and co-op rows end at 28 + 34 i + 32; points rows at 33 + 37 i + 34.
    struct Case {
        const char* what;
        // Each entry binds its own table and the width 390, so the loop below can treat the three
        // kinds of table alike and vary only the height.
        std::function<CanvasDrawing(int)> draw;
        int height;
        std::size_t rows;
    };
    // The heights sit on or next to a row's end. At 400 the eleventh leaderboard row ends exactly
    // on the edge, 28 + 340 + 32, and is drawn. Points rows end at 67, 104, 141 and 178, so 66
    // shows none and 150 shows three. Co-op rows end at 60, 94, 128 and 162, so 130 shows three.
    const std::vector<Case> cases = {
        {"leaderboard, header only", [&](int h) { return leaderboard_drawing(board, 390, h); }, 59, 0},
        {"leaderboard, a row ending on the edge", [&](int h) { return leaderboard_drawing(board, 390, h); }, 60, 1},
        {"leaderboard, one pixel short of the second", [&](int h) { return leaderboard_drawing(board, 390, h); }, 93, 1},
        {"leaderboard at 400", [&](int h) { return leaderboard_drawing(board, 390, h); }, 400, 11},
        {"leaderboard, room for all 25", [&](int h) { return leaderboard_drawing(board, 390, h); }, 28 + 25 * 34, 25},
        {"points, header only", [&](int h) { return score_table_drawing(points, 390, h); }, 66, 0},
        {"points at 150", [&](int h) { return score_table_drawing(points, 390, h); }, 150, 3},
        {"points, room for all ten", [&](int h) { return score_table_drawing(points, 390, h); }, 400, 10},
        {"co-op session at 130", [&](int h) { return coop_stage_drawing(session, 390, h); }, 130, 3},
        {"co-op session, room for all six", [&](int h) { return coop_stage_drawing(session, 390, h); }, 400, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasDrawing d = c.draw(c.height);
        const auto drawn = bands(d);
        EXPECT_EQ(drawn.size(), c.rows);
        // The bottom edge itself is still inside: a row or cross may end on the canvas height but
        // not beyond it.
        for (const CanvasRect& r : drawn) EXPECT_LE(r.y1, c.height);
        for (const auto& box : d.hit_boxes) EXPECT_LE(box.y1, c.height);
        EXPECT_FALSE(rects(d).empty());  // the header is always there
    }
    // Crosses only on the co-op rows drawn: at 130 the three rows hold two crosses (one is Ann's).
    const CanvasDrawing cut = coop_stage_drawing(session, 390, 130);
    EXPECT_EQ(cut.hit_boxes.size(), 2u);
    // The points table's divider stops at the last row drawn.
    EXPECT_EQ(rects(score_table_drawing(points, 390, 150)).back().y1, 33 + 2 * 37 + 34);

    struct Fit {
        std::size_t count;
        double first_top, pitch, band;
        int height;
        std::size_t fitting;
    };
    const Fit fits[] = {
        {25, 28, 34, 32, 0, 0},           // no room even for the first
        {25, 28, 34, 32, 59, 0},
        {25, 28, 34, 32, 60, 1},          // ending exactly on the edge fits
        {25, 28, 34, 32, 10000, 25},      // never more than there are
        {0, 28, 34, 32, 400, 0},
        {10, 42, 51, 48, 400, 7},         // scaled sizes: 42 + 51 * 6 + 48 = 396
        {3, 28.5, 34.5, 31.5, 94, 1},     // the second would end at 94.5
    };
    for (const Fit& f : fits) {
        // Row i fits when first_top + pitch * i + band is at most the height, and the answer stays
        // between 0 and the number of rows. The sizes are compared unrounded: a row ending at 94.5
        // does not fit into 94.
        EXPECT_EQ(rows_fitting(f.count, f.first_top, f.pitch, f.band, f.height),
                  f.fitting) << f.first_top << " " << f.height;
    }
}

TEST_F(SidePanelRules, OrganizerRowsSumTheStagesAndMarkWhoIsDone) {
    // Tournament: Bob's current result is in (points 12 + 15 = 27), the others wait.
    auto rows = coop_organizer_rows(organizer_session("tournament"), "tournament", kShippedPoints);
    // The points are 27, 15 and 9. During the tournament a player is done as soon as the running
    // stage has an entry under their name.
    EXPECT_EQ(names_of(rows), (std::vector<std::string>{"Bob", "Ann", "Cid"}));
    EXPECT_EQ(rows[0].pts, 27);
    EXPECT_TRUE(rows[0].done);
    EXPECT_FALSE(rows[1].done);
    // Time is summed in the same way as points: 101 from the finished stage and 90 from the
    // running one.
    EXPECT_DOUBLE_EQ(rows[0].time, 191.0);

    // An empty current entry counts as done outside "complete", but adds nothing.
    ordered_json session = organizer_session("tournament");
    // This replaces the whole set of current results, so Bob loses his entry and drops back to 12
    // points. Cid's 9 come from the finished stage alone.
    session["current_stage_results"] = {{"Cid", ordered_json::object()}};
    rows = coop_organizer_rows(session, "tournament", kShippedPoints);
    EXPECT_EQ(rows.back().name, "Cid");
    EXPECT_EQ(rows.back().pts, 9);
    EXPECT_TRUE(rows.back().done);

    // Complete: required stages from stage_count when the histories reach it.
    struct Case {
        const char* name;
        ordered_json stage_count;
        // The number of finished stages for Ann, Bob and Cid, in that order.
        std::vector<int> histories;
        std::vector<bool> done;
    };
    // With a stage count of 5 and a longest history of 5, four stages are not enough. With a count
    // of 0 the longest history, 3, sets the mark, so the player with 2 is not done. When nobody
    // has raced, nobody is done.
    for (const Case& c : {Case{"count 5, 5/5/4", 5, {5, 5, 4}, {true, true, false}},
                          Case{"count 0, 3/2", 0, {3, 2, 0}, {true, false, false}},
                          Case{"no history", 5, {0, 0, 0}, {false, false, false}}}) {
        SCOPED_TRACE(c.name);
        ordered_json s = {{"phase", "complete"}, {"stage_count", c.stage_count},
                          {"participants", roster({"Ann", "Bob", "Cid"})}};
        const char* names[] = {"Ann", "Bob", "Cid"};
        for (int p = 0; p < 3; ++p) {
            // An explicit array, so that a player with no stages gets an empty history and not
            // null.
            ordered_json history = ordered_json::array();
            // Equal results in reverse count order keep the roster order.
            for (int i = 0; i < c.histories[p]; ++i) history.push_back(result(20, 0, 0));
            s["all_stage_results"][names[p]] = history;
        }
        rows = coop_organizer_rows(s, "complete", kShippedPoints);
        ASSERT_EQ(rows.size(), 3u);
        // Position 20 earns no points and the times and restarts are all zero, so every row ties
        // and keeps its roster place. That is why the same index fits both the row and the
        // expected flag.
        for (int p = 0; p < 3; ++p) EXPECT_EQ(rows[p].done, c.done[p]) << rows[p].name;
    }
}

TEST_F(SidePanelRules, OrganizerRowsSortByPointsRestartsTimeAndScoreAMissingPositionAs99) {
    // A, B, C and E all have 12 points. A has the shortest time but two restarts, so it falls
    // behind the others with one. B is slower than C and E, which tie completely and keep their
    // roster order.
    ordered_json s = {{"participants", roster({"A", "B", "C", "D", "E"})},
                      {"all_stage_results",
                       {{"A", {result(2, 250, 2), result(20, 0, 0)}},  // 12 pts, 2 restarts
                        {"B", {result(2, 310, 1)}},
                        {"C", {result(2, 300, 1)}},
                        {"D", {{{"time", 5}}}},  // no position: 99, no points
                        {"E", {result(2, 300, 1)}}}}};
    const auto rows = coop_organizer_rows(s, "tournament", kShippedPoints);
    EXPECT_EQ(names_of(rows), (std::vector<std::string>{"C", "E", "B", "A", "D"}));
    EXPECT_EQ(rows.back().pts, 0);
    // Giving place 99 a point of its own shows that a missing position really is looked up as 99:
    // D goes from 0 to 1 point and still stays last.
    const auto with_99 = coop_organizer_rows(s, "tournament", {{2, 12}, {99, 1}});
    EXPECT_EQ(with_99.back().pts, 1);
}

TEST_F(SidePanelRules, ParticipantRowsKeepTheReceivedOrderAndMarkTheLocalPlayerDoneOnceRaced) {
    // "Last" has the most points but stands at the end, so sorting the rows again would show up.
    // "Me" is stored as not done and with its points as text, to test both the override and the
    // number reading.
    const ordered_json s = {{"role", "participant"},
                            {"participant_name", "Me"},
                            {"last_standings",
                             {{{"p", "Lead"}, {"pts", 30}, {"done", true}},
                              {{"p", "Me"}, {"pts", "12"}, {"t", 99.5}, {"done", false}},
                              {{"p", "Last"}, {"pts", 40}}}}};
    // During set-up the standings are ignored even though the record holds some.
    EXPECT_TRUE(coop_participant_rows(s, "setup").empty());
    // In these two phases the local player's own race is over, so the row is marked done whatever
    // the received flag says.
    for (const char* phase : {"awaiting_next", "complete"}) {
        const auto rows = coop_participant_rows(s, phase);
        EXPECT_EQ(names_of(rows), (std::vector<std::string>{"Lead", "Me", "Last"}));
        EXPECT_TRUE(rows[1].done) << phase;
        EXPECT_EQ(rows[1].pts, 12);
    }
    // While racing, the received flags count as they are, and a row without a flag is not done.
    const auto racing = coop_participant_rows(s, "racing");
    EXPECT_TRUE(racing[0].done);
    EXPECT_FALSE(racing[1].done);
    EXPECT_FALSE(racing[2].done);
}

TEST_F(SidePanelRules, CrossesGoOnParticipantsOfAnUnfinishedOrganizerSessionOnly) {
    struct Case {
        const char* name;
        ordered_json session;
        const char* role;
        const char* phase;
        std::vector<std::string> crossed;
    };
    ordered_json text_roster = organizer_session("tournament");
    // Roster entries may be bare texts or objects, and both forms can be mixed in one list. Cid,
    // stored as a text, still gets a cross; only the first entry goes without.
    text_roster["participants"] = ordered_json::array({"Ann", {{"nickname", "Bob"}}, "Cid"});
    ordered_json no_role = organizer_session("setup");
    no_role.erase("role");
    const Case cases[] = {
        {"tournament", organizer_session("tournament"), "organizer", "tournament", {"Bob", "Cid"}},
        {"set-up", organizer_session("setup"), "organizer", "setup", {"Bob", "Cid"}},
        {"a record without a role is the organizer's", no_role, "", "setup", {"Bob", "Cid"}},
        // A finished session keeps everyone.
        {"complete", organizer_session("complete"), "organizer", "complete", {}},
        // The organizer's own entry stored as a bare text still has no cross.
        {"text-form first entry", text_roster, "organizer", "tournament", {"Bob", "Cid"}},
        {"participant", {{"role", "participant"}, {"phase", "racing"}, {"last_standings", {{{"p", "A"}}, {{"p", "B"}}}}},
         "participant", "racing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CoopStageTable table = table_of(c.session, c.role, c.phase);
        EXPECT_EQ(crossed(table), c.crossed);
        // Each cross in the table must give exactly one clickable box, and a table without crosses
        // none.
        EXPECT_EQ(coop_stage_drawing(table, 390, kRoomForAll).hit_boxes.size(), c.crossed.size());
    }
    // The rule on its own, without a record: an empty role counts as the organizer, a participant
    // is refused in any case shown here, and so is the organizer once the session is complete.
    EXPECT_FALSE(may_exclude_participants("participant", "racing"));
    EXPECT_FALSE(may_exclude_participants("organizer", "complete"));
    EXPECT_TRUE(may_exclude_participants("", "tournament"));
}

TEST_F(SidePanelRules, TheCoopCrossAt390SpansItsPinnedBoxAndTakesClicksOnItsEdges) {
    const CoopStageTable table = table_of(organizer_session("tournament"), "organizer", "tournament");
    const CanvasDrawing d = coop_stage_drawing(table, 390, kRoomForAll);
    ASSERT_EQ(table.rows[0].name, "Bob");  // first row, with a cross (Ann is the organizer)
    ASSERT_FALSE(d.hit_boxes.empty());
    // The box is 18 pixels square and ends 6 before the right edge: 390 - 6 - 18 = 366. It is
    // centred in the 34-pixel row step: 28 + (34 - 18) / 2 = 36. It carries the nickname, so a
    // click leads to a player without knowing the row.
    EXPECT_EQ(d.hit_boxes[0], (quelvar::ui::tournament::CanvasHitBox{366, 36, 384, 54, "Bob"}));
    const auto r = rects(d);
    EXPECT_EQ(r[0], (CanvasRect{0, 0, 390, 28, std::string(theme::PANEL_ALT)}));
    EXPECT_EQ(r[1], (CanvasRect{0, 28, 390, 60, std::string(theme::PANEL)}));
    // The red square has the same corners as the hit box, so what is seen is what can be clicked.
    // It comes right after its own row's fill; Ann's row has no square, so the next rectangle
    // after hers is Cid's fill.
    EXPECT_EQ(r[2], (CanvasRect{366, 36, 384, 54, std::string(theme::BTN_RED)}));
    EXPECT_EQ(r[3], (CanvasRect{0, 62, 390, 94, std::string(theme::ROW_ALT)}));
    const CanvasText* glyph = find_text(d, QStringLiteral("\u2715"));
    ASSERT_NE(glyph, nullptr);
    EXPECT_DOUBLE_EQ(glyph->x, 375);
    EXPECT_DOUBLE_EQ(glyph->y, 45);
    EXPECT_EQ(glyph->color, theme::DANGER_GLYPH);
    // Header labels at y 14: name at 6, points at (210 + 288) / 2, status at (288 + 390) / 2.
    const auto t = texts(d);
    EXPECT_DOUBLE_EQ(t[0].x, 6);
    EXPECT_DOUBLE_EQ(t[1].x, 249);
    EXPECT_DOUBLE_EQ(t[2].x, 339);
    EXPECT_DOUBLE_EQ(t[2].y, 14);
    // The check mark belongs to Bob, who is done, and the lone ellipsis to a player still waiting.
    // A shortened name also ends in an ellipsis but is not found here, because the whole text must
    // match.
    EXPECT_EQ(find_text(d, QStringLiteral("\u2713"))->color, theme::SUCCESS_TEXT);
    EXPECT_EQ(find_text(d, QStringLiteral("\u2713"))->y, 45);
    EXPECT_EQ(find_text(d, QStringLiteral("\u2026"))->color, theme::MUTED_TEXT);

    // Both corners belong to the box, and one pixel further right is already outside.
    EXPECT_EQ(hit_nickname(d.hit_boxes, 366, 36), "Bob");
    EXPECT_EQ(hit_nickname(d.hit_boxes, 384, 54), "Bob");
    EXPECT_EQ(hit_nickname(d.hit_boxes, 385, 45), std::nullopt);
    // The second row is the organizer's own, without a cross; the third row's spans 104 to 122.
    EXPECT_EQ(hit_nickname(d.hit_boxes, 375, 80), std::nullopt);
    EXPECT_EQ(hit_nickname(d.hit_boxes, 375, 104), "Cid");
    // A click in Bob's row but below his box selects nobody: only the cross is clickable, not the
    // row.
    EXPECT_EQ(hit_nickname(d.hit_boxes, 375, 60), std::nullopt);
}

TEST_F(SidePanelRules, TheCoopTableDrawsNothingWithoutARecordAndAHeaderForAnEmptyRoster) {
    EXPECT_TRUE(coop_stage_drawing(table_of(nullptr, "", "setup"), 390, kRoomForAll).items.empty());
    EXPECT_TRUE(coop_stage_drawing(table_of("not a record", "", "setup"), 390, kRoomForAll).items.empty());
    const CanvasDrawing header_only = coop_stage_drawing(table_of(ordered_json::object(), "", "setup"), 390, kRoomForAll);
    // Four items are the header band and its three captions.
    EXPECT_EQ(header_only.items.size(), 4u);
    const ordered_json setup_participant = {{"role", "participant"}, {"last_standings", {{{"p", "A"}}}}};
    EXPECT_EQ(coop_stage_drawing(table_of(setup_participant, "participant", "setup"), 390, kRoomForAll).items.size(), 4u);

    // A nickname wider than the name column is cut to fit int(390 * 0.54) - 12 = 198 pixels.
    ordered_json wide = organizer_session("tournament");
    // Only the roster entry is renamed; the results stay under "Bob". The long name therefore has
    // no results, but its row is still drawn.
    wide["participants"][1]["nickname"] = std::string(30, 'M');
    const CanvasDrawing d = coop_stage_drawing(table_of(wide, "organizer", "tournament"), 390, kRoomForAll);
    // Without this flag the loop would pass even if the long name were never drawn.
    bool found = false;
    for (const CanvasText& t : texts(d)) {
        if (!t.text.startsWith("MMM")) continue;
        found = true;
        EXPECT_TRUE(t.text.endsWith(QChar(0x2026)));
        EXPECT_LE(quelvar::ui::canvas_font_metrics(t.font)->horizontalAdvance(t.text), 198);
    }
    EXPECT_TRUE(found);
}

TEST_F(SidePanelRules, TablesGrowWithTheTableScale) {
    // Only the third factor, the one for tables, changes. The header, row step and cross grow from
    // 28, 34 and 18 to 42, 51 and 27, while the canvas width and the 6-pixel margin at the right
    // stay as they were.
    theme::set_scale(1.0, 1.0, 1.5);
    const CanvasDrawing d = coop_stage_drawing(table_of(organizer_session("tournament"), "organizer", "tournament"), 390, kRoomForAll);
    // h = 42, r = 51, c = 27: the first cross at int(390 - 6 - 27) = 357, int(42 + 12) = 54.
    EXPECT_EQ(d.hit_boxes[0], (quelvar::ui::tournament::CanvasHitBox{357, 54, 384, 81, "Bob"}));
    // The row ends at 42 + 51 - 2 = 91: the gap between rows stays two pixels and does not grow
    // with the scale.
    EXPECT_EQ(rects(d)[1], (CanvasRect{0, 42, 390, 91, std::string(theme::PANEL)}));
}

}  // namespace side_panel_rules_test
