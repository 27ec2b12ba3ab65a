#pragma once
// The career's progress records in memory and the pending deferred save.
#include <cstdint>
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
    bool _pending_progress_reset_notice = false;
    ordered_json coop_progress;  // null: no co-op session
    ordered_json preset_progress = ordered_json::object();
    std::string selected_preset = "pro";
    ordered_json last_completed_tournament;
    ordered_json last_completed_tournaments_by_mode = ordered_json::object();
    ordered_json best_completed_tournament;
    ordered_json best_completed_tournaments_by_mode = ordered_json::object();
    ordered_json last_competition_submission;
    ordered_json last_finished_status;
    QPointer<QTimer> _deferred_tournament_save_id;  // the pending deferred save
};

}  // namespace quelvar::app::state
