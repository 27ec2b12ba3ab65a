/*
 * Turns loosely typed JSON rows into comparable keys, and on them builds the public order of
 * records, next to small rules for leaderboard keys, cache freshness and yes/no settings. Two key
 * shapes describe one order from opposite ends: the result key grows with quality and decides
 * which of two rows wins, while the public key shrinks with quality, so an ascending sort puts the
 * best first. get_best_records uses both, first to keep one row a channel and then to order what
 * is left. Nothing is kept between calls.
 */
#include "services/competition/competition_rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "core/values.h"
#include "services/rules/presets.h"

namespace quelvar::competition {
namespace competition_rules {

bool is_empty_record(const ordered_json& record) {
    return !record.is_object() || record.empty();
}

// A field that yields no integer reads as 0, so an incomplete row still gets a key and can be
// compared.
std::int64_t whole(const ordered_json& record, std::string_view key) {
    return values::to_int(values::member(record, key)).value_or(0);
}

double real(const ordered_json& record, std::string_view key) {
    return values::to_real(values::member(record, key)).value_or(0.0);
}

// Where a row belongs: its channel id, else its title, else its row id, all in one key space; a
// row with none of them only groups with rows identical to it (its text form, marked so that no
// title can take it).
std::string channel_key(const ordered_json& row) {
    for (const std::string_view key : {"youtube_channel_id", "youtube_channel_title", "id"}) {
        const ordered_json& value = values::member(row, key);
        if (values::is_truthy(value)) return values::to_text(value);
    }
    // The hex escape ends before the "r", which is no hexadecimal digit, so the mark is one
    // control character followed by "row:".
    return "\x1frow:" + row.dump();
}

}  // namespace competition_rules

bool is_same_result(const ordered_json& left, const ordered_json& right) {
    if (competition_rules::is_empty_record(left) || competition_rules::is_empty_record(right)) return false;
    // Values are compared as stored JSON, not through whole() and real(): the text "10" differs
    // from the number 10, while 10 and 10.0 are equal.
    for (const std::string_view key : {"preset_id", "mode_id", "score", "time_seconds", "restarts", "finished_at"}) {
        if (values::member(left, key) != values::member(right, key)) return false;
    }
    return true;
}

ResultSortKey get_result_sort_key(const ordered_json& result) {
    // Negation makes fewer restarts and less time the larger value: 100 points, 2 restarts and 60
    // s give {100, -2, -60.0}, which beats {100, -3, -50.0} on restarts before time is looked at.
    return {competition_rules::whole(result, "score"), -competition_rules::whole(result, "restarts"),
            -competition_rules::real(result, "time_seconds")};
}

bool is_result_better(const ordered_json& candidate, const ordered_json& baseline) {
    if (competition_rules::is_empty_record(candidate)) return false;
    if (competition_rules::is_empty_record(baseline)) return true;
    return get_result_sort_key(candidate) > get_result_sort_key(baseline);
}

PublicRecordSortKey get_public_record_sort_key(const ordered_json& row) {
    return {-competition_rules::whole(row, "score"), competition_rules::whole(row, "restarts"),
            competition_rules::real(row, "time_seconds")};
}

ordered_json get_best_records(const ordered_json& records) {
    std::vector<ordered_json> held;
    std::map<std::string, std::size_t> place_of;
    if (records.is_array()) {
        for (const ordered_json& row : records) {
            // For a new channel this stores held.size(), the slot the row is about to take; for a
            // known one it changes nothing and returns the slot of the row held so far. The slots
            // stay right only while held grows at its end and is not reordered, so sorting waits
            // until the loop is over.
            const auto [it, first] = place_of.try_emplace(competition_rules::channel_key(row), held.size());
            if (first) {
                held.push_back(row);
            } else if (is_result_better(row, held[it->second])) {
                held[it->second] = row;
            }
        }
    }
    // A better row takes over its channel's slot, so with a stable sort equal keys keep the order
    // in which their channels first appeared.
    std::stable_sort(held.begin(), held.end(), [](const ordered_json& a, const ordered_json& b) {
        return get_public_record_sort_key(a) < get_public_record_sort_key(b);
    });
    ordered_json best = ordered_json::array();
    for (ordered_json& row : held) best.push_back(std::move(row));
    return best;
}

std::string get_record_display_name(const ordered_json& record) {
    const ordered_json& title = values::member(record, "youtube_channel_title");
    const std::string name = values::is_truthy(title) ? values::trim(values::to_text(title)) : std::string();
    return name.empty() ? std::string("-") : name;
}

LeaderboardKey get_leaderboard_key(const ordered_json& selected_leaderboard_mode,
                                   std::span<const config::SpinMode> spin_modes) {
    std::string mode = "triple";
    if (selected_leaderboard_mode.is_string()) {
        // get_ref throws when the type does not match, so it has to stay behind the is_string
        // check.
        const std::string& selected = selected_leaderboard_mode.get_ref<const std::string&>();
        if (std::any_of(spin_modes.begin(), spin_modes.end(),
                        [&](const config::SpinMode& known) { return known.key == selected; })) {
            mode = selected;
        }
    }
    return {std::string(rules::COMPETITION_PRESET_ID), mode};
}

bool is_leaderboard_cache_fresh(const ordered_json& entry, double now, double ttl_seconds) {
    if (competition_rules::is_empty_record(entry)) return false;
    // With a limit of 60 seconds, an entry fetched at 1000 is fresh at 1059 and no longer fresh at
    // 1060.
    return now - competition_rules::real(entry, "fetched_at") < ttl_seconds;
}

bool parse_setting_bool(const ordered_json& value, bool default_value) {
    if (value.is_null()) return default_value;
    // A boolean spells its own word; to_text would give "True".
    const std::string word =
        value.is_boolean() ? std::string(value.get<bool>() ? "true" : "false") : values::trim_lower(values::to_text(value));
    static constexpr std::array<std::string_view, 4> true_words{"1", "true", "yes", "on"};
    static constexpr std::array<std::string_view, 4> false_words{"0", "false", "no", "off"};
    if (std::find(true_words.begin(), true_words.end(), word) != true_words.end()) return true;
    if (std::find(false_words.begin(), false_words.end(), word) != false_words.end()) return false;
    return default_value;
}

}  // namespace quelvar::competition
