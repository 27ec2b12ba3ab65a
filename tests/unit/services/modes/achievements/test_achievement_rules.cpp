// Star evaluation, the progress record and its normalizers, the sync core, the notification
// queue's decisions, Go-to targets, menu counts and the statistic updates, by tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/navigation.h"
#include "services/modes/achievements/progress_record.h"
#include "services/modes/achievements/queue.h"
#include "services/modes/achievements/statistics.h"
#include "services/modes/achievements/sync.h"

namespace test_achievement_rules {

namespace ach = quelvar::modes::achievements;
using nlohmann::ordered_json;

// Raw stats go through normalize_local_stats here, so a rule test can name just the stats it
// needs; joker points of -5, for example, reach the rule as 0. The other ProgressView fields keep
// their defaults.
ach::ProgressView view_with(ordered_json stats) {
    ach::ProgressView view;
    view.local_stats = ach::normalize_local_stats(stats);
    return view;
}

TEST(AchievementEvaluation, ThresholdCounts) {
    struct Case {
        ordered_json value;
        ordered_json thresholds;
        int stars;
    };
    // A threshold counts once the value equals it, so 50 earns a star and 49 does not. Order does
    // not matter: 7 against 10, 5, 20 reaches one. Equal thresholds count separately, so 0 against
    // three zeros gives 3, and -1 gives 0 because a negative value is not lifted to 0 first. Five
    // reached thresholds still stop at 3 stars. A value that is no number acts as 0 and therefore
    // reaches a threshold of 0.
    const Case cases[] = {
        {49, {50, 100, 200}, 0},  {50, {50, 100, 200}, 1},     {199, {50, 100, 200}, 2}, {200, {50, 100, 200}, 3},
        {10000, {50, 100, 200}, 3}, {7, {10, 5, 20}, 1},       {0, {0, 0, 0}, 3},        {-1, {0, 0, 0}, 0},
        {7, {"5", "x", 10}, 1},   {100, {1, 2, 3, 4, 5}, 3},  {5, nullptr, 0},          {12.9, {12, 13}, 1},
        {"nope", {0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ach::threshold_star_count(c.value, c.thresholds), c.stars) << c.value << " " << c.thresholds;
    }
}

TEST(AchievementEvaluation, RuleTypes) {
    // These numbers are picked so that each source gives a different star count. The total of 9
    // early wins is deliberately not the sum of the presets, 2 + 3 = 5, which shows whether a rule
    // read the total or the presets.
    const ach::ProgressView view = view_with({{"tournament_points_by_mode", {{"single", 120}, {"joker", -5}}},
                                              {"early_wins_count", 9},
                                              {"early_wins_by_preset", {{"pro", 2}, {"amateur", 3}}},
                                              {"rain_tournament_points_earned", 30}});
    struct Case {
        const char* name;
        ordered_json rule;
        int stars;
    };
    // Two presets sum to 2 + 3 = 5, which reaches 5 but not 6. Naming pro twice adds it twice, 2 +
    // 2 = 4, for one star. With unknown presets or none, the total 9 is used and passes 2 and 5. A
    // mode rule without a spin mode earns nothing. The two rows with a threshold of 0 show that a
    // rule without a known type gives no stars at all, since a progress of 0 would have reached
    // it.
    const Case cases[] = {
        {"mode points, spin mode in capitals", {{"type", "tournament_mode_points_sum"}, {"spin_mode", " SINGLE "}, {"thresholds", {50, 100, 200}}}, 2},
        {"mode points without spin mode", {{"type", "tournament_mode_points_sum"}, {"thresholds", {1, 2, 3}}}, 0},
        {"early wins over two presets", {{"type", "early_wins_count"}, {"presets", {"PRO", "amateur"}}, {"thresholds", {5, 6, 10}}}, 1},
        {"early wins, one preset twice", {{"type", "early_wins_count"}, {"presets", {"pro", "pro"}}, {"thresholds", {4, 5, 6}}}, 1},
        {"early wins, unknown presets use the total", {{"type", "early_wins_count"}, {"presets", {"x"}}, {"thresholds", {2, 5, 10}}}, 2},
        {"early wins without presets", {{"type", "early_wins_count"}, {"thresholds", {2, 5, 10}}}, 2},
        {"rain", {{"type", " Tournament_Rain_Points_Sum "}, {"thresholds", {25, 50, 100}}}, 1},
        {"unknown type", {{"type", "mystery"}, {"thresholds", {0}}}, 0},
        {"no type", {{"thresholds", {0}}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ach::evaluate_achievement_star_count(c.rule, view), c.stars) << c.name;
}

TEST(AchievementEvaluation, GraduationThresholdsAndStars) {
    struct Case {
        std::int64_t n;
        ordered_json fractions;
        std::pair<std::int64_t, std::int64_t> expected;
    };
    // The second threshold stays above the first whenever there are lessons: fractions 0.9 and 0.1
    // of 9 give 8, and the second is lifted to 9. A single lesson gives 1 and 2, so lessons alone
    // cannot earn the second star there. A missing or null fraction falls back to the default for
    // its place, which is why 0.5 alone still leaves 6 as the second threshold, and the text "0.3"
    // is read as a number.
    const Case cases[] = {
        {9, nullptr, {3, 6}},        {10, nullptr, {3, 7}},       {5, nullptr, {2, 4}},   {4, nullptr, {1, 3}},
        {3, nullptr, {1, 2}},        {1, nullptr, {1, 2}},        {0, nullptr, {0, 0}},   {9, {0.5}, {5, 6}},
        {9, {0.9, 0.1}, {8, 9}},     {9, {"0.3", nullptr}, {3, 6}},
    };
    for (const Case& c : cases) {
        ordered_json rule = ordered_json::object();
        // A null in the table leaves the key out altogether, so those rows exercise the default
        // fractions rather than a stored null.
        if (!c.fractions.is_null()) rule["tier_fractions"] = c.fractions;
        EXPECT_EQ(ach::graduation_tier_thresholds(rule, c.n), c.expected) << c.n << " " << c.fractions;
    }
    const ordered_json rule = {{"type", "academy_graduation_progress"}};
    struct Stars {
        std::int64_t completed;
        bool diploma;
        int stars;
    };
    // With 9 lessons the thresholds are 3 and 6. Completing all 9 still gives 2 stars, because the
    // third star depends on the diploma, and the diploma gives 3 even with no lesson counted.
    for (const Stars& s : {Stars{2, false, 0}, Stars{3, false, 1}, Stars{6, false, 2}, Stars{9, false, 2}, Stars{0, true, 3}}) {
        ach::ProgressView view;
        view.graduation_lesson_count = 9;
        view.graduation_completed_count = s.completed;
        view.diploma_received = s.diploma;
        EXPECT_EQ(ach::evaluate_achievement_star_count(rule, view), s.stars) << s.completed;
    }
    ach::ProgressView none;
    EXPECT_EQ(ach::evaluate_achievement_star_count(rule, none), 2) << "no lessons: both thresholds are 0";
}

TEST(AchievementEvaluation, CreditMeasuresAndSelectedLessons) {
    const ordered_json silver = {{"balance", 120000}}, gold = {{"balance", 300000}};
    // The gold balance is the measure only when both flags are set; if either is off, the silver
    // one is used. The two balances are not added, or the first line would give 420000.
    EXPECT_EQ(ach::credit_measure(silver, gold, true, true), 300000);
    EXPECT_EQ(ach::credit_measure(silver, gold, false, true), 120000);
    EXPECT_EQ(ach::credit_measure(silver, gold, true, false), 120000);
    // A negative balance measures as 0, and a null gold record is accepted while gold is not in
    // play.
    EXPECT_EQ(ach::credit_measure({{"balance", -4}}, nullptr, false, false), 0);
    // Ids are trimmed, then blanks, nulls and repeats are dropped while the first-seen order is
    // kept. Case is not folded, so "L1" stays a lesson of its own beside "l1".
    const ordered_json rule = {{"type", "academy_three_star_selected_lessons_count"}, {"lesson_ids", {"l1", " l1", "l2", "", nullptr, "L1"}}};
    EXPECT_EQ(ach::rule_lesson_ids(rule), (std::vector<std::string>{"l1", "l2", "L1"}));
    // Of the three ids, l1 has 3 stars, l2 has 2 and L1 has no entry, so one counts.
    EXPECT_EQ(ach::three_star_selected_lessons_count(rule, {{"l1", 3}, {"l2", 2}}), 1);
    // A rule that selects no lessons counts none, instead of falling back to all lessons.
    EXPECT_EQ(ach::three_star_selected_lessons_count(ordered_json::object(), {{"l1", 3}}), 0);
    ach::ProgressView credits;
    credits.knockout_credits = 1000000;
    EXPECT_EQ(ach::achievement_current_progress_value({{"type", "knockout_credits_earned_milestone"}}, credits), 1000000);
    // An empty optional marks a rule type without a progress value, which a caller can tell apart
    // from a progress of 0.
    EXPECT_EQ(ach::achievement_current_progress_value({{"type", "mystery"}}, credits), std::nullopt);
    const ach::ProgressView stats = view_with({{"early_wins_by_preset", {{"pro", 4}}}, {"early_wins_count", 7}});
    // Pro and PRO both resolve to the pro preset and add 4 each, while x adds nothing, giving 8.
    // The stored total of 7 plays no part here.
    EXPECT_EQ(ach::achievement_current_progress_value({{"type", "early_wins_count"}, {"presets", {"Pro", "PRO", "x"}}}, stats), 8);
}

TEST(AchievementRecord, EntryAndRewards) {
    // Tiers must lie in 1 to 3, so 0 and 4 go. "1" and 1 are the same tier and are kept once, 2.9
    // is cut to 2, and "x" and true add nothing.
    EXPECT_EQ(ach::normalize_progress_entry({{"stars", "2"}, {"notified_star_tiers", {"1", 1, 0, 4, "x", 2.9, true}}}),
              ordered_json({{"stars", 2}, {"notified_star_tiers", {1, 2}}}));
    // Stars are clamped to 0 to 3, and anything that is not a number becomes 0.
    for (const auto& [stored, stars] : std::vector<std::pair<ordered_json, int>>{{7, 3}, {-2, 0}, {"abc", 0}, {nullptr, 0}}) {
        EXPECT_EQ(ach::normalize_progress_entry({{"stars", stored}})["stars"], stars) << stored;
    }
    EXPECT_EQ(ach::normalize_progress_entry("x"), ach::default_progress_entry());
    // The entry normalizer keeps the stored order of the tiers. Sorting is left to
    // sync_achievement_entries, which reports the rewrite as a change.
    EXPECT_EQ(ach::normalize_progress_entry({{"stars", 1}, {"notified_star_tiers", {3, 1}}})["notified_star_tiers"],
              ordered_json({3, 1}));
    // The insignia flags are turned into booleans by truthiness, so 1 is true and an empty text is
    // false. Keys it does not know pass through untouched.
    EXPECT_EQ(ach::normalize_rewards_progress({{"silver_insignia_unlocked", 1}, {"gold_insignia_unlocked", ""}, {"x", 5}}),
              ordered_json({{"silver_insignia_unlocked", true}, {"gold_insignia_unlocked", false}, {"x", 5}}));
}

TEST(AchievementRecord, LocalStatsAndBackfills) {
    // The last argument holds backfill values for three stats: three-star lesson clears, best
    // single-run wins and the best silver balance. They raise a lower stored value, as 1 to 4
    // here, and fill in stats that are absent.
    const ordered_json stats = ach::normalize_local_stats(
        {{"tournament_points_by_mode", {{"single", "40"}, {"joker", -5}, {"other", 10}}},
         {"early_wins_by_preset", ordered_json::array()},
         {"coop_points_banked_session_ids", {" a ", "a", "", nullptr, "b"}},
         {"competition_accepted_submission_ids", {" x", "x", "y"}},
         {"competition_accepted_results_latched", 1},
         {"gentleman_clean_tournaments", -3},
         {"unknown_stat", 9},
         {"academy_three_star_lesson_clears", 1}},
        {4, 2, 8000});
    // Missing modes are filled with 0, negatives become 0 and the unlisted mode "other" is
    // dropped. Objects of ordered_json compare with their key order, so joker, triple, single is
    // part of what is checked.
    EXPECT_EQ(stats["tournament_points_by_mode"], ordered_json({{"joker", 0}, {"triple", 0}, {"single", 40}}));
    EXPECT_EQ(stats["early_wins_by_preset"], ordered_json({{"beginner", 0}, {"amateur", 0}, {"pro", 0}}));
    EXPECT_EQ(stats["coop_points_banked_session_ids"], ordered_json({"a", "b"}));
    EXPECT_EQ(stats["competition_accepted_submission_ids"], ordered_json({"x", "y"}));
    // The latch is raised to the number of distinct accepted ids: " x" and "x" are one id, y is
    // the second, so a stored 1 becomes 2.
    EXPECT_EQ(stats["competition_accepted_results_latched"], 2);
    EXPECT_EQ(stats["gentleman_clean_tournaments"], 0);
    // An unknown stat at the top level survives, unlike an unknown mode inside the points map.
    EXPECT_EQ(stats["unknown_stat"], 9);
    EXPECT_EQ(stats["academy_three_star_lesson_clears"], 4);
    EXPECT_EQ(stats["top_step_best_single_run_wins"], 2);
    EXPECT_EQ(stats["high_stakes_silver_best_balance"], 8000);
    // A latch above the number of ids is kept, so the count does not fall back when fewer ids are
    // on record.
    EXPECT_EQ(ach::normalize_local_stats({{"competition_accepted_results_latched", 5}, {"competition_accepted_submission_ids", {"a", "b"}}})
                  ["competition_accepted_results_latched"], 5);
    EXPECT_EQ(ach::normalize_local_stats({{"competition_accepted_results_latched", -4}})["competition_accepted_results_latched"], 0);
    EXPECT_EQ(ach::normalize_accepted_submission_ids("text"), ordered_json::array());
    // The last argument decides what an unreadable star value does. With false it voids the whole
    // count, as the next check shows; with true it is skipped and the rest is counted. The values
    // 3.0 and "3" are readable, so they count in either case.
    EXPECT_EQ(ach::count_three_star_lessons({{"a", 3}, {"b", 3.0}, {"c", "3"}, {"d", 2}}, false), 3);
    EXPECT_EQ(ach::count_three_star_lessons({{"a", 3}, {"b", "x"}}, false), std::nullopt);
    EXPECT_EQ(ach::count_three_star_lessons({{"a", 3}, {"b", "x"}}, true), 1);
    // A win is a stage with position 1. A stage without a position, or one that is no object at
    // all, is passed over without spoiling the count of 2.
    EXPECT_EQ(ach::count_tournament_result_wins({{"stages", {{{"position", 1}}, {{"position", 3}}, {{"position", 1}}, ordered_json::object(), 5}}}), 2);
    EXPECT_EQ(ach::count_tournament_result_wins("x"), 0);
}

TEST(AchievementRecord, WholeRecord) {
    // The authored ids decide which entries survive normalization and which selection is valid, so
    // champion is left out on purpose.
    const ordered_json authored = {{"gentleman", ordered_json::object()}, {"rain_master", ordered_json::object()},
                                   {"top_step", ordered_json::object()}};
    // Ids are trimmed and lowercased before they are matched. GENTLEMAN and gentleman therefore
    // land on the same achievement, and the entry already under the exact id, with 2 stars, is the
    // one that remains. The version is reset to 1 whatever was stored, while the extra key is
    // carried over.
    const ordered_json record = ach::normalize_achievements_progress(
        {{"version", 7},
         {"extra", 1},
         {"selected_achievement_id", " TOP_STEP "},
         {"achievements", {{" RAIN_MASTER ", {{"stars", 1}}}, {"GENTLEMAN", {{"stars", 1}}}, {"gentleman", {{"stars", 2}}},
                           {"champion", {{"stars", 3}}}}}},
        authored, std::string("gentleman"));
    EXPECT_EQ(record["version"], 1);
    EXPECT_EQ(record["extra"], 1);
    EXPECT_EQ(record["selected_achievement_id"], "top_step");
    EXPECT_EQ(record["achievements"]["rain_master"]["stars"], 1);
    EXPECT_EQ(record["achievements"]["gentleman"]["stars"], 2);
    EXPECT_FALSE(record["achievements"].contains("champion"));
    // A selection that is no text and one that names no authored achievement both fall back to the
    // default id passed in.
    for (const ordered_json& selected : {ordered_json(5), ordered_json("nope")}) {
        EXPECT_EQ(ach::normalize_achievements_progress({{"selected_achievement_id", selected}}, authored, std::string("gentleman"))
                      ["selected_achievement_id"], "gentleman");
    }
    EXPECT_TRUE(ach::normalize_achievements_progress({{"achievements", {1, 2}}}, authored, std::nullopt)["achievements"].empty());
    // With nothing authored and no default there is nothing to select, so the field is present but
    // null.
    EXPECT_TRUE(ach::normalize_achievements_progress("x", ordered_json::object(), std::nullopt)["selected_achievement_id"].is_null());
}

TEST(AchievementSync, LatchFollowAndAnnouncements) {
    struct Case {
        const char* name;
        ordered_json entry;
        int evaluated;
        // True for rules whose stars may drop again with the evaluation; false for rules that
        // latch at the highest count reached.
        bool follows;
        bool show;
        // The star counts of the notifications in the order they are emitted, so a wrong order
        // fails as well as a wrong set.
        ordered_json stars_announced;
        int stars;
        ordered_json tiers;
        bool changed;
    };
    // A latching rise from 1 to 3 announces just tier 3, while a following one announces 2 and
    // then 3. With popups on, the notified tiers stay at 1 after the rise, because they are marked
    // once a popup was shown; with popups off, all reached tiers are marked at once. When a
    // following rule falls to 1 star, tiers 2 and 3 are unmarked too, so a later rise announces
    // them again. A missing tier without a rise stays silent.
    const Case cases[] = {
        {"latch rises 1->3 announces the top tier", {{"stars", 1}, {"notified_star_tiers", {1}}}, 3, false, true, {3}, 3, {1}, true},
        {"follow rises 1->3 announces tier by tier", {{"stars", 1}, {"notified_star_tiers", {1}}}, 3, true, true, {2, 3}, 3, {1}, true},
        {"load sync marks tiers without popups", {{"stars", 1}, {"notified_star_tiers", {1}}}, 3, false, false, ordered_json::array(), 3, {1, 2, 3}, true},
        {"latch holds against a fall", {{"stars", 3}, {"notified_star_tiers", {1, 2, 3}}}, 1, false, true, ordered_json::array(), 3, {1, 2, 3}, false},
        {"follow falls with its tiers", {{"stars", 3}, {"notified_star_tiers", {1, 2, 3}}}, 1, true, true, ordered_json::array(), 1, {1}, true},
        {"unsorted tiers are rewritten", {{"stars", 3}, {"notified_star_tiers", {3, 1}}}, 3, false, true, ordered_json::array(), 3, {1, 3}, true},
        {"0->2 latching", ordered_json::object(), 2, false, true, {2}, 2, ordered_json::array(), true},
        {"0->2 following", ordered_json::object(), 2, true, true, {1, 2}, 2, ordered_json::array(), true},
        {"no rise, unannounced tier stays quiet", {{"stars", 2}, {"notified_star_tiers", {1}}}, 2, false, true, ordered_json::array(), 2, {1}, false},
    };
    for (const Case& c : cases) {
        const ordered_json entries = {{"a", c.entry}};
        const ach::SyncOutcome out = ach::sync_achievement_entries(entries, {{"a", c.evaluated, c.follows, "Title A"}}, c.show);
        ordered_json announced = ordered_json::array();
        for (const ordered_json& n : out.notifications) {
            EXPECT_EQ(n["title"], "Title A");
            announced.push_back(n["stars"]);
        }
        EXPECT_EQ(announced, c.stars_announced) << c.name;
        EXPECT_EQ(out.achievements["a"]["stars"], c.stars) << c.name;
        EXPECT_EQ(out.achievements["a"]["notified_star_tiers"], c.tiers) << c.name;
        EXPECT_EQ(out.changed, c.changed) << c.name;
    }
    // With no evaluations there is nothing to update, and the outcome must not ask for a save
    // through the changed flag.
    const ach::SyncOutcome none = ach::sync_achievement_entries(ordered_json::object(), {}, true);
    EXPECT_FALSE(none.changed);
    // Graduation progress is a following type, so its stars can fall. Early wins latch.
    EXPECT_TRUE(ach::is_following_rule_type("academy_graduation_progress"));
    EXPECT_FALSE(ach::is_following_rule_type("early_wins_count"));
}

TEST(AchievementQueue, KeysAndInsignia) {
    const ordered_json first = {{"achievement_id", " Gambler "}, {"title", "G"}, {"stars", 1}};
    // Two of the five items are queued. Items match on the trimmed, lowercased id together with
    // the stars, so the repeated first item is dropped, but gambler with 2 stars is a separate
    // one. A blank id and a bare number are skipped.
    ach::QueueAppend append = ach::append_achievement_notifications(ordered_json::array(), {first, first, {{"achievement_id", "gambler"}, {"stars", 2}}, {{"achievement_id", " "}, {"stars", 1}}, 5});
    ASSERT_EQ(append.queue.size(), 2u);
    EXPECT_EQ(append.queue[0]["achievement_id"], " Gambler ") << "the stored item keeps its id";
    ASSERT_EQ(append.log_lines.size(), 2u);
    // The log line shows the folded id, unlike the stored item, and the queue size just after that
    // item was added.
    EXPECT_EQ(append.log_lines[0], "Achievement notifications queue: enqueued achievement_id=gambler | stars=1 | queue_size=1");
    // Repeats are also checked against what was queued earlier, and an item that is not added
    // leaves no log line.
    EXPECT_TRUE(ach::append_achievement_notifications(append.queue, {first}).log_lines.empty());
    // Tier and source are both trimmed and lowercased before they go into the key and the text
    // keys. An unknown tier or source yields no notification rather than one with a made-up key.
    const auto gold = ach::achievement_insignia_notification("Gold", "  ACHIEVEMENTS ");
    ASSERT_TRUE(gold);
    EXPECT_EQ((*gold)["notification_key"], "insignia:gold:achievements");
    EXPECT_EQ((*gold)["title_key"], "gold_insignia_unlocked_title");
    EXPECT_EQ((*gold)["message_key"], "gold_insignia_unlocked_achievements_message");
    EXPECT_FALSE(ach::achievement_insignia_notification("bronze", "achievements"));
    EXPECT_FALSE(ach::achievement_insignia_notification("gold", "knockout"));
    EXPECT_TRUE(ach::queue_holds_notification_key(ordered_json::array({*gold}), "insignia:gold:achievements"));
}

TEST(AchievementQueue, BlockersPopupsAndTiers) {
    ach::BlockerState state;
    EXPECT_TRUE(ach::notification_blockers(state).empty());
    // An empty list still yields a word, so a log line about blockers has something to show.
    EXPECT_EQ(ach::blockers_text({}), "unknown");
    state.dialog_active = state.popup_active = true;
    EXPECT_EQ(ach::blockers_text(ach::notification_blockers(state)), "dialog_active,popup_active");
    // All ten flags are on, so the check below fixes both the names and the order in which
    // blockers are reported.
    ach::BlockerState all{true, true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(ach::notification_blockers(all),
              (std::vector<std::string>{"dialog_active", "result_dialog_pending", "popup_active", "competition_popup_active",
                                        "startup_steam_check", "prelaunch_steam_check", "pending_stage_start",
                                        "awaiting_race_result", "ac_running", "submit_dialog_open"}));
    // The icons are held between one and three stars, so 0 still draws one and 5 draws three. The
    // number itself is passed on unclamped.
    EXPECT_EQ(ach::star_popup_fields({{"stars", 0}}).stars_icons, "\u2605");
    EXPECT_EQ(ach::star_popup_fields({{"stars", 5}}).stars_icons, "\u2605\u2605\u2605");
    EXPECT_EQ(ach::star_popup_fields({{"stars", 5}}).stars, 5);
    // This completes what the sync leaves open. A latching rule shows just its top tier, so its
    // popup marks every tier up to 3. A following rule gets a popup per tier, so showing tier 2
    // marks 2 alone.
    EXPECT_EQ(ach::notified_tiers_after_popup({1}, 3, false), ordered_json({1, 2, 3}));
    EXPECT_EQ(ach::notified_tiers_after_popup(ordered_json::array(), 2, true), ordered_json({2}));
    EXPECT_EQ(ach::notification_type({{"notification_type", " INSIGNIA "}}), "insignia");
    EXPECT_EQ(ach::notification_type(ordered_json::object()), "achievement");
}

TEST(AchievementNavigation, TargetsAndWalkBack) {
    ach::NavigationInputs in;
    // Gold is returned for knockout alone, so the table shows that each milestone rule asks for
    // the layer of its own mode.
    in.layer_for_mode = [](const std::string& mode) { return mode == "knockout" ? "gold" : "silver"; };
    in.diploma_navigation = [] { return std::optional<ordered_json>({{"mode", "academy"}, {"lesson_index", 3}, {"lesson_id", "l4"}}); };
    struct Case {
        const char* type;
        const char* mode;
        ordered_json navigation;
    };
    // A rule can have a target mode and still a null navigation, which means it has no more
    // precise place to open. The graduation row returns the object of the diploma hook unchanged.
    // Unknown and empty types give an empty mode.
    const Case cases[] = {
        {"early_wins_count", "tournament", nullptr},
        {"coop_tournament_points_sum", "tournament", {{"mode", "tournament"}, {"coop", true}}},
        {"tournament_rain_points_sum", "tournament", nullptr},
        {"high_stakes_credits_earned_milestone", "high_stakes", {{"mode", "high_stakes"}, {"layer", "silver"}}},
        {"knockout_credits_earned_milestone", "knockout", {{"mode", "knockout"}, {"layer", "gold"}}},
        {"academy_graduation_progress", "academy", {{"mode", "academy"}, {"lesson_index", 3}, {"lesson_id", "l4"}}},
        {"academy_lessons_three_star_count", "academy", nullptr},
        {"competition_accepted_results_count", "competition", nullptr},
        {"mystery", "", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        const ordered_json rule = {{"type", c.type}};
        EXPECT_EQ(ach::achievement_target_mode(rule), c.mode) << c.type;
        EXPECT_EQ(ach::achievement_target_navigation(rule, in), c.navigation) << c.type;
    }
    // Gold needs both the flag and the callback to say yes; every other combination leads to
    // silver.
    EXPECT_EQ(ach::gold_layer_target(false, [] { return true; }), "silver");
    EXPECT_EQ(ach::gold_layer_target(true, [] { return true; }), "gold");
    EXPECT_EQ(ach::gold_layer_target(true, [] { return false; }), "silver");

    ordered_json lessons = ordered_json::array();
    // Lessons l1 to l4 are open and l5 to l10 are closed.
    for (int i = 1; i <= 10; ++i) lessons.push_back({{"lesson_id", "l" + std::to_string(i)}, {"open", i <= 4}});
    auto open = [](const ordered_json& lesson) { return lesson.value("open", false); };
    // The walk starts at the wanted lesson and goes back to the nearest open one, past l9 to l5,
    // ending at l4. If the lesson is open itself, if none is open, or if the id is not in the
    // list, the id comes back as given.
    EXPECT_EQ(ach::diploma_walk_back_lesson_id("l10", lessons, open), "l4");
    EXPECT_EQ(ach::diploma_walk_back_lesson_id("l10", lessons, [](const ordered_json&) { return true; }), "l10");
    EXPECT_EQ(ach::diploma_walk_back_lesson_id("l10", lessons, [](const ordered_json&) { return false; }), "l10");
    EXPECT_EQ(ach::diploma_walk_back_lesson_id("zz", lessons, open), "zz");
    // Lesson ids are matched with their case but without surrounding blanks. The index counts from
    // 0, so l4 is at 3.
    EXPECT_EQ(ach::academy_lesson_list_index("L4", lessons), std::nullopt);
    EXPECT_EQ(ach::academy_lesson_list_index(" l4 ", lessons), 3);
}

TEST(AchievementMenu, Counts) {
    ordered_json list = ordered_json::array();
    ordered_json counts = ordered_json::object();
    for (int i = 0; i < 13; ++i) {
        list.push_back({{"achievement_id", "a" + std::to_string(i)}});
        counts["a" + std::to_string(i)] = 3;
    }
    EXPECT_EQ(ach::menu_progress_text(ach::menu_progress_counts(list, counts)), "(39/39)");
    // The totals come from the listed achievements, so star counts without a list entry add
    // nothing.
    EXPECT_EQ(ach::menu_progress_text(ach::menu_progress_counts(ordered_json::array(), counts)), "(0/0)");
    // Each list entry counts, even a repeated one: x gives 2 twice and y's 9 is cut to 3, making 7
    // out of 3 * 3 = 9.
    EXPECT_EQ(ach::menu_progress_counts({{{"achievement_id", "x"}}, {{"achievement_id", "x"}}, {{"achievement_id", "y"}}},
                                        {{"x", 2}, {"y", 9}}),
              (std::pair<std::int64_t, std::int64_t>{7, 9}));
}

TEST(AchievementStatistics, CountersBestsAndCleanTournaments) {
    // The update functions return a changed copy and leave this record as it is, so every check
    // below starts again from zeroed stats.
    ordered_json stats = ach::default_local_stats();
    EXPECT_EQ(ach::add_local_stat(stats, "early_wins_count", -4)["early_wins_count"], 0);
    const ordered_json win = ach::add_early_win(stats, "  AMATEUR ");
    EXPECT_EQ(win["early_wins_count"], 1);
    EXPECT_EQ(win["early_wins_by_preset"]["amateur"], 1);
    // A preset outside the known three leaves the counts per preset as they were.
    EXPECT_EQ(ach::add_early_win(stats, "default")["early_wins_by_preset"], stats["early_wins_by_preset"]);
    EXPECT_EQ((*ach::add_tournament_points(stats, "JOKER", 9))["tournament_points_by_mode"]["joker"], 9);
    // An empty optional means there is nothing to store, here because of an unknown mode or
    // because no points were won.
    EXPECT_FALSE(ach::add_tournament_points(stats, "knockout", 9));
    EXPECT_FALSE(ach::add_tournament_points(stats, "single", 0));
    // The lowest score that counts and the highest body damage in percent that is still clean.
    // Both limits are inclusive.
    const ach::CleanTournamentLimits limits{20, 1.0};
    const ordered_json stages = {{{"max_body_damage_percent", 0.4}}, {{"max_body_damage_percent", 1.0}}};
    struct Case {
        ordered_json score, restarts, stages;
        int clean, flawless;
        bool stored;
    };
    // The two counters are judged separately. A score of 19 earns neither. One restart costs the
    // flawless count but not the clean one, and damage of 1.01 does the reverse. A stage at
    // exactly 1.0 is still clean, and so is a tournament without stage data. When neither counter
    // rises, nothing is returned.
    const Case cases[] = {
        {20, 0, stages, 1, 1, true},   {19, 0, stages, 0, 0, false}, {42, 1, stages, 1, 0, true},
        {42, 0, {{{"max_body_damage_percent", 1.01}}}, 0, 1, true}, {42, 1, {{{"max_body_damage_percent", 2}}}, 0, 0, false},
        {20, 0, nullptr, 1, 1, true},
    };
    for (const Case& c : cases) {
        const auto out = ach::apply_clean_tournament(stats, c.score, c.restarts, c.stages, limits);
        EXPECT_EQ(out.has_value(), c.stored) << c.score;
        // Rows that store nothing have no record to look into, so the counter checks are skipped.
        if (!out) continue;
        EXPECT_EQ((*out)["gentleman_clean_tournaments"], c.clean) << c.score;
        EXPECT_EQ((*out)["flawless_no_restart_tournaments"], c.flawless) << c.score;
    }
    stats["high_stakes_silver_best_balance"] = 8000;
    // A best is replaced only by a higher value; an equal one returns nothing, which avoids a
    // pointless save.
    EXPECT_FALSE(ach::raise_best(stats, "high_stakes_silver_best_balance", 5000));
    EXPECT_FALSE(ach::raise_best(stats, "high_stakes_silver_best_balance", 8000));
    EXPECT_EQ((*ach::raise_best(stats, "high_stakes_silver_best_balance", 9000))["high_stakes_silver_best_balance"], 9000);
}

TEST(AchievementStatistics, SessionsAndSubmissions) {
    ordered_json ids = ordered_json::array();
    for (int i = 1; i <= 51; ++i) ids = ach::append_session_id(ids, "s" + std::to_string(i));
    EXPECT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), "s2") << "the 51st id evicts the first";
    // Accepted and hidden submissions both count, whatever the case or blanks around the status.
    // Pending and rejected ones do not.
    const ordered_json history = {{"chan", {{{"submission_id", "b7"}, {"status", " Accepted "}},
                                            {{"submission_id", "a10"}, {"status", "HIDDEN"}},
                                            {{"submission_id", "a1"}, {"status", "accepted"}},
                                            {{"submission_id", "p"}, {"status", "pending"}},
                                            {{"submission_id", "r"}, {"status", "rejected"}}}}};
    const auto merged = ach::merge_accepted_submissions(ach::default_local_stats(), history);
    ASSERT_TRUE(merged);
    // The ids come out sorted as text, not in the order of the history, which lists b7 first.
    EXPECT_EQ((*merged)["competition_accepted_submission_ids"], ordered_json({"a1", "a10", "b7"}));
    EXPECT_FALSE(ach::merge_accepted_submissions(*merged, history)) << "nothing new: nothing stored";
    // New ids are added to the three already stored, although this history no longer mentions
    // those.
    EXPECT_EQ((*ach::merge_accepted_submissions(*merged, {{"c", {{{"submission_id", "c1"}, {"status", "accepted"}}}}}))
                  ["competition_accepted_submission_ids"].size(), 4u);
    EXPECT_FALSE(ach::merge_accepted_submissions(*merged, ordered_json::object())) << "a cleared history keeps the ids";

    const quelvar::rules::PointsMap points = {{1, 15}, {2, 12}, {3, 9}, {4, -2}};
    // For an organizer the local player is the first participant. Their entries are the two
    // finished stages plus the single current one, three in all, and the results of "you" are left
    // out.
    const ordered_json organizer = {{"role", " Organizer "},
                                    {"participants", {{{"nickname", "me"}}, {{"nickname", "you"}}}},
                                    {"all_stage_results", {{"me", {{{"position", 1}}, {{"position", 4}}}}, {"you", {{{"position", 2}}}}}},
                                    {"current_stage_results", {{"me", {{"position", 2}}}}}};
    EXPECT_EQ(ach::coop_local_nickname(organizer), "me");
    EXPECT_EQ(ach::coop_local_stage_entries(organizer).size(), 3u);
    // Positions 1, 4 and 2 give 15 + 0 + 12 = 27. The -2 for position 4 counts as 0, otherwise the
    // sum would be 25.
    EXPECT_EQ(ach::coop_local_session_points(organizer, points), 27);
    EXPECT_EQ(ach::coop_local_session_points({{"role", "organizer"}, {"participants", ordered_json::array()}}, points), 0);
    // A participant's record has another shape: the name is stored directly and the results are a
    // flat list. Position 11 is not in the points map and adds 0, so just the 9 for position 3
    // remains.
    const ordered_json participant = {{"participant_name", " p "}, {"stage_results", {{{"position", 3}}, {{"position", 11}}}}};
    EXPECT_EQ(ach::coop_local_nickname(participant), "p");
    EXPECT_EQ(ach::coop_local_session_points(participant, points), 9);
}

}  // namespace test_achievement_rules
