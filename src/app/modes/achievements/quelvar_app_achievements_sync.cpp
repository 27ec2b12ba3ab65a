// The achievements' evaluation on the hub: the one progress view gathered from the statistics,
// the layers and the academy, the measures shown beside the stars, and the sync that alone moves
// the stored stars.
#include <algorithm>

#include "app/hub/quelvar_app.h"
#include "app/modes/achievements/backfill_pin.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/queries.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/achievements/sync.h"
#include "services/profile/insignia.h"

namespace quelvar::app {

namespace ach = modes::achievements;

namespace achievements_sync {

struct GraduationLessons {
    std::int64_t required = 0;
    std::int64_t completed = 0;
};

// The lessons graduation asks for (all but the diploma lesson) and how many of them are done,
// read where the catalogue holds them.
GraduationLessons graduation_lessons(const QuelvarApp& app) {
    GraduationLessons out;
    for (const ordered_json& lesson : academy::academy_lessons_list(app.data.academy_lessons)) {
        if (!lesson.is_object() || academy::is_academy_finalize_lesson(lesson)) continue;
        ++out.required;
        const std::string id = ach::loose_text(values::member(lesson, "lesson_id"));
        if (!id.empty() && app.is_academy_lesson_completed(id)) ++out.completed;
    }
    return out;
}

ach::ProgressView progress_view(const QuelvarApp& app, ordered_json local_stats) {
    ach::ProgressView view;
    view.local_stats = std::move(local_stats);
    view.knockout_credits = app.get_knockout_lifetime_credits_earned();
    view.high_stakes_credits = app.get_high_stakes_lifetime_credits_earned();
    const GraduationLessons lessons = graduation_lessons(app);
    view.graduation_lesson_count = lessons.required;
    view.graduation_completed_count = lessons.completed;
    view.diploma_received = app.is_academy_diploma_received();
    view.lesson_star_counts = ach::as_record(values::member(app.progress.academy_progress, "lesson_star_counts"));
    view.balance = [&app](std::string_view key) -> std::optional<double> {
        return values::to_finite_real(app.get_balance_value(key));
    };
    return view;
}

}  // namespace achievements_sync

ach::ProgressView AchievementsModeMixin::achievement_progress_view(const std::optional<ordered_json>& local_stats) const {
    return achievements_sync::progress_view(
        self(), local_stats && !local_stats->empty() ? *local_stats : get_current_achievements_local_stats());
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
    if (const auto& pinned = app.achievements_reads.pinned; pinned && pinned->high_stakes_progress) {
        // The pin's one normalised record serves the gold gate as well: it reads the same silver
        // layer. The gold switch is asked only once the gate is open; while it is shut, gold does
        // not count whatever the switch says.
        const ordered_json& progress = *pinned->high_stakes_progress;
        const ordered_json& silver = values::member(progress, "silver");
        const bool gold_counts =
            profile::gold_source_preset(profile::record_flag(silver, "chip_unlocked"), "amateur").has_value() &&
            app.get_high_stakes_gold_enabled();
        return ach::credit_measure(silver, values::member(progress, "gold"), gold_counts, gold_counts);
    }
    return achievements_sync::layered_credits(app, app.get_current_high_stakes_progress(),
                                              app.get_high_stakes_gold_enabled(), "high_stakes");
}

std::int64_t AchievementsModeMixin::get_academy_graduation_completed_count() const {
    return achievements_sync::graduation_lessons(self()).completed;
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
    const ordered_json& authored = app.achievements_reads.pinned->authored->map;
    const std::vector<std::string>& ids = app.achievements_reads.pinned->authored->ids;
    const ordered_json& entries = record["achievements"];
    // One view for the whole pass: every achievement is judged against the same statistics.
    // Without definitions nothing is evaluated, so nothing of the other modes is read.
    ordered_json stats = ach::as_record(record["local_stats"]);
    const ach::ProgressView view =
        ids.empty() ? ach::ProgressView{}
                    : achievements_sync::progress_view(app, stats.empty() ? get_current_achievements_local_stats()
                                                                          : std::move(stats));
    std::vector<ach::SyncItem> items;
    for (const std::string& id : ids) {
        const ordered_json rule = ach::achievement_rule(authored, id);
        ach::SyncItem item;
        item.achievement_id = id;
        item.evaluated_stars = ach::evaluate_achievement_star_count(rule, view);
        item.follows = ach::is_following_rule_type(ach::rule_type_of(rule));
        // Only a rise above the stored stars is announced, so only then is the title needed.
        const std::int64_t stored_stars =
            std::clamp<std::int64_t>(ach::whole_or(values::member(values::member(entries, id), "stars")), 0, 3);
        if (show_notifications && item.evaluated_stars > stored_stars) {
            const ordered_json& row = values::member(authored, id);
            item.title = row.is_object() ? get_achievement_title(row) : id;
        }
        items.push_back(std::move(item));
    }
    ach::SyncOutcome outcome = ach::sync_achievement_entries(entries, items, show_notifications);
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
