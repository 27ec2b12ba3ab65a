#pragma once
// How the competition compares results: when two are the same, which is better, which record of
// a channel stands on the public leaderboard and in what order, how a leaderboard is keyed and
// when its cached copy is still fresh, and how a yes/no setting is read. Pure functions.
#include <compare>
#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "config/constants.h"

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// (score, -restarts, -time_seconds): the larger key is the better result.
struct ResultSortKey {
    std::int64_t score = 0;
    std::int64_t negated_restarts = 0;
    double negated_time_seconds = 0.0;
    auto operator<=>(const ResultSortKey&) const = default;
};
// (-score, restarts, time_seconds): ascending order lists the best record first.
struct PublicRecordSortKey {
    std::int64_t negated_score = 0;
    std::int64_t restarts = 0;
    double time_seconds = 0.0;
    auto operator<=>(const PublicRecordSortKey&) const = default;
};

// Both present and equal, as stored, on "preset_id", "mode_id", "score", "time_seconds",
// "restarts" and "finished_at" (a missing key counts as null). Two empty records are not the same.
bool is_same_result(const ordered_json& left, const ordered_json& right);
ResultSortKey get_result_sort_key(const ordered_json& result);
// Strictly better; an empty candidate never is, an empty baseline is always beaten.
bool is_result_better(const ordered_json& candidate, const ordered_json& baseline);
PublicRecordSortKey get_public_record_sort_key(const ordered_json& row);
// The best row of each channel (its id, else its title, else the row id), best first; among
// rows that tie the earliest stays.
ordered_json get_best_records(const ordered_json& records);
// The channel title trimmed, "-" when there is none.
std::string get_record_display_name(const ordered_json& record);

// One public leaderboard: the competition preset and a spin mode.
struct LeaderboardKey {
    std::string preset_id;
    std::string spin_mode;
    bool operator==(const LeaderboardKey&) const = default;
    auto operator<=>(const LeaderboardKey&) const = default;
};
// ("pro", the mode when it is one of `spin_modes`, matched exactly, else "triple").
LeaderboardKey get_leaderboard_key(const ordered_json& selected_leaderboard_mode,
                                   std::span<const config::SpinMode> spin_modes = config::SPIN_MODES);
// Younger than `ttl_seconds` at `now` by its "fetched_at"; an empty entry is never fresh.
bool is_leaderboard_cache_fresh(const ordered_json& entry, double now, double ttl_seconds);

// "1", "true", "yes", "on" and "0", "false", "no", "off", in any case with blanks around; any
// other value gives `default_value`.
bool parse_setting_bool(const ordered_json& value, bool default_value = false);

}  // namespace quelvar::competition
