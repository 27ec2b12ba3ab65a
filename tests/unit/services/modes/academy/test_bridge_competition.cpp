// The competition side of the bridge: the check of a channel's public accepted record (deferred
// on the UI thread, memoized within a refresh), the leaderboards the bridge lessons need, the
// worker's loop and what its finish does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/bridge_source.h"
#include "services/modes/academy/bridge_checks.h"
#include "services/modes/academy/bridge_refresh.h"

namespace test_bridge_competition {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;
using quelvar::testing::ScriptedBridgeSource;
using Strings = std::vector<std::string>;

// The rule names no preset; the log lines below show that the lookup then uses pro.
const ordered_json kCheck = {{"type", "accepted_result_exists"}, {"mode_id", "joker"}, {"score", 30}};
// Score 41 clears the 30 that kCheck asks for, and UC1 is the channel the tests set, so this
// record meets the check wherever it may be used.
const ordered_json kRecord = {{"youtube_channel_id", "UC1"}, {"score", 41}, {"mode_id", "joker"}, {"preset_id", "pro"}};

// One refresh of the academy view's worth of checks against the scripted leaderboard.
struct Bench {
    ScriptedBridgeSource source;
    // Atomics cannot be copied, so the context refers to these very flags. What one check sets is
    // therefore seen by the next check on the same bench and by the test.
    std::atomic<bool> failed{false}, deferred{false}, retry{false};
    // Starts as an empty object and is filled by memoized checks; a new Bench stands for a new
    // refresh.
    ordered_json memo = ordered_json::object();
    Strings log;
    Strings refreshes;
    int retries = 0;
    bool on_ui_thread = true;

