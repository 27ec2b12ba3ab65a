// Bridge lessons graded over scripted outside checks, the stored-or-fresh choice and the lit
// stars of every kind of lesson.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/modes/academy/bridge_result.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

// With awards left at 0 the key is omitted, which gives the shape of a completion check instead of
// a star rule.
ordered_json score_rule(int score, int awards = 0) {
    ordered_json rule = {{"type", "tournament_score_at_least"}, {"score", score}};
    if (awards > 0) rule["awards_stars"] = awards;
    return rule;
}

// Tournament checks met for the listed scores.
academy::BridgeChecks met_for(std::set<int> scores) {
    academy::BridgeChecks checks;
    // The set is captured by value because the callback outlives this function's parameter. The
    // rule must have a score: reading a missing key from a const json object is not allowed, so
    // rules of other kinds must not get here.
    checks.tournament_meets = [scores](const ordered_json& rule) { return scores.count(rule["score"].get<int>()) != 0; };
    // A fixed time lets finished_at be compared exactly.
    checks.now = "2026-12-19 08:00:00";
    return checks;
}

// The padded, capitalised lesson type means that tests built on this helper also rely on the type
// being normalised.
ordered_json bridge(ordered_json goal) {
    ordered_json lesson = {{"lesson_id", "lesson_09"}, {"lesson_type", " Tournament_Bridge "},
                           {"star_rules", {score_rule(20, 1), score_rule(30, 2), score_rule(45, 3)}}};
    // A null goal leaves completion_check out altogether instead of storing a null.
    if (!goal.is_null()) lesson["completion_check"] = goal;
    return lesson;
}

TEST(AcademyBridgeResult, Matrix) {
    // The met column lists the scores that count as reached. Reaching 45 alone completes the
    // lesson with three stars even though the goal at 10 is not met, while 20 and 30 without the
    // goal give nothing. Combinator names are trimmed and compared without case. An all_of without
    // a usable rule is false, not true for lack of a counterexample, and an empty any_of is false
    // too.
    const struct { const char* name; ordered_json goal; std::set<int> met; bool done; int stars; } cases[] = {
        {"goal and the 2-star rule", score_rule(10), {10, 20, 30}, true, 2},
        {"3-star rule without the goal", score_rule(10), {45}, true, 3},
        {"1 and 2 without the goal", score_rule(10), {20, 30}, false, 0},
        {"no goal rule at all", nullptr, {20, 30}, false, 0},
        {"race kind as the goal", {{"type", "position_at_most"}, {"value", 1}}, {20, 30}, false, 0},
        {"capitalised combinator", {{"type", " ALL_OF "}, {"rules", {score_rule(10)}}}, {10, 20}, true, 1},
        {"all_of of non-records", {{"type", "all_of"}, {"rules", {1, "x"}}}, {20}, false, 0},
        {"any_of of nothing", {{"type", "any_of"}, {"rules", ordered_json::array()}}, {20}, false, 0},
    };
    for (const auto& c : cases) {
        const ordered_json r = academy::evaluate_academy_external_lesson_result(bridge(c.goal), true, met_for(c.met));
        EXPECT_EQ(r["goal_completed"], c.done) << c.name;
        EXPECT_EQ(r["star_count"], c.stars) << c.name;
        // Stars light up to the count, not rule by rule. With {45} met the count is 3, so all
        // three are lit although the rules for 20 and 30 are not met themselves.
        const std::vector<bool> lit = {c.done && c.stars >= 1, c.done && c.stars >= 2, c.done && c.stars >= 3};
        EXPECT_EQ(r["star_rule_statuses"], ordered_json(lit)) << c.name;
        EXPECT_EQ(r["server_unavailable"], false) << c.name;
    }
    // Without star rules the goal can still be completed, but it earns no star by itself.
    ordered_json no_stars = bridge(score_rule(10));
    no_stars["star_rules"] = ordered_json::array();
    const ordered_json r = academy::evaluate_academy_external_lesson_result(no_stars, true, met_for({10}));
    EXPECT_EQ(r["goal_completed"], true);
    EXPECT_EQ(r["star_count"], 0);
}

