#pragma once
// The co-op tournament on the hub: the Solo/Co-op switch and the session's accessors, the
// clipboard and the hint line, the copy and apply of the five codes with their handlers on
// either machine, the organizer's lifecycle, the finish on both sides and the step after an
// organizer's spin. The decisions are the rules of services/modes/coop; these methods gather
// the hub's fields, call them, store, save and refresh. State lives in the hub (coop_state.h
// and the progress record's `coop_progress`).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/hub/hub_access.h"

namespace quelvar::app {

class CoopTournamentMixin : public HubAccess<CoopTournamentMixin> {
public:
    // ---------------------------------------------------------------- the session record
    // What becomes of the rows the record being replaced still owes the co-op leaderboard.
    enum class OwedRows {
        carried,                  // the new record owes them besides its own, until a write takes them
        dropped_with_the_career,  // an import: the career that owed them and its leaderboard are replaced
    };
    // The one way `coop_progress` is replaced or cleared: `record` (none clears it) becomes the
    // session. The rows the old record still owes go on with it, so that no replacement (a new
    // session, a reset, a list change ending the session, a switch of preset) drops them; a
    // cleared session that still owes rows is kept as a record holding only them.
    void set_coop_progress(nlohmann::ordered_json record, OwedRows owed = OwedRows::carried);

    // ---------------------------------------------------------------- mode and accessors
    // Enters (true) or leaves co-op: the live state stored under the old mode's key, the flag
    // flipped and the new mode's copy applied, with the screen's refreshes held back and the
    // screen covered meanwhile; one forced refresh after. Entering is refused silently while the
    // content list does not allow co-op.
    void select_coop_mode(bool active);
    // The tournament's Solo ("solo") or Co-op ("coop") tab; ends on the tournament mode.
    void select_tournament_tab(std::string_view tab);
    // A copy of the roster entries (empty without a record).
    nlohmann::ordered_json get_coop_participants() const;
    void select_coop_result_view_player(std::string_view nickname);

    // ---------------------------------------------------------------- what the record answers
    bool coop_all_results_received(const nlohmann::ordered_json& session) const;
    bool is_coop_participant_ready_to_finish() const;
    // The set-up phase's hint: its key (empty outside "setup") and named values.
    std::pair<std::string, nlohmann::ordered_json> get_coop_setup_hint_spec() const;

    // ---------------------------------------------------------------- clipboard and hint line
    // The code's text on the clipboard; when the clipboard refuses it, the error box says so
    // and the answer is false.
    [[nodiscard]] bool _coop_copy_to_clipboard(const nlohmann::ordered_json& code);
    bool _set_system_clipboard_text(const std::string& text);
    // The remembered hint dropped from the record (saved), then the screen's line blanked.
    void _coop_clear_hint();
    // The co-op tournament's start-up steps.
    void _restore_coop_content_scan_on_startup();
    // In co-op mode, the tournament screen's hint line drawn again from the record.
    void _restore_coop_hint_on_startup();

    // ---------------------------------------------------------------- the code exchange
    // Builds the current step's code and puts it on the clipboard; answers whether it did.
    [[nodiscard]] bool on_coop_sync_code();
    void on_coop_apply_code(std::string_view code);
    // The code was made under this machine's content-list mode (or names none); otherwise the
    // mismatch box and false.
    bool _validate_coop_whitelist_mode(const nlohmann::ordered_json& code);
    void _coop_handle_invite(const nlohmann::ordered_json& code);
    void _coop_handle_confirm(const nlohmann::ordered_json& code);
    void _coop_handle_result(const nlohmann::ordered_json& code);
    void _coop_handle_stage(const nlohmann::ordered_json& code);
    void _coop_handle_final(const nlohmann::ordered_json& code);
    // The participant's own standings row recomputed from its stage results, in place.
    void _coop_patch_own_standings_row(nlohmann::ordered_json& session) const;

    // ---------------------------------------------------------------- the organizer's lifecycle
    void on_coop_start_tournament();
    void on_coop_restart_tournament();
    void on_coop_next_stage();
    void on_coop_exclude_participant(std::string_view nickname);
    // A fresh set-up record of `role` ("organizer" when empty) replaces the session; only the
    // rows the old one still owes the co-op leaderboard go on with it, until a write takes them.
    void _coop_reset_to_setup(std::string_view role);

    // ---------------------------------------------------------------- the finish
    void finish_coop_participant_locally();
    // The finished-tournament box with the own row of `standings` (score 0 when none matches).
    void _coop_show_final_result_popup(const nlohmann::ordered_json& standings, std::string_view own_name);
    void bank_coop_tournament_points_on_complete();
    void apply_achievement_progress_from_coop_completion();
    // A start after a finish or a last stage's booking that was cut short, or after a write the
    // leaderboard refused, writes the rows the co-op records owe it, in either mode.
    void _restore_coop_leaderboard_on_startup();

    // ---------------------------------------------------------------- what the leaderboard is owed
    // The rows the co-op records owe the co-op leaderboard written, then dropped from them and the
    // career saved; kept for the next start when the leaderboard cannot be written.
    void coop_record_due_leaderboard_rows();
    // The rows the co-op records owe (the session's and every stored co-op tournament's), merged
    // per preset into the leaderboard `document` in memory, as writing them would leave it.
    nlohmann::ordered_json with_owed_coop_leaderboard_rows(nlohmann::ordered_json document) const;
    // The rows the co-op records owe written to the leaderboard, the records left as they are;
    // the leaderboard's refusal when it refused (a write of some presets' rows may stand).
    [[nodiscard]] std::optional<std::string> write_owed_coop_leaderboard_rows();

private:
    // `session`, complete, becomes the record with its points banked and its completion credited,
    // all in one career save that also keeps `leaderboard_rows` for the leaderboard of `preset`;
    // the rows are written after it.
    void complete_coop_session(nlohmann::ordered_json session, std::string_view preset,
                               const nlohmann::ordered_json& leaderboard_rows);
    // An error box titled "msgbox_error_title" with the text of `key`.
    void coop_error_box(std::string_view key, const std::map<std::string, std::string>& fields = {}) const;
    // The localized name of a preset id ("preset_" + id), escaped.
    std::string coop_preset_name(std::string_view preset_id) const;
    // The code is for the selected preset (a code naming none passes when `blank_passes`);
    // otherwise the difficulty box and false.
    bool coop_code_preset_matches(const nlohmann::ordered_json& code, bool blank_passes) const;
    // No other preset runs a co-op tournament; otherwise its box and false.
    bool coop_no_other_preset_running() const;
    // The pasted code fits this machine's role, phase and session; otherwise the box that says
    // what the code is, and false.
    bool coop_code_fits_here(const nlohmann::ordered_json& code) const;
    // Taking `code` would end the session under way here: the player's answer to whether it may.
    // True when nothing would be lost.
    bool coop_replacing_session_agreed(const nlohmann::ordered_json& code) const;
};

}  // namespace quelvar::app
