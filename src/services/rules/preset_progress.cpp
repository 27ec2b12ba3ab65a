/*
 * Builds the progress record of a preset and brings a stored one back into a usable shape.
 * Normalising starts from the default record, lays the stored values over it, then repairs the
 * fields in an order that matters: the selection and the spin mode come first, because the spin
 * and joker counts are worked out from them. The sources supply the name, the balance values and
 * the season date; without a balance lookup the compiled table answers. The input is left as it
 * was and a new record is returned.
 */
#include "services/rules/preset_progress.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>

#include "config/compiled_data.h"
#include "config/constants.h"
#include "core/json_ordered.h"
#include "core/values.h"
#include "services/rules/balance.h"

namespace quelvar::rules {

namespace {

const ordered_json kNull;

// The type is tested first because get_ref throws when the value is not a string.
bool is_spin_mode(const ordered_json& value) {
    return value.is_string() && config::find_spin_mode(value.get_ref<const std::string&>()) != nullptr;
}

using values::member;

// Exceptions from the lookup pass through here; the callers catch them and choose their own
// fallback.
ordered_json balance(const PresetProgressSources& sources, std::string_view key) {
    return sources.balance_value ? sources.balance_value(key) : compiled_balance_value(key);
}

// Only entries under a spin mode whose value is a map survive, in their stored order.
ordered_json list_or_empty(const ordered_json& value) { return value.is_array() ? value : ordered_json::array(); }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A participant never starts a run of its own: each stage arrives drawn in the organizer's code,
// which leaves no spin, and its run flag stays off. From the first stage code on its record is a
// stage under way all the same, and the spins it saved must come back as they were.
bool coop_participant_holds_a_stage(const ordered_json& coop_progress) {
    if (!coop_progress.is_object()) return false;
    const ordered_json& role = member(coop_progress, "role");
    const ordered_json& phase = member(coop_progress, "phase");
    if (!role.is_string() || role.get_ref<const std::string&>() != "participant" || !phase.is_string()) return false;
    const std::string& text = phase.get_ref<const std::string&>();
    return text == "racing" || text == "awaiting_next" || text == "complete";
}

}  // namespace

ordered_json compiled_balance_value(std::string_view key) {
    static const ordered_json kNoTable = ordered_json::object();
    const ordered_json* table = config::compiled_table(config::CompiledTable::Balance);
    // Without a compiled table an empty map is searched instead, so a missing table is handled as
    // a missing key.
    return get_balance_value(table != nullptr ? *table : kNoTable, key);
}

std::int64_t get_coop_spin_charges(const BalanceLookup& balance_value) {
    try {
        const ordered_json value =
            balance_value ? balance_value("COOP_SPIN_CHARGES") : compiled_balance_value("COOP_SPIN_CHARGES");
        // A value that cannot be read as a whole number falls through to 3, just as a failed
        // lookup does.
        if (const auto charges = values::to_int(value)) return *charges;
    } catch (const std::exception&) {
        // A table without the key plays co-op stages with the usual three spins.
    }
    return 3;
}

std::string normalize_session_time(const ordered_json& value) {
    const std::string fallback = "12:00";
    if (!value.is_string()) return fallback;
    const std::string text = values::trim(value.get_ref<const std::string&>());
    const auto colon = text.find(':');
    // Accepts one or two characters before the first colon and exactly two after it. "9:05" has
    // its colon at 1 and size 4, so it passes and becomes "09:05"; "12:5" and "12:30:00" have the
    // wrong size and give "12:00".
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return fallback;
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), is_ascii_digit) ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(colon) + 1, text.end(), is_ascii_digit)) {
        return fallback;
    }
    std::string hours = text.substr(0, colon);
    if (hours.size() == 1) hours.insert(hours.begin(), '0');
    return hours + ":" + text.substr(colon + 1);
}

