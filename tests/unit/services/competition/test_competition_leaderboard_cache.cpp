/*
 * Checks the decisions around a cached leaderboard: how old an entry is, whether a view load or a
 * forced reload shows the cache or fetches, which error key a failure becomes, and what happens to
 * the rows when a load ends. The functions take plain values, the clock among them, so nothing
 * here waits or talks to a backend. Most tests walk a table of cases in one loop and put the
 * case's name or inputs into the failure text. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "services/competition/leaderboard_cache.h"

namespace quelvar::competition {

TEST(CompetitionLeaderboardCache, KeyTextAgeAndDiagnostic) {
    // The quotes and parentheses belong to the key's text; the diagnostics below carry it in this
    // form in both the message and the throttle key.
    EXPECT_EQ(leaderboard_key_text("pro", "joker"), "('pro', 'joker')");
    const struct {
        ordered_json entry;
        double now;
        // Whole seconds, cut and not rounded: 1059.99 - 1000.0 = 59.99 gives 59. A fetched_at
        // ahead of the clock gives 0 and not -10, and one stored as text is still read: 1002.0 -
        // 1000.5 = 1.5 gives 1. A missing or null one counts as 0, so the age is then the clock
        // itself, 61.7 giving 61.
        std::int64_t age;
    } ages[] = {
        {{{"fetched_at", 1000.0}}, 1059.99, 59}, {{{"fetched_at", 1000.0}}, 990.0, 0},
        {{{"fetched_at", "1000.5"}}, 1002.0, 1}, {ordered_json::object(), 61.7, 61},
        {{{"fetched_at", nullptr}}, 5.0, 5},
    };
    for (const auto& a : ages) EXPECT_EQ(leaderboard_cache_age_seconds(a.entry, a.now), a.age) << a.entry.dump();

    const BackendDiagnostic fresh =
        stale_cache_diagnostic("competition_leaderboard", "('pro', 'joker')", "fresh", 12, 3);
    EXPECT_EQ(fresh.message,
              "Supabase stale-cache usage surface=competition_leaderboard key=('pro', 'joker') reason=fresh age=12s "
              "records=3");
    // Surface, key and reason make up the throttle key. Age and record count stay out of it, so
    // reports that differ in nothing but those two share one key.
    EXPECT_EQ(fresh.throttle_key, "stale:competition_leaderboard:('pro', 'joker'):fresh");
    EXPECT_EQ(fresh.throttle_seconds, 30.0);
    // The last argument is optional. Given, it closes the message as response=timed out; left out,
    // as above, the message ends at the record count.
    const BackendDiagnostic failed =
        stale_cache_diagnostic("academy_bridge", "('pro', 'single')", "fetch_failed", 0, 1, std::string("timed out"));
    EXPECT_EQ(failed.message,
              "Supabase stale-cache usage surface=academy_bridge key=('pro', 'single') reason=fetch_failed age=0s "
              "records=1 response=timed out");
}

TEST(CompetitionLeaderboardCache, ViewLoads) {
    const struct {
        const char* error;
        bool force;
        bool ready;
        LeaderboardLoadAction action;
        // The force the decision hands on, which can differ from the one asked for: the
        // maintenance row goes in with force false and comes out true. The server_unavailable row
        // has the same inputs but for the error, and still shows the ready cache.
        bool forced;
    } cases[] = {
        {"", false, true, LeaderboardLoadAction::ApplyCache, false},
        {"", false, false, LeaderboardLoadAction::Refresh, false},
        {"", true, true, LeaderboardLoadAction::Refresh, true},
        {"competition_status_server_unavailable", false, true, LeaderboardLoadAction::ApplyCache, false},
        // After a maintenance answer every load asks again, forced.
        {"competition_status_maintenance", false, true, LeaderboardLoadAction::Refresh, true},
    };
    for (const auto& c : cases) {
        const LeaderboardLoadDecision d = decide_leaderboard_view_load(c.error, c.force, c.ready);
        EXPECT_EQ(d.action, c.action) << c.error << c.force << c.ready;
        EXPECT_EQ(d.force, c.forced) << c.error << c.force << c.ready;
    }
}

TEST(CompetitionLeaderboardCache, ForcedReloadCooldown) {
    const double now = 1000.0;
    const struct {
        const char* name;
        bool in_progress;
        bool force;
        // 0.0 stands for never forced. Against a clock of 1000.0 it also lies far outside the
        // cooldown, so the first forced reload goes through.
        double last_forced_at;
        bool ready;
        LeaderboardRefreshAction action;
        // Whether this request is to be noted as the latest forced one. A forced request that
        // comes too soon is treated as unforced and yields false even when it fetches, as in the 3
        // s stale row.
        bool records;
    } cases[] = {
        {"anything while a load runs is dropped", true, true, 0.0, false, LeaderboardRefreshAction::Drop, false},
        {"unforced with a fresh entry", false, false, 0.0, true, LeaderboardRefreshAction::ApplyCache, false},
        {"unforced with a stale entry", false, false, 0.0, false, LeaderboardRefreshAction::Fetch, false},
        {"3 s after a forced one is unforced: fresh shows", false, true, now - 3.0, true,
         LeaderboardRefreshAction::ApplyCache, false},
        {"3 s after a forced one is unforced: stale fetches", false, true, now - 3.0, false,
         LeaderboardRefreshAction::Fetch, false},
        {"7.9 s is still too soon", false, true, now - 7.9, true, LeaderboardRefreshAction::ApplyCache, false},
        {"8 s later it is forced again", false, true, now - 8.0, true, LeaderboardRefreshAction::Fetch, true},
        {"never forced before", false, true, 0.0, true, LeaderboardRefreshAction::Fetch, true},
    };
    // The 7.9 s and 8.0 s rows enclose the cooldown's end: at exactly 8.0 s the wait counts as
    // over. Both have a ready entry, so the action alone tells them apart, ApplyCache against
    // Fetch.
    for (const auto& c : cases) {
        const LeaderboardRefreshDecision d = decide_leaderboard_refresh(c.in_progress, c.force, c.last_forced_at, now,
                                                                        FORCE_REFRESH_COOLDOWN_SECONDS, c.ready);
        EXPECT_EQ(d.action, c.action) << c.name;
        EXPECT_EQ(d.record_forced_at, c.records) << c.name;
    }
}

// The not-configured text must match exactly, since one leading space already turns it into the
// general key. Maintenance is recognised inside a longer text and in capitals, and a 503 counts as
// maintenance too. Other texts here, the empty one included, fall back to server_unavailable.
TEST(CompetitionLeaderboardCache, FailureKeys) {
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"supabase_not_configured", "competition_leaderboard_supabase_missing"},
        {" supabase_not_configured", "competition_status_server_unavailable"},
        {"server_maintenance", "competition_status_maintenance"},
        {"Scheduled MAINTENANCE window", "competition_status_maintenance"},
        {"HTTP 503", "competition_status_maintenance"},
        {"supabase_circuit_open", "competition_status_server_unavailable"},
        {"", "competition_status_server_unavailable"},
    };
    for (const auto& c : cases) EXPECT_EQ(leaderboard_failure_error_key(c.text), c.key) << c.text;
}

TEST(CompetitionLeaderboardCache, PendingSubmissionRow) {
    // Two rows answer to s1: one with spaces around its id, and a later one without a status. The
    // check for accepted below holds just for the earlier one, so the first match must win and ids
    // must be trimmed before they are compared.
    const ordered_json rows = {{{"id", "other"}}, {{"id", " s1 "}, {"status", "accepted"}}, {{"id", "s1"}}};
    const struct {
        ordered_json submission;
        // Empty means there is nothing to look up, as for a submission that is no longer pending
        // or has no id. An id alone does not promise a row: s9 is looked up and not found.
        std::string lookup_id;
        bool found;
    } cases[] = {
        {{{"id", "s1"}, {"status", " PENDING "}}, "s1", true}, {{{"id", " s1"}, {"status", "pending"}}, "s1", true},
        {{{"id", "s1"}, {"status", "accepted"}}, "", false},   {{{"id", ""}, {"status", "pending"}}, "", false},
        {{{"id", "s9"}, {"status", "pending"}}, "s9", false},  {ordered_json::object(), "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pending_submission_lookup_id(c.submission), c.lookup_id) << c.submission.dump();
        const std::optional<ordered_json> row = find_pending_submission_row(c.submission, rows);
        EXPECT_EQ(row.has_value(), c.found) << c.submission.dump();
        if (row) {
            EXPECT_EQ((*row)["status"], "accepted");
        }
    }
}

TEST(CompetitionLeaderboardCache, FinishedLoads) {
    const struct {
        const char* name;
        bool success;
        const char* text;
        bool on_show;
        bool cached;
        // Filled by position: show_rows, error_key, clear_rows, apply_cached_entry,
        // load_key_on_show. When the finished load's key is no longer on show, the plan asks for
        // the shown key to be loaded and leaves the rows alone, after a success as after a
        // failure.
        LeaderboardFinishPlan plan;
    } cases[] = {
        {"success on show", true, "", true, true, {true, "", false, false, false}},
        {"success for a key left behind", true, "", false, true, {false, "", false, false, true}},
        {"maintenance clears the rows",
         false,
         "server_maintenance",
         true,
         true,
         {false, "competition_status_maintenance", true, false, false}},
        {"a failure shows the key's last rows",
         false,
         "timed out",
         true,
         true,
         {false, "competition_status_server_unavailable", false, true, false}},
        {"a failure without a cache leaves the rows",
         false,
         "timed out",
         true,
         false,
         {false, "competition_status_server_unavailable", false, false, false}},
        {"a failure for a key left behind shows none of its rows",
         false,
         "timed out",
         false,
         true,
         {false, "competition_status_server_unavailable", false, false, true}},
    };
    for (const auto& c : cases) {
        const LeaderboardFinishPlan p = plan_leaderboard_refresh_finish(c.success, c.text, c.on_show, c.cached);
        EXPECT_EQ(p.show_rows, c.plan.show_rows) << c.name;
        EXPECT_EQ(p.error_key, c.plan.error_key) << c.name;
        EXPECT_EQ(p.clear_rows, c.plan.clear_rows) << c.name;
        EXPECT_EQ(p.apply_cached_entry, c.plan.apply_cached_entry) << c.name;
        EXPECT_EQ(p.load_key_on_show, c.plan.load_key_on_show) << c.name;
    }
}

}  // namespace quelvar::competition