TEST(AcademyBridgeResult, LockedDeferredAndBestTournament) {
    // The goal and the three-star rule are both met here, so the zeros below come from the lock
    // alone.
    const ordered_json locked = academy::evaluate_academy_external_lesson_result(bridge(score_rule(10)), false, met_for({10, 45}));
    // ordered_json compares objects with their key order, so this pins the order of the fields as
    // well as their values.
    EXPECT_EQ(locked, ordered_json({{"reason", "EXTERNAL_PROGRESS"}, {"goal_completed", false}, {"star_count", 0},
                                    {"star_rule_statuses", {false, false, false}}, {"server_unavailable", false},
                                    {"lookup_deferred", false}, {"finished_at", "2026-12-19 08:00:00"}}));
    // The default carries no time; the evaluation above added finished_at from the checks.
    EXPECT_FALSE(academy::academy_locked_bridge_default().contains("finished_at"));

    // Only the star rules' lookups count as deferred.
    academy::BridgeChecks checks;
    int calls = 0;
    // Only the first call defers. The id comes in trimmed, although the lesson below stores it
    // with blanks.
    checks.competition_meets = [&calls](const ordered_json&, const std::string& lesson_id) {
        EXPECT_EQ(lesson_id, "lesson_10");
        return academy::ExternalCheckAnswer{false, ++calls == 1};
    };
    // The same rule serves as goal and as star rule, so the callback is asked for both. The goal
    // takes the deferred first call and the star rule gets a plain false, hence lookup_deferred is
    // false.
    const ordered_json accepted = {{"type", "accepted_result_exists"}};
    const ordered_json competition = {{"lesson_id", " lesson_10 "}, {"lesson_type", "competition_bridge"},
                                      {"completion_check", accepted}, {"star_rules", {accepted}}};
    EXPECT_EQ(academy::evaluate_academy_external_lesson_result(competition, true, checks)["lookup_deferred"], false);
    calls = 1;
    // Now the star rule's lookup defers as well, and the result must say so.
    checks.competition_meets = [](const ordered_json&, const std::string&) { return academy::ExternalCheckAnswer{false, true}; };
    EXPECT_EQ(academy::evaluate_academy_external_lesson_result(competition, true, checks)["lookup_deferred"], true);

    academy::BridgeChecks with_best = met_for({10, 20});
    with_best.best_tournament = [](const ordered_json&) -> std::optional<ordered_json> {
        // Score, mode and preset are copied into the result for display. The empty finished_at
        // must not produce a tournament_finished_at key.
        return ordered_json{{"score", 24}, {"mode_id", "joker"}, {"preset_id", "pro"}, {"finished_at", ""}};
    };
    const ordered_json shown = academy::evaluate_academy_external_lesson_result(bridge(score_rule(10)), true, with_best);
    EXPECT_EQ(shown["score"], 24);
    EXPECT_EQ(shown["mode_id"], "joker");
    EXPECT_FALSE(shown.contains("tournament_finished_at"));
    // With no best tournament the score key is absent, not zero or null.
    with_best.best_tournament = [](const ordered_json&) -> std::optional<ordered_json> { return std::nullopt; };
    EXPECT_FALSE(academy::evaluate_academy_external_lesson_result(bridge(score_rule(10)), true, with_best).contains("score"));
    // A lesson that is not an object gives an empty object, so readers cannot count on the usual
    // fields being there.
    EXPECT_EQ(academy::evaluate_academy_external_lesson_result("x", true, with_best), ordered_json::object());
}

// The fresh result replaces the stored one when it has more stars, or as many stars and a goal
// that the stored one lacks. A full tie keeps the stored result.
TEST(AcademyBridgeResult, StoredOrFresh) {
    // Two stars without the goal lets the rows vary one thing at a time: fresh 1 star loses, 3
    // wins, and 2 wins once its goal is completed.
    const ordered_json stored2 = {{"star_count", 2}, {"goal_completed", false}, {"tag", "stored"}};
    const struct { ordered_json stored, fresh; const char* want; } cases[] = {
        {stored2, {{"star_count", 1}, {"tag", "fresh"}}, "stored"},
        {stored2, {{"star_count", 3}, {"tag", "fresh"}}, "fresh"},
        {stored2, {{"star_count", 2}, {"goal_completed", true}, {"tag", "fresh"}}, "fresh"},
        {{{"star_count", 2}, {"goal_completed", true}, {"tag", "stored"}}, {{"star_count", 2}, {"goal_completed", true}, {"tag", "fresh"}}, "stored"},
        {ordered_json::object(), {{"tag", "fresh"}}, "fresh"},
        {nullptr, {{"tag", "fresh"}}, "fresh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::choose_academy_effective_bridge_result(c.stored, c.fresh)["tag"], c.want) << c.stored.dump();
    }
}

TEST(AcademyBridgeResult, StarStatuses) {
    const ordered_json race = {{"lesson_type", "academy_race"}};
    // A graded race result is read from its star count: 2 lights the first two of three. The empty
    // last argument shows that a race needs no bridge callback.
    EXPECT_EQ(academy::get_academy_star_rule_statuses(race, {{"goal_completed", true}, {"star_count", 2}}, {}),
              (std::vector<bool>{true, true, false}));
    // Not yet graded: the default race rules grade a win to three stars.
    EXPECT_EQ(academy::get_academy_star_rule_statuses(race, {{"reason", "WIN (GAP)"}, {"position", 1}}, {}),
              (std::vector<bool>{true, true, true}));
    // Wraps a result in a callback. Bridge lessons take their stars from it, which is why the
    // result argument in the calls below is null.
    const auto effective = [](ordered_json r) { return [r] { return r; }; };
    // Given statuses are returned as they stand: two entries stay two, though the lesson has three
    // star rules.
    EXPECT_EQ(academy::get_academy_star_rule_statuses(bridge(nullptr), nullptr,
                                                      effective({{"star_rule_statuses", {true, false}}})),
              (std::vector<bool>{true, false}));
    // Without statuses they are worked out from the count, so one star gives true, false, false.
    EXPECT_EQ(academy::get_academy_star_rule_statuses(bridge(nullptr), nullptr, effective({{"star_count", 1}})),
              (std::vector<bool>{true, false, false}));
}

}  // namespace
