// The knockout screen's standings and history rows and its commentary text.
#include <gtest/gtest.h>

#include <string>

#include "services/modes/knockout/display_rows.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_display_rows_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

std::vector<KnockoutStandingsDisplayRow> standings(const ordered_json& layer, LayerId layer_id) {
    return get_knockout_standings_display_rows(layer, layer_id, shipped_context(), marker);
}

TEST(KnockoutDisplayRows, RecordWithoutStagesShowsTheNewRun) {
    const auto rows = standings(ordered_json::object(), LayerId::silver);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (KnockoutStandingsDisplayRow{"1", "1,000", "10", "<knockout_status_in_progress>",
                                                    "<knockout_finish_target>", "<knockout_tbd>", "<knockout_tbd>",
                                                    true}));
    EXPECT_EQ(rows[2], (KnockoutStandingsDisplayRow{"3", "4,000", "14", "", "<knockout_finish_target>", "", "", false}));
    EXPECT_EQ(standings(ordered_json::object(), LayerId::gold)[2].prize, "40,000");
}

TEST(KnockoutDisplayRows, StageRowsShowFinishesDrawsAndStatuses) {
    const ordered_json layer = parse(R"({"stages": [
        {"stage": 1, "grid": 10, "status": "success", "finish_position": 2,
         "race_package": {"car": {"Name": "Miata"}, "track": {"Name": "Monza"}}},
        {"stage": 2, "grid": 12, "status": "defeat", "finish_position": 0, "race_package": {"car": {"Name": ""}}},
        {"stage": 3, "grid": 14, "status": " In_Progress ", "race_package": {"track": {"Name": "Spa"}}},
        {"stage": null, "grid": null, "status": "paused"},
        {"stage": 5, "status": null, "race_package": {"car": {"Name": "Zonda"}}}]})");
    const auto rows = standings(layer, LayerId::silver);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (KnockoutStandingsDisplayRow{"1", "1,000", "10", "<knockout_status_success>", "P2", "Miata",
                                                    "Monza", false}));
    EXPECT_EQ(rows[1].finish, "<knockout_finish_target>") << "a 0 place is no finish";
    EXPECT_EQ(rows[1].status, "<knockout_status_defeat>");
    EXPECT_EQ(rows[1].car, "");
    EXPECT_EQ(rows[2].car, "<knockout_tbd>");
    EXPECT_EQ(rows[2].track, "Spa");
    EXPECT_TRUE(rows[2].active);
    // A row without a stage number is numbered by its place in the list; an unknown status shows as it is.
    EXPECT_EQ(rows[3].stage, "");
    EXPECT_EQ(rows[3].grid, "");
    EXPECT_EQ(rows[3].prize, "8,000");
    EXPECT_EQ(rows[3].status, "paused");
    EXPECT_EQ(rows[4].status, "");
    EXPECT_EQ(rows[4].car, "Zonda");
}

TEST(KnockoutDisplayRows, HistoryTagsAndDetails) {
    const ordered_json layer = parse(R"({"history_rows": [
        {"result": "cashed", "stage": 4, "amount": 8000},
        {"result": "loss", "stage": 2, "amount": 0},
        {"result": "WIN", "stage": 0, "amount": -5},
        {"result": "draw", "stage": 3}]})");
    const auto rows = get_knockout_history_display_rows(layer, marker);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (KnockoutHistoryDisplayRow{"cashed", "<knockout_history_cashout>",
                                                  "<knockout_stage_label stage=4> | +8,000 cr"}));
    EXPECT_EQ(rows[1], (KnockoutHistoryDisplayRow{"loss", "<knockout_status_defeat>", "<knockout_stage_label stage=2>"}));
    EXPECT_EQ(rows[2], (KnockoutHistoryDisplayRow{"win", "<knockout_history_victory>",
                                                  "<knockout_stage_label stage=1> | +0 cr"}));
}

TEST(KnockoutDisplayRows, CommentOnlyFromARecord) {
    const auto comment = [](ordered_json& entry) { return entry.value("text", std::string("?")); };
    EXPECT_EQ(get_knockout_comment_display_text(parse(R"({"gacha_comment_entry": {"text": "Rain at dusk"}})"), comment),
              "Rain at dusk");
    EXPECT_EQ(get_knockout_comment_display_text(parse(R"({"gacha_comment_entry": "Rain"})"), comment), "");
    EXPECT_EQ(get_knockout_comment_display_text(parse(R"({"gacha_comment_entry": null})"), comment), "");
    EXPECT_EQ(get_knockout_finish_target_text(marker), "<knockout_finish_target>");
}

}  // namespace knockout_display_rows_test