    // The context is rebuilt for each call, while flags, memo, logs and counters live in the bench
    // and carry over. Passing memoized as false hands over a null memo, which is how a check
    // outside a refresh looks.
    academy::ExternalCheckAnswer check(const ordered_json& rule = kCheck, const ordered_json& lesson = "lesson_x",
                                       bool memoized = true) {
        academy::CompetitionCheckContext context{source, {failed, deferred, retry}, memoized ? &memo : nullptr,
                                                 on_ui_thread, {}, {}, {}, {}};
        context.schedule_retry = [this] {
            // Exchange returns the old value, so a retry is counted when the flag goes from false
            // to true. Further calls add nothing until something clears the flag.
            if (!retry.exchange(true)) ++retries;
        };
        context.request_refresh = [this](const std::string& reason) { refreshes.push_back(reason); };
        context.log = [this](const std::string& line) { log.push_back(line); };
        // A clock that stands still makes the elapsed time 0ms, so whole log lines can be
        // compared.
        context.monotonic_seconds = [] { return 5.0; };
        return academy::does_any_competition_result_meet_check(rule, lesson, context);
    }
};

// Both flags are raised beforehand because a lookup that succeeds clears the failure flag. Finding
// them still raised shows that a check without a channel returns before it touches them.
TEST(AcademyBridgeCompetition, NoChannelAnswersFalseSilentlyAndLeavesTheFlags) {
    Bench b;
    b.failed = true;
    b.deferred = true;
    EXPECT_FALSE(b.check().met);
    EXPECT_TRUE(b.log.empty());
    EXPECT_TRUE(b.failed);
    EXPECT_TRUE(b.deferred);
}

TEST(AcademyBridgeCompetition, TheUiThreadDefersAMissingOrStaleLeaderboardOncePerRefresh) {
    // The first pass has no cached leaderboard and the second has a stale one; both must defer in
    // the same way.
    for (const bool stale : {false, true}) {
        Bench b;
        b.source.set_channel("UC1");
        // A stale entry that holds the channel's record still gives no answer now.
        if (stale) b.source.cache_now({"pro", "joker"}, ordered_json::array({kRecord}), 120);
        const academy::ExternalCheckAnswer first = b.check();
        EXPECT_FALSE(first.met);
        EXPECT_TRUE(first.deferred);
        EXPECT_TRUE(b.deferred);
        // The UI thread asks for a background refresh instead of fetching, which is why the fetch
        // count below stays at zero.
        EXPECT_EQ(b.refreshes, Strings{"ui_deferred_lookup"});
        EXPECT_EQ(b.source.fetches, 0);
        ASSERT_EQ(b.log.size(), 1u);
        // The found field tells whether the cache holds the channel's record, not whether the
        // check is met. In the stale pass it reads True although the answer above was false and
        // deferred.
        EXPECT_EQ(b.log[0], std::string("timing Academy competition bridge lookup: lesson_id=lesson_x channel=UC1 "
                                        "preset=pro mode=joker found=") +
                                (stale ? "True" : "False") + " cached=False deferred=True elapsed=0ms");
        // The same key again in this refresh: the memo answers, nothing more is requested.
        EXPECT_TRUE(b.check().deferred);
        // Still one request after two checks: the memo keeps repeated checks of one leaderboard
        // from queueing more refreshes.
        EXPECT_EQ(b.refreshes.size(), 1u);
        EXPECT_EQ(b.log.back(), std::string("timing Academy competition bridge lookup: lesson_id=lesson_x channel=UC1 "
                                            "preset=pro mode=joker found=") +
                                    (stale ? "True" : "False") + " cached=True deferred=True elapsed=0ms");
    }
}

// With the circuit open no refresh is requested, since the server is not to be called now; a retry
// is armed for later instead.
TEST(AcademyBridgeCompetition, AnOpenCircuitArmsTheRetryOnceAndMemoizesAFailedDeferral) {
    Bench b;
    b.source.set_channel("UC1");
    b.source.circuit_open = true;
    EXPECT_TRUE(b.check().deferred);
    // Another mode means another memo key, so this is a second real lookup and not a memo hit. It
    // finds the retry flag already raised, and the count stays at one.
    EXPECT_TRUE(b.check({{"type", "accepted_result_exists"}, {"mode_id", "single"}}).deferred);
    EXPECT_TRUE(b.refreshes.empty());
    EXPECT_EQ(b.retries, 1);
    // ordered_json keeps insertion order, so begin() is the entry of the first check, the joker
    // one. It carries both marks: the lookup failed and its answer is deferred.
    EXPECT_EQ(b.memo.begin()->at("lookup_failed"), true);
    EXPECT_EQ(b.memo.begin()->at("lookup_deferred"), true);
    EXPECT_TRUE(b.failed);
}

// A fresh leaderboard is answered on the UI thread without a fetch; each outcome in its words.
TEST(AcademyBridgeCompetition, AFreshLeaderboardIsAnsweredInPlace) {
    // The score is a string on purpose and must be read as the number 12, which is below 30. The
    // record has no mode or preset, so the line for a met check prints None for them.
    const ordered_json low = {{"youtube_channel_id", "UC1"}, {"score", "12"}};
    // Its 99 would pass the rule, but it belongs to UC2 and must not count for UC1.
    const ordered_json other = {{"youtube_channel_id", "UC2"}, {"score", 99}};
    // The failed_before column decides the wording when no record is found. With a fresh
    // leaderboard that lists other channels, an earlier failure gives "could not reach the server"
    // and no failure gives "did not find". A fresh empty leaderboard gives "did not find" even
    // after a failure.
    const struct {
        const char* name;
        ordered_json records;
        bool failed_before;
        ordered_json rule;
        bool met;
        std::string line;
    } cases[] = {
        {"met", {kRecord}, false, kCheck, true,
         "Competition bridge satisfied with public accepted leaderboard record mode=joker preset=pro"},
        {"no score asked: any record", {low}, false, {{"type", "accepted_result_exists"}, {"mode_id", "joker"}}, true,
         "Competition bridge satisfied with public accepted leaderboard record mode=None preset=None"},
        {"too low", {low}, false, kCheck, false,
         "Competition bridge public accepted record was found but score was too low channel=UC1, preset=pro, "
         "mode=joker, score=12, required_score=30"},
        {"empty leaderboard", ordered_json::array(), true, kCheck, false,
         "Competition bridge accepted-result check did not find a server-observed public accepted record for "
         "channel=UC1, preset=pro, mode=joker"},
        {"not on it, earlier failure kept", {other}, true, kCheck, false,
         "Competition bridge accepted-result check could not reach the server for channel=UC1, preset=pro, "
         "mode=joker"},
        {"not on it", {other}, false, kCheck, false,
         "Competition bridge accepted-result check did not find a server-observed public accepted record for "
         "channel=UC1, preset=pro, mode=joker"},
    };
    for (const auto& c : cases) {
        // A new bench per row keeps the memo and flags of one row from answering the next.
        Bench b;
        b.source.set_channel("UC1");
        b.source.cache_now({"pro", "joker"}, c.records);
        b.failed = c.failed_before;
        const academy::ExternalCheckAnswer answer = b.check(c.rule);
        EXPECT_EQ(answer.met, c.met) << c.name;
        EXPECT_FALSE(answer.deferred) << c.name;
        EXPECT_TRUE(b.refreshes.empty()) << c.name;
        EXPECT_EQ(b.source.fetches, 0) << c.name;
        // Unlike a deferred check, which logs just its lookup, an answered one adds its verdict as
        // a second line.
        ASSERT_EQ(b.log.size(), 2u) << c.name;
        EXPECT_EQ(b.log[1], c.line) << c.name;
    }
}

// The mode is trimmed and keeps its case, while the preset is trimmed and lower-cased. A missing
// preset falls back to pro, and a missing mode prints as a dash, as does an empty or null lesson.
TEST(AcademyBridgeCompetition, TheCheckReadsPresetAndModeAsItsOwnCaseRulesSay) {
    Bench b;
    b.source.set_channel("UC1");
    // The answers do not matter here. Nothing is cached, so each call defers and leaves one log
    // line, and the two lines are what the test reads.
    std::ignore = b.check({{"type", "accepted_result_exists"}, {"mode_id", " Triple "}, {"preset_id", " AMATEUR "}}, "");
    std::ignore = b.check({{"type", "accepted_result_exists"}}, nullptr);
    EXPECT_EQ(b.log[0], "timing Academy competition bridge lookup: lesson_id=- channel=UC1 preset=amateur mode=Triple "
                        "found=False cached=False deferred=True elapsed=0ms");
    EXPECT_EQ(b.log[1], "timing Academy competition bridge lookup: lesson_id=- channel=UC1 preset=pro mode=- "
                        "found=False cached=False deferred=True elapsed=0ms");
}

// Off the UI thread the check fetches itself; outside a refresh nothing is memoized.
TEST(AcademyBridgeCompetition, OffTheUiThreadTheCheckFetchesAndClearsTheRetry) {
    Bench b;
    b.on_ui_thread = false;
    b.source.set_channel("UC1");
    b.source.serve({"pro", "joker"}, {kRecord});
    // Both flags are raised first so that the successful fetch can be seen to lower them.
    b.retry = true;
    b.failed = true;
    EXPECT_TRUE(b.check(kCheck, "lesson_x", false).met);
    EXPECT_EQ(b.source.fetches, 1);
    EXPECT_FALSE(b.failed);
    EXPECT_FALSE(b.retry);
    // The check was given no memo, so nothing may be stored even though the lookup succeeded.
    EXPECT_TRUE(b.memo.empty());

    b.source.fail_fetches = true;
    EXPECT_TRUE(b.check(kCheck, "lesson_x", false).met);
    EXPECT_TRUE(b.failed);
    // The count can reach one because the earlier success lowered the retry flag. Had it stayed
    // up, this failure would have found it raised and counted nothing.
    EXPECT_EQ(b.retries, 1);
    // The failure falls back on the records fetched before.
    EXPECT_EQ(b.log.back(), "Competition bridge satisfied with public accepted leaderboard record mode=joker preset=pro")
        << "a failed fetch with cached records still answers from them";
}

// The result lists each preset and mode pair once, under the first lesson that needs it, in the
// order lessons and rules are met.
TEST(AcademyBridgeCompetition, ServerChecksOnePerLeaderboardInCatalogueOrder) {
    // The race and the tournament lesson are passed over by lesson type, which is trimmed and
    // compared without case. Within comp_a the text "x", the capitalised rule type and the empty
    // mode are skipped, and " PRO " with joker repeats the goal's pair. In comp_b joker is already
    // listed under comp_a, so single is its one new entry; that it unlocks after comp_a does not
    // keep it out.
    const ordered_json catalogue = {
        {"lessons",
         {{{"lesson_id", "race"}, {"lesson_type", "academy_race"},
           {"completion_check", {{"type", "accepted_result_exists"}, {"mode_id", "single"}}}},
          {{"lesson_id", " comp_a "}, {"lesson_type", " Competition_Bridge "},
           {"completion_check", {{"type", "accepted_result_exists"}, {"mode_id", "joker"}}},
           {"star_rules",
            {"x",
             {{"type", "accepted_result_exists"}, {"mode_id", "joker"}, {"preset_id", " PRO "}},
             {{"type", "Accepted_Result_Exists"}, {"mode_id", "triple"}},
             {{"type", "accepted_result_exists"}, {"mode_id", ""}},
             {{"type", "accepted_result_exists"}, {"mode_id", "triple"}, {"preset_id", "amateur"}}}}},
          {{"lesson_id", "comp_b"}, {"lesson_type", "competition_bridge"}, {"unlock_requires", {"comp_a"}},
           {"star_rules", {{{"type", "accepted_result_exists"}, {"mode_id", "joker"}},
                           {{"type", "accepted_result_exists"}, {"mode_id", "single"}}}}},
          {{"lesson_id", "tour"}, {"lesson_type", "tournament_bridge"},
           {"star_rules", {{{"type", "tournament_score_at_least"}, {"score", 20}}}}}}}};
    // Rules that name no preset come out as pro, the value passed in the call below.
    const std::vector<academy::BridgeServerCheck> want = {
        {"comp_a", "pro", "joker"}, {"comp_a", "amateur", "triple"}, {"comp_b", "pro", "single"}};
    EXPECT_EQ(academy::get_academy_bridge_server_checks(catalogue, "pro"), want);
}

TEST(AcademyBridgeCompetition, TheWorkerLoopCountsAndStopsWhenTheCircuitOpens) {
    ScriptedBridgeSource source;
    std::atomic<bool> failed{false}, deferred{false}, retry{false};
    int retries = 0;
    // The same arming rule as in the bench: a raised flag swallows further requests.
    const auto schedule = [&] {
        if (!retry.exchange(true)) ++retries;
    };
    const std::vector<academy::BridgeServerCheck> checks = {
        {"a", "pro", "joker"}, {"a", "pro", "single"}, {"b", "amateur", "joker"}};
    // One of the three leaderboards holds the record, so the full run below fetches three and
    // finds one.
    source.serve({"pro", "joker"}, {kRecord});

    // An empty channel id ends the run before any work, and the counts stay zero.
    academy::BridgeRefreshCounts none = academy::run_academy_bridge_server_checks("", checks, source, {failed, deferred, retry}, schedule);
    EXPECT_EQ(none.fetched + none.found + none.failed, 0);

    academy::BridgeRefreshCounts all = academy::run_academy_bridge_server_checks("UC1", checks, source, {failed, deferred, retry}, schedule);
    EXPECT_EQ(all.fetched, 3);
    EXPECT_EQ(all.found, 1);
    EXPECT_EQ(all.failed, 0);

    source.fetches = 0;
    source.fail_fetches = true;
    academy::BridgeRefreshCounts failing = academy::run_academy_bridge_server_checks("UC1", checks, source, {failed, deferred, retry}, schedule);
    EXPECT_EQ(failing.failed, 3);
    // A failed fetch counts both as fetched and as failed, and the loop goes on to the next
    // leaderboard: three checks give 3 and 3.
    EXPECT_EQ(failing.fetched, 3);
    EXPECT_EQ(retries, 1) << "one retry however many fetches fail";

    source.fail_fetches = false;
    source.circuit_open = true;
    // Lowering the flag lets the next failure arm a second retry; otherwise the count would stay
    // at one.
    retry = false;
    academy::BridgeRefreshCounts stopped = academy::run_academy_bridge_server_checks("UC1", checks, source, {failed, deferred, retry}, schedule);
    EXPECT_EQ(stopped.fetched, 0);
    // An open circuit ends the loop at the first check. It is counted as one failure and no fetch,
    // not as three failures.
    EXPECT_EQ(stopped.failed, 1);
    EXPECT_EQ(retries, 2);
}

// A finished run may refresh the view, start again or arm a retry, depending on what it fetched,
// found and failed to reach.
TEST(AcademyBridgeCompetition, WhatTheFinishDoes) {
    // Counts are fetched, found and failed. Rows one to three: two clean fetches refresh the view
    // even with nothing found, a failure with nothing found does not, and a failure with one find
    // both refreshes and arms the retry. Outside academy mode the view is left alone. A requested
    // rerun happens in the row without failures and with the circuit closed; a failure or an open
    // circuit holds it back.
    const struct {
        academy::BridgeRefreshCounts counts;
        bool rerun_requested, academy_mode, circuit_open;
        bool refresh, rerun, retry;
    } cases[] = {
        {{2, 0, 0}, false, true, false, true, false, false},
        {{2, 0, 1}, false, true, false, false, false, true},
        {{2, 1, 1}, false, true, false, true, false, true},
        {{2, 1, 0}, false, false, false, false, false, false},
        {{0, 0, 0}, true, true, false, false, true, false},
        {{1, 0, 1}, true, true, false, false, false, true},
        {{1, 0, 0}, true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        const academy::BridgeFinishPlan plan =
            academy::plan_academy_bridge_finish("r", 2, c.counts, c.rerun_requested, c.academy_mode, c.circuit_open);
        // The rows have no names, so their index labels a failure. The subtraction works because c
        // is a reference into the array and not a copy.
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(plan.refresh_view, c.refresh) << at;
        EXPECT_EQ(plan.rerun, c.rerun) << at;
        EXPECT_EQ(plan.arm_retry, c.retry) << at;
    }
    // An empty reason is printed as a dash.
    EXPECT_EQ(academy::plan_academy_bridge_finish("", 3, {1, 1, 1}, true, true, false).log_line,
              "Academy bridge background refresh finished reason=- checks=3 fetched=1 found=1 failed=1 rerun=True");
}

}  // namespace test_bridge_competition
