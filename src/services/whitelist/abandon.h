#pragma once
// Runs that hold content drawn from the active content list, and their reset when the list
// changes: which runs are under way (with a label each for the confirmation box) and the
// resets of every mode's records.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/whitelist/content_issues.h"

namespace quelvar::whitelist {

using ordered_json = nlohmann::ordered_json;

// The career's records that a list change touches, as the hub holds them.
struct RunRecords {
    ordered_json preset_progress = ordered_json::object();  // preset id or "_coop_" + id -> record
    ordered_json knockout_progress = ordered_json::object();
    ordered_json high_stakes_progress = ordered_json::object();
    ordered_json coop_progress;  // the co-op session; anything but a record means none
    bool coop_mode_active = false;
};

using NormalizePreset = std::function<ordered_json(const ordered_json& record)>;

bool has_active_coop_session(const ordered_json& coop_progress);
// Sun, weather, track and car all set.
bool is_race_package_ready(const ordered_json& race_package);
// A "silver" or "gold" layer with its run field set or a ready race package.
bool has_active_layer_run(const ordered_json& progress, std::string_view run_field);
bool has_active_knockout_run(const ordered_json& knockout_progress);
bool has_active_high_stakes_run(const ordered_json& high_stakes_progress);

// (any run, one label per running run): the presets in their fixed order, the co-op tournament
// once, knockout, high stakes.
std::pair<bool, std::vector<std::string>> has_active_whitelist_run(const RunRecords& records,
                                                                   const NormalizePreset& normalize_preset,
                                                                   const Translate& tr);

struct AbandonValues {
    NormalizePreset normalize_preset;
    // Asked only when a reset needs them: a tournament's jokers in the spin mode "joker", and
    // the gold knockout layer's jokers.
    std::function<std::int64_t()> joker_max_charges;
    std::function<std::int64_t()> knockout_gold_joker_charges;
    std::function<ordered_json(std::string_view layer_id)> default_knockout_stage_rows;
};

// Stops every running preset (clears the drawn selection of the others), drops the co-op
// records and session, resets both knockout layers and closes both high-stakes rounds. What
// the co-op records still owed the co-op leaderboard stays owed: the session becomes a record
// holding only those rows (none when nothing was owed). The caller then applies the active
// preset, clears the live jokers, saves and writes the owed rows.
void abandon_all_active_whitelist_runs(RunRecords& records, const AbandonValues& reset);

}  // namespace quelvar::whitelist
