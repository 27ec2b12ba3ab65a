#pragma once
// The competition on the hub: the submissions it tracks per preset and spin mode, what the player
// was last told of each, the per-channel history, and the status changes that reach them. The
// decisions are the rules of services/competition; these methods read and write the hub's fields
// (competition_state.h, progress_state.h). Reads hand out copies; nothing here saves: the caller
// calls save_tournament afterwards.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/channel_icon_pictures.h"
#include "app/hub/hub_access.h"
#include "app/hub/state/competition_state.h"
#include "services/competition/backend_calls.h"
#include "services/competition/backend_channel.h"
#include "services/competition/competition_rules.h"
#include "services/competition/history_reconcile.h"
#include "services/competition/moderation_requests.h"
#include "services/competition/notification_check.h"
#include "services/competition/submit_access.h"

class QLabel;
class QPushButton;
class QWidget;

namespace quelvar::app {

class UiDispatcher;

// The trusted mark of each record of one pass (a board's refresh), its inputs from the career read
// once when it is made; good while that pass lasts.
using TrustedMarker = std::function<std::string(const nlohmann::ordered_json& record)>;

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
    // The history window: one at a time (a second call brings it forward), or a box while no
    // channel is linked. It opens on its loading line; a worker loads the channel's lists and
    // the finish reconciles and fills it, also after the worker failed.
    void open_competition_history_dialog();
    // The worker's body: the channel's four lists and, past the board's limit, the history's
    // accepted ids looked up on the board. Blocks; touches no hub state.
    static competition::HistoryLoad _fetch_competition_history(const std::string& channel_id,
                                                               const nlohmann::ordered_json& history,
                                                               const competition::BackendClient& client);
    // The loaded lists brought into the channel's history, the tracked submissions (their state
    // recorded as told) and the restore requests; saved when the history changed.
    competition::HistoryReconciliation reconcile_competition_history_with_backend(const std::string& channel_id,
                                                                                  const competition::HistoryLoad& load);

    // ---------------------------------------------------------------- the result and its payload
    // The pro tournament of the selected competition spin mode when it qualifies; null otherwise.
    nlohmann::ordered_json get_active_competition_result() const;
    // The record to send for it with the dialog's video address; null without either.
    nlohmann::ordered_json get_competition_payload() const;

    // ---------------------------------------------------------------- primary channel
    // Runs the academy and achievement hooks and refreshes the user line; saves nothing.
    void set_primary_competition_channel(const std::string& channel_id, const std::string& channel_title);
    // (id, title); two empty texts while no id is kept.
    std::pair<std::string, std::string> get_primary_competition_channel() const;
    void update_competition_user_display();
    void update_competition_submission_status();
    // Forgets the channel and everything tracked for it once the player says yes; saves once.
    void reset_primary_competition_channel();

    // ---------------------------------------------------------------- server access
    // The client a worker takes a copy of: the public build configuration's backend, unless a
    // test aimed the hub elsewhere (competition.competition_backend_client).
    competition::BackendClient get_competition_backend_client() const;
    nlohmann::ordered_json normalize_competition_user_access_response(const nlohmann::ordered_json& channel_id,
                                                                      bool success,
                                                                      const nlohmann::ordered_json& response) const;
    // Blocks for the whole backend call. An empty id asks for the primary channel.
    nlohmann::ordered_json check_competition_user_server_access(const std::string& channel_id = {}) const;
    competition::CompetitionSubmitBlocker get_competition_submit_server_blocker() const;
    bool is_competition_submit_dialog_ready() const;
    void update_competition_submit_dialog_button_state();
    // Starts a check on a worker; an answer that comes back after a newer request is dropped.
    void request_competition_submit_server_access_check(const std::string& channel_id = {});
    void finish_competition_submit_server_access_check(int request_id, const std::string& channel_id, bool success,
                                                       const nlohmann::ordered_json& response);
    // The one writer of the competition's status lines: `text`, when given (an empty one too),
    // replaces the key's translation, while the key still decides whether it may reach the
    // screen line. Brings the screen's controls and the dialog's button up to date.
    void update_competition_status(std::string_view key = {}, const std::map<std::string, std::string>& fields = {},
                                   const std::optional<std::string>& text = std::nullopt);
    // The screen's Submit: on with an active result not sent yet, while the leaderboard tells of no
    // maintenance. Every status write ends with it, and so does the end of that maintenance.
    void update_competition_submit_button_state();
    // The last failure of the leaderboard, or none. Submit on the screen, held back while it was
    // maintenance, is asked again when it is forgotten; the open submit dialog learns at once of a
    // maintenance that starts or ends, since it decides whether its own Submit may send.
    void set_competition_leaderboard_last_error(const std::string& key);
    void clear_competition_leaderboard_last_error() { set_competition_leaderboard_last_error({}); }
    void refresh_competition_submit_status_context();
    // The leaderboard's line, and its label on the competition screen when there is one.
    void update_competition_leaderboard_status(std::string_view key = {},
                                               const std::map<std::string, std::string>& fields = {});

