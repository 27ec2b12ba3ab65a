// Where a tournament bridge lesson's Start button sends the player: the required spin mode, the
// next star rule and the preset to play it on.
#include <gtest/gtest.h>

#include "services/modes/academy/bridge_next_step.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

// The mode is trimmed but compared with case, so "  joker " is accepted and "Joker" is not. An
// unknown mode such as "double" and a missing check both give no mode.
TEST(AcademyBridgeNextStep, RequiredSpinMode) {
    const struct { ordered_json check; std::optional<std::string> want; } cases[] = {
        {{{"mode_id", "joker"}}, "joker"}, {{{"mode_id", "  joker "}}, "joker"}, {{{"mode_id", "Joker"}}, std::nullopt},
        {{{"mode_id", "double"}}, std::nullopt}, {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::get_academy_bridge_mode_id({{"completion_check", c.check}}), c.want) << c.check.dump();
    }
    // A lesson that is not an object gives no mode instead of an error.
    EXPECT_EQ(academy::get_academy_bridge_mode_id("x"), std::nullopt);
}

TEST(AcademyBridgeNextStep, NextRuleAndPreset) {
    // The awards stand out of order, 3, 1, 2, 2, so the choice cannot rest on list position. The
    // rule without awards_stars must not be picked.
    const ordered_json lesson = {{"star_rules", {{{"type", "t"}, {"score", 45}, {"awards_stars", 3}},
                                                 {{"type", "t"}, {"score", 20}, {"awards_stars", 1}, {"min_preset_rank", " PRO "}},
                                                 {{"type", "t"}, {"score", 30}, {"awards_stars", 2}, {"preset_id", "master"}},
                                                 {{"type", "t"}, {"score", 31}, {"awards_stars", 2}},
                                                 {{"type", "no_awards"}}}}};
    // The next rule is the one with the lowest award above the current stars. From 0 that is award
    // 1 at score 20, though the award 3 rule comes first in the list.
    EXPECT_EQ(academy::get_academy_bridge_next_star_rule(lesson, 0)["score"], 20);
    EXPECT_EQ(academy::get_academy_bridge_next_star_rule(lesson, "1")["score"], 30);  // first of the equal awards
    EXPECT_EQ(academy::get_academy_bridge_next_star_rule(lesson, 2)["score"], 45);
    // No rule awards more than three stars, so the result is an empty object and not null.
    EXPECT_EQ(academy::get_academy_bridge_next_star_rule(lesson, 3), ordered_json::object());
    // Star counts may arrive as text: "1" above is read as 1, while text that is no number counts
    // as 0.
    EXPECT_EQ(academy::get_academy_bridge_next_star_rule(lesson, "lots")["score"], 20);

    // The rule names no preset_id, so its minimum rank " PRO " supplies the preset, trimmed and
    // lower-cased.
    EXPECT_EQ(academy::get_academy_bridge_next_step(lesson, 0)["preset_id"], "pro");
    // The rule picked here asks for "master", which is not taken over; the step falls back to
    // amateur.
    EXPECT_EQ(academy::get_academy_bridge_next_step(lesson, 1)["preset_id"], "amateur");
    const ordered_json none = academy::get_academy_bridge_next_step(lesson, 3);
    // With no star left to earn, the step is still complete: the same fallback preset and an empty
    // rule.
    EXPECT_EQ(none, ordered_json({{"mode", "tournament"}, {"preset_id", "amateur"}, {"rule", ordered_json::object()}}));
}

}  // namespace
