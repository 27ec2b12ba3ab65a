#pragma once
// The online competition (built in only with the competition option).
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "app/hub/observable.h"
#include "services/competition/backend_channel.h"

class QWidget;

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct Competition {
    Observable<std::string> competition_video_url;
    Observable<std::string> competition_status_main;
    Observable<std::string> competition_status_submit;
    Observable<std::string> competition_leaderboard_status;
    Observable<std::string> competition_user_display;
    QPointer<QWidget> competition_submit_button;
    bool competition_submit_in_progress = false;
    ordered_json competition_submit_server_access_state;
    bool competition_submit_server_access_check_in_progress = false;
    int competition_submit_server_access_request_id = 0;
    std::string competition_leaderboard_view = "all";
    std::string competition_spin_mode = "joker";
    ordered_json competition_public_records = ordered_json::array();
    ordered_json competition_trusted_channels = ordered_json::object();
    ordered_json competition_hidden_submissions = ordered_json::array();
    ordered_json competition_restore_requests_by_submission = ordered_json::object();
    ordered_json competition_submission_history = ordered_json::object();
    bool competition_refresh_in_progress = false;
    ordered_json competition_leaderboard_cache = ordered_json::object();
    int competition_leaderboard_cache_ttl_seconds = 60;
    int competition_force_refresh_cooldown_seconds = 8;
    ordered_json competition_force_refresh_at = ordered_json::object();
    std::string competition_leaderboard_last_error_key;
    ordered_json competition_refresh_key;
    std::set<std::string> youtube_avatar_downloads_in_progress;
    std::vector<std::string> youtube_avatar_download_queue;
    int youtube_avatar_max_parallel_downloads = 4;
    QPointer<QWidget> competition_submit_dialog;
    QPointer<QWidget> competition_submit_status_label;
    ordered_json pending_competition_notifications = ordered_json::array();
    ordered_json competition_notified_submissions = ordered_json::object();
    ordered_json competition_notified_strike_ids = ordered_json::array();
    ordered_json competition_notified_ban_state;
    bool competition_notification_popup_active = false;
    bool competition_notification_check_in_progress = false;
    bool competition_notification_retry_scheduled = false;
    ordered_json competition_row_actions = ordered_json::object();
    std::optional<std::string> primary_competition_channel_id;
    std::optional<std::string> primary_competition_channel_title;
    // Where the hub's backend calls go when a test points them elsewhere; unset, the public build
    // configuration decides.
    std::optional<competition::BackendClient> competition_backend_client;
};

}  // namespace quelvar::app::state