    // ---------------------------------------------------------------- the submission pipeline
    // Main thread. Refuses while a submission runs; else the checks, the first draft, the flag,
    // and the precheck worker (maintenance probe, video validation).
    void submit_competition_result();
    bool is_competition_video_url_format_valid(const std::string& video_url) const;
    // The validation's answer back on the main thread: the channel lock, the second duplicate
    // check, the second draft, then the access check on a worker, with the flag still set.
    void finish_competition_video_validation(const nlohmann::ordered_json& payload, bool success,
                                             const nlohmann::ordered_json& response);
    // The status for a failed video validation's error text: a network failure, maintenance, or
    // the text's own entry of the validation map with the draft's path.
    void update_competition_status_for_validation_error(const nlohmann::ordered_json& error_code);
    // Ends the pipeline: clears `competition_submit_in_progress` and shows `key`. The one way a
    // refusal, an outcome or a failure after the start lets the player try again.
    void end_competition_submission(std::string_view key, const std::map<std::string, std::string>& fields = {});
    // The access check and the send (the part after the validation). Runs on the worker that
    // finish_competition_video_validation starts, with the client taken on the main thread; it
    // reads nothing else of the hub and hands its answer back through `dispatcher`.
    void _check_competition_access_and_submit_competition_result_async(const nlohmann::ordered_json& payload,
                                                                       const competition::BackendClient& client,
                                                                       const std::shared_ptr<UiDispatcher>& dispatcher);

    // ---------------------------------------------------------------- result identity
    bool is_same_competition_result(const nlohmann::ordered_json& left, const nlohmann::ordered_json& right) const;
    competition::ResultSortKey get_competition_result_sort_key(const nlohmann::ordered_json& result) const;
    bool is_competition_result_better(const nlohmann::ordered_json& candidate,
                                      const nlohmann::ordered_json& baseline) const;
    nlohmann::ordered_json get_best_competition_records(const nlohmann::ordered_json& records) const;
    // The finished competition tournament is the result of the tracked submission of its mode.
    bool is_current_preset_result_already_submitted() const;
    // On the main thread. A worker asks competition::is_duplicate_competition_submission with the
    // tracked record of the payload's mode taken here before it started.
    bool is_duplicate_competition_submission(const nlohmann::ordered_json& payload) const;
    // The last submission's channel, else the primary channel; two empty texts without either.
    std::pair<std::string, std::string> get_known_competition_channel() const;
    nlohmann::ordered_json get_competition_report_debug_snapshot() const;
    // ---------------------------------------------------------------- the public leaderboard
    // One leaderboard on show, ("pro", competition_spin_mode): loaded on a worker, kept per key
    // for a minute (shared with the academy's bridge look-ups), its rows in
    // competition_public_records. Main thread, except where a line says otherwise.
    competition::LeaderboardKey get_competition_leaderboard_key() const;
    // A copy of the key's entry, the key on show when none is given; null when none is stored.
    nlohmann::ordered_json get_competition_leaderboard_cache_entry(
        const std::optional<competition::LeaderboardKey>& cache_key = std::nullopt) const;
    bool is_competition_leaderboard_cache_fresh(const nlohmann::ordered_json& entry) const;
    bool is_competition_leaderboard_cache_ready_for_display(const nlohmann::ordered_json& entry) const;
    // Shows the key's cached rows; false when nothing is cached for it.
    bool apply_competition_leaderboard_cache(
        const std::optional<competition::LeaderboardKey>& cache_key = std::nullopt);
    void load_competition_leaderboard_for_selected_view(bool force = false);
    void refresh_competition_leaderboard(bool force = false);
    // `response` is the refresh payload after a success, the error text after a failure.
    void finish_competition_leaderboard_refresh(bool success, const nlohmann::ordered_json& response,
                                                const competition::LeaderboardKey& cache_key);
    // Wall-clock seconds as the competition's backend channel counts them.
    double get_competition_wall_time() const;

