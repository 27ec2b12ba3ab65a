#pragma once
// The competition on the hub: the submissions it tracks per preset and spin mode, what the player
// was last told of each, the per-channel history, and the status changes that reach them. The
// decisions are the rules of services/competition; these methods read and write the hub's fields
// (competition_state.h, progress_state.h). Reads hand out copies; nothing here saves: the caller
// calls save_tournament afterwards.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/hub/hub_access.h"

namespace quelvar::app {

class CompetitionModeMixin : public HubAccess<CompetitionModeMixin> {
public:
    // ---------------------------------------------------------------- backend client
    // Wires the backend client's diagnostic lines into the application log.
    void set_supabase_diagnostic_logger();

    // ---------------------------------------------------------------- tracked submissions per preset
    // The preset's last submission, whatever its spin mode; null when none.
    nlohmann::ordered_json get_last_competition_submission_for_preset(std::string_view preset_id) const;
    // Also the live field while `preset_id` is the active tournament preset.
    void set_last_competition_submission_for_preset(std::string_view preset_id, const nlohmann::ordered_json& record);
    // Spin mode -> last record of that mode; an empty map when none.
    nlohmann::ordered_json get_last_competition_submissions_by_mode_for_preset(std::string_view preset_id) const;
    void set_last_competition_submissions_by_mode_for_preset(std::string_view preset_id,
                                                             const nlohmann::ordered_json& by_mode);
    // The record under its mode; the last submission too when both carry the same non-empty id.
    void _update_tracked_submission_for_preset(std::string_view preset_id, std::string_view mode_id,
                                               const nlohmann::ordered_json& record);
    nlohmann::ordered_json get_last_competition_notified_state_for_preset(std::string_view preset_id) const;
    void set_last_competition_notified_state_for_preset(std::string_view preset_id,
                                                        const nlohmann::ordered_json& state);

    // The tracked record of the competition preset, as a whole and per spin mode (a mode that is
    // no spin mode reads the selected competition spin mode, a preset that is none reads "pro").
    std::optional<nlohmann::ordered_json> get_competition_submission_record() const;
    void set_competition_submission_record(const nlohmann::ordered_json& record);
    nlohmann::ordered_json get_competition_submission_record_for_mode(std::string_view mode_id = {},
                                                                      std::string_view preset_id = {}) const;

    // ---------------------------------------------------------------- notified states
    // The trimmed "id", else "submission_id"; empty when neither or not a record.
    static std::string get_competition_submission_id(const nlohmann::ordered_json& record);
    nlohmann::ordered_json get_competition_notified_state_for_submission(const nlohmann::ordered_json& record) const;
    // True when the stored state changed.
    bool set_competition_notified_state_for_submission(const nlohmann::ordered_json& record);

    // ---------------------------------------------------------------- per-channel history, newest first
    nlohmann::ordered_json get_competition_submission_history(const nlohmann::ordered_json& channel_id) const;
    void append_competition_submission_history(const nlohmann::ordered_json& channel_id,
                                               const nlohmann::ordered_json& entry);
    void clear_competition_submission_history(const nlohmann::ordered_json& channel_id);
    // A null value in `updates` removes its key. True when the first entry of the submission changed.
    bool update_competition_submission_history_entry(const nlohmann::ordered_json& channel_id,
                                                     const nlohmann::ordered_json& submission_id,
                                                     const nlohmann::ordered_json& updates);
    // True when an entry was added or changed.
    bool upsert_competition_submission_history_entry(const nlohmann::ordered_json& channel_id,
                                                     const nlohmann::ordered_json& entry);
    // The one way a status change reaches the tracked slots, the notified state (`mark_notified`)
    // and the channel's history entry (`update_history`). True when the notified state or the
    // history changed.
    bool apply_competition_submission_status_update(std::string_view preset_id, std::string_view mode_id,
                                                    const nlohmann::ordered_json& old_record,
                                                    const nlohmann::ordered_json& updated_record,
                                                    bool mark_notified = false, bool update_history = true);
};

}  // namespace quelvar::app
