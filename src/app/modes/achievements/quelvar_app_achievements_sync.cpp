// The achievements' evaluation on the hub: the one progress view gathered from the statistics,
// the layers and the academy, the measures shown beside the stars, and the sync that alone moves
// the stored stars.
#include <algorithm>

#include "app/hub/quelvar_app.h"
#include "app/modes/achievements/backfill_pin.h"
#include "core/values.h"
#include "services/modes/academy/queries.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/achievements/sync.h"

namespace quelvar::app {

namespace ach = modes::achievements;

ach::ProgressView AchievementsModeMixin::achievement_progress_view(const std::optional<ordered_json>& local_stats) const {
    const QuelvarApp& app = self();
    ach::ProgressView view;
    view.local_stats = local_stats && !local_stats->empty() ? *local_stats : get_current_achievements_local_stats();
    view.knockout_credits = get_knockout_lifetime_credits_earned();
    view.high_stakes_credits = get_high_stakes_lifetime_credits_earned();
    view.graduation_lesson_count = static_cast<std::int64_t>(
        academy::get_academy_required_graduation_lessons(app.data.academy_lessons).size());
    view.graduation_completed_count = get_academy_graduation_completed_count();
    view.diploma_received = is_academy_diploma_received();
    view.lesson_star_counts = ach::as_record(values::member(app.progress.academy_progress, "lesson_star_counts"));
    view.balance = [&app](std::string_view key) -> std::optional<double> {
        return values::to_finite_real(app.get_balance_value(key));
    };
    return view;
}

int AchievementsModeMixin::evaluate_achievement_star_count(const ordered_json& achievement_id,
                                                           const std::optional<ordered_json>& local_stats) const {
    const ordered_json rule = get_achievement_rule(achievement_id);
    return ach::evaluate_achievement_star_count(rule, achievement_progress_view(local_stats));
}

namespace achievements_sync {

// The larger current layer balance of a layered mode; gold counts once its switch is on and it
// is unlocked.
std::int64_t layered_credits(const QuelvarApp& app, const ordered_json& progress, bool gold_enabled, const char* mode) {
    return ach::credit_measure(values::member(progress, "silver"), values::member(progress, "gold"), gold_enabled,
                               gold_enabled && app.is_gold_unlocked_for_preset(mode, "amateur"));
}

}  // namespace achievements_sync

std::int64_t AchievementsModeMixin::get_knockout_lifetime_credits_earned() const {
    const QuelvarApp& app = self();
    return achievements_sync::layered_credits(app, app.get_current_knockout_progress(), app.get_knockout_gold_enabled(),
                                              "knockout");
}

std::int64_t AchievementsModeMixin::get_high_stakes_lifetime_credits_earned() const {
    const QuelvarApp& app = self();
    return achievements_sync::layered_credits(app, app.get_current_high_stakes_progress(),
                                              app.get_high_stakes_gold_enabled(), "high_stakes");
}

std::int64_t AchievementsModeMixin::get_academy_graduation_completed_count() const {
    const QuelvarApp& app = self();
    std::int64_t count = 0;
    for (const ordered_json& lesson : academy::get_academy_required_graduation_lessons(app.data.academy_lessons)) {
        const std::string id = ach::loose_text(values::member(lesson, "lesson_id"));
        if (!id.empty() && app.is_academy_lesson_completed(id)) ++count;
    }
    return count;
}

std::pair<std::int64_t, std::int64_t> AchievementsModeMixin::get_academy_graduation_tier_thresholds(
    const ordered_json& rule) const {
    const auto lessons = academy::get_academy_required_graduation_lessons(self().data.academy_lessons);
    return ach::graduation_tier_thresholds(rule, static_cast<std::int64_t>(lessons.size()));
}

bool AchievementsModeMixin::is_academy_diploma_received() const {
    const QuelvarApp& app = self();
    const std::optional<ordered_json> diploma = app.get_academy_diploma_lesson();
    const std::string id = diploma ? ach::loose_text(values::member(*diploma, "lesson_id")) : std::string();
    return !id.empty() && app.is_academy_lesson_completed(id);
}

bool AchievementsModeMixin::sync_all_achievement_progress(bool show_notifications) {
    QuelvarApp& app = self();
    const AchievementBackfillPin pin(app);
    ordered_json record = get_current_achievements_progress();
    const ordered_json authored = get_authored_achievement_map();
    const std::vector<std::string> ids = get_authored_achievement_ids();
    // One view for the whole pass: every achievement is judged against the same statistics.
    // Without definitions nothing is evaluated, so nothing of the other modes is read.
    const ach::ProgressView view =
        ids.empty() ? ach::ProgressView{} : achievement_progress_view(ach::as_record(record["local_stats"]));
    std::vector<ach::SyncItem> items;
    for (const std::string& id : ids) {
        const ordered_json rule = ach::achievement_rule(authored, id);
        ach::SyncItem item;
        item.achievement_id = id;
        item.evaluated_stars = ach::evaluate_achievement_star_count(rule, view);
        item.follows = ach::is_following_rule_type(ach::rule_type_of(rule));
        if (show_notifications) {
            const ordered_json& row = values::member(authored, id);
            item.title = row.is_object() ? get_achievement_title(row) : id;
        }
        items.push_back(std::move(item));
    }
    ach::SyncOutcome outcome = ach::sync_achievement_entries(record["achievements"], items, show_notifications);
    bool refreshed_live = false;
    if (outcome.changed) {
        record["achievements"] = std::move(outcome.achievements);
        set_current_achievements_progress(record);
        app.save_tournament();
        if (app.tournament.main_menu_mode == "achievements") {
            app.refresh_achievements_state();
            refreshed_live = true;
        }
    }
    if (!refreshed_live) app.mode_screens.custom_tk_achievements_dirty = true;
    if (!outcome.notifications.empty()) queue_achievement_notifications(outcome.notifications);
    sync_achievements_silver_reward_layer(show_notifications);
    sync_achievements_gold_insignia_if_needed();
    return outcome.changed;
}

}  // namespace quelvar::app
