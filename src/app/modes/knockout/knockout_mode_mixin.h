#pragma once
// The knockout mode on the hub: the progress access and layer choice, the run start and the
// stage spin, the stage race's launch and its round, the settlement, the cash-out and the
// developer actions, the layer unlocks and the gold club, and the repair of a draw after an
// exclusion. The decisions are the rules of services/modes/knockout; these methods gather the
// hub's fields, call them, store, save and refresh. State lives in the hub (knockout_state.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/hub_access.h"
#include "services/modes/knockout/display_rows.h"
#include "services/modes/knockout/guards.h"
#include "services/modes/knockout/records.h"
#include "services/modes/knockout/tuning.h"

namespace quelvar::app {

class KnockoutModeMixin : public HubAccess<KnockoutModeMixin> {
public:
    // ---------------------------------------------------------------- tuning and layers
    // The balance table's knockout values, or the error naming the first missing key.
    modes::knockout::BalanceReadOutcome<modes::knockout::KnockoutTuning> read_knockout_tuning() const;
    // The same; throws std::runtime_error with that error.
    modes::knockout::KnockoutTuning get_knockout_tuning() const;
    modes::knockout::KnockoutRecordContext knockout_record_context() const;
    // "gold" or "silver": the stored active layer.
    std::string get_current_knockout_layer_id() const;
    bool get_knockout_gold_enabled() const;
    bool get_knockout_silver_enabled() const;
    // The spins of a stage on the layer (empty: the active one).
    std::int64_t get_knockout_spin_charges(std::string_view layer_id = {}) const;
    // The layer's balance goal (empty: the active one).
    std::int64_t get_knockout_victory_goal_for_layer(std::string_view layer_id = {}) const;
    // The four activities that lock every knockout action.
    modes::knockout::KnockoutBusyFlags knockout_busy_flags() const;
    // The selected preset when it is a preset id, else "pro".
    std::string get_active_knockout_preset() const;

    // ---------------------------------------------------------------- progress access
    nlohmann::ordered_json get_default_knockout_all_progress() const;
    // Fresh stage rows of a layer ("silver" or "gold"), the first one in progress.
    nlohmann::ordered_json get_default_knockout_stage_rows(std::string_view layer_id) const;
    // A copy of the container (the normalised new one while the field holds no record).
    nlohmann::ordered_json get_current_knockout_progress() const;
    // Normalises, stores, then refreshes the knockout shell and the profile block. No save.
    void set_current_knockout_progress(const nlohmann::ordered_json& progress);
    void set_current_knockout_silver_progress(const nlohmann::ordered_json& layer_progress);
    // A copy of a layer's record (empty `layer_id`: the active layer) and the layer's id.
    std::pair<nlohmann::ordered_json, std::string> get_knockout_progress_for_layer(
        std::string_view layer_id = {}) const;
    // A balance in the record becomes the shared balance of both layers. No save.
    void set_knockout_progress_for_layer(const nlohmann::ordered_json& layer_progress,
                                         std::string_view layer_id = {});
    // "gold" selects gold, anything else silver; refused (false) while a knockout activity runs,
    // which keeps a spin, a launch or a race on the layer it began on.
    bool set_knockout_active_layer(std::string_view layer_id);
    // The active layer's run is open.
    bool is_knockout_tournament_active() const;
    // A round is open on either layer: the race under way belongs to the knockout.
    bool is_knockout_round_active() const;
    // The open round (the active layer's first) and its layer, or nothing.
    std::optional<std::pair<nlohmann::ordered_json, std::string>> find_knockout_open_round() const;
    nlohmann::ordered_json get_current_knockout_active_round() const;

    // ---------------------------------------------------------------- guards (the screen's enablement)
    bool can_spin_knockout() const;
    bool can_start_knockout_race() const;
    bool can_apply_knockout_next_stage_cheat() const;
    bool can_cash_out_knockout() const;
    bool did_win_all_knockout_stages() const;

    // ---------------------------------------------------------------- run start and spin
    // Refused while a run is open on the layer or any knockout activity runs.
    void start_knockout_tournament();
    // The draw and its reveal; nothing is stored before the reveal ends.
    void spin_knockout_stage_package();
    // The reveal's end: the draw, the spin and the joker charge go to the layer the spin began on.
    void finish_knockout_spin(const nlohmann::ordered_json& selection);

    // ---------------------------------------------------------------- jokers (gold)
    void activate_knockout_joker();
    void toggle_knockout_save_slot(std::string_view slot_name);
    std::int64_t get_knockout_joker_available_count(std::string_view layer_id = {}) const;
    std::string get_knockout_joker_button_text(std::string_view layer_id = {}) const;

    // ---------------------------------------------------------------- the stage race and its round
    // Checks, overlay settings, race context, the round opened and saved, then the Steam check.
    void start_knockout_race();
    void mark_knockout_round_started();
    // Closes the open round (on its own layer); the callers save.
    void clear_knockout_active_round(bool keep_race_package = true);
    // The stage decided on the round's own layer, stored and saved; the settlement record, or
    // false when no round is open.
    nlohmann::ordered_json settle_knockout_round(std::optional<std::int64_t> position,
                                                 std::optional<double> race_time = std::nullopt,
                                                 std::optional<std::int64_t> restarts = std::nullopt,
                                                 bool abandoned = false);
    // The load's knockout step: the loaded progress normalised; an interrupted round settled as
    // abandoned when it had started, else cleared; the awaited race is then the knockout's.
    void restore_knockout_progress_on_load(const nlohmann::ordered_json& stored);

    // ---------------------------------------------------------------- cash-out and banking
    bool has_seen_knockout_cashout_warning();
    void mark_knockout_cashout_warning_seen();
    void cash_out_knockout_tournament();
    void apply_knockout_credits_cheat(const nlohmann::ordered_json& delta_value);
    void apply_knockout_next_stage_cheat();

    // ---------------------------------------------------------------- unlocks and the gold club
    bool has_seen_knockout_silver_club_invite() const;
    void prompt_knockout_silver_unlock();
    void handle_knockout_silver_unlock_if_needed(bool previous_chip_unlocked,
                                                 const nlohmann::ordered_json& current_silver);
    bool has_seen_knockout_gold_insignia() const;
    void prompt_knockout_gold_insignia();
    void handle_knockout_gold_unlock_if_needed(bool previous_gold_goal_reached);
    // The gold-club button: gold to silver under the layer cover, silver to gold once open;
    // refused while a knockout activity runs.
    void open_knockout_gold_club();

    // ---------------------------------------------------------------- exclusion repair
    // After an exclusion and a pool reload (empty `layer_id`: the active layer). No save.
    void reset_knockout_selection_after_whitelist_exclusion(std::string_view layer_id = {});

    // ---------------------------------------------------------------- what the screen shows
    std::vector<modes::knockout::KnockoutStandingsDisplayRow> get_current_knockout_standings_display_rows() const;
    std::vector<modes::knockout::KnockoutHistoryDisplayRow> get_current_knockout_history_display_rows() const;
    std::string get_knockout_comment_display_text();

private:
    modes::knockout::TranslateFields translate_fields() const;
    // After a banking: stored and saved, the unlock it caused announced, achievements, the sound.
    void finish_knockout_banking(const nlohmann::ordered_json& layer, modes::knockout::LayerId layer_id,
                                 bool chip_unlocked_before, bool gold_goal_reached_before);
};

}  // namespace quelvar::app
