#pragma once
// The high-stakes mode on the hub: the progress access with the one wallet of both layers, the
// open round and its start, settlement and the load's step, the spin and its reveal, the bet
// controls, the shell view the screen reads, the club announcements and the gold-club switch, and
// the developer actions. The decisions are the rules of services/modes/high_stakes; these methods
// gather the hub's fields, call them, store, save and refresh. State lives in the hub
// (high_stakes_state.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/hub_access.h"
#include "services/modes/high_stakes/cheats.h"
#include "services/modes/high_stakes/progress_record.h"
#include "services/modes/high_stakes/tuning.h"

namespace quelvar::app {

class HighStakesModeMixin : public HubAccess<HighStakesModeMixin> {
public:
    // ---------------------------------------------------------------- tuning
    // The balance table's high-stakes values, or the error naming the first missing key.
    modes::high_stakes::HighStakesTuningRead read_high_stakes_tuning() const;
    // The same; throws std::runtime_error with that error.
    modes::high_stakes::HighStakesTuning get_high_stakes_tuning() const;
    bool get_high_stakes_silver_enabled() const;
    bool get_high_stakes_gold_enabled() const;
    // The selected preset when it is a preset id, else "pro".
    std::string get_active_high_stakes_preset() const;

    // ---------------------------------------------------------------- progress access
    nlohmann::ordered_json get_default_high_stakes_all_progress() const;
    nlohmann::ordered_json get_normalized_high_stakes_all_progress(const nlohmann::ordered_json& raw_all) const;
    // The record for the career save (null: the held one): a stake not yet bet is not kept.
    nlohmann::ordered_json get_sanitized_high_stakes_progress_for_save(
        const std::optional<nlohmann::ordered_json>& raw_all = std::nullopt) const;
    // The held record, normalised.
    nlohmann::ordered_json get_current_high_stakes_progress() const;
    // Normalises, stores, then refreshes the shell state and the profile block. No save.
    void set_current_high_stakes_progress(const nlohmann::ordered_json& progress);
    // A copy of a layer's record (empty `layer_id`: the active layer) and the layer's id.
    std::pair<nlohmann::ordered_json, std::string> get_high_stakes_progress_for_layer(
        std::string_view layer_id = {}) const;
    // A balance in the record becomes the wallet of the top level and both layers. No save.
    void set_high_stakes_progress_for_layer(const nlohmann::ordered_json& layer_progress,
                                            std::string_view layer_id = {});
    std::int64_t get_high_stakes_max_bet_for_layer(std::string_view layer_id = {}) const;
    modes::high_stakes::HighStakesBetSteps get_high_stakes_bet_step_values_for_layer(
        std::string_view layer_id = {}) const;
    // "gold" selects gold, anything else silver; stored and saved when it changes.
    void set_high_stakes_active_layer(std::string_view layer_id);
    // "silver" or "gold".
    std::string get_current_high_stakes_layer_id() const;
    // The open round and the layer holding it, searched from `preferred_layer_id` (empty: the
    // active layer), then silver, gold; nothing when no layer holds one.
    std::optional<std::pair<nlohmann::ordered_json, std::string>> get_high_stakes_active_round_context(
        std::string_view preferred_layer_id = {}) const;
    // With a layer (empty text: the active one) that layer's round; without, the context's. Null
    // when there is none.
    nlohmann::ordered_json get_current_high_stakes_active_round(
        std::optional<std::string_view> layer_id = std::nullopt) const;
    bool is_high_stakes_round_active(std::optional<std::string_view> layer_id = std::nullopt) const;
    // Any stored package (none included) as a record with sun, date, weather, track and car.
    nlohmann::ordered_json get_normalized_high_stakes_race_package(const nlohmann::ordered_json& race_package) const;
    // Slot name -> the text a preview slot shows for a drawn selection or race package.
    nlohmann::ordered_json build_high_stakes_preview_display_values(const nlohmann::ordered_json& selection) const;

    // ---------------------------------------------------------------- the open round
    // Closes a round unsettled (no layer: the round's own, else the active one): its stake goes
    // back to the stake control; the package is emptied unless kept. No save.
    void clear_high_stakes_active_round(bool keep_race_package = false,
                                        std::optional<std::string_view> layer_id = std::nullopt);
    // The open round marked started, saved.
    void mark_high_stakes_round_started(std::optional<std::string_view> layer_id = std::nullopt);

