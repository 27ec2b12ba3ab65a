// The tournament side of the bridge checks and the completion-check dispatch.
#include <gtest/gtest.h>

#include "services/modes/academy/bridge_checks.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

// An input that is not an object, here "x", gives the defaults: required score 0 and null for
// mode, preset and rank. The rows then cover normalisation, a nested completion_check, and values
// that cannot be used.
TEST(AcademyBridgeChecks, Requirements) {
    // Row two pins the normalisation: "20" becomes the number 20, the mode is trimmed but keeps
    // its capital, the preset is trimmed and lower-cased, and " Amateur " becomes rank 1. In row
    // three the nested check wins over the outer score, so 30 is wanted and not 99, and a numeric
    // rank of 1 is not taken as a rank name. In the last row "master" yields no rank and a blank
    // mode counts as none.
    const struct { ordered_json input; ordered_json want; } cases[] = {
        {"x", {{"required_score", 0}, {"required_mode", nullptr}, {"required_preset", nullptr}, {"min_preset_rank", nullptr}}},
        {{{"score", "20"}, {"mode_id", " Joker "}, {"preset_id", " PRO "}, {"min_preset_rank", " Amateur "}},
         {{"required_score", 20}, {"required_mode", "Joker"}, {"required_preset", "pro"}, {"min_preset_rank", 1}}},
        {{{"completion_check", {{"value", 30}, {"min_preset_rank", 1}}}, {"score", 99}},
         {{"required_score", 30}, {"required_mode", nullptr}, {"required_preset", nullptr}, {"min_preset_rank", nullptr}}},
        {{{"min_preset_rank", "master"}, {"mode_id", "  "}},
         {{"required_score", 0}, {"required_mode", nullptr}, {"required_preset", nullptr}, {"min_preset_rank", nullptr}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::extract_tournament_bridge_requirements(c.input), c.want) << c.input.dump();
    }
}

// The best tournament result is compared with the required score inclusively: 20 meets a required
// 20 and 19 does not.
TEST(AcademyBridgeChecks, BestTournamentAgainstTheScore) {
    const ordered_json check = {{"type", "tournament_score_at_least"}, {"score", 20}};
    const academy::TournamentCheck met =
        academy::tournament_result_meets_check(check, {{"score", 24}, {"preset_id", "pro"}, {"mode_id", "joker"}});
    EXPECT_TRUE(met.met);
    EXPECT_EQ(met.log_line, "Tournament bridge satisfied in preset=pro, mode=joker, score=24 (required=20)");
    // A result that lacks preset and mode can still meet the check; the log line then prints None
    // in both places.
    EXPECT_EQ(academy::tournament_result_meets_check(check, {{"score", 20}}).log_line,
              "Tournament bridge satisfied in preset=None, mode=None, score=20 (required=20)");
    EXPECT_FALSE(academy::tournament_result_meets_check(check, {{"score", 19}}).met);
    EXPECT_FALSE(academy::tournament_result_meets_check(check, nullptr).met);
    // A malformed check must be refused before scores are compared. Its extracted required score
    // would be 0, as the Requirements test shows for "x", and 99 would pass that.
    EXPECT_FALSE(academy::tournament_result_meets_check("x", {{"score", 99}}).met);
}

// The type in completion_check picks the callback. It is trimmed but compared with case, so
// "Tournament_Score_At_Least" reaches neither callback and the answer is false.
TEST(AcademyBridgeChecks, DispatchByType) {
    // Both callbacks write their name here and return true, so a false answer with an empty string
    // proves that neither was asked.
    std::string asked;
    const auto tournament = [&asked](const ordered_json&) { asked = "tournament"; return true; };
    const auto competition = [&asked](const ordered_json&, const std::string& id) { asked = "competition " + id; return true; };
    const struct { ordered_json lesson; bool want; const char* asked; } cases[] = {
        {{{"completion_check", {{"type", " tournament_score_at_least "}}}}, true, "tournament"},
        {{{"lesson_id", " l10 "}, {"completion_check", {{"type", "accepted_result_exists"}}}}, true, "competition l10"},
        {{{"completion_check", {{"type", "Tournament_Score_At_Least"}}}}, false, ""},
        {{{"completion_check", "x"}}, false, ""},
        {"not a lesson", false, ""},
    };
    for (const auto& c : cases) {
        // Without this reset a row that expects no call would still see the name left by the row
        // before it.
        asked.clear();
        EXPECT_EQ(academy::is_academy_lesson_completion_check_satisfied(c.lesson, tournament, competition), c.want)
            << c.lesson.dump();
        EXPECT_EQ(asked, c.asked) << c.lesson.dump();
    }
}

}  // namespace
