#pragma once
// The records of a heavy career, for the benchmarks that need one: stage results, finished
// tournaments, a preset's record with its history in every spin mode (and a co-op session), and
// a long history list; and the hub given such a career.
#include <string>

#include <nlohmann/json.hpp>

#include "config/constants.h"

namespace quelvar::bench::career_records {

using ordered_json = nlohmann::ordered_json;

inline ordered_json stage(int n) {
    return {{"stage", n},
            {"position", n % 10 + 1},
            {"points", 15 - n % 10},
            {"time", 93.512 + n},
            {"restarts", n % 3},
            {"abandoned", false},
            {"car", "ks_porsche_911_gt3_r_2016"},
            {"track", "ks_nordschleife"},
            {"layout", "endurance"},
            {"weather", "sol_05_broken_clouds"}};
}

inline ordered_json tournament(int stages) {
    ordered_json results = ordered_json::array();
    for (int n = 1; n <= stages; ++n) results.push_back(stage(n));
    return {{"name", "Jürgen Øster"}, {"score", 61},          {"time", 3601.25},         {"restarts", 4},
            {"date", "2025-03-14"},   {"spin_mode", "joker"}, {"stage_results", results}};
}

inline ordered_json heavy_record(bool coop) {
    ordered_json by_mode = ordered_json::object();
    for (const auto& mode : quelvar::config::SPIN_MODES) by_mode[std::string(mode.key)] = tournament(20);
    ordered_json record = {{"name", "Jürgen Øster"},
                           {"points", 48},
                           {"stage", 4},
                           {"total_time", 1201.5},
                           {"tournament_started", true},
                           {"last_completed_tournament", tournament(20)},
                           {"last_completed_tournaments_by_mode", by_mode},
                           {"best_completed_tournament", tournament(20)},
                           {"best_completed_tournaments_by_mode", by_mode},
                           {"stage_results", tournament(19)["stage_results"]},
                           {"spin_mode", "joker"},
                           {"remaining_spins", 2},
                           {"joker_remaining", 1}};
    if (coop)
        record["coop_progress"] = {{"role", "organizer"},
                                   {"session_id", "s-1"},
                                   {"phase", "racing"},
                                   {"standings", tournament(20)["stage_results"]}};
    return record;
}

inline ordered_json mode_history(int entries) {
    ordered_json history = ordered_json::array();
    for (int n = 0; n < entries; ++n) history.push_back({{"round", n}, {"stake", 100 + n}, {"result", stage(n % 20)}});
    return history;
}

// Late in a long career: every preset and its co-op record with a full history in every spin
// mode, normalised as the hub keeps them. `App` is the hub (QuelvarApp).
template <class App>
void install_heavy_career(App& app) {
    for (const auto preset : quelvar::config::PRESET_IDS) {
        app.progress.preset_progress[std::string(preset)] = app.get_normalized_preset_progress(heavy_record(false));
        app.progress.preset_progress["_coop_" + std::string(preset)] =
            app.get_normalized_preset_progress(heavy_record(true));
    }
}

}  // namespace quelvar::bench::career_records