ordered_json get_default_preset_progress(const PresetProgressSources& sources) {
    const auto* spin = config::find_spin_mode(config::DEFAULT_SPIN_MODE);
    std::int64_t jokers = 0;
    // The joker count is looked up only when the default mode uses it; a failed lookup or an
    // unreadable value gives 0.
    if (config::DEFAULT_SPIN_MODE == "joker") {
        try {
            jokers = values::to_int(balance(sources, "joker_max_charges")).value_or(0);
        } catch (const std::exception&) {
            jokers = 0;
        }
    }
    // An ordered_json keeps its keys in the order they are added, so the assignments below also
    // set the order of the record.
    ordered_json record = ordered_json::object();
    record["name"] = sources.name;
    record["points"] = 0;
    record["stage"] = 1;
    record["total_time"] = 0.0;
    record["total_restarts"] = 0;
    record["tournament_started"] = false;
    record["awaiting_race_result"] = false;
    record["last_completed_tournament"] = nullptr;
    record["last_completed_tournaments_by_mode"] = ordered_json::object();
    record["best_completed_tournament"] = nullptr;
    record["best_completed_tournaments_by_mode"] = ordered_json::object();
    record["last_competition_submission"] = nullptr;
    record["last_competition_notified_state"] = nullptr;
    record["last_finished_status"] = nullptr;
    record["stage_results"] = ordered_json::array();
    record["spin_mode"] = std::string(config::DEFAULT_SPIN_MODE);
    record["remaining_spins"] = spin ? spin->max_spins : 0;
    record["joker_remaining"] = jokers;
    record["joker_locked_slots"] = ordered_json::array();
    record["joker_committed_slots"] = ordered_json::array();
    record["current_selection"] = get_normalized_progress_selection(nullptr, sources);
    record["gacha_comment_entry"] = nullptr;
    record["whitelist_mode"] = std::string(config::WHITELIST_MODES[0]);
    record["coop_progress"] = nullptr;
    return record;
}

bool is_kept_completed_tournament(std::string_view spin_mode, const ordered_json& record) {
    return config::find_spin_mode(spin_mode) != nullptr && record.is_object();
}

ordered_json completed_tournaments_by_spin_mode(const ordered_json& value) {
    ordered_json kept = ordered_json::object();
    // Anything but a map counts as no results, which also replaces a damaged stored value with an
    // empty map.
    if (!value.is_object()) return kept;
    for (const auto& [key, record] : value.items()) {
        if (is_kept_completed_tournament(key, record)) kept[key] = record;
    }
    return kept;
}