    // A channel's best public accepted row of a leaderboard, or null; any thread. Blocks while
    // it fetches (a second's time-out). Sets the academy's lookup flags.
    nlohmann::ordered_json get_public_accepted_competition_record(const nlohmann::ordered_json& channel_id,
                                                                  const nlohmann::ordered_json& preset_id,
                                                                  const nlohmann::ordered_json& mode_id,
                                                                  bool force_refresh = false, bool allow_fetch = true);
    // Hands the academy's bridge the competition's leaderboard: the shared cache, the backend
    // client in force and the player's channel. Again after a test points the client elsewhere.
    void install_competition_bridge_record_source();

    // What a row shows of its channel.
    nlohmann::ordered_json normalize_competition_channel_profile_rows(const nlohmann::ordered_json& rows) const;
    nlohmann::ordered_json merge_competition_channel_profiles_into_records(
        const nlohmann::ordered_json& records, const nlohmann::ordered_json& profiles_by_channel) const;
    std::string get_competition_record_display_name(const nlohmann::ordered_json& record) const;
    std::string get_competition_record_avatar_id(const nlohmann::ordered_json& record) const;

    // Channel icons: one file per channel in the cache folder, at most four downloads at once.
    std::string get_competition_record_youtube_avatar_cache_key(const nlohmann::ordered_json& record) const;
    // Makes the cache folder; nothing for a record without an icon to cache.
    std::optional<std::string> get_competition_record_youtube_avatar_cache_path(
        const nlohmann::ordered_json& record) const;
    // The cache folder made (when it can be) and stamped: one look at the disk for a pass over
    // many records, whose cache files youtube_avatar_cache_path_in then names without another.
    YoutubeAvatarCacheLook look_at_youtube_avatar_cache() const;
    std::optional<std::string> youtube_avatar_cache_path_in(const YoutubeAvatarCacheLook& cache,
                                                            const nlohmann::ordered_json& record) const;
    std::optional<std::string> get_competition_record_youtube_avatar_path_if_cached(
        const nlohmann::ordered_json& record) const;
    bool should_use_competition_record_youtube_avatar(const nlohmann::ordered_json& record) const;
    // Never waits for the network; may be called on every redraw.
    void queue_youtube_avatar_downloads_for_records(const nlohmann::ordered_json& records);
    void pump_youtube_avatar_download_queue();
    void finish_youtube_avatar_download(const state::AvatarDownloadItem& item, bool success, const std::string& error);