    // ---------------------------------------------------------------- start and settlement
    // The checks, the overlay settings and the race context, the round opened and saved, then
    // the Steam check of the launch mode "high_stakes".
    void start_high_stakes_race();
    // The round settled on its own layer, stored and saved; the settlement record (is_win,
    // abandoned, payout_text, net_delta, finish_position, new_balance, normalized_layer_id,
    // previous_chip_unlocked, previous_gold_goal_reached), or false when no round is open.
    nlohmann::ordered_json settle_high_stakes_round(std::optional<std::int64_t> position,
                                                    std::optional<double> race_time = std::nullopt,
                                                    std::optional<std::int64_t> restarts = std::nullopt,
                                                    bool abandoned = false);
    // The load's step: the stored record as saved; a round the previous run left open settled as
    // abandoned when its race had started, else cleared with its stake back; the awaited race is
    // then this round's and no other mode books it.
    void restore_high_stakes_progress_on_load(const nlohmann::ordered_json& stored);

    // ---------------------------------------------------------------- spin and previews
    // The draw for the active layer and its reveal; nothing is stored before the reveal ends.
    void spin_high_stakes_race_package();
    // One frame of a slot's reveal (75 ms steps); the spin's package goes to `layer_id` at its end.
    void animate_high_stakes_slot(const std::string& slot_name, const nlohmann::ordered_json& selection,
                                  std::vector<std::string> pending_slots, const std::string& layer_id,
                                  int frame_index = 0, std::optional<int> duration_ms = std::nullopt,
                                  int step_ms = 75, std::optional<std::vector<std::string>> names_pool = std::nullopt);
    // The reveal's end: the package and its commentary stored on `layer_id` (empty: the active
    // layer), the screen redrawn, saved.
    void finish_high_stakes_spin(const nlohmann::ordered_json& selection, std::string_view layer_id = {});
    // The slot texts of `race_package` (none: the active layer's), the screen redrawn.
    void update_high_stakes_previews(const std::optional<nlohmann::ordered_json>& race_package = std::nullopt);
    std::string get_high_stakes_comment_display_text();

    // ---------------------------------------------------------------- stake and target
    void select_high_stakes_target(std::string_view target_key);
    // "10", "100", "1000" or "max".
    void adjust_high_stakes_stake(std::string_view step_key);
    bool can_increase_high_stakes_stake(std::string_view layer_id = {}) const;
    void clear_high_stakes_stake();

    // ---------------------------------------------------------------- what the screen shows
    // Every view value of the active layer rewritten, then the shell updated (batched at start-up).
    void refresh_high_stakes_shell_state();
    // Gold shown while disabled, a spin running, no drawn race, or a round open on either layer.
    bool are_high_stakes_bet_controls_locked() const;

    // ---------------------------------------------------------------- club announcements and the gold club
    bool has_seen_high_stakes_silver_club_invite() const;
    void prompt_high_stakes_gold_club_invitation();
    void handle_high_stakes_silver_unlock_if_needed(bool previous_chip_unlocked,
                                                    const nlohmann::ordered_json& current_silver);
    bool has_seen_high_stakes_gold_insignia() const;
    void prompt_high_stakes_gold_insignia();
    void handle_high_stakes_gold_unlock_if_needed(bool previous_gold_goal_reached);
    // The gold-club button: gold back to silver under the layer cover (gone 120 ms later), silver
    // to gold once the club is open and gold is enabled.
    void open_high_stakes_gold_club();

    // ---------------------------------------------------------------- developer actions
    std::vector<modes::high_stakes::HighStakesCheatAction> get_high_stakes_cheat_actions() const;
    void apply_high_stakes_cheat_action(std::string_view action_key);
    void adjust_high_stakes_balance_by_cheat(std::int64_t delta_value);
    void reset_high_stakes_progress();

    // A timer of the main window (the window's scheduler), else of the hub: the reveal's frames,
    // the announcements and the layer cover run on it.
    void high_stakes_after(int delay_ms, std::function<void()> callback);

private:
    // A bet rule's answer for the active layer's record: the changed record, or nothing.
    using HighStakesBetChange = std::function<std::optional<nlohmann::ordered_json>(
        const nlohmann::ordered_json& record, modes::high_stakes::LayerId layer,
        const modes::high_stakes::HighStakesTuning& tuning)>;
    // Unless the bet controls are locked: the change applied to the active layer, stored, saved.
    void change_high_stakes_bet(const HighStakesBetChange& change);
    // What every rule reading the record needs; holds `tuning` by reference.
    modes::high_stakes::HighStakesReadContext high_stakes_read_context(
        const modes::high_stakes::HighStakesTuning& tuning) const;
    // After a balance change of a settlement or a developer action: the unlock it caused.
    void announce_high_stakes_unlocks(modes::high_stakes::LayerId layer, std::int64_t new_balance,
                                      bool previous_chip_unlocked, bool previous_gold_goal_reached);
};

}  // namespace quelvar::app
