#pragma once
// The leaderboard cache's decisions as plain rules: when a view load shows the cache and when it
// asks the backend, how a forced reload is held back, what a failed load shows, which row
// settles the player's pending submission, and the line every use of cached rows writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

inline constexpr double LEADERBOARD_CACHE_TTL_SECONDS = 60.0;
inline constexpr double FORCE_REFRESH_COOLDOWN_SECONDS = 8.0;
inline constexpr double STALE_CACHE_DIAGNOSTIC_THROTTLE_SECONDS = 30.0;

// ('pro', 'joker')
std::string leaderboard_key_text(std::string_view preset_id, std::string_view mode_id);
// Whole seconds since the entry was stored, never below 0; a missing "fetched_at" counts as 0.0.
std::int64_t leaderboard_cache_age_seconds(const ordered_json& entry, double now);

struct BackendDiagnostic {
    std::string message;
    std::string throttle_key;
    double throttle_seconds = STALE_CACHE_DIAGNOSTIC_THROTTLE_SECONDS;
};
// "Supabase stale-cache usage surface=<surface> key=<key> reason=<reason> age=<age>s
// records=<count>", with " response=<text>" after a failed fetch.
BackendDiagnostic stale_cache_diagnostic(std::string_view surface, std::string_view key_text, std::string_view reason,
                                         std::int64_t age_seconds, std::size_t record_count,
                                         const std::optional<std::string>& response = std::nullopt);

enum class LeaderboardLoadAction { ApplyCache, Refresh };
struct LeaderboardLoadDecision {
    LeaderboardLoadAction action;
    bool force = false;
};
// A view load: the ready cache unless forced; after a maintenance answer every load is forced.
LeaderboardLoadDecision decide_leaderboard_view_load(std::string_view last_error_key, bool force, bool entry_ready);

enum class LeaderboardRefreshAction { Drop, ApplyCache, Fetch };
struct LeaderboardRefreshDecision {
    LeaderboardRefreshAction action;
    // The forced reload was let through: its time is stored for the key.
    bool record_forced_at = false;
};
// `last_forced_at` is when a forced reload of this key was last let through (0 when never).
LeaderboardRefreshDecision decide_leaderboard_refresh(bool in_progress, bool force, double last_forced_at, double now,
                                                      double cooldown_seconds, bool entry_ready);

// The status key of a failed load: the backend missing, maintenance, or unavailable.
std::string leaderboard_failure_error_key(std::string_view error_text);

// The id of the tracked submission to look up on the board: set only while it is pending.
std::string pending_submission_lookup_id(const ordered_json& last_submission);
// The looked-up row of the pending submission, matched by trimmed id.
std::optional<ordered_json> find_pending_submission_row(const ordered_json& last_submission,
                                                        const ordered_json& lookup_records);

// What a finished load does to the screen.
struct LeaderboardFinishPlan {
    bool show_rows = false;           // the loaded key is still on show
    std::string error_key;            // empty after a success
    bool clear_rows = false;          // maintenance shows no rows
    bool apply_cached_entry = false;  // a failure shows the key's last rows again
    // The view moved to another key while this one loaded, and that key's refresh was dropped.
    bool load_key_on_show = false;
};
LeaderboardFinishPlan plan_leaderboard_refresh_finish(bool success, std::string_view error_text, bool key_is_on_show,
                                                      bool has_cached_entry);

}  // namespace quelvar::competition