ordered_json get_normalized_preset_progress(const ordered_json& data, const PresetProgressSources& sources) {
    ordered_json record = get_default_preset_progress(sources);
    // Stored values take the defaults' places; keys the defaults lack follow in stored order.
    values::overlay_members(record, data);

    for (const char* key : {"last_completed_tournaments_by_mode", "best_completed_tournaments_by_mode"}) {
        record[key] = completed_tournaments_by_spin_mode(record[key]);
    }
    if (!record["best_completed_tournament"].is_object()) record["best_completed_tournament"] = nullptr;
    record["current_selection"] = get_normalized_progress_selection(record["current_selection"], sources);
    for (const char* key : {"stage_results", "joker_locked_slots", "joker_committed_slots"}) {
        record[key] = list_or_empty(record[key]);
    }
    // An unknown mode is replaced before the lookup below, which uses the found mode without a
    // null test.
    if (!is_spin_mode(record["spin_mode"])) record["spin_mode"] = std::string(config::DEFAULT_SPIN_MODE);
    const std::string spin_mode = record["spin_mode"].get<std::string>();
    const bool started = values::is_truthy(record["tournament_started"]);

    // Spins: a run that is not going, or one whose draw was never made, starts the stage whole.
    const std::int64_t full_spins = record["coop_progress"].is_null() ? config::find_spin_mode(spin_mode)->max_spins
                                                                      : get_coop_spin_charges(sources.balance_value);
    const bool stage_going = started || coop_participant_holds_a_stage(record["coop_progress"]);
    // This reference stays valid because the keys read below came with the default record. Adding
    // a key to an ordered_json can move its members in memory and leave the reference dangling.
    ordered_json& spins = record["remaining_spins"];
    // Must come before get<double>(), which throws on a value of another type such as a string or
    // null.
    if (!spins.is_number()) spins = get_default_preset_progress(sources)["remaining_spins"];
    if (!stage_going) {
        spins = full_spins;
    } else {
        const ordered_json& draw = record["current_selection"];
        const bool draw_incomplete = draw["car"].is_null() || draw["track"].is_null() || draw["weather"].is_null();
        // With 0 spins left and no track drawn, the stage could not be completed, so the spins are
        // refilled. With car, track and weather all present, 0 stays 0; a missing sun or date does
        // not count.
        if (spins.get<double>() <= 0 && draw_incomplete) spins = full_spins;
    }

    if (spin_mode == "joker") {
        std::optional<std::int64_t> max_charges;
        try {
            max_charges = values::to_int(balance(sources, "joker_max_charges"));
        } catch (const std::exception&) {
            max_charges.reset();
        }
        const std::optional<std::int64_t> stored = values::to_int(record["joker_remaining"]);
        // Outside a started run the jokers go back to the maximum and the slot lists are emptied,
        // whatever was stored.
        if (!started) {
            record["joker_remaining"] = max_charges.value_or(0);
            record["joker_locked_slots"] = ordered_json::array();
            record["joker_committed_slots"] = ordered_json::array();
        } else if (!max_charges) {
            // With no readable maximum there is no upper limit to apply, so the stored count is
            // kept and merely raised to 0 if negative.
            record["joker_remaining"] = std::max<std::int64_t>(0, stored.value_or(0));
        } else {
            // Keeps the count between 0 and the maximum: with a maximum of 3, a stored 5 becomes 3
            // and -1 becomes 0. An unreadable count gives the full 3.
            record["joker_remaining"] =
                stored ? std::max<std::int64_t>(0, std::min(*max_charges, *stored)) : *max_charges;
        }
    } else {
        record["joker_remaining"] = 0;
        record["joker_locked_slots"] = ordered_json::array();
        record["joker_committed_slots"] = ordered_json::array();
    }

    ordered_json& comment = record["gacha_comment_entry"];
    // The entry survives only as a non-empty map in a started run; otherwise it is cleared.
    if (!(started && comment.is_object() && !comment.empty())) comment = nullptr;
    if (!record["coop_progress"].is_object()) record["coop_progress"] = nullptr;
    return record;
}

ordered_json get_normalized_progress_selection(const ordered_json& selection, const PresetProgressSources& sources) {
    // All five keys exist from the start, null until filled. The spin check in
    // get_normalized_preset_progress reads car, track and weather through a const reference, where
    // indexing a missing key is undefined behaviour.
    ordered_json draw = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    if (!selection.is_object()) return draw;
    for (const char* key : {"car", "track", "weather"})
        draw[key] = sanitize_progress_selection_row(member(selection, key));
    const ordered_json& sun = member(selection, "sun");
    // An unset sun stays null, while a set but malformed one such as "noon" becomes "12:00".
    if (values::is_truthy(sun)) draw["sun"] = normalize_session_time(sun);

    std::string date;
    const ordered_json& stored_date = member(selection, "date");
    // A stored date wins. Otherwise the date is derived from the cleaned weather row, provided
    // there is one and the sources can supply dates; text that is blank after trimming leaves the
    // date null.
    if (values::is_truthy(stored_date)) {
        date = values::to_text(stored_date);
    } else if (!draw["weather"].is_null() && sources.season_date) {
        date = sources.season_date(draw["weather"]);
    }
    date = values::trim(date);
    if (!date.empty()) draw["date"] = date;
    return draw;
}

ordered_json sanitize_progress_selection_row(const ordered_json& row) {
    if (!row.is_object()) return nullptr;
    // The keys are removed from a copy, so the caller's row keeps them. Erasing a key the row
    // lacks does nothing.
    ordered_json copy = row;
    for (const char* key : {"mod_url", "Exclude", "Votes"}) copy.erase(std::string(key));
    return copy;
}

}  // namespace quelvar::rules
