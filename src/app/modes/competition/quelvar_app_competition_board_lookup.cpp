// Whether a channel has a public accepted record on a leaderboard, for the academy's bridge
// lessons: from the shared cache, else a short fetch, with the cached rows of any age as the
// fallback while the backend cannot be reached. The academy asks on its own worker too, so the
// look-up reads nothing of the hub but what it was handed on the main thread.
#include <memory>
#include <mutex>

#include <QObject>
#include <QPointer>

#include "app/hub/quelvar_app.h"
#include "app/shell/app_log.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/leaderboard_cache.h"
#include "services/modes/academy/bridge_checks.h"

namespace quelvar::app {
namespace quelvar_app_competition_board_lookup {

using ordered_json = nlohmann::ordered_json;
using academy::BridgeLookupEffect;

// Passed to the look-up's fetch because that call waits on whichever thread asked, the main one
// included; the board's own background load passes no such limit.
constexpr double kLookupTimeoutSeconds = 1.0;

// Null turns into empty text before to_text sees it, so a null id handed to the look-up ends at
// its check for blank ids.
std::string text_or_empty(const ordered_json& value) { return value.is_null() ? std::string() : values::to_text(value); }

// The result is an array in each case: no entry, an entry that is not an object, or "records" of
// another type gives an empty one. Callers can therefore test empty() and loop without checking
// the type again.
ordered_json records_of(const std::optional<ordered_json>& entry) {
    if (!entry || !entry->is_object()) return ordered_json::array();
    const ordered_json& records = values::member(*entry, "records");
    return records.is_array() ? records : ordered_json::array();
}

// Only the row's id is trimmed, so channel_id has to arrive trimmed: a row with " abc " matches
// "abc", but not the other way round. The first match wins and null means no row. An empty
// channel_id would match a row whose id is null, which is why the look-up turns blank ids away
// first.
ordered_json find_channel_row(const ordered_json& records, const std::string& channel_id) {
    for (const ordered_json& row : records) {
        if (row.is_object() && values::trim(text_or_empty(values::member(row, "youtube_channel_id"))) == channel_id) {
            return row;
        }
    }
    return nullptr;
}

// The competition's leaderboard as the academy's bridge reads it.
class BoardBridgeSource final : public academy::BridgeRecordSource {
public:
    BoardBridgeSource(std::shared_ptr<competition::LeaderboardCacheStore> cache, competition::BackendClient client,
                      double ttl_seconds, const QuelvarApp& app)
        : cache_(std::move(cache)), client_(std::move(client)), ttl_seconds_(ttl_seconds), app_(&app),
          alive_(app.lifetime_context()) {
        // Called for its side effect: built on the main thread, the source takes its first copy of
        // the channel here, so a worker that asks before the main thread does still gets one.
        std::ignore = get_primary_competition_channel();
    }

    // The hub's channel is the main thread's: read there, and the copy serves the worker.
    std::pair<std::optional<std::string>, std::optional<std::string>> get_primary_competition_channel() const override {
        // Held over both the update and the copy returned, since the main thread may replace the
        // pair while a worker reads it.
        std::lock_guard lock(mutex_);
        // The thread is tested first, so a worker never looks at alive_ or app_. Once the hub's
        // lifetime object is gone alive_ is null, and the last copy is returned without touching
        // the hub.
        if (on_main_thread() && alive_) {
            const state::Competition& c = app_->competition;
            const bool has_id = c.primary_competition_channel_id && !c.primary_competition_channel_id->empty();
            // Id and title go together: an empty id with a title set gives two empty values, never
            // a title alone.
            channel_ = has_id ? std::make_pair(c.primary_competition_channel_id, c.primary_competition_channel_title)
                              : std::pair<std::optional<std::string>, std::optional<std::string>>();
        }
        return channel_;
    }

    bool is_supabase_circuit_open() const override { return client_.channel && client_.channel->is_circuit_open(); }

