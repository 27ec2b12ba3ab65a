#pragma once
// The behaviour bases of the application object, one per mode or surface. They hold no data:
// every field lives in QuelvarApp, which they reach through self(). No two bases share an
// operation name. Placeholders carry "// awaiting <subsystem>:" in their bodies, are listed in
// AWAITING.md, and stand in with the least behaviour the start-up needs until the work item of
// their subsystem replaces them. The main window's base (UIMixin) has its own header beside its
// methods.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/hub/hub_access.h"
#include "app/modes/knockout/knockout_mode_mixin.h"
#include "app/modes/high_stakes/high_stakes_mode_mixin.h"
#include "app/modes/coop/coop_tournament_mixin.h"
#include "services/modes/academy/lesson_content.h"
#include "app/screens/main_window/ui_mixin.h"

namespace quelvar::app {

class AchievementsModeMixin : public HubAccess<AchievementsModeMixin> {
public:
    nlohmann::ordered_json load_achievements_document() const;
    // "(earned/total)" for the menu's achievements button; empty while there is none.
    std::string get_achievements_menu_progress_text() const;
    std::string get_default_achievements_selected_id() const;
    nlohmann::ordered_json get_default_achievements_progress() const;
    // Every achievement evaluated again from the statistics and the progress records; new tiers
    // announced with `show_notifications`.
    void sync_all_achievement_progress(bool show_notifications = false);
    // The best silver balance of high stakes raised to `balance_value` when that is higher.
    void update_achievement_high_stakes_silver_best_balance(std::int64_t balance_value);
    // The hook after the achievement notifications are drained; QuelvarApp hides it with its own.
    void on_achievement_notifications_drained() {}
};

class AcademyModeMixin : public HubAccess<AcademyModeMixin> {
public:
    // The lesson catalogue: the compiled table of a release build, else the assets file, else
    // the placeholder lessons (a file that cannot be read is logged).
    nlohmann::ordered_json load_academy_lessons() const;
    std::filesystem::path get_academy_lessons_path() const;
    // A copy of the stored lesson of that id (trimmed, letter case counts), or nothing.
    std::optional<nlohmann::ordered_json> get_academy_lesson_by_id(const nlohmann::ordered_json& lesson_id) const;
    // What the lesson rules read of the hub: the shipped list, the weather mode, the game folder.
    academy::LessonContentInputs academy_lesson_inputs() const;
    std::vector<content::ContentIssueRecord> get_academy_lesson_content_issues(
        const nlohmann::ordered_json& lesson) const;
    // True when nothing the lesson needs is missing (an open missing-content dialog is closed);
    // otherwise logs and, with `show_popup`, opens the dialog, whose refresh checks again.
    bool ensure_academy_lesson_required_content(const nlohmann::ordered_json& lesson, bool show_popup = true,
                                                std::string_view trigger = "academy");
    // The lesson race's selection; throws std::runtime_error carrying the refusal's text (after
    // the compatibility error box, when that check refused it).
    nlohmann::ordered_json build_academy_selection_from_race_config(const nlohmann::ordered_json& race_config);
    nlohmann::ordered_json get_default_academy_progress() const;
    // The academy screen brought up to date with the lessons' progress (only marked dirty while
    // the start-up loads the career or the screen is hidden).
    void refresh_academy_state();
    // A current lesson whose goal was met elsewhere is recorded as completed.
    void maybe_auto_complete_current_academy_lesson();
};

}  // namespace quelvar::app
