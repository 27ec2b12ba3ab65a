#pragma once
// The competition on the hub: the submissions it tracks per preset and spin mode, what the player
// was last told of each, the per-channel history, and the status changes that reach them. The
// decisions are the rules of services/competition; these methods read and write the hub's fields
// (competition_state.h, progress_state.h). Reads hand out copies; nothing here saves: the caller
// calls save_tournament afterwards.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/hub_access.h"
#include "services/competition/backend_channel.h"
#include "services/competition/moderation_requests.h"
#include "services/competition/notification_check.h"

class QLabel;
class QPushButton;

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

    // ---------------------------------------------------------------- status changes seen on the leaderboard
    // A leaderboard row of a tracked submission brought into its record and history (saved when
    // anything changed); a changed final state is queued as news with `queue_notification`.
    void update_last_submission_status_from_record(const nlohmann::ordered_json& record,
                                                   bool queue_notification = false);

    // ---------------------------------------------------------------- history, continued
    // The competition screen's submission section, where the history button lives.
    void update_competition_history_button();

    // ---------------------------------------------------------------- notifications: queue, boxes, check, restore
    // The client a worker takes a copy of: the public build configuration's backend, unless a
    // test aimed the hub elsewhere (competition.competition_backend_client).
    competition::BackendClient get_competition_backend_client() const;
    // News not already waiting joins the queue; the flush follows from a 0 ms timer.
    void queue_competition_notifications(const nlohmann::ordered_json& notifications);
    bool can_show_competition_notifications() const;
    std::vector<std::string> get_competition_notification_blockers() const;
    // The box text, outside texts escaped for the box's markup; nothing when there is none.
    std::optional<std::string> format_competition_notification_message(const nlohmann::ordered_json& notification) const;
    // At most one box, when nothing blocks it; otherwise one retry a second. What the player
    // closed is recorded as told and saved.
    void flush_competition_notifications_if_safe();
    void retry_competition_notifications_flush();
    // One check at a time: a snapshot of the tracked submissions goes to a worker, whose answers
    // the finish compares, applies, saves and queues on the UI thread.
    void check_competition_notifications_for_all_presets();
    // The worker's body: the backend's answers for the snapshot. Blocks; touches no hub state.
    static competition::NotificationCheckResults _check_competition_notifications_async(
        const competition::CheckSnapshot& snapshot, const std::string& tracked_channel_id,
        const competition::BackendClient& client);
    void finish_competition_notifications_check(const competition::NotificationCheckResults& results);
    // The restore request kept for a submission id, and the controls it gives.
    nlohmann::ordered_json get_competition_restore_request(const nlohmann::ordered_json& submission_id) const;
    competition::RestoreRequestUiState get_competition_restore_request_ui_state(
        const nlohmann::ordered_json& submission_id) const;
    // Asks the backend, on a worker, to restore the hidden submission `record` names ({"id"}).
    // The button stays disabled until the answer; the button, the status line and `on_finish`
    // (whether a request is now open on the backend) are reached once the answer is in, if the
    // widgets still exist. `on_finish` also runs when nothing was sent.
    void request_competition_restore(const nlohmann::ordered_json& record, QPushButton* button = nullptr,
                                     QLabel* status_label = nullptr, std::function<void(bool)> on_finish = {});
};

}  // namespace quelvar::app
