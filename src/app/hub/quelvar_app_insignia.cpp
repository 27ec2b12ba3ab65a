// Insignia: the unlock flags derived from the modes' progress and the grants, the gold gate of
// the layered modes, the announcements; and the other modes' progress getters they read.
#include <string>
#include <tuple>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/profile/insignia.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

// ---------------------------------------------------------------- the flags

int QuelvarApp::get_profile_academy_graduation_tier() const {
    const std::optional<ordered_json> lesson = get_academy_diploma_lesson();
    const std::string lesson_id =
        lesson ? quelvar::academy::read_as_text(values::member(*lesson, "lesson_id")) : std::string();
    // A result kept for a diploma that was never completed does not count.
    if (lesson_id.empty() || !is_academy_lesson_completed(lesson_id)) return 0;
    return profile::academy_graduation_tier(get_academy_lesson_result(lesson_id));
}

bool QuelvarApp::has_profile_academy_gold() const {
    return profile::academy_gold(get_profile_academy_graduation_tier(), get_current_academy_insignia_progress(),
                                 data.local_grants);
}

bool QuelvarApp::get_profile_high_stakes_silver_unlocked() const {
    for (const std::string_view preset_id : config::PRESET_IDS) {
        const ordered_json silver = profile::sub_record(get_high_stakes_progress_for_preset(preset_id), "silver");
        if (profile::record_flag(silver, "chip_unlocked")) return true;
    }
    return false;
}

bool QuelvarApp::get_profile_high_stakes_gold_unlocked() const {
    return profile::record_flag(get_current_high_stakes_gold_progress(), "gold_goal_reached");
}

bool QuelvarApp::get_profile_knockout_silver_unlocked() const {
    return profile::record_flag(get_current_knockout_silver_progress(), "chip_unlocked");
}

bool QuelvarApp::get_profile_knockout_gold_unlocked() const {
    return profile::record_flag(get_current_knockout_gold_progress(), "gold_goal_reached");
}

bool QuelvarApp::get_profile_achievements_silver_unlocked() {
    return profile::record_flag(profile::sub_record(get_current_achievements_progress(), "rewards"),
                                "silver_insignia_unlocked");
}

// ---------------------------------------------------------------- the gold gate

std::optional<std::string> QuelvarApp::gold_unlock_source_preset(std::string_view mode,
                                                                 std::string_view preset_id) const {
    const ordered_json silver = profile::normalize_layered_mode(mode) == "high_stakes"
                                    ? get_current_high_stakes_silver_progress()
                                    : get_current_knockout_silver_progress();
    return profile::gold_source_preset(profile::record_flag(silver, "chip_unlocked"), preset_id);
}

bool QuelvarApp::is_gold_unlocked_for_preset(std::string_view mode, std::string_view preset_id) const {
    return gold_unlock_source_preset(mode, preset_id).has_value();
}

// ---------------------------------------------------------------- announcements

namespace {

void announce_insignia(QuelvarApp& app, std::string_view tier, std::string_view insignia_key) {
    const std::optional<profile::InsigniaAnnouncement> announcement =
        profile::insignia_announcement(tier, insignia_key);
    if (!announcement) return;
    if (announcement->queued) {
        // Shown by the achievements queue after the popups queued before it.
        app.queue_achievement_insignia_notification(announcement->tier, announcement->insignia_key);
        return;
    }
    std::ignore = ui::showcelebration(app.tr(announcement->title_key), app.tr(announcement->message_key),
                                      app.threads.root.data());
}

}  // namespace

void QuelvarApp::show_silver_insignia_unlocked_message(std::string_view insignia_key) {
    announce_insignia(*this, "silver", insignia_key);
}

void QuelvarApp::show_gold_insignia_unlocked_message(std::string_view insignia_key) {
    announce_insignia(*this, "gold", insignia_key);
}

// ---------------------------------------------------------------- the modes' records

ordered_json QuelvarApp::get_current_knockout_silver_progress() const {
    return get_knockout_progress_for_layer("silver").first;
}

ordered_json QuelvarApp::get_current_knockout_gold_progress() const {
    return get_knockout_progress_for_layer("gold").first;
}

ordered_json QuelvarApp::get_current_high_stakes_silver_progress() const {
    return get_high_stakes_progress_for_layer("silver").first;
}

ordered_json QuelvarApp::get_current_high_stakes_gold_progress() const {
    return get_high_stakes_progress_for_layer("gold").first;
}

ordered_json QuelvarApp::get_high_stakes_progress_for_preset(std::string_view /*preset_id*/) const {
    const ordered_json& stored = progress.high_stakes_progress;
    return stored.is_object() ? stored : ordered_json::object();
}

ordered_json QuelvarApp::get_current_achievements_progress() {
    // awaiting modes/achievements: the stored record with its rewards normalised; nothing else is normalised
    ordered_json current =
        progress.achievements_progress.is_object() ? progress.achievements_progress : ordered_json::object();
    current["rewards"] = get_normalized_achievements_rewards_progress(current.value("rewards", ordered_json()));
    progress.achievements_progress = current;
    return current;
}

ordered_json QuelvarApp::get_normalized_achievements_rewards_progress(const ordered_json& rewards) const {
    return {{"silver_insignia_unlocked", profile::record_flag(rewards, "silver_insignia_unlocked")},
            {"gold_insignia_unlocked", profile::record_flag(rewards, "gold_insignia_unlocked")}};
}

void QuelvarApp::queue_achievement_insignia_notification(std::string_view tier, std::string_view mode) {
    // awaiting modes/achievements: the insignia item queued once per key, then a flush
    const std::string tier_key = values::trim_lower(tier);
    const std::string mode_key = values::trim_lower(mode);
    if ((tier_key != "silver" && tier_key != "gold") || mode_key != "achievements") return;
    const std::string notification_key = "insignia:" + tier_key + ":" + mode_key;
    ordered_json& pending = achievement_notifications.pending_achievement_notifications;
    if (!pending.is_array()) pending = ordered_json::array();
    for (const ordered_json& item : pending) {
        if (item.is_object() && item.contains("notification_key") && item["notification_key"] == notification_key) {
            return;
        }
    }
    pending.push_back({{"kind", "insignia"},
                       {"notification_key", notification_key},
                       {"title_key", tier_key + "_insignia_unlocked_title"},
                       {"message_key", tier_key + "_insignia_unlocked_" + mode_key + "_message"}});
    log_event("Achievement notifications queue: enqueued notification_key=" + notification_key +
              " | queue_size=" + std::to_string(pending.size()));
    run_on_ui_thread([this] { flush_achievement_notifications_if_safe(); });
}

}  // namespace quelvar::app
