/*
 * Turns loosely typed JSON score records into ranked, bounded lists and repairs the document tree
 * that holds them. Both list builders end in rank_and_cut: the spin-mode path passes on whole
 * records, while the co-op path first rebuilds each one with five fixed fields and keeps one per
 * lower-cased nickname. Sorting and the choice between two co-op results share ranks_before, so
 * they cannot disagree.
 */
#include "services/progress/leaderboard_records.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/values.h"

namespace quelvar::progress {
namespace {

constexpr std::size_t kMaxNameLength = 30;

struct RankKey {
    std::int64_t score;
    std::int64_t restarts;
    double time;
};

using values::member;

RankKey rank_key(const ordered_json& record) {
    return {_safe_int(member(record, "score")), _safe_int(member(record, "restarts")),
            _safe_float(member(record, "time"))};
}

// Equal keys give false both ways, as std::stable_sort requires. Restarts decide before time: 500
// points, 2 restarts, 90 s ranks ahead of 500 points, 3 restarts, 60 s.
bool ranks_before(const RankKey& a, const RankKey& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.restarts != b.restarts) return a.restarts < b.restarts;
    return a.time < b.time;
}

// The canonical key when the record has it (even empty), else the wire key.
const ordered_json& canonical_or_wire(const ordered_json& record, std::string_view canonical, std::string_view wire) {
    return record.contains(canonical) ? member(record, canonical) : member(record, wire);
}

// Stable ranking of records that all are objects; cuts to `limit` when it is above 0.
ordered_json rank_and_cut(std::vector<ordered_json> records, int limit) {
    // Keys are read from the JSON once and sorted with their indexes; the records stay in place,
    // so the indexes hold until the final move.
    std::vector<std::pair<RankKey, std::size_t>> order;
    order.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) order.emplace_back(rank_key(records[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return ranks_before(a.first, b.first); });
    // The sign is tested before the cast, because a negative limit would turn into a huge size.
    // Zero or less keeps everything; 3 records with a limit of 20 keep 3.
    const std::size_t keep = limit > 0 ? std::min(order.size(), static_cast<std::size_t>(limit)) : order.size();
    ordered_json result = ordered_json::array();
    for (std::size_t i = 0; i < keep; ++i) result.push_back(std::move(records[order[i].second]));
    return result;
}

// Looks `key` up in `parent`, putting an empty object there when it is missing or holds
// something other than an object, so nothing below trips over a list or a text.
ordered_json& object_child(ordered_json& parent, const std::string& key) {
    // operator[] inserts null for a missing key, so the one test below covers both missing and
    // wrongly typed nodes. The parent must be an object or null, else operator[] throws.
    ordered_json& child = parent[key];
    if (!child.is_object()) child = ordered_json::object();
    return child;
}

std::string normalize_name(const ordered_json& value) {
    // An empty value becomes an empty name, which normalize_coop_record refuses.
    std::string name = values::is_truthy(value) ? values::to_text(value) : std::string();
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(name.begin(), name.end(), '\n', ' ');
    return values::truncate_code_points(values::trim(name), kMaxNameLength);
}

}  // namespace

std::int64_t _safe_int(const ordered_json& val, std::int64_t default_value) {
    // The default applies only to non-empty values that do not convert: with a default of 5, null
    // gives 0 but "abc" gives 5.
    if (!values::is_truthy(val)) return 0;
    return values::to_int(val).value_or(default_value);
}

double _safe_float(const ordered_json& val, double default_value) {
    if (!values::is_truthy(val)) return 0.0;
    const auto real = values::to_real(val);
    // A NaN would also break the ranking's ordering, not only the numbers shown.
    return real && std::isfinite(*real) ? *real : default_value;
}

ordered_json sort_and_limit_leaderboard_records(const ordered_json& records, int limit) {
    if (!records.is_array()) return ordered_json::array();
    std::vector<ordered_json> kept;
    for (const auto& record : records) {
        // rank_and_cut needs objects, so others are dropped here; an unreadable score counts as 0
        // and drops out too.
        if (record.is_object() && _safe_int(member(record, "score")) > 0) kept.push_back(record);
    }
    return rank_and_cut(std::move(kept), limit);
}

