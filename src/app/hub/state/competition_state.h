#pragma once
// The online competition (built in only with the competition option).
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include <nlohmann/json.hpp>

#include "app/hub/observable.h"
#include "services/competition/backend_channel.h"
#include "services/competition/leaderboard_cache_store.h"

class QWidget;

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

// (channel id, cache key): one icon file, never fetched twice at once.
using AvatarDownloadKey = std::pair<std::string, std::string>;
struct AvatarDownloadItem {
    AvatarDownloadKey download_key;
    std::string channel_id;
    std::string cache_key;
    std::string cache_path;
};

// The icons waiting for a download, first come first served. Whether one is already waiting is
// told without going through the others: a board queues an icon for each of its rows, and a
// backend may send thousands.
class AvatarDownloadQueue {
public:
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const AvatarDownloadItem& front() const { return items_.front(); }
    bool contains(const AvatarDownloadKey& key) const { return keys_.contains(key); }
    void push_back(AvatarDownloadItem item) {
        keys_.insert(item.download_key);
        items_.push_back(std::move(item));
    }
    AvatarDownloadItem take_front() {
        AvatarDownloadItem item = std::move(items_.front());
        items_.pop_front();
        keys_.erase(keys_.find(item.download_key));
        return item;
    }

private:
    std::deque<AvatarDownloadItem> items_;
    std::multiset<AvatarDownloadKey> keys_;
};

// What a shown row's report starts from: its {"submission_id", "target_channel_id"}.
struct CompetitionRowActions {
    std::string submission_id;
    std::string target_channel_id;
    bool operator==(const CompetitionRowActions&) const = default;
};

struct Competition {
    Observable<std::string> competition_video_url;
    Observable<std::string> competition_status_main;
    Observable<std::string> competition_status_submit;
    // The last status written, by key and fields, so that a language change can say it again.
    struct StatusWrite {
        std::string key;
        std::map<std::string, std::string> fields;
        std::optional<std::string> text;
    };
    StatusWrite competition_status_last;
    // The step a running submission last announced; a dialog opened meanwhile shows it.
    std::string competition_submit_stage_key;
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
    // Shared with the academy's bridge worker, which looks records up and stores what it fetched.
    std::shared_ptr<competition::LeaderboardCacheStore> competition_leaderboard_cache =
        std::make_shared<competition::LeaderboardCacheStore>();
    int competition_leaderboard_cache_ttl_seconds = 60;
    int competition_force_refresh_cooldown_seconds = 8;
    ordered_json competition_force_refresh_at = ordered_json::object();
    std::string competition_leaderboard_last_error_key;
    ordered_json competition_refresh_key;
    std::set<AvatarDownloadKey> youtube_avatar_downloads_in_progress;
    AvatarDownloadQueue youtube_avatar_download_queue;
    // Whether telling the views of the icons cached since they were last told is scheduled.
    bool youtube_avatar_arrival_scheduled = false;
    int youtube_avatar_max_parallel_downloads = 4;
    // Looks at the icon cache on the disk (its folder made or stamped, a file's existence) so far:
    // the tests count them.
    mutable int youtube_avatar_file_looks = 0;
    QPointer<QWidget> competition_submit_dialog;
    QPointer<QWidget> competition_submit_status_label;
    ordered_json pending_competition_notifications = ordered_json::array();
    ordered_json competition_notified_submissions = ordered_json::object();
    ordered_json competition_notified_strike_ids = ordered_json::array();
    ordered_json competition_notified_ban_state;
    bool competition_notification_popup_active = false;
    bool competition_notification_check_in_progress = false;
    bool competition_notification_retry_scheduled = false;
    // The notification whose box is open: out of the queue, not yet recorded as told.
    ordered_json competition_notification_on_show;
    // The shown rows' actions, by row: a report finds its row's at once, however many rows a
    // backend sent, and a refresh writes each over the one before.
    std::vector<CompetitionRowActions> competition_row_actions;
    std::optional<std::string> primary_competition_channel_id;
    std::optional<std::string> primary_competition_channel_title;
    // Where the hub's backend calls go when a test points them elsewhere; unset, the public build
    // configuration decides.
    std::optional<competition::BackendClient> competition_backend_client;
};

}  // namespace quelvar::app::state
