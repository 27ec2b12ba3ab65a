/*
 * Decides what a leaderboard load does at each step from values the caller hands in, and carries
 * out none of it. A view load first chooses between cache and refresh, a refresh then weighs a
 * running load, the cooldown and the cached entry, and the finish plan turns the outcome into what
 * the screen shows. A maintenance key from a failed finish, handed to the next view load as the
 * last error, forces a refresh. The clock, the flags and the cache itself stay with the caller.
 */
#include "services/competition/leaderboard_cache.h"

#include <cmath>

#include "core/values.h"
#include "services/profile/channel_icon.h"

namespace quelvar::competition {
std::string leaderboard_key_text(std::string_view preset_id, std::string_view mode_id) {
    return "('" + std::string(preset_id) + "', '" + std::string(mode_id) + "')";
}

std::int64_t leaderboard_cache_age_seconds(const ordered_json& entry, double now) {
    const ordered_json& fetched = values::member(entry, "fetched_at");
    const double fetched_at = values::is_truthy(fetched) ? values::to_finite_real(fetched).value_or(0.0) : 0.0;
    const double age = std::trunc(now - fetched_at);
    // Written as a negated test so that NaN, which fails every comparison, gives 0 just as a
    // negative age does.
    if (!(age > 0.0)) return 0;
    // Casting a double too large for the integer type is undefined, so ages from 9.0e18 up, a
    // little below the limit of about 9.22e18, become INT64_MAX.
    return age >= 9.0e18 ? INT64_MAX : static_cast<std::int64_t>(age);
}

BackendDiagnostic stale_cache_diagnostic(std::string_view surface, std::string_view key_text, std::string_view reason,
                                         std::int64_t age_seconds, std::size_t record_count,
                                         const std::optional<std::string>& response) {
    BackendDiagnostic diagnostic;
    diagnostic.message = "Supabase stale-cache usage surface=" + std::string(surface) +
                         " key=" + std::string(key_text) + " reason=" + std::string(reason) +
                         " age=" + std::to_string(age_seconds) + "s records=" + std::to_string(record_count);
    if (response) diagnostic.message += " response=" + *response;
    // Age, record count and response stay out of the key: they vary from one use to the next, and
    // the same condition would get a new key each time.
    diagnostic.throttle_key = "stale:" + std::string(surface) + ":" + std::string(key_text) + ":" + std::string(reason);
    return diagnostic;
}

LeaderboardLoadDecision decide_leaderboard_view_load(std::string_view last_error_key, bool force, bool entry_ready) {
    // Asked before the cache, so a ready entry cannot keep the view from asking the backend again.
    if (last_error_key == "competition_status_maintenance") return {LeaderboardLoadAction::Refresh, true};
    if (!force && entry_ready) return {LeaderboardLoadAction::ApplyCache, false};
    return {LeaderboardLoadAction::Refresh, force};
}

LeaderboardRefreshDecision decide_leaderboard_refresh(bool in_progress, bool force, double last_forced_at, double now,
                                                      double cooldown_seconds, bool entry_ready) {
    if (in_progress) return {LeaderboardRefreshAction::Drop, false};
    bool record_forced_at = false;
    if (force) {
        // A forced reload soon after the last one of this key is an ordinary one.
        force = !(now - last_forced_at < cooldown_seconds);
        // With a cooldown of 8 and the last forced reload at 100, a request at 105 loses its force
        // and one at 108 keeps it. Only a reload let through is recorded, so refused ones do not
        // prolong the cooldown.
        record_forced_at = force;
    }
    // A reload that lost its force still fetches when no entry is ready.
    if (!force && entry_ready) return {LeaderboardRefreshAction::ApplyCache, record_forced_at};
    return {LeaderboardRefreshAction::Fetch, record_forced_at};
}

std::string leaderboard_failure_error_key(std::string_view error_text) {
    if (error_text == "supabase_not_configured") return "competition_leaderboard_supabase_missing";
    const std::string lowered = values::to_lower(error_text);
    if (error_text == "server_maintenance" || lowered.find("maintenance") != std::string::npos ||
        lowered.find("503") != std::string::npos) {
        return "competition_status_maintenance";
    }
    return "competition_status_server_unavailable";
}

std::string pending_submission_lookup_id(const ordered_json& last_submission) {
    const ordered_json& status = values::member(last_submission, "status");
    // A null status becomes empty text, so unlike in competition_record_status a submission
    // without one does not count as pending.
    const std::string text = status.is_null() ? std::string() : values::to_text(status);
    if (values::trim_lower(text) != "pending") return {};
    return profile::record_text(last_submission, "id");
}

std::optional<ordered_json> find_pending_submission_row(const ordered_json& last_submission,
                                                        const ordered_json& lookup_records) {
    const std::string id = pending_submission_lookup_id(last_submission);
    // Without this check an empty id would match the first row that has no id either.
    if (id.empty() || !lookup_records.is_array()) return std::nullopt;
    for (const ordered_json& row : lookup_records) {
        if (row.is_object() && profile::record_text(row, "id") == id) return row;
    }
    return std::nullopt;
}

LeaderboardFinishPlan plan_leaderboard_refresh_finish(bool success, std::string_view error_text, bool key_is_on_show,
                                                      bool has_cached_entry) {
    LeaderboardFinishPlan plan;
    plan.load_key_on_show = !key_is_on_show;
    if (success) {
        plan.show_rows = key_is_on_show;
        return plan;
    }
    plan.error_key = leaderboard_failure_error_key(error_text);
    // The error key and the clearing apply whichever key is on show; only the return to cached
    // rows depends on it.
    if (plan.error_key == "competition_status_maintenance") {
        plan.clear_rows = true;
    } else {
        // Another key's rows would stand under the mode on show.
        plan.apply_cached_entry = has_cached_entry && key_is_on_show;
    }
    return plan;
}

}  // namespace quelvar::competition