    std::optional<academy::LeaderboardCacheEntry> get_competition_leaderboard_cache_entry(
        const academy::LeaderboardKey& key) const override {
        const std::optional<ordered_json> entry = cache_->get({key.first, key.second});
        if (!entry || !entry->is_object() || entry->empty()) return std::nullopt;
        // A missing or unusable time becomes 0.0, so the entry's age is then the clock's whole
        // reading.
        return academy::LeaderboardCacheEntry{
            records_of(entry), values::to_finite_real(values::member(*entry, "fetched_at")).value_or(0.0)};
    }

    bool is_competition_leaderboard_cache_fresh(const academy::LeaderboardCacheEntry& entry) const override {
        // The limit itself is already too old: with a lifetime of 300 and rows fetched at 1000,
        // 1299 is fresh and 1300 is not.
        return now() - entry.fetched_at < ttl_seconds_;
    }

    // Answers from the cache when it can, then from one fetch, then from the rows the cache held
    // at the start. It changes no academy state: what the caller should record travels back as the
    // effect beside the row. The entry's age is not tested here, so without force_refresh old rows
    // answer too.
    academy::PublicRecordLookup get_public_accepted_competition_record(const std::string& channel_id,
                                                                      const std::string& preset_id,
                                                                      const std::string& mode_id, bool force_refresh,
                                                                      bool allow_fetch) override {
        const std::string channel = values::trim(channel_id);
        // The preset is lowered as well as trimmed while the mode keeps its case; the cache key,
        // the fetch and the log text all use these same forms.
        const std::string preset = values::trim_lower(preset_id);
        const std::string mode = values::trim(mode_id);
        if (channel.empty() || preset.empty() || mode.empty()) return {};
        const competition::LeaderboardKey key{preset, mode};
        const std::string key_text = competition::leaderboard_key_text(preset, mode);
        const std::optional<ordered_json> entry = cache_->get(key);
        const bool has_entry = entry && entry->is_object() && !entry->empty();

        ordered_json records = ordered_json::array();
        const bool circuit_open = is_supabase_circuit_open();
        // A forced look-up leaves records empty while the circuit is closed, and that emptiness
        // leads to the fetch below. With the circuit open the cached rows are taken even when
        // forced.
        if (has_entry && (!force_refresh || circuit_open)) {
            records = records_of(entry);
            if (!records.empty() && circuit_open) diagnose(key_text, "circuit_open", *entry, records.size());
        }
        // Forced with five cached rows and an open circuit, this is false and the cache answers;
        // forced with a closed circuit, it is true. A cached board without rows counts as no
        // answer, so it is fetched again even when not forced.
        const bool should_fetch = (force_refresh && !(!records.empty() && circuit_open)) || records.empty();
        if (!should_fetch) return {find_channel_row(records, channel), BridgeLookupEffect::none};
        // The null row here only says that nothing was looked up; the effect tells it apart from a
        // board searched without a match.
        if (!allow_fetch) return {nullptr, BridgeLookupEffect::not_failed};

        const competition::BackendAnswer answer = competition::fetch_competition_leaderboard(
            client_, competition::LEADERBOARD_DEFAULT_LIMIT, preset, mode, {}, kLookupTimeoutSeconds);
        if (answer.success) {
            records = competition::get_best_records(answer.data.is_array() ? answer.data : ordered_json::array());
            // Stored in the cache the hub's board reads too, under the same key and in the same
            // shape, so a look-up also renews what the board can show.
            cache_->put(key, {{"records", records}, {"fetched_at", now()}});
            return {find_channel_row(records, channel),
                    force_refresh ? BridgeLookupEffect::fetched : BridgeLookupEffect::none};
        }
        const BridgeLookupEffect failed = force_refresh ? BridgeLookupEffect::fetch_failed : BridgeLookupEffect::none;
        // Read again from the entry, because a forced look-up left records empty on its way to the
        // fetch.
        const ordered_json cached = has_entry ? records_of(entry) : ordered_json::array();
        if (!cached.empty()) {
            diagnose(key_text, "fetch_failed", *entry, cached.size(), answer.error);
            log_event("Competition leaderboard lookup failed for Academy bridge, using cached records: " + answer.error);
            ordered_json found = find_channel_row(cached, channel);
            // Old rows can confirm a record but the failure is still reported with it. Without a
            // match the code goes on to the plain failure below.
            if (!found.is_null()) return {std::move(found), failed};
        }
        log_event("Competition leaderboard lookup failed for Academy bridge: " + answer.error);
        return {nullptr, failed};
    }

private:
    // Stamps fetched_at and measures ages with the same clock; mixing two would make ages
    // meaningless.
    double now() const { return (client_.channel ? *client_.channel : competition::process_backend_channel()).now(); }