    // The player's trusted channels (trusted_channels.json) and the rows each view shows.
    void load_trusted_channels();
    nlohmann::ordered_json get_normalized_competition_trusted_channels(const nlohmann::ordered_json& data) const;
    // Whether the file was written; a failed write is logged and leaves the old file whole.
    bool save_trusted_channels();
    bool is_competition_channel_trusted(const nlohmann::ordered_json& channel_id) const;
    // Saves the file; redraws nothing (the caller updates the table).
    void set_competition_channel_trusted(const nlohmann::ordered_json& channel_id,
                                         const nlohmann::ordered_json& channel_title, bool trusted);
    nlohmann::ordered_json get_visible_competition_records() const;
    std::string get_competition_trusted_mark(const nlohmann::ordered_json& record) const;
    TrustedMarker get_competition_trusted_marker() const;

    // The table's actions and texts. The screen refills competition_row_actions as it redraws.
    void update_competition_leaderboard_table();
    void update_competition_leaderboard_status_for_current_view();
    // Opens only a video-site watch page rebuilt from the address's video id.
    void open_competition_watch_url(const nlohmann::ordered_json& video_url);
    // {"submission_id", "target_channel_id"}: a refusal box, or the report window.
    void start_competition_report(const nlohmann::ordered_json& actions);
    void open_competition_report_dialog(const std::string& submission_id, const std::string& reporter_channel_id);
    // The window's valid Send: the report travels on a worker; its answer goes to the finish.
    void submit_competition_report(const std::string& submission_id, const std::string& reporter_channel_id,
                                   const std::string& reason_code, const std::string& stage_scope);
    // The worker's body: the attempt's log line, then the request. Never throws.
    static competition::BackendAnswer _submit_competition_report_async(const competition::BackendClient& client,
                                                                       const std::string& submission_id,
                                                                       const std::string& reporter_channel_id,
                                                                       const std::string& reason_code,
                                                                       const std::string& stage_scope);
    // The answer on the status line and in a box of its own (the window is long gone).
    void finish_competition_report_submission(bool success, const std::string& response);
    std::string get_competition_reason_display(const nlohmann::ordered_json& reason) const;
    std::vector<std::pair<std::string, std::string>> get_competition_report_reason_options() const;
    std::vector<std::pair<std::string, std::string>> get_competition_report_stage_options() const;
    // ---------------------------------------------------------------- notifications: queue, boxes, check, restore
    // News not already waiting joins the queue; the flush follows from a 0 ms timer.
    void queue_competition_notifications(const nlohmann::ordered_json& notifications);
    bool can_show_competition_notifications() const;
    std::vector<std::string> get_competition_notification_blockers() const;
    // The box text, outside texts escaped for the box's markup; nothing when there is none.
    std::optional<std::string> format_competition_notification_message(
        const nlohmann::ordered_json& notification) const;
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
    // widgets still exist. `on_finish` also runs when nothing was sent. The answer's box stands
    // over `over` while it exists, else over the button's window, else over the main window.
    void request_competition_restore(const nlohmann::ordered_json& record, QPushButton* button = nullptr,
                                     QLabel* status_label = nullptr, std::function<void(bool)> on_finish = {},
                                     QWidget* over = nullptr);

    // ---------------------------------------------------------------- sending a validated submission
    // Decides from the channel's access answer: ends the pipeline with a status text, or sends
    // the payload on a worker.
    void finish_competition_access_check(const nlohmann::ordered_json& payload,
                                         const nlohmann::ordered_json& channel_id, bool success,
                                         const nlohmann::ordered_json& response);
    // Runs on the worker finish_competition_access_check starts, with the client taken on the
    // main thread: sends the payload and hands the answer to finish_competition_submission.
    void _submit_competition_result_async(const nlohmann::ordered_json& payload,
                                          const competition::BackendClient& client,
                                          const std::shared_ptr<UiDispatcher>& dispatcher);
    static bool parse_competition_setting_bool(const nlohmann::ordered_json& value, bool default_value = false);
    // The end of every sent submission: a refusal's text, or the tracked record, its history,
    // what counts as told, one save, the dialog closed and the board reloaded.
    void finish_competition_submission(const nlohmann::ordered_json& payload, bool success,
                                       const nlohmann::ordered_json& response);
};

}  // namespace quelvar::app
