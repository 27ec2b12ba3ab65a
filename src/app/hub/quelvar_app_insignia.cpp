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
    // No diploma lesson leaves the id empty, and an empty id ends in tier 0 just as an unfinished
    // diploma does. A caller therefore reads 0 as "not graduated" without learning which of the
    // two it was.
    const std::optional<ordered_json> lesson = get_academy_diploma_lesson();
    const std::string lesson_id =
        lesson ? quelvar::academy::read_as_text(values::member(*lesson, "lesson_id")) : std::string();
    // A result kept for a diploma that was never completed does not count.
    if (lesson_id.empty() || !is_academy_lesson_completed(lesson_id)) return 0;
    return profile::academy_graduation_tier(get_academy_lesson_result(lesson_id));
}

// Nothing is stored for this flag. It is worked out on each call from the graduation tier, the
// insignia progress and the local grants, so a change in one of them shows at the next read.
bool QuelvarApp::has_profile_academy_gold() const {
    return profile::academy_gold(get_profile_academy_graduation_tier(), get_current_academy_insignia_progress(),
                                 data.local_grants);
}

bool QuelvarApp::get_profile_high_stakes_silver_unlocked() const {
    // One preset with its silver chip is enough, and the loop stops at the first one found.
    for (const std::string_view preset_id : config::PRESET_IDS) {
        const ordered_json silver = profile::sub_record(get_high_stakes_progress_for_preset(preset_id), "silver");
        if (profile::record_flag(silver, "chip_unlocked")) return true;
    }
    return false;
}

bool QuelvarApp::get_profile_high_stakes_gold_unlocked() const {
    // The gold records answer under "gold_goal_reached", while the silver ones use
    // "chip_unlocked". The two keys are not interchangeable between layers.
    return profile::record_flag(get_current_high_stakes_gold_progress(), "gold_goal_reached");
}

bool QuelvarApp::get_profile_knockout_silver_unlocked() const {
    return profile::record_flag(get_current_knockout_silver_progress(), "chip_unlocked");
}

bool QuelvarApp::get_profile_knockout_gold_unlocked() const {
    return profile::record_flag(get_current_knockout_gold_progress(), "gold_goal_reached");
}

bool QuelvarApp::get_profile_achievements_silver_unlocked() {
    // The flag sits one level down, inside the "rewards" part of the achievements record, not at
    // its top.
    return profile::record_flag(profile::sub_record(get_current_achievements_progress(), "rewards"),
                                "silver_insignia_unlocked");
}

// ---------------------------------------------------------------- the gold gate

std::optional<std::string> QuelvarApp::gold_unlock_source_preset(std::string_view mode,
                                                                 std::string_view preset_id) const {
    // A mode that does not normalize to "high_stakes" is read as knockout, an unknown name
    // included. The gate looks at the silver record of the same mode, so silver in one mode does
    // not open gold in the other.
    const ordered_json silver = profile::normalize_layered_mode(mode) == "high_stakes"
                                    ? get_current_high_stakes_silver_progress()
                                    : get_current_knockout_silver_progress();
    return profile::gold_source_preset(profile::record_flag(silver, "chip_unlocked"), preset_id);
}

bool QuelvarApp::is_gold_unlocked_for_preset(std::string_view mode, std::string_view preset_id) const {
    // The gate is open exactly when a source preset comes back. Both questions thus share one rule
    // and cannot disagree.
    return gold_unlock_source_preset(mode, preset_id).has_value();
}

// ---------------------------------------------------------------- announcements

namespace {

void announce_insignia(QuelvarApp& app, std::string_view tier, std::string_view insignia_key) {
    const std::optional<profile::InsigniaAnnouncement> announcement =
        profile::insignia_announcement(tier, insignia_key);
    // A tier and key pair without an announcement is passed over silently. Otherwise the message
    // takes one route only: the achievements queue or an immediate celebration box.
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
    // The layer getter returns a pair. These four getters pass on its first part, the record, and
    // drop the second.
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

// The preset id is not read, because one stored record serves all presets. A stored value that is
// not an object comes back as an empty object, so readers can look up keys without checking the
// type first.
ordered_json QuelvarApp::get_high_stakes_progress_for_preset(std::string_view /*preset_id*/) const {
    const ordered_json& stored = progress.high_stakes_progress;
    return stored.is_object() ? stored : ordered_json::object();
}

}  // namespace quelvar::app
