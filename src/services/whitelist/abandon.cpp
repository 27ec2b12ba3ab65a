/*
 * Tells whether any whitelist run is under way and ends them all, working on the JSON progress
 * records. The query normalizes each preset record and gathers a label per kind of run, while the
 * reset edits the same records in place. Both use the same test for a running preset, so what the
 * query names as a running preset is what the reset starts over. Rows still owed to the co-op
 * leaderboard are collected before the co-op records are dropped, then carried over in the new
 * co-op progress.
 */
#include "services/whitelist/abandon.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/coop/coop_leaderboard_due.h"

namespace quelvar::whitelist {

namespace {

// Records under such keys live in preset_progress beside the fixed presets, so both the query and
// the reset pick them out by this prefix.
constexpr std::string_view COOP_PREFIX = "_coop_";
constexpr const char* LAYER_IDS[] = {"silver", "gold"};

using values::member;

// The value as text; unset (absent or null) is the empty text.
std::string text_of(const ordered_json& value) { return value.is_null() ? std::string() : values::to_text(value); }

// Either flag is enough: a record still waiting for a race result counts as running even when
// tournament_started is not set. Expects a record that has been through the preset normalization.
bool is_running_preset(const ordered_json& normalized) {
    return values::is_truthy(member(normalized, "tournament_started")) ||
           values::is_truthy(member(normalized, "awaiting_race_result"));
}

ordered_json empty_current_selection() {
    return {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
}

ordered_json empty_race_package() { return {{"sun", ""}, {"date", ""}, {"weather", ""}, {"track", ""}, {"car", ""}}; }

// Shared by running and idle presets, so it touches only the draw and the joker slots; points,
// stage and spins stay as they are.
void reset_selection(ordered_json& record) {
    record["joker_locked_slots"] = ordered_json::array();
    record["joker_committed_slots"] = ordered_json::array();
    record["current_selection"] = empty_current_selection();
    record["gacha_comment_entry"] = nullptr;
}

void reset_running_preset(ordered_json& record, const AbandonValues& reset) {
    // The player's spin mode survives the reset when it is a string naming a known mode; anything
    // else falls back to the default. The string check stands beside the lookup because a value of
    // another type is also turned into text for it.
    const config::SpinMode* spin_mode = config::find_spin_mode(values::to_text(member(record, "spin_mode")));
    if (!member(record, "spin_mode").is_string() || spin_mode == nullptr) {
        spin_mode = config::find_spin_mode(config::DEFAULT_SPIN_MODE);
    }
    record["tournament_started"] = false;
    record["awaiting_race_result"] = false;
    record["points"] = 0;
    record["stage"] = 1;
    record["total_time"] = 0.0;
    record["total_restarts"] = 0;
    record["stage_results"] = ordered_json::array();
    record["spin_mode"] = std::string(spin_mode->key);
    // Spins are refilled from the mode chosen above, so the mode has to be settled first. Joker
    // charges are given to the "joker" mode alone.
    record["remaining_spins"] = spin_mode->max_spins;
    record["joker_remaining"] = spin_mode->key == "joker" ? reset.joker_max_charges() : 0;
    reset_selection(record);
}

// Puts a layer back to its start whatever its state, so the result and winnings of a finished
// tournament are cleared too. Keys not set here keep their values.
void reset_knockout_layer(ordered_json& layer, std::string_view layer_id, const AbandonValues& reset) {
    layer["tournament_active"] = false;
    layer["tournament_finished"] = false;
    layer["tournament_result"] = nullptr;
    layer["current_stage_index"] = 1;
    layer["tournament_winnings"] = 0;
    layer["remaining_spins"] = 0;
    // Only gold starts with joker charges, and a negative setting counts as none: -2 gives 0, 3
    // gives 3.
    layer["joker_remaining"] =
        layer_id == "gold" ? std::max<std::int64_t>(0, reset.knockout_gold_joker_charges()) : std::int64_t{0};
    layer["joker_locked_slots"] = ordered_json::array();
    layer["joker_committed_slots"] = ordered_json::array();
    layer["joker_panel_active"] = false;
    layer["active_round"] = nullptr;
    layer["gacha_comment_entry"] = nullptr;
    layer["race_package"] = empty_race_package();
    // Without a supplier of default rows the layer is left with an empty stage list.
    layer["stages"] =
        reset.default_knockout_stage_rows ? reset.default_knockout_stage_rows(layer_id) : ordered_json::array();
}

// The open round's stake goes back to the layer, the round and its drawn package are gone.
void clear_high_stakes_active_round(ordered_json& layer) {
    const ordered_json& round = member(layer, "active_round");
    if (round.is_object()) {
        // The stake is taken out as a plain number before active_round is set to null below. A
        // missing, unreadable or negative stake becomes 0, and 0 leaves the layer's own
        // stake_value alone: a round with 500 sets it to 500, one with -20 changes nothing.
        const std::int64_t stake = std::max<std::int64_t>(0, values::to_int(member(round, "stake_value")).value_or(0));
        if (stake > 0) layer["stake_value"] = stake;
    }
    layer["active_round"] = nullptr;
    layer["race_package"] = empty_race_package();
}

}  // namespace

bool has_active_coop_session(const ordered_json& coop_progress) {
    if (!coop_progress.is_object()) return false;
    const std::string phase = values::trim_lower(text_of(member(coop_progress, "phase")));
    const std::string session_id = values::trim(text_of(member(coop_progress, "session_id")));
    if (phase == "tournament" || phase == "racing" || phase == "awaiting_stage" || phase == "awaiting_next") {
        return true;
    }
    // Setup counts only once a session id exists; an id of nothing but spaces is trimmed to empty
    // and does not count.
    return phase == "setup" && !session_id.empty();
}

bool is_race_package_ready(const ordered_json& race_package) {
    // The date is not required, although an empty package has a field for it.
    for (const char* part : {"sun", "weather", "track", "car"}) {
        if (!values::is_truthy(member(race_package, part))) return false;
    }
    return true;
}

// A layer counts as active through its run field or through a fully drawn race package, so a
// package waiting without an open round is still a run. One active layer settles the answer.
bool has_active_layer_run(const ordered_json& progress, std::string_view run_field) {
    const std::string field(run_field);
    for (const char* layer_id : LAYER_IDS) {
        const ordered_json& layer = member(progress, layer_id);
        if (values::is_truthy(member(layer, field.c_str()))) return true;
        if (is_race_package_ready(member(layer, "race_package"))) return true;
    }
    return false;
}

bool has_active_knockout_run(const ordered_json& knockout_progress) {
    return has_active_layer_run(knockout_progress, "tournament_active");
}

bool has_active_high_stakes_run(const ordered_json& high_stakes_progress) {
    return has_active_layer_run(high_stakes_progress, "active_round");
}

// Labels come in a fixed order: presets, co-op records, knockout, high stakes, then co-op
// progress. Co-op can show up in two places but is listed once, at the first place that finds it.
std::pair<bool, std::vector<std::string>> has_active_whitelist_run(const RunRecords& records,
                                                                   const NormalizePreset& normalize_preset,
                                                                   const Translate& tr) {
    const std::string tournament = tr("main_menu_tournament", {});
    const std::string coop_label = tr("coop_mode_coop", {}) + " " + tournament;
    std::vector<std::string> labels;
    for (std::string_view preset_id : config::PRESET_IDS) {
        // Normalizing yields a separate record, so asking changes nothing in the stored progress.
        const ordered_json record = normalize_preset(member(records.preset_progress, std::string(preset_id).c_str()));
        if (is_running_preset(record)) {
            labels.push_back(tournament + " (" + tr("preset_" + std::string(preset_id), {}) + ")");
        }
    }
    const auto listed = [&labels](const std::string& label) {
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    };
    if (records.preset_progress.is_object()) {
        for (const auto& [key, value] : records.preset_progress.items()) {
            if (!key.starts_with(COOP_PREFIX) || !value.is_object()) continue;
            if (is_running_preset(normalize_preset(value))) {
                if (!listed(coop_label)) labels.push_back(coop_label);
                // All co-op records share one label, so the first running one ends the search.
                break;
            }
        }
    }
    if (has_active_knockout_run(records.knockout_progress)) labels.push_back(tr("main_menu_knockout", {}));
    if (has_active_high_stakes_run(records.high_stakes_progress)) labels.push_back(tr("main_menu_high_stakes", {}));
    if (has_active_coop_session(records.coop_progress) && !listed(coop_label)) labels.push_back(coop_label);
    return {!labels.empty(), labels};
}

void abandon_all_active_whitelist_runs(RunRecords& records, const AbandonValues& reset) {
    if (!records.preset_progress.is_object()) records.preset_progress = ordered_json::object();
    for (std::string_view preset_id : config::PRESET_IDS) {
        const std::string key(preset_id);
        // The normalized record is written back for idle presets too, so afterwards every fixed
        // preset has an entry, even one that was missing before.
        ordered_json record = reset.normalize_preset(member(records.preset_progress, key.c_str()));
        if (is_running_preset(record)) {
            reset_running_preset(record, reset);
        } else {
            reset_selection(record);
        }
        records.preset_progress[key] = std::move(record);
    }

    // A list change ends the runs under way, not what finished tournaments still owe the co-op
    // leaderboard: the rows any co-op record owes outlive the records.
    const ordered_json owed = modes::coop::coop_owed_by_records(records.coop_progress, records.preset_progress);

    // Keys are gathered first because erasing from the object while iterating over it would
    // invalidate the iteration.
    std::vector<std::string> coop_keys;
    for (const auto& [key, value] : records.preset_progress.items()) {
        if (key.starts_with(COOP_PREFIX)) coop_keys.push_back(key);
    }
    for (const std::string& key : coop_keys) records.preset_progress.erase(key);

    if (records.knockout_progress.is_object()) {
        for (const char* layer_id : LAYER_IDS) {
            auto layer = records.knockout_progress.find(layer_id);
            // A layer that is missing or is not an object is skipped, never created.
            if (layer == records.knockout_progress.end() || !layer->is_object()) continue;
            reset_knockout_layer(*layer, layer_id, reset);
        }
    }

    // With nothing owed the progress becomes null, which has_active_coop_session reads as no
    // session; otherwise it is built afresh from the owed rows alone.
    records.coop_progress = owed.empty() ? ordered_json() : modes::coop::coop_with_owed_leaderboard_rows(nullptr, owed);
    records.coop_mode_active = false;

    if (records.high_stakes_progress.is_object()) {
        for (const char* layer_id : LAYER_IDS) {
            auto layer = records.high_stakes_progress.find(layer_id);
            if (layer == records.high_stakes_progress.end() || !layer->is_object()) continue;
            // Milder than the knockout reset: just the open round and its package go, and the
            // layer's other values stay, apart from the stake handed back.
            clear_high_stakes_active_round(*layer);
        }
    }
}

}  // namespace quelvar::whitelist
