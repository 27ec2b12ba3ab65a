// The public leaderboard on the hub: which one is on show, when its cached rows may be shown,
// the one background load at a time, and what its finish shows, settles and tells.
#include <chrono>
#include <exception>
#include <memory>

#include "app/hub/quelvar_app.h"
#include "config/competition_gate.h"
#include "config/config.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/crash_guard.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/backend_transport.h"
#include "services/competition/leaderboard_cache.h"

namespace quelvar::app {
namespace quelvar_app_competition_board_refresh {

using ordered_json = nlohmann::ordered_json;

// The text form names a board in the diagnostics and in the map of forced refresh times.
std::string key_text(const competition::LeaderboardKey& key) {
    return competition::leaderboard_key_text(key.preset_id, key.spin_mode);
}

// The JSON form is what the hub keeps as the key being loaded, and null there means no load.
ordered_json key_json(const competition::LeaderboardKey& key) {
    return ordered_json::array({key.preset_id, key.spin_mode});
}

// The worker's whole view of the hub: what it fetches and the tracked record taken before it
// started. It touches nothing else and always hands a finish back, whatever goes wrong.
void load_on_worker(HubHandBack back, competition::BackendClient client, competition::LeaderboardKey key,
                    ordered_json last_submission) {
    // Stays false until the whole response is built, so an exception at any step reaches the
    // finish as a failure with text in place of the object.
    bool success = false;
    ordered_json response;
    try {
        const competition::BackendAnswer accepted =
            competition::fetch_competition_leaderboard(client, competition::LEADERBOARD_DEFAULT_LIMIT, key.preset_id,
                                                       key.spin_mode);
        if (!accepted.success) {
            response = accepted.error_as_received();
        } else {
            ordered_json lookup_records = ordered_json::array();
            // Taken from the copy made before the load started. An empty id means there is nothing
            // to ask for, and the second request is skipped.
            const std::string pending_id = competition::pending_submission_lookup_id(last_submission);
            if (!pending_id.empty()) {
                // A failed lookup is asked again on the next load.
                const competition::BackendAnswer lookup = competition::fetch_competition_leaderboard_by_submission_ids(
                    client, ordered_json::array({pending_id}));
                if (lookup.success && lookup.data.is_array()) lookup_records = lookup.data;
            }
            // The finish reads these three names. The tracked record goes back with the rows so
            // that they are matched against the one the look-up was made for, even if the hub's
            // has changed since.
            response = {{"accepted", accepted.data},
                        {"last_submission", last_submission},
                        {"accepted_lookup_records", lookup_records}};
            success = true;
        }
    } catch (const std::exception& error) {
        response = std::string("unexpected error: ") + error.what();
    } catch (...) {
        response = std::string("unexpected error");
    }
    // Outside the try, so success and failure both pass here once. Without this call the
    // in-progress flag would stay set. The key travels along because another board may be on show
    // by then.
    back.post([success, response = std::move(response), key = std::move(key)](QuelvarApp& hub) {
        hub.finish_competition_leaderboard_refresh(success, response, key);
    });
}

void refresh_screen_section(QuelvarApp& app, std::string_view scope) {
    const auto& refresh = app.mode_screens.refresh_custom_tk_competition_frame;
    if (refresh) refresh(scope, false);
}

}  // namespace quelvar_app_competition_board_refresh

namespace board_refresh = quelvar_app_competition_board_refresh;

// The one clock for stamping cached rows, ageing them and timing forced refreshes. It is the
// client's channel when there is one; no client, or a client without a channel, falls back to the
// process-wide channel.
double CompetitionModeMixin::get_competition_wall_time() const {
    const QuelvarApp& app = self();
    const competition::BackendChannel* channel = app.competition.competition_backend_client
                                                     ? app.competition.competition_backend_client->channel
                                                     : &competition::process_backend_channel();
    return channel ? channel->now() : competition::process_backend_channel().now();
}

// Worked out anew from the spin mode at each call, so two calls around a load can give different
// keys; the finish relies on that to see whether its board is still on show.
competition::LeaderboardKey CompetitionModeMixin::get_competition_leaderboard_key() const {
    return competition::get_leaderboard_key(ordered_json(self().competition.competition_spin_mode));
}

ordered_json CompetitionModeMixin::get_competition_leaderboard_cache_entry(
    const std::optional<competition::LeaderboardKey>& cache_key) const {
    // No key, or one with both parts empty, stands for the board on show. A key with just one part
    // filled is used as it is.
    const bool named = cache_key && !(cache_key->preset_id.empty() && cache_key->spin_mode.empty());
    const competition::LeaderboardKey key = named ? *cache_key : get_competition_leaderboard_key();
    // Nothing cached comes back as null, so callers test is_object() before they read a field.
    return self().competition.competition_leaderboard_cache->get(key).value_or(ordered_json());
}

bool CompetitionModeMixin::is_competition_leaderboard_cache_fresh(const ordered_json& entry) const {
    return competition::is_leaderboard_cache_fresh(entry, get_competition_wall_time(),
                                                   self().competition.competition_leaderboard_cache_ttl_seconds);
}

// The single test for whether cached rows may stand in for a load; the view, the refresh and the
// diagnostic all ask it, so a change here moves them together.
bool CompetitionModeMixin::is_competition_leaderboard_cache_ready_for_display(const ordered_json& entry) const {
    return is_competition_leaderboard_cache_fresh(entry);
}

// Puts cached rows on show whatever their age; deciding whether that is acceptable is the caller's
// part. False means there was no usable entry and the rows on show were left alone. An entry whose
// list is empty still counts and shows an empty board.
bool CompetitionModeMixin::apply_competition_leaderboard_cache(
    const std::optional<competition::LeaderboardKey>& cache_key) {
    QuelvarApp& app = self();
    const bool named = cache_key && !(cache_key->preset_id.empty() && cache_key->spin_mode.empty());
    const competition::LeaderboardKey key = named ? *cache_key : get_competition_leaderboard_key();
    const ordered_json entry = get_competition_leaderboard_cache_entry(key);
    if (!entry.is_object() || entry.empty()) return false;
    const ordered_json& rows = values::member(entry, "records");
    const ordered_json records = rows.is_array() ? rows : ordered_json::array();
    // Age only picks the word "fresh" or "stale" in the log; it does not stop the rows from being
    // shown.
    const competition::BackendDiagnostic line = competition::stale_cache_diagnostic(
        "competition_leaderboard", board_refresh::key_text(key),
        is_competition_leaderboard_cache_ready_for_display(entry) ? "fresh" : "stale",
        competition::leaderboard_cache_age_seconds(entry, get_competition_wall_time()), records.size());
    app.log_backend_diagnostic(line.message, line.throttle_key, line.throttle_seconds);

    // The rows are stored before anything else because the icon choice, the download queue and the
    // table all work from this list. The icon choice may mark a row, so it comes before the
    // drawing.
    app.competition.competition_public_records = records;
    std::ignore = app.maybe_auto_select_youtube_icon_from_records(app.competition.competition_public_records);
    queue_youtube_avatar_downloads_for_records(app.competition.competition_public_records);
    update_competition_leaderboard_table();
    update_competition_leaderboard_status_for_current_view();
    return true;
}

void CompetitionModeMixin::load_competition_leaderboard_for_selected_view(bool force) {
    const ordered_json entry = get_competition_leaderboard_cache_entry();
    // The last error takes part in the decision along with force and freshness, so fresh rows
    // alone do not settle it.
    const competition::LeaderboardLoadDecision decision = competition::decide_leaderboard_view_load(
        self().competition.competition_leaderboard_last_error_key, force,
        is_competition_leaderboard_cache_ready_for_display(entry));
    if (decision.action == competition::LeaderboardLoadAction::ApplyCache) {
        std::ignore = apply_competition_leaderboard_cache(get_competition_leaderboard_key());
        return;
    }
    // Passes on the decision's force, which need not be the caller's.
    refresh_competition_leaderboard(decision.force);
}

void CompetitionModeMixin::refresh_competition_leaderboard(bool force) {
    QuelvarApp& app = self();
    // With the competition switched off only the academy's look-ups may reach the backend; the
    // profile's refresh still asks for the board.
    if (!config::competition_enabled()) return;
    state::Competition& c = app.competition;
    const competition::LeaderboardKey key = get_competition_leaderboard_key();
    const std::string text = board_refresh::key_text(key);
    const double now = get_competition_wall_time();
    // Each board has its own time, so a forced refresh of one does not hold back another. A board
    // never forced reads as 0.0.
    const double last_forced = values::to_finite_real(values::member(c.competition_force_refresh_at, text)).value_or(0.0);
    const competition::LeaderboardRefreshDecision decision = competition::decide_leaderboard_refresh(
        c.competition_refresh_in_progress, force, last_forced, now, c.competition_force_refresh_cooldown_seconds,
        is_competition_leaderboard_cache_ready_for_display(get_competition_leaderboard_cache_entry(key)));
    // Leaves before anything is written: a dropped request changes neither the forced time nor the
    // status. The finish of the running load makes up for it when the board on show is another
    // one.
    if (decision.action == competition::LeaderboardRefreshAction::Drop) return;
    // Written before the action is carried out, so the time counts from the request and not from
    // the answer.
    if (decision.record_forced_at) c.competition_force_refresh_at[text] = now;
    if (decision.action == competition::LeaderboardRefreshAction::ApplyCache) {
        std::ignore = apply_competition_leaderboard_cache(key);
        return;
    }
    // Set before the worker starts and cleared only by the finish; in between, further requests
    // see it in their decision.
    c.competition_refresh_in_progress = true;
    c.competition_refresh_key = board_refresh::key_json(key);
    update_competition_leaderboard_status("competition_leaderboard_loading");
    // The tracked record is the main thread's: the worker gets a copy taken now.
    ordered_json last_submission = get_competition_submission_record_for_mode(key.spin_mode, key.preset_id);
    // With no tracked record the worker gets an empty object, so it and the finish deal with one
    // type only.
    if (!last_submission.is_object()) last_submission = ordered_json::object();
    spawn_worker("CompetitionLeaderboardRefresh",
                 [back = HubHandBack(app, app.lifetime_context()), client = get_competition_backend_client(), key,
                  last_submission = std::move(last_submission)] {
                     board_refresh::load_on_worker(back, client, key, last_submission);
                 });
}

// The worker's hand-back ends here, on the hub. Success caches the rows under the key they were
// loaded for and shows them only if the plan says so; failure picks between clearing the board and
// falling back to the cache, then shows the error.
void CompetitionModeMixin::finish_competition_leaderboard_refresh(bool success, const ordered_json& response,
                                                                  const competition::LeaderboardKey& cache_key) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    // Cleared first, because the end of this method may start the next load, whose decision would
    // otherwise still see this one running.
    c.competition_refresh_in_progress = false;
    c.competition_refresh_key = nullptr;
    // The view may have moved during the load: rows asked for one mode can arrive when another is
    // selected, and then they must not replace what is on show.
    const bool on_show = cache_key == get_competition_leaderboard_key();
    const std::string error_text = success ? std::string() : values::to_text(response);
    // Asked before the new rows are stored, so it tells whether an older entry exists to fall back
    // on.
    const bool has_entry = get_competition_leaderboard_cache_entry(cache_key).is_object();
    const competition::LeaderboardFinishPlan plan =
        competition::plan_leaderboard_refresh_finish(success, error_text, on_show, has_entry);

