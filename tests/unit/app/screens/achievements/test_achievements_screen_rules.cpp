// The achievements screen's refresh decisions, by tables: tile colours, stored star counts as the
// screen reads them, the tier rows' check marks, the view's visibility rules and the timing
// throttle.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/screens/achievements/achievements_screen_rules.h"
#include "ui/foundation/theme.h"

namespace test_achievements_screen_rules {

namespace rules = quelvar::app::achievements_screen;
namespace theme = quelvar::ui::theme;
using nlohmann::ordered_json;

TEST(AchievementsScreenRules, TileColourByCompletionAndSelection) {
    struct Case {
        bool complete, active;
        std::string_view colour;
    };
    for (const Case& c : std::vector<Case>{{true, true, theme::ROW_GOLD_ACTIVE},
                                           {true, false, theme::ROW_GOLD},
                                           {false, true, theme::ROW_SUBSCRIBER},
                                           {false, false, theme::ROW_NORMAL}}) {
        EXPECT_EQ(rules::tile_color(c.complete, c.active), c.colour) << c.complete << c.active;
    }
}

TEST(AchievementsScreenRules, StarCountsAreLimitedAndMissingOnesCountNothing) {
    const ordered_json counts = {{"five", 5}, {"minus", -1}, {"two", 2}, {"text", "2"}, {"empty", ""},
                                 {"none", nullptr}, {"words", "many"}, {"real", 2.9}};
    struct Case {
        const char* id;
        int stars;
    };
    for (const Case& c : std::vector<Case>{{"five", 3}, {"minus", 0}, {"two", 2}, {"text", 2}, {"empty", 0},
                                           {"none", 0}, {"words", 0}, {"real", 2}, {"missing", 0}}) {
        EXPECT_EQ(rules::star_count_of(counts, c.id), c.stars) << c.id;
    }
    EXPECT_EQ(rules::star_count_of(nullptr, "two"), 0);
}

TEST(AchievementsScreenRules, MetTiersAreCheckedAndSubdued) {
    const std::string check = "\u2713";
    const std::string text(theme::TEXT), subtle(theme::SUBTLE_TEXT);
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        int stars;
        std::array<std::string, 3> shown, checks, colours;
    };
    const std::vector<Case> cases = {
        {"none met", {"a", "b", "c"}, 0, {"a", "b", "c"}, {"", "", ""}, {text, text, text}},
        {"two met", {"a", "b", "c"}, 2, {"a", "b", "c"}, {check, check, ""}, {subtle, subtle, text}},
        {"all met", {"a", "b", "c"}, 3, {"a", "b", "c"}, {check, check, check}, {subtle, subtle, subtle}},
        {"one text", {"only"}, 0, {"only", "", ""}, {"", "", ""}, {text, text, text}},
        {"four texts", {"a", "b", "c", "d"}, 1, {"a", "b", "c"}, {check, "", ""}, {subtle, text, text}},
        {"no texts", {}, 0, {"", "", ""}, {"", "", ""}, {text, text, text}},
    };
    for (const Case& c : cases) {
        const auto rows = rules::tier_rows(c.texts, c.stars);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].text, c.shown[i]) << c.name << " tier " << i + 1;
            EXPECT_EQ(rows[i].check, c.checks[i]) << c.name << " tier " << i + 1;
            EXPECT_EQ(rows[i].text_colour, c.colours[i]) << c.name << " tier " << i + 1;
        }
    }
}

TEST(AchievementsScreenRules, TheViewSelectsOneTileAndShowsGoToOnlyBelowThreeStars) {
    const std::vector<rules::TileInputs> tiles = {{"a", "A", 3}, {"b", "B", 5}, {"c", "C", 1}, {"", "", 0}};
    struct Case {
        const char* name;
        std::string selected;
        int stars;
        std::string target, progress;
        std::vector<std::string_view> fills;
        std::string title_text_tile;  // the tile whose title is bright
        bool go_to, progress_shown;
    };
    const std::vector<Case> cases = {
        {"complete selected", "a", 3, "tournament", "",
         {theme::ROW_GOLD_ACTIVE, theme::ROW_GOLD, theme::ROW_NORMAL, theme::ROW_NORMAL}, "a", false, false},
        {"over-full selected", "b", 5, "tournament", "",
         {theme::ROW_GOLD, theme::ROW_GOLD_ACTIVE, theme::ROW_NORMAL, theme::ROW_NORMAL}, "b", false, false},
        {"incomplete selected", "c", 1, "knockout", "Current progress: 7",
         {theme::ROW_GOLD, theme::ROW_GOLD, theme::ROW_SUBSCRIBER, theme::ROW_NORMAL}, "c", true, true},
        {"no target", "c", 1, "", "", {theme::ROW_GOLD, theme::ROW_GOLD, theme::ROW_SUBSCRIBER, theme::ROW_NORMAL},
         "c", false, false},
        // Nothing selected: not even the tile without an id.
        {"none selected", "", 0, "", "", {theme::ROW_GOLD, theme::ROW_GOLD, theme::ROW_NORMAL, theme::ROW_NORMAL}, "",
         false, false},
    };
    for (const Case& c : cases) {
        rules::DetailInputs detail;
        detail.selected_id = c.selected;
        detail.stars = c.stars;
        detail.target_mode = c.target;
        detail.progress_text = c.progress;
        const rules::AchievementsView view = rules::achievements_view(tiles, detail);
        ASSERT_EQ(view.tiles.size(), tiles.size()) << c.name;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(view.tiles[i].fill, c.fills[i]) << c.name << " tile " << i;
            const bool bright = !tiles[i].id.empty() && tiles[i].id == c.title_text_tile;
            EXPECT_EQ(view.tiles[i].title_colour, bright ? theme::TEXT : theme::MUTED_TEXT) << c.name << " tile " << i;
            EXPECT_EQ(view.tiles[i].stars, std::min(tiles[i].stars, 3)) << c.name << " tile " << i;
        }
        EXPECT_EQ(view.go_to_visible, c.go_to) << c.name;
        EXPECT_EQ(view.progress_visible, c.progress_shown) << c.name;
        EXPECT_EQ(view.developer_button, c.selected) << c.name;
        for (std::size_t tier = 0; tier < 3; ++tier)
            EXPECT_EQ(view.tiers[tier].check.empty(), static_cast<int>(tier) + 1 > std::min(c.stars, 3)) << c.name;
    }
}

TEST(AchievementsScreenRules, OneTimingLinePerQuarterSecond) {
    using namespace std::chrono_literals;
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    struct Case {
        const char* name;
        std::optional<std::chrono::steady_clock::time_point> last;
        std::chrono::steady_clock::time_point now;
        bool due;
    };
    for (const Case& c : std::vector<Case>{{"first", std::nullopt, t0, true},
                                           {"just after", t0, t0 + 249ms, false},
                                           {"a quarter later", t0, t0 + 250ms, true},
                                           {"much later", t0, t0 + 3s, true}}) {
        EXPECT_EQ(rules::refresh_timing_due(c.last, c.now), c.due) << c.name;
    }
    EXPECT_EQ(rules::refresh_timing_line(37.4), "timing Qt Achievements refresh: elapsed=37ms");
    EXPECT_EQ(rules::refresh_timing_line(0.2), "timing Qt Achievements refresh: elapsed=0ms");
}

}  // namespace test_achievements_screen_rules
