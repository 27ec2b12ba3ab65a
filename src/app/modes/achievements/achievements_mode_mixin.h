#pragma once
// The achievements on the hub: the definitions and their texts, the progress record with the
// selection, stars and statistics, the sync that alone moves stars, the notification queue with
// the insignia, Go-to navigation, the current-progress line and the statistic updates play
// feeds. The decisions are the rules of services/modes/achievements; these methods gather the
// hub's fields, call them, store, save and refresh. State lives in the hub
// (achievements_state.h, progress_state.h).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/hub_access.h"
#include "services/modes/achievements/evaluation.h"
#include "services/modes/achievements/queue.h"

namespace quelvar::app {

class AchievementsModeMixin : public HubAccess<AchievementsModeMixin> {
public:
    // ---------------------------------------------------------------- definitions and texts
    std::filesystem::path get_achievements_path() const;
    nlohmann::ordered_json get_default_achievements_document() const;
    nlohmann::ordered_json normalize_achievements_document(const nlohmann::ordered_json& raw) const;
    // The compiled table of a packaged build, else the assets file (written back as mended).
    nlohmann::ordered_json load_achievements_document() const;
    nlohmann::ordered_json get_authored_achievements_list() const;
    nlohmann::ordered_json get_authored_achievement_map() const;
    std::vector<std::string> get_authored_achievement_ids() const;
    std::string tr_fallback(std::string_view key, std::string_view fallback = {}) const;
    std::string get_achievement_title(const nlohmann::ordered_json& row_or_id) const;
    std::string get_achievement_description(const nlohmann::ordered_json& row_or_id) const;
    std::array<std::string, 3> get_achievement_tier_texts(const nlohmann::ordered_json& row_or_id) const;

    // ---------------------------------------------------------------- the record and the selection
    nlohmann::ordered_json get_default_achievements_progress() const;
    nlohmann::ordered_json get_normalized_achievements_progress(const nlohmann::ordered_json& raw = nullptr) const;
    nlohmann::ordered_json get_normalized_achievements_rewards_progress(const nlohmann::ordered_json& raw) const;
    // The stored record normalised in place, and a copy of it.
    nlohmann::ordered_json get_current_achievements_progress();
    // Stored normalised; the selection mirrored, the screen marked dirty, the menu re-texted. No save.
    void set_current_achievements_progress(const nlohmann::ordered_json& progress);
    nlohmann::ordered_json get_current_achievements_local_stats() const;
    // Stored normalised, then every achievement synced with notifications on. No save by itself.
    void set_current_achievements_local_stats(const nlohmann::ordered_json& stats);
    nlohmann::ordered_json resolve_achievement_row(const nlohmann::ordered_json& row_or_id) const;
    std::string get_default_achievements_selected_id() const;
    std::string get_current_achievements_selected_id();
    // Selects (an id that is not authored selects the first), stores and always saves.
    void set_current_achievements_selected_id(const nlohmann::ordered_json& achievement_id);
    nlohmann::ordered_json get_current_achievement_star_counts() const;
    int get_achievement_star_count(const nlohmann::ordered_json& achievement_id) const;
    int get_stored_achievement_star_count(const nlohmann::ordered_json& achievement_id) const;
    bool should_achievement_follow_evaluated_stars(const nlohmann::ordered_json& achievement_id) const;
    bool should_achievement_emit_sequential_tier_catchup(const nlohmann::ordered_json& achievement_id) const;
    bool are_all_achievements_started() const;
    bool are_all_achievements_completed() const;
    // True when this call unlocked the achievements' silver insignia (saved, announced on request).
    bool sync_achievements_silver_reward_layer(bool show_notification = false);
    // Sets the rewards flag once (stored and saved) when the condition holds; true when it did.
    bool unlock_achievements_insignia_flag(const char* flag, bool condition_holds);
    std::pair<std::int64_t, std::int64_t> get_achievements_menu_progress_counts() const;
    // "(earned/total)" for the menu's achievements button.
    std::string get_achievements_menu_progress_text() const;

    // ---------------------------------------------------------------- evaluation and sync
    // What the evaluation reads of the hub, gathered once.
    modes::achievements::ProgressView achievement_progress_view(
        const std::optional<nlohmann::ordered_json>& local_stats = std::nullopt) const;
    int evaluate_achievement_star_count(const nlohmann::ordered_json& achievement_id,
                                        const std::optional<nlohmann::ordered_json>& local_stats = std::nullopt) const;
    std::int64_t get_knockout_lifetime_credits_earned() const;
    std::int64_t get_high_stakes_lifetime_credits_earned() const;
    std::int64_t get_academy_graduation_completed_count() const;
    std::pair<std::int64_t, std::int64_t> get_academy_graduation_tier_thresholds(const nlohmann::ordered_json& rule) const;
    bool is_academy_diploma_received() const;
    // Every achievement evaluated again; new tiers announced with `show_notifications`. True when
    // an entry changed (the career is saved then).
    bool sync_all_achievement_progress(bool show_notifications = false);

