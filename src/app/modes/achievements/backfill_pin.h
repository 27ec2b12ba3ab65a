#pragma once
// Gathers what the achievements' reads of their progress record need (the backfills and the
// authored views) once and keeps it until the pin goes: a statistics store reads and writes the
// record a dozen times, and nothing in the store or its sync changes the definitions or the
// records the backfills come from. Pins nest; the outermost one gathers and releases.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

// `high_stakes_progress`, when given, is that progress normalised already; else the hub reads it.
modes::achievements::StatsBackfills gather_achievement_backfills(const QuelvarApp& app,
                                                                 const nlohmann::ordered_json* high_stakes_progress);
// The authored views of the hub's definitions, made anew only when the document changed.
std::shared_ptr<const state::AuthoredAchievementViews> authored_achievement_views(QuelvarApp& app);
state::PinnedAchievementReads gather_achievement_reads(QuelvarApp& app);

class AchievementBackfillPin {
public:
    explicit AchievementBackfillPin(QuelvarApp& app) : app_(app) {
        auto& pinned = app_.achievements_reads.pinned;
        if (pinned) return;
        pinned = gather_achievement_reads(app_);
        owner_ = true;
    }
    ~AchievementBackfillPin() {
        if (owner_) app_.achievements_reads.pinned.reset();
    }
    AchievementBackfillPin(const AchievementBackfillPin&) = delete;
    AchievementBackfillPin& operator=(const AchievementBackfillPin&) = delete;

private:
    QuelvarApp& app_;
    bool owner_ = false;
};

}  // namespace quelvar::app
