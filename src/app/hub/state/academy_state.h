#pragma once
// The academy: lessons in flight, bridge look-ups, stars and the avatar.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "services/modes/academy/bridge_source.h"

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct Academy {
    bool academy_insignia_claim_loading = false;
    std::optional<std::string> academy_insignia_last_autoclaim_signature;
    bool academy_insignia_retry_scheduled = false;
    // The bridge worker's look-ups write these while the UI thread reads them.
    std::atomic<bool> academy_last_bridge_server_lookup_failed = false;
    std::atomic<bool> academy_last_bridge_lookup_deferred = false;
    std::atomic<bool> academy_bridge_server_retry_scheduled = false;
    std::atomic<bool> academy_bridge_background_refresh_in_progress = false;
    std::atomic<bool> academy_bridge_background_refresh_requested = false;
    // The competition's leaderboard as the bridge reads it; the default knows no channel.
    std::shared_ptr<academy::BridgeRecordSource> academy_bridge_record_source =
        std::make_shared<academy::BridgeRecordSource>();
    // Records only while a refresh of the academy view runs, null otherwise.
    ordered_json academy_refresh_effective_result_cache;
    ordered_json academy_bridge_lookup_cache;
    // The local leaderboard read once for one evaluation of a tournament bridge lesson.
    ordered_json _academy_eval_lb_cache;
    std::optional<std::string> pending_academy_lesson_id;
    ordered_json pending_academy_session;
    ordered_json active_academy_session;
    bool academy_launch_active = false;
    // The session-end poll's one timer, made at the first arming; stopped is "no poll pending".
    QPointer<QTimer> _academy_check_after_id;
    // What the poll asks of the game; empty: the launcher's own answers. Tests set them.
    std::function<bool()> academy_is_ac_running;
    std::function<void(double delay_seconds)> academy_request_ac_close;
    ordered_json academy_pending_star_animation;
    bool academy_star_animation_active = false;
    QPixmap academy_progress_avatar_photo;
    std::optional<std::string> academy_progress_avatar_id;
};

}  // namespace quelvar::app::state
