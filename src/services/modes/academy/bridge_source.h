#pragma once
// What the academy's competition bridge reads of the competition leaderboard: the player's
// primary channel, the backend's circuit breaker, the cached leaderboards and the look-up of a
// channel's public accepted record. The competition hands in the real one; the default knows no
// channel, so no competition bridge lesson is met. The UI thread and the bridge worker both call
// it: an implementation is safe to call from either.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

using LeaderboardKey = std::pair<std::string, std::string>;  // (preset, mode)

struct LeaderboardCacheEntry {
    ordered_json records = ordered_json::array();
    double fetched_at = 0.0;  // seconds since the epoch
};

// The fetched leaderboards, shared by the worker that fills them and the UI thread that reads
// them: entries are copied out under the lock, never handed out by reference.
class LeaderboardCache {
public:
    [[nodiscard]] std::optional<LeaderboardCacheEntry> get(const LeaderboardKey& key) const {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }
    void put(const LeaderboardKey& key, LeaderboardCacheEntry entry) {
        std::lock_guard lock(mutex_);
        entries_[key] = std::move(entry);
    }

private:
    mutable std::mutex mutex_;
    std::map<LeaderboardKey, LeaderboardCacheEntry> entries_;
};

// What a look-up did to the academy's server flags.
enum class BridgeLookupEffect {
    none,             // answered from the cache, or refused for an empty id
    not_failed,       // a fetch was due but not allowed
    fetched,          // a forced fetch succeeded
    fetch_failed,     // a forced fetch failed
};

struct PublicRecordLookup {
    ordered_json record;  // the channel's record, null for none
    BridgeLookupEffect effect = BridgeLookupEffect::none;
};

class BridgeRecordSource {
public:
    virtual ~BridgeRecordSource() = default;
    // (id, title) of the primary competition channel; both empty when none is set.
    virtual std::pair<std::optional<std::string>, std::optional<std::string>> get_primary_competition_channel() const {
        return {};
    }
    virtual bool is_supabase_circuit_open() const { return false; }
    virtual std::optional<LeaderboardCacheEntry> get_competition_leaderboard_cache_entry(const LeaderboardKey&) const {
        return std::nullopt;
    }
    virtual bool is_competition_leaderboard_cache_fresh(const LeaderboardCacheEntry&) const { return false; }
    // Blocks while it fetches; on the UI thread it is only asked with `allow_fetch` false.
    virtual PublicRecordLookup get_public_accepted_competition_record(const std::string& /*channel_id*/,
                                                                      const std::string& /*preset_id*/,
                                                                      const std::string& /*mode_id*/,
                                                                      bool /*force_refresh*/, bool /*allow_fetch*/) {
        return {};
    }
};

// The academy's own server flags, written by the worker's look-ups while the UI thread reads them.
struct BridgeFlagRefs {
    std::atomic<bool>& lookup_failed;    // academy_last_bridge_server_lookup_failed
    std::atomic<bool>& lookup_deferred;  // academy_last_bridge_lookup_deferred
    std::atomic<bool>& retry_scheduled;  // academy_bridge_server_retry_scheduled
};

}  // namespace quelvar::academy