    // ---------------------------------------------------------------- notifications
    void queue_achievement_notifications(const nlohmann::ordered_json& notifications);
    void queue_achievement_insignia_notification(std::string_view level, std::string_view insignia_key);
    void flush_achievement_notifications_if_safe();
    void retry_achievement_notifications_flush();
    bool can_show_achievement_notifications() const;
    std::vector<std::string> get_achievement_notification_blockers() const;
    // The ten conditions that keep a popup of either notification queue off the screen, read now.
    modes::achievements::BlockerState get_notification_blocker_state() const;
    bool _is_result_dialog_pending() const;
    void handle_displayed_achievement_notification(const nlohmann::ordered_json& notification);
    bool sync_achievements_gold_insignia_if_needed();
    // The hook after the achievement notifications are drained; QuelvarApp hides it with its own.
    void on_achievement_notifications_drained() {}

    // ---------------------------------------------------------------- rules, Go-to and progress line
    nlohmann::ordered_json get_achievement_rule(const nlohmann::ordered_json& achievement_id) const;
    std::vector<std::string> get_achievement_rule_lesson_ids(const nlohmann::ordered_json& achievement_id,
                                                             const nlohmann::ordered_json& rule = nullptr) const;
    std::string get_achievement_target_mode(const nlohmann::ordered_json& achievement_id) const;
    nlohmann::ordered_json get_achievement_target_navigation(const nlohmann::ordered_json& achievement_id) const;
    std::string resolve_achievement_gold_layer_target(std::string_view mode_id, std::string_view preset_id) const;
    nlohmann::ordered_json resolve_academy_diploma_navigation() const;
    std::string resolve_academy_diploma_walk_back_lesson_id(const std::string& diploma_id,
                                                            const nlohmann::ordered_json& lessons = nullptr) const;
    std::optional<std::int64_t> get_academy_lesson_list_index(const nlohmann::ordered_json& lesson_id,
                                                              const nlohmann::ordered_json& lessons = nullptr) const;
    void prepare_achievement_target_navigation(const nlohmann::ordered_json& achievement_id);
    void apply_achievement_target_navigation(const nlohmann::ordered_json& achievement_id);
    // The Go-to button: prepare, switch the mode, and apply only when the switch took place.
    void go_to_achievement_target();
    std::optional<std::int64_t> get_achievement_current_progress_value(const nlohmann::ordered_json& achievement_id,
                                                                       const nlohmann::ordered_json& rule = nullptr) const;
    std::string get_achievement_current_progress_text(const nlohmann::ordered_json& achievement_id) const;

    // ---------------------------------------------------------------- statistics from play
    void add_achievement_local_stat(const std::string& stat_key, std::int64_t delta);
    void credit_condition_tournament_points(std::int64_t points_value);
    void add_achievement_early_win(std::string_view preset_id);
    void add_achievement_tournament_points(std::string_view mode_id, const nlohmann::ordered_json& points_value);
    void apply_achievement_progress_from_completed_tournament(const nlohmann::ordered_json& tournament_result);
    void apply_clean_tournament_progress(const nlohmann::ordered_json& score, const nlohmann::ordered_json& restarts,
                                         const nlohmann::ordered_json& stages);
    void update_achievement_top_step_best_single_run(std::int64_t wins_count);
    void update_achievement_high_stakes_silver_best_balance(std::int64_t balance_value);
    void apply_achievement_progress_from_coop_stage_result(std::int64_t position, std::string_view reason);
    // The achievements' side of a finished co-op session (the co-op mode calls them on completion):
    // the session's points banked once, and its clean and no-restart credit once.
    void bank_achievement_coop_session_points(const nlohmann::ordered_json& session);
    void credit_achievement_coop_session_completion(const nlohmann::ordered_json& session);
    void update_achievement_competition_accepted_results();
    void sync_achievement_academy_three_star_lesson_count(const nlohmann::ordered_json& lesson_star_counts = nullptr);

    // ---------------------------------------------------------------- developer shortcuts
    void apply_greased_lightning_victory_cheat();
    void apply_top_step_first_place_cheat();
    void apply_coop_party_points_cheat();
    void apply_tournament_mode_points_cheat(std::string_view mode_id);
    void apply_rain_points_cheat();
    void apply_night_points_cheat();
    void apply_clean_tournament_cheat();
    void apply_no_restart_tournament_cheat();
    void _after_achievement_cheat(std::string_view log_message);
};

}  // namespace quelvar::app
