// The achievements progress record on the hub: its one read and one write path (with the
// backfills gathered from the other records), the selection, the stored stars, the completion
// tests, the silver insignia and the menu's count.
#include <algorithm>
#include <exception>

#include "app/hub/quelvar_app.h"
#include "app/modes/achievements/backfill_pin.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/navigation.h"
#include "services/modes/achievements/progress_record.h"
#include "services/modes/achievements/readings.h"
#include "services/modes/achievements/sync.h"
#include "services/rules/preset_progress.h"

namespace quelvar::app {

namespace ach = modes::achievements;

// What the other records prove about three statistics; a part that cannot be read proves nothing.
ach::StatsBackfills gather_achievement_backfills(const QuelvarApp& app, const ordered_json* high_stakes_progress) {
    ach::StatsBackfills out;
    out.academy_three_star_lessons =
        ach::count_three_star_lessons(values::member(app.progress.academy_progress, "lesson_star_counts"), false)
            .value_or(0);
    // The best single run is a maximum over presets and modes, not a sum: kept tournaments with 3,
    // 5 and 4 wins give 5.
    for (const auto preset : config::PRESET_IDS) {
        // Only this part of the preset's record is read: normalising the whole record for it
        // would cost more than the rest of a statistics store.
        const ordered_json& by_mode = values::member(values::member(app.progress.preset_progress, std::string(preset)),
                                                     "last_completed_tournaments_by_mode");
        if (!by_mode.is_object()) continue;
        for (const auto& [mode, tournament] : by_mode.items()) {
            if (!rules::is_kept_completed_tournament(mode, tournament)) continue;
            out.top_step_best_single_run =
                std::max(out.top_step_best_single_run, ach::count_tournament_result_wins(tournament));
        }
    }
    try {
        const ordered_json silver = high_stakes_progress ? values::member(*high_stakes_progress, "silver")
                                                         : app.get_current_high_stakes_silver_progress();
        // A negative balance proves nothing either, so -250 counts as 0.
        out.high_stakes_silver_balance = std::max<std::int64_t>(0, ach::whole_or(values::member(silver, "balance")));
    } catch (const std::exception&) {
        out.high_stakes_silver_balance = 0;  // an unreadable layer proves nothing; the stored best stands
    }
    return out;
}

// The views keep a copy of the document they were made from, and comparing by value with that copy
// notices a replaced or edited document without a separate change flag. Shared ownership lets a
// pin go on using its old views after the hub has made new ones.
std::shared_ptr<const state::AuthoredAchievementViews> authored_achievement_views(QuelvarApp& app) {
    std::shared_ptr<const state::AuthoredAchievementViews>& kept = app.achievements_reads.authored_views;
    const ordered_json& document = app.data.achievements_document;
    if (kept && ach::same_value(kept->document, document)) return kept;
    auto views = std::make_shared<state::AuthoredAchievementViews>();
    views->document = document;
    views->list = ach::authored_achievements_list(document);
    views->map = ach::authored_achievement_map(document);
    views->ids = ach::authored_achievement_ids(document);
    views->default_selected_id = ach::default_selected_achievement_id(document);
    // Only the hub's pointer moves on to the new views; a pin that holds the former ones keeps
    // them alive.
    kept = std::move(views);
    return kept;
}

// The high stakes progress is read first because the backfills take their silver balance from it,
// which saves a second read. When that read throws, the backfills get no progress and try the
// silver layer themselves, falling back to 0.
state::PinnedAchievementReads gather_achievement_reads(QuelvarApp& app) {
    state::PinnedAchievementReads reads;
    try {
        reads.high_stakes_progress = app.get_current_high_stakes_progress();
    } catch (const std::exception&) {
        reads.high_stakes_progress.reset();  // no tuning: each reader meets that in its own way
    }
    reads.backfills =
        gather_achievement_backfills(app, reads.high_stakes_progress ? &*reads.high_stakes_progress : nullptr);
    reads.authored = authored_achievement_views(app);
    return reads;
}

namespace achievements_progress {

// Empty when the definitions offer no default. Callers turn that into an empty id or hand it on as
// it is.
std::optional<std::string> default_selected(const QuelvarApp& app) {
    if (const auto& pinned = app.achievements_reads.pinned) return pinned->authored->default_selected_id;
    return ach::default_selected_achievement_id(app.data.achievements_document);
}

// The clamp is done in 64 bits before the cast, so a huge stored number becomes 3 rather than
// wrapping to something else; 7 gives 3 and -1 gives 0.
int clamp_stars(const ordered_json& value) {
    return static_cast<int>(std::clamp<std::int64_t>(ach::whole_or(value), 0, 3));
}

// The pin's last normalized record when `raw` is the same record, which then needs no
// normalizing; nothing outside a pin or for any other record.
const ordered_json* known_normalized(const QuelvarApp& app, const ordered_json& raw) {
    // The pointer leads into the pin: it holds until the next normalization replaces the kept
    // record or the pin goes, so copy from it and do not store it. A result that is not null also
    // proves that a pin exists.
    const auto& pinned = app.achievements_reads.pinned;
    if (!pinned || !pinned->normalized_record || !ach::same_value(raw, *pinned->normalized_record)) return nullptr;
    return &*pinned->normalized_record;
}

// The keys come from the authored map, not from the record: each authored id gets a count, and
// entries for ids no longer authored are left out.
ordered_json star_counts(const ordered_json& authored, const ordered_json& entries) {
    ordered_json counts = ordered_json::object();
    for (const auto& [id, row] : authored.items()) {
        counts[id] = clamp_stars(values::member(values::member(entries, id), "stars"));
    }
    return counts;
}

}  // namespace achievements_progress

ordered_json AchievementsModeMixin::get_default_achievements_progress() const {
    return ach::default_achievements_progress(achievements_progress::default_selected(self()));
}

// Under a pin there are three ways: the same record comes back as kept, a different one is
// renormalized against the last result, and the first one is normalized in full. Without a pin the
// backfills are gathered for this one call.
ordered_json AchievementsModeMixin::get_normalized_achievements_progress(const ordered_json& raw) const {
    const QuelvarApp& app = self();
    if (const auto& pinned = app.achievements_reads.pinned) {
        if (const ordered_json* known = achievements_progress::known_normalized(app, raw)) return *known;
        ordered_json normalized =
            pinned->normalized_record
                ? ach::renormalize_achievements_progress(raw, *pinned->normalized_record, pinned->authored->map,
                                                         pinned->authored->default_selected_id, pinned->backfills)
                : ach::normalize_achievements_progress(raw, pinned->authored->map,
                                                       pinned->authored->default_selected_id, pinned->backfills);
        // Kept so that the result, when handed in again later under this pin, is recognised and
        // returned without more work.
        pinned->normalized_record = normalized;
        return normalized;
    }
    return ach::normalize_achievements_progress(raw, get_authored_achievement_map(),
                                                achievements_progress::default_selected(app),
                                                gather_achievement_backfills(app, nullptr));
}

ordered_json AchievementsModeMixin::get_normalized_achievements_rewards_progress(const ordered_json& raw) const {
    return ach::normalize_rewards_progress(raw);
}

// Also writes the normalized record back to the hub, which is why it is not const. What it returns
// is a copy: changes to it count only once they go through `set_current_achievements_progress`.
ordered_json AchievementsModeMixin::get_current_achievements_progress() {
    QuelvarApp& app = self();
    if (!achievements_progress::known_normalized(app, app.progress.achievements_progress)) {
        app.progress.achievements_progress = get_normalized_achievements_progress(app.progress.achievements_progress);
    }
    return app.progress.achievements_progress;
}

// Normalizes what it is given, so callers may pass an edited record as it is. It does not save to
// disk; callers such as the selection setter and the insignia unlock call `save_tournament`
// afterwards.
void AchievementsModeMixin::set_current_achievements_progress(const ordered_json& progress_record) {
    QuelvarApp& app = self();
    app.progress.achievements_progress = get_normalized_achievements_progress(progress_record);
    // Taken from the normalized record and not from the argument, so the hub's separate selected
    // id agrees with what was really stored.
    app.progress.achievements_selected_id =
        ach::loose_key(app.progress.achievements_progress["selected_achievement_id"]);
    app.mode_screens.custom_tk_achievements_dirty = true;
    app.update_main_menu_buttons();
}

// Const, so unlike `get_current_achievements_progress` it leaves the stored record as it is and
// normalizes just the statistics for the caller.
ordered_json AchievementsModeMixin::get_current_achievements_local_stats() const {
    const QuelvarApp& app = self();
    const ordered_json& stored = app.progress.achievements_progress;
    if (const ordered_json* known = achievements_progress::known_normalized(app, stored)) {
        return ach::as_record(values::member(*known, "local_stats"));
    }
    // The statistics' normalization needs nothing of the rest of the record.
    const auto& pinned = app.achievements_reads.pinned;
    return ach::normalize_local_stats(values::member(stored, "local_stats"),
                                      pinned ? pinned->backfills : gather_achievement_backfills(app, nullptr));
}

void AchievementsModeMixin::set_current_achievements_local_stats(const ordered_json& stats) {
    QuelvarApp& app = self();
    // Must come before the first read and last beyond the sync, so that the write and the sync
    // share one gathering and one normalized record. If a caller already holds a pin, this one
    // neither gathers nor releases.
    const AchievementBackfillPin pin(app);
    // The write normalizes the whole record, and normalizing twice gives what once does: a stored
    // record is taken as it is, only one that is not a record is read through its defaults first.
    ordered_json record = app.progress.achievements_progress.is_object() ? app.progress.achievements_progress
                                                                         : get_current_achievements_progress();
    record["local_stats"] = stats;
    set_current_achievements_progress(record);
    // Comes after the store, so that the sync works from the new statistics and not from the
    // former ones.
    sync_all_achievement_progress(true);
}

std::string AchievementsModeMixin::get_default_achievements_selected_id() const {
    return achievements_progress::default_selected(self()).value_or(std::string());
}

// A stored selection counts only while its achievement is authored; after definitions that dropped
// it, the default takes its place. The hub's separate selected id is updated, but the record
// itself is not.
std::string AchievementsModeMixin::get_current_achievements_selected_id() {
    QuelvarApp& app = self();
    const std::string stored =
        ach::loose_key(values::member(app.progress.achievements_progress, "selected_achievement_id"));
    const std::string id = !stored.empty() && get_authored_achievement_map().contains(stored)
                               ? stored
                               : get_default_achievements_selected_id();
    app.progress.achievements_selected_id = id;
    return id;
}

// An empty or unknown id selects the default instead of being refused.
void AchievementsModeMixin::set_current_achievements_selected_id(const ordered_json& achievement_id) {
    QuelvarApp& app = self();
    std::string id = ach::loose_key(achievement_id);
    if (id.empty() || !get_authored_achievement_map().contains(id)) id = get_default_achievements_selected_id();
    app.progress.achievements_selected_id = id;
    ordered_json record = get_current_achievements_progress();
    // With no default either, the record holds null, not an empty string.
    record["selected_achievement_id"] = id.empty() ? ordered_json(nullptr) : ordered_json(id);
    set_current_achievements_progress(record);
    app.save_tournament();
    if (app.tournament.main_menu_mode == "achievements") app.refresh_achievements_state();
}

ordered_json AchievementsModeMixin::get_current_achievement_star_counts() const {
    const QuelvarApp& app = self();
    const ordered_json& stored = app.progress.achievements_progress;
    if (const ordered_json* known = achievements_progress::known_normalized(app, stored)) {
        // The pin may be used without a test here: `known_normalized` gives a record only while
        // one is held.
        return achievements_progress::star_counts(app.achievements_reads.pinned->authored->map,
                                                  values::member(*known, "achievements"));
    }
    // Only the entries are read, and their normalization needs none of the other records.
    const ordered_json authored = get_authored_achievement_map();
    return achievements_progress::star_counts(
        authored, ach::normalize_progress_entries(values::member(stored, "achievements"), authored));
}

// Builds the counts for all authored achievements to read one of them. To go through many ids,
// fetch `get_current_achievement_star_counts` once, as `all_have` does.
int AchievementsModeMixin::get_achievement_star_count(const ordered_json& achievement_id) const {
    return achievements_progress::clamp_stars(
        values::member(get_current_achievement_star_counts(), ach::loose_key(achievement_id)));
}

// Reads the entries straight from the stored record and does not look for the pin's normalized
// one.
int AchievementsModeMixin::get_stored_achievement_star_count(const ordered_json& achievement_id) const {
    const ordered_json entries = ach::normalize_progress_entries(
        values::member(self().progress.achievements_progress, "achievements"), get_authored_achievement_map());
    return achievements_progress::clamp_stars(
        values::member(values::member(entries, ach::loose_key(achievement_id)), "stars"));
}

// The rule's type alone decides this, not the achievement's id or its stars.
bool AchievementsModeMixin::should_achievement_follow_evaluated_stars(const ordered_json& achievement_id) const {
    return ach::is_following_rule_type(ach::rule_type_of(get_achievement_rule(achievement_id)));
}

// The same answer as the test above by design of the call: a rule type added to the following ones
// also gets the sequential catch-up when a popup's tiers are recorded.
bool AchievementsModeMixin::should_achievement_emit_sequential_tier_catchup(const ordered_json& achievement_id) const {
    return should_achievement_follow_evaluated_stars(achievement_id);
}

namespace achievements_progress {

bool all_have(const AchievementsModeMixin& mixin, const std::vector<std::string>& ids, int stars) {
    // `std::all_of` is true for an empty range, so without this test a document with no
    // achievements would count as completed and unlock the insignia.
    if (ids.empty()) return false;
    const ordered_json counts = mixin.get_current_achievement_star_counts();
    // One achievement short is enough to fail: with `stars` at 3, counts of 3, 3 and 2 give false.
    return std::all_of(ids.begin(), ids.end(),
                       [&](const std::string& id) { return ach::whole_or(values::member(counts, id)) >= stars; });
}

}  // namespace achievements_progress

bool AchievementsModeMixin::are_all_achievements_started() const {
    return achievements_progress::all_have(*this, get_authored_achievement_ids(), 1);
}

bool AchievementsModeMixin::are_all_achievements_completed() const {
    return achievements_progress::all_have(*this, get_authored_achievement_ids(), 3);
}

// True only for the call that turns the flag on, which lets callers tie one-time messages to the
// result. It works in one direction: a flag already set stays set even if the condition no longer
// holds.
bool AchievementsModeMixin::unlock_achievements_insignia_flag(const char* flag, bool condition_holds) {
    ordered_json record = get_current_achievements_progress();
    ordered_json rewards = ach::normalize_rewards_progress(record["rewards"]);
    // `flag` must name a reward that the normalized rewards hold as a boolean; for any other name
    // `get<bool>` throws.
    if (rewards[flag].get<bool>() || !condition_holds) return false;
    rewards[flag] = true;
    // `rewards` is a copy, so it must go back into the record before the store.
    record["rewards"] = rewards;
    set_current_achievements_progress(record);
    self().save_tournament();
    return true;
}

// `show_notification` silences just the message; the flag is still set and saved and the profile
// block still updated.
bool AchievementsModeMixin::sync_achievements_silver_reward_layer(bool show_notification) {
    QuelvarApp& app = self();
    if (!unlock_achievements_insignia_flag("silver_insignia_unlocked", are_all_achievements_started())) return false;
    app.update_profile_block();
    if (show_notification) app.show_silver_insignia_unlocked_message("achievements");
    return true;
}

// With a pin the list is read in place, while the getter in the other branch returns a copy of it.
std::pair<std::int64_t, std::int64_t> AchievementsModeMixin::get_achievements_menu_progress_counts() const {
    if (const auto& pinned = self().achievements_reads.pinned) {
        return ach::menu_progress_counts(pinned->authored->list, get_current_achievement_star_counts());
    }
    return ach::menu_progress_counts(get_authored_achievements_list(), get_current_achievement_star_counts());
}

std::string AchievementsModeMixin::get_achievements_menu_progress_text() const {
    return ach::menu_progress_text(get_achievements_menu_progress_counts());
}

}  // namespace quelvar::app