ordered_json normalize_leaderboard_data(ordered_json data, const ordered_json& default_leaderboard_data,
                                        std::string_view season_id, std::span<const std::string_view> preset_ids,
                                        std::span<const std::string_view> spin_modes, int limit) {
    if (!data.is_object() || !member(data, "seasons").is_object()) data = default_leaderboard_data;
    // Even the default may be unusable in the hands of a careless caller.
    if (!data.is_object()) data = ordered_json::object();
    // ordered_json keeps members in a vector, so adding a key to an object can invalidate
    // references to its other members. Each node is therefore fetched from the top down, and a
    // parent gains a new key only once references to its children are no longer used.
    ordered_json& seasons = object_child(data, "seasons");
    ordered_json& season = object_child(seasons, std::string(season_id));
    ordered_json& presets = object_child(season, "presets");
    for (const auto preset_id : preset_ids) {
        ordered_json& preset = object_child(presets, std::string(preset_id));
        ordered_json& leaderboards = object_child(preset, "leaderboards");
        for (const auto mode : spin_modes) {
            const std::string key(mode);
            leaderboards[key] = sort_and_limit_leaderboard_records(member(leaderboards, key), limit);
        }
        // This may add a key to preset, so `leaderboards` must not be used after it.
        preset["coop_leaderboard"] =
            consolidate_coop_leaderboard_records(member(preset, "coop_leaderboard"), ordered_json::array(), limit);
    }
    // Comes last because adding a member can invalidate `seasons` and the references below it.
    if (!data.contains("version")) data["version"] = 1;
    return data;
}

ordered_json normalize_leaderboard_data(ordered_json data, const ordered_json& default_leaderboard_data,
                                        std::string_view season_id, std::span<const std::string_view> preset_ids,
                                        std::span<const config::SpinMode> spin_modes, int limit) {
    std::vector<std::string_view> keys;
    keys.reserve(spin_modes.size());
    for (const auto& mode : spin_modes) keys.push_back(mode.key);
    // `keys` converts to a span of string views, which selects the overload above instead of this
    // one.
    return normalize_leaderboard_data(std::move(data), default_leaderboard_data, season_id, preset_ids, keys, limit);
}

bool is_coop_record_better(const ordered_json& candidate, const ordered_json& baseline) {
    if (!candidate.is_object() || !baseline.is_object()) return false;
    return ranks_before(rank_key(candidate), rank_key(baseline));
}

std::optional<ordered_json> normalize_coop_record(const ordered_json& raw, std::string_view default_date) {
    if (!raw.is_object()) return std::nullopt;
    // A present canonical key hides the wire key: {"name": "", "p": "Ann"} yields an empty name
    // and is refused.
    const std::string name = normalize_name(canonical_or_wire(raw, "name", "p"));
    if (name.empty()) return std::nullopt;
    const std::int64_t score = _safe_int(canonical_or_wire(raw, "score", "pts"));
    if (score <= 0) return std::nullopt;
    const std::int64_t restarts = _safe_int(canonical_or_wire(raw, "restarts", "r"));
    // Rounding precedes any comparison between co-op records, so 61.2341 and 61.2344 both become
    // 61.234 and tie.
    const double time = values::round_half_even(_safe_float(canonical_or_wire(raw, "time", "t")), 3);

    const ordered_json& stored_date = member(raw, "date");
    std::string date = values::is_truthy(stored_date) ? values::trim(values::to_text(stored_date)) : std::string();
    if (date.empty()) date = default_date.empty() ? values::local_date_today() : std::string(default_date);

    ordered_json record = ordered_json::object();
    record["name"] = name;
    record["score"] = score;
    record["restarts"] = restarts;
    record["time"] = time;
    record["date"] = date;
    return record;
}

ordered_json consolidate_coop_leaderboard_records(const ordered_json& existing_records,
                                                  const ordered_json& incoming_standings, int limit) {
    // Read once, so all undated standings of one call share a date even across midnight.
    const std::string today = values::local_date_today();
    std::vector<ordered_json> kept;
    // Holds indexes instead of pointers, since `kept` may reallocate as it grows.
    std::unordered_map<std::string, std::size_t> slot_of_nickname;

    const auto take = [&](const ordered_json& list, std::string_view default_date) {
        if (!list.is_array()) return;
        for (const auto& raw : list) {
            auto record = normalize_coop_record(raw, default_date);
            if (!record) continue;
            const std::string nickname = values::to_lower((*record)["name"].get_ref<const std::string&>());
            // Must run before push_back: kept.size() is the slot the new record is about to take.
            // For a known nickname nothing is inserted and `slot` points to the existing entry.
            const auto [slot, added] = slot_of_nickname.try_emplace(nickname, kept.size());
            if (added) {
                kept.push_back(std::move(*record));
            } else if (is_coop_record_better(*record, kept[slot->second])) {
                // Replacing in place keeps the nickname's first-seen position, which settles ties
                // in the stable sort. With Ann at 300 in slot 0, ANN at 450 takes slot 0.
                kept[slot->second] = std::move(*record);
            }
        }
    };
    // Stored records pass no default date, so an undated one is dated today as well.
    take(existing_records, {});
    // Stored records go first, so an incoming result that merely equals one leaves it and its date
    // untouched.
    take(incoming_standings, today);
    // The cut follows the merge, so duplicates of a nickname never use up places.
    return rank_and_cut(std::move(kept), limit);
}

ordered_json normalize_coop_leaderboard_data(const ordered_json& records, int limit) {
    // With no standings to merge, this still cleans, de-duplicates and ranks the stored list.
    return consolidate_coop_leaderboard_records(records, ordered_json::array(), limit);
}

}  // namespace quelvar::progress
