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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPixmap>

#include <nlohmann/json_fwd.hpp>

#include "app/hub/hub_access.h"
#include "app/modes/knockout/knockout_mode_mixin.h"
#include "app/modes/high_stakes/high_stakes_mode_mixin.h"
#include "app/modes/achievements/achievements_mode_mixin.h"
#include "app/modes/coop/coop_tournament_mixin.h"
#include "app/modes/competition/competition_mode_mixin.h"
#include "services/modes/academy/bridge_refresh.h"
#include "services/modes/academy/bridge_result.h"
#include "services/modes/academy/lesson_content.h"
#include "app/screens/main_window/ui_mixin.h"

namespace quelvar::app {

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
    // the start-up loads the career or the screen is hidden); the context handed to the screen is
    // computed either way. The two per-refresh caches live only while it runs.
    void refresh_academy_state();
    // A current lesson whose goal was met elsewhere is recorded as completed (and saved); whether
    // anything changed.
    bool maybe_auto_complete_current_academy_lesson();

    // ---------------------------------------------------------------- the record and its questions
    // Every "Academy: " line of the log.
    void log_academy_event(std::string_view text) const;
    const nlohmann::ordered_json& get_academy_lessons_list() const;
    std::int64_t get_current_academy_lesson_index() const;
    // The lesson at the stored index (the first when out of range); null without lessons.
    nlohmann::ordered_json get_current_academy_lesson() const;
    std::string get_current_academy_lesson_id() const;
    // The stored record normalised in place, and a copy of it.
    nlohmann::ordered_json get_current_academy_progress();
    // Stored normalised; the insignia auto-claim forgotten, the academy screen marked dirty. No save.
    void set_current_academy_progress(const nlohmann::ordered_json& progress);
    bool is_academy_lesson_completed(std::string_view lesson_id) const;
    std::int64_t get_academy_lesson_star_count(std::string_view lesson_id) const;
    std::optional<nlohmann::ordered_json> get_academy_lesson_result(std::string_view lesson_id) const;
    bool is_academy_lesson_unlocked(const nlohmann::ordered_json& lesson) const;
    std::optional<nlohmann::ordered_json> get_academy_diploma_lesson() const;
    nlohmann::ordered_json get_current_academy_insignia_progress() const;
    void set_current_academy_insignia_progress(const nlohmann::ordered_json& insignia);
    // Standing on the diploma lesson disarms the funnel once (stored, logged, saved).
    void mark_academy_diploma_page_reached_if_needed();

    // ---------------------------------------------------------------- the commands
    // Selecting saves and refreshes; marking and storing a result do neither.
    void set_current_academy_lesson_index(std::int64_t lesson_index);
    void go_to_previous_academy_lesson();
    void go_to_next_academy_lesson();
    // Completed once, stars never lowered; the achievements follow.
    void mark_academy_lesson_completed(std::string_view lesson_id, std::int64_t star_count = 3);
    // A record replaces the stored result; anything else removes it.
    void set_academy_lesson_result(std::string_view lesson_id, const nlohmann::ordered_json& lesson_result);
    bool can_start_current_academy_lesson() const;
    bool refresh_academy_finalize_bridge_progress_if_needed();
    // The developer's "Skip lesson".
    void cheat_complete_current_academy_lesson();
    // The developer reset, after the player's yes.
    void reset_academy_progress();

    // ---------------------------------------------------------------- grading on the hub
    bool evaluate_academy_external_rule(const nlohmann::ordered_json& rule,
                                        const nlohmann::ordered_json& lesson_id = nullptr);
    nlohmann::ordered_json evaluate_academy_external_lesson_result(const nlohmann::ordered_json& lesson);
    nlohmann::ordered_json evaluate_academy_finalize_lesson_result(const nlohmann::ordered_json& lesson) const;
    // What the lesson's result counts as; from the per-refresh cache while a refresh runs.
    nlohmann::ordered_json get_academy_effective_lesson_result(const nlohmann::ordered_json& lesson,
                                                               const nlohmann::ordered_json& lesson_result = nullptr);
    std::vector<bool> get_academy_star_rule_statuses(const nlohmann::ordered_json& lesson,
                                                     const nlohmann::ordered_json& lesson_result);

