#pragma once
// The academy: lessons in flight, bridge look-ups, stars and the avatar.
#include <optional>
#include <string>

#include <QPixmap>

#include <nlohmann/json.hpp>

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct Academy {
    bool academy_insignia_claim_loading = false;
    std::optional<std::string> academy_insignia_last_autoclaim_signature;
    bool academy_insignia_retry_scheduled = false;
    bool academy_last_bridge_server_lookup_failed = false;
    bool academy_last_bridge_lookup_deferred = false;
    bool academy_bridge_server_retry_scheduled = false;
    bool academy_bridge_background_refresh_in_progress = false;
    bool academy_bridge_background_refresh_requested = false;
    ordered_json academy_refresh_effective_result_cache;
    ordered_json academy_bridge_lookup_cache;
    std::optional<std::string> pending_academy_lesson_id;
    ordered_json pending_academy_session;
    ordered_json active_academy_session;
    bool academy_launch_active = false;
    ordered_json academy_pending_star_animation;
    bool academy_star_animation_active = false;
    QPixmap academy_progress_avatar_photo;
    std::optional<std::string> academy_progress_avatar_id;
};

}  // namespace quelvar::app::state