    if (success) {
        clear_competition_leaderboard_last_error();
        const ordered_json& accepted = values::member(response, "accepted");
        // A reply that is not an array counts as a board without rows, and it is cached as such.
        ordered_json records = competition::get_best_records(accepted.is_array() ? accepted : ordered_json::array());
        if (plan.show_rows) {
            c.competition_public_records = records;
            if (app.maybe_auto_select_youtube_icon_from_records(c.competition_public_records)) {
                app.update_profile_block();
            }
            // The mark the profile set on its record is kept with the cached rows too.
            records = c.competition_public_records;
        }
        // Comes after the icon choice so the marked rows are the ones kept, and runs for a board
        // no longer on show too, so going back to it can find these rows.
        c.competition_leaderboard_cache->put(cache_key, {{"records", records}, {"fetched_at", get_competition_wall_time()}});
        if (plan.show_rows) queue_youtube_avatar_downloads_for_records(c.competition_public_records);

        const ordered_json& last = values::member(response, "last_submission");
        // Settles the pending submission from its own look-up and not from the board, so it does
        // not depend on which board is on show.
        if (const std::optional<ordered_json> matching = competition::find_pending_submission_row(
                last.is_object() ? last : ordered_json::object(), values::member(response, "accepted_lookup_records"))) {
            update_last_submission_status_from_record(*matching, true);
        }
        if (plan.show_rows) update_competition_leaderboard_table();
        // From here on the updates run whichever board was loaded, since the submission settled
        // above may affect them.
        update_competition_leaderboard_status_for_current_view();
        app.update_competition_submission_status();
        app.check_competition_notifications_for_all_presets();
        app.update_achievement_competition_accepted_results();
    } else {
        app.log_event("Competition leaderboard load failed: " + competition::cut_error_text(error_text));
        set_competition_leaderboard_last_error(plan.error_key);
        if (plan.clear_rows) {
            c.competition_public_records = ordered_json::array();
        } else if (plan.apply_cached_entry) {
            // Uses the key of the failed load, not the one on show.
            std::ignore = apply_competition_leaderboard_cache(cache_key);
        }
        // Has to follow the cache: showing cached rows sets the status for the current view, which
        // would cover the error.
        update_competition_leaderboard_status(plan.error_key);
        board_refresh::refresh_screen_section(app, "leaderboard");
    }
    // A request for the key now on show was dropped while this one loaded.
    if (plan.load_key_on_show) load_competition_leaderboard_for_selected_view();
}

}  // namespace quelvar::app