    // ---------------------------------------------------------------- the lesson race
    // The Start button; also resumes an academy launch that has no lesson at hand.
    void start_current_academy_lesson();
    // Prepares the lesson's race and hands it to the Steam check; throws std::runtime_error with
    // the text the launch-failed box shows.
    void launch_current_academy_race(const nlohmann::ordered_json& lesson = nullptr);
    // The race prepared as Start prepares it, a failure ending in the launch-failed box.
    void launch_current_academy_race_or_report(const nlohmann::ordered_json& lesson);
    // After the Steam check: the game started and the session-end poll armed.
    bool start_academy_process();
    // The poll, and the game's exit (`from_kernel_exit`): a found result asks the game to close,
    // the game's end books the result.
    void check_for_academy_session_end(bool from_kernel_exit = false);
    // Books the session's newest result line; whether the lesson's goal counts as met.
    bool finalize_academy_session_result(const nlohmann::ordered_json& session);
    std::optional<double> resolve_academy_fail_on_damage_percent(const nlohmann::ordered_json& lesson) const;

    // ---------------------------------------------------------------- the progress track
    std::string get_academy_avatar_initials() const;
    // Loaded once per avatar cache id.
    const QPixmap& get_academy_progress_avatar_photo();
    static std::vector<std::pair<double, double>> build_star_polygon_points(double center_x, double center_y,
                                                                            double outer_radius, double inner_radius);

    // ---------------------------------------------------------------- bridge lessons
    bool is_academy_refresh_on_ui_thread() const;
    nlohmann::ordered_json _extract_tournament_bridge_requirements(const nlohmann::ordered_json& rule_or_lesson) const;
    // `leaderboard_data` null: the leaderboard held for the lesson being graded, else the file.
    bool does_any_tournament_result_meet_check(const nlohmann::ordered_json& completion_check,
                                               const nlohmann::ordered_json& leaderboard_data = nullptr);
    // Never waits for the backend on the UI thread: a look-up that needs a fetch is deferred
    // (false) and handed to the background refresh.
    bool does_any_competition_result_meet_check(const nlohmann::ordered_json& completion_check,
                                                const nlohmann::ordered_json& lesson_id = nullptr);
    bool is_academy_lesson_completion_check_satisfied(const nlohmann::ordered_json& lesson);
    // The external checks the bridge grading runs, wired to the hub.
    academy::BridgeChecks academy_bridge_checks();
    std::vector<academy::BridgeServerCheck> get_academy_bridge_server_checks() const;
    // One worker at a time; requests during a run come back as one rerun.
    void request_academy_bridge_background_refresh(std::string_view reason = "bridge_lookup");
    // Any thread: arms the one 8000 ms retry unless one is armed already.
    void schedule_academy_bridge_server_retry_if_needed();
    void run_scheduled_academy_bridge_server_retry();
    // The lesson's spin mode put in place for the tournament screen; nothing without one.
    std::optional<std::string> apply_academy_bridge_target_mode(const nlohmann::ordered_json& lesson);
    // The bridge lessons' stored stars brought up to a fresh evaluation (never down); true when
    // the progress changed. Not saved.
    bool refresh_academy_bridge_progress_for_current_channel();
    bool reconcile_academy_channel_bound_progress(const nlohmann::ordered_json& current_channel_id = nullptr,
                                                  const nlohmann::ordered_json& current_channel_title = nullptr);
    void handle_academy_competition_channel_change(const nlohmann::ordered_json& previous_channel_id,
                                                   const nlohmann::ordered_json& previous_channel_title,
                                                   const nlohmann::ordered_json& next_channel_id,
                                                   const nlohmann::ordered_json& next_channel_title);

private:
    // The worker's body: the checks fetched for the source's channel, the finish handed back.
    void _refresh_academy_bridge_progress_background(std::string reason,
                                                     std::shared_ptr<academy::BridgeRecordSource> source,
                                                     std::vector<academy::BridgeServerCheck> checks);
    void finish_academy_bridge_background_refresh(const std::string& reason, std::size_t check_count,
                                                  const academy::BridgeRefreshCounts& counts);
    academy::BridgeFlagRefs academy_bridge_flags();
};

}  // namespace quelvar::app
