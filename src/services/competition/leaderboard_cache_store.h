#pragma once
// The leaderboards fetched so far, one entry ({"records", "fetched_at"}) per key, kept in memory
// only. The leaderboard on the main thread and the academy's bridge worker both read and store
// entries, so every access takes the lock and entries leave it as copies.
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/competition/competition_rules.h"

namespace quelvar::competition {

class LeaderboardCacheStore {
public:
    // A copy of the key's entry; nothing when none is stored.
    [[nodiscard]] std::optional<ordered_json> get(const LeaderboardKey& key) const {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }
    // Replaces any entry of the key.
    void put(const LeaderboardKey& key, ordered_json entry) {
        std::lock_guard lock(mutex_);
        entries_[key] = std::move(entry);
    }
    bool erase(const LeaderboardKey& key) {
        std::lock_guard lock(mutex_);
        return entries_.erase(key) > 0;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    [[nodiscard]] std::vector<LeaderboardKey> keys() const {
        std::lock_guard lock(mutex_);
        std::vector<LeaderboardKey> keys;
        for (const auto& [key, entry] : entries_) keys.push_back(key);
        return keys;
    }

private:
    mutable std::mutex mutex_;
    std::map<LeaderboardKey, ordered_json> entries_;
};

}  // namespace quelvar::competition
