#pragma once
// The career's progress records in memory, its sequence numbers and the pending deferred save.
#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>

#include <nlohmann/json.hpp>

class QTimer;

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct Progress {
    std::string achievements_selected_id;
    ordered_json achievements_progress = ordered_json::object();
    ordered_json academy_progress = ordered_json::object();
    ordered_json high_stakes_progress = ordered_json::object();
    ordered_json knockout_progress = ordered_json::object();
    std::int64_t save_seq = 0;
    std::int64_t tombstone_seq = 0;
    // Whole preset records normalised so far (the tests count them: a refresh of a board must not
    // cost one per row).
    mutable int preset_normalizations = 0;
    bool _pending_progress_reset_notice = false;
    // Why saving is off until the next start: a career copy could not be read (writing could
    // destroy it), or a reset has begun wiping the files (a save would bring the career back).
    enum class SaveHold { none, unreadable_copy, reset_in_progress };
    SaveHold save_hold = SaveHold::none;
    // Changes under way whose every step is written by one save at their end
    // (QuelvarApp::save_tournament_with): the saves their steps ask for meanwhile wait for it.
    int saves_gathered = 0;
    // The player was told that saving failed; told again only after a save has worked.
    bool save_failure_shown = false;
    ordered_json coop_progress;  // null: no co-op session
    ordered_json preset_progress = ordered_json::object();
    std::string selected_preset = "pro";
    ordered_json last_completed_tournament;
    ordered_json last_completed_tournaments_by_mode = ordered_json::object();
    ordered_json best_completed_tournament;
    ordered_json best_completed_tournaments_by_mode = ordered_json::object();
    ordered_json last_competition_submission;
    ordered_json last_finished_status;
    ordered_json stage_results = ordered_json::array();
    QPointer<QTimer> _deferred_tournament_save_id;  // the pending deferred save
    // How a finished reset restarts the program; empty: the real restart. Tests put a stand-in here.
    std::function<void()> restart_after_reset;
};

}  // namespace quelvar::app::state