    void diagnose(const std::string& key_text, std::string_view reason, const ordered_json& entry, std::size_t count,
                  const std::optional<std::string>& response = std::nullopt) {
        const competition::BackendDiagnostic line = competition::stale_cache_diagnostic(
            "academy_bridge", key_text, reason, competition::leaderboard_cache_age_seconds(entry, now()), count,
            response);
        log_backend_diagnostic(throttle_, line.message, line.throttle_key, line.throttle_seconds);
    }

    // Shared ownership keeps the cache alive for a worker still inside a look-up.
    std::shared_ptr<competition::LeaderboardCacheStore> cache_;
    const competition::BackendClient client_;
    const double ttl_seconds_;
    // Followed only on the main thread and while alive_ is set.
    const QuelvarApp* app_;
    QPointer<QObject> alive_;
    // Its keys ("stale:academy_bridge:...") are this surface's own, so no other line shares them.
    DiagnosticThrottle throttle_;
    // Mutable, with the copy it guards, because the const getter renews that copy.
    mutable std::mutex mutex_;
    mutable std::pair<std::optional<std::string>, std::optional<std::string>> channel_;
};

}  // namespace quelvar_app_competition_board_lookup

namespace board_lookup = quelvar_app_competition_board_lookup;

// Has to run on the main thread, or the source starts without a channel. The lifetime of cached
// rows is copied now, so a later change to the hub's setting needs a new source.
void CompetitionModeMixin::install_competition_bridge_record_source() {
    QuelvarApp& app = self();
    app.academy.academy_bridge_record_source = std::make_shared<board_lookup::BoardBridgeSource>(
        app.competition.competition_leaderboard_cache, get_competition_backend_client(),
        app.competition.competition_leaderboard_cache_ttl_seconds, app);
}

ordered_json CompetitionModeMixin::get_public_accepted_competition_record(const ordered_json& channel_id,
                                                                          const ordered_json& preset_id,
                                                                          const ordered_json& mode_id, bool force_refresh,
                                                                          bool allow_fetch) {
    QuelvarApp& app = self();
    // An own reference, so the source outlives this call even if another is installed meanwhile.
    const std::shared_ptr<academy::BridgeRecordSource> source = app.academy.academy_bridge_record_source;
    academy::PublicRecordLookup found = source->get_public_accepted_competition_record(
        board_lookup::text_or_empty(channel_id), board_lookup::text_or_empty(preset_id),
        board_lookup::text_or_empty(mode_id), force_refresh, allow_fetch);
    state::Academy& a = app.academy;
    // The effect is applied here and not in the source, which may be running on the academy's
    // worker; this method writes hub state and so belongs to the main thread.
    academy::apply_bridge_lookup_effect(found.effect,
                                        {a.academy_last_bridge_server_lookup_failed, a.academy_last_bridge_lookup_deferred,
                                         a.academy_bridge_server_retry_scheduled},
                                        [&app] { app.schedule_academy_bridge_server_retry_if_needed(); });
    return std::move(found.record);
}

}  // namespace quelvar::app
