// The required-content gates, the missing-content dialog's lifecycle, and the runs that a
// change of the content list abandons. The decisions live in services/whitelist; here the
// hub gathers its fields, asks them, and applies the answers.
#include <QMainWindow>
#include <QPointer>

#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "platform/url_opener.h"
#include "services/content/metadata.h"
#include "services/net/update_check.h"
#include "services/session/csp_status.h"
#include "services/whitelist/abandon.h"
#include "services/whitelist/gates.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"

namespace quelvar::app {

namespace {

using content::ContentIssueRecord;

// Adapts the hub's tr() to the form the whitelist and dialog services expect. The returned
// function refers to the hub and must not be kept beyond its life.
whitelist::Translate translator(const QuelvarApp& app) {
    return
        [&app](std::string_view key, const std::map<std::string, std::string>& fields) { return app.tr(key, fields); };
}

}  // namespace

// ---------------------------------------------------------------- forwarding and texts

content::WhitelistPool QuelvarApp::get_active_content_pool() const {
    // Builds a fresh pool from the tournament's JSON, copying the rows, so a scan can work on it
    // without touching the hub's data. A type that is missing or not an array keeps an empty list:
    // a pool with only cars and tracks gives no weather rows, not an error.
    content::WhitelistPool pool;
    for (const char* type : {"car", "track", "weather"}) {
        const auto rows =
            tournament.pool.json().is_object() ? tournament.pool.json().find(type) : tournament.pool.json().end();
        if (rows == tournament.pool.json().end() || !rows->is_array()) continue;
        for (const ordered_json& row : *rows) pool.list(type)->push_back(row);
    }
    return pool;
}

// Narrows the active pool to what the current weather mode calls for, so a change of that mode can
// change what the next scan looks at.
content::ContentScanTargets QuelvarApp::get_content_scan_targets() const {
    return content::get_content_scan_targets(get_active_content_pool(), weather.weather_mode, config::DLC_LABELS);
}

std::string QuelvarApp::get_ui_version(const std::filesystem::path& path, std::string_view file_name,
                                       std::string_view default_value) const {
    return content::get_ui_version(path, file_name, default_value);
}

session::CspStatus QuelvarApp::get_csp_status() const { return session::get_csp_status(cfg().AC_PATH); }

ContentIssueRecord QuelvarApp::build_content_issue_record(std::string_view content_type, const ordered_json& row,
                                                          std::string_view issue, std::string_view expected_version,
                                                          std::string_view installed_version,
                                                          std::string_view name_override) const {
    return content::build_content_issue_record(content_type, row, issue, config::DLC_LABELS, expected_version,
                                               installed_version, name_override);
}

std::string QuelvarApp::get_generic_track_issue_name(const ordered_json& row) {
    return content::get_generic_track_issue_name(row);
}
std::string QuelvarApp::get_content_author(const ordered_json& row) { return content::get_content_author(row); }
// This and the neighbouring helpers only add the shared DLC label table to the service's call.
// Passing the same table everywhere keeps sorting, merging and display in agreement about who an
// author is.
std::string QuelvarApp::get_author_display_name(std::string_view author) {
    return content::get_author_display_name(author, config::DLC_LABELS);
}
bool QuelvarApp::is_kunos_author(std::string_view author) {
    return content::is_kunos_author(author, config::DLC_LABELS);
}
bool QuelvarApp::is_mod_author(std::string_view author) { return content::is_mod_author(author, config::DLC_LABELS); }
content::IssueSortKey QuelvarApp::get_content_issue_sort_key(const ContentIssueRecord& issue) {
    return content::get_content_issue_sort_key(issue, config::DLC_LABELS);
}
bool QuelvarApp::is_dlc_content_issue(const ContentIssueRecord& issue) {
    return content::is_dlc_content_issue(issue, config::DLC_LABELS);
}
bool QuelvarApp::is_sol_weather_issue(const ContentIssueRecord& issue) { return content::is_sol_weather_issue(issue); }
int QuelvarApp::get_content_issue_priority(const ContentIssueRecord& issue) {
    return content::get_content_issue_priority(issue);
}
ContentIssueRecord QuelvarApp::merge_content_issue_records(const ContentIssueRecord& existing,
                                                           const ContentIssueRecord& candidate) {
    return content::merge_content_issue_records(existing, candidate, config::DLC_LABELS);
}

// Without an argument the issues of the last scan are used. An empty vector passed in is a real
// answer, "no issues", and does not fall back to the stored ones; show_missing_content_dialog
// relies on this when it has only platform requirements to show.
std::vector<ContentIssueRecord> QuelvarApp::get_deduplicated_content_issues(
    const std::optional<std::vector<ContentIssueRecord>>& content_scan_issues) const {
    return content::get_deduplicated_content_issues(content_scan_issues.value_or(content.content_scan_issues),
                                                    config::DLC_LABELS);
}

std::string QuelvarApp::get_content_issue_display_text(const ContentIssueRecord& issue) const {
    return whitelist::get_content_issue_display_text(issue, translator(*this), config::DLC_LABELS);
}

std::string QuelvarApp::get_content_issue_version_display(const ContentIssueRecord& issue) const {
    return whitelist::get_content_issue_version_display(issue);
}

std::vector<std::string> QuelvarApp::get_missing_content_intro_lines(
    const std::vector<ContentIssueRecord>& content_issues) const {
    return whitelist::get_missing_content_intro_lines(content_issues, translator(*this), config::DLC_LABELS);
}

// Reads the CSP status anew on each call, so a refresh notices a change made while the dialog was
// open.
std::vector<std::string> QuelvarApp::collect_platform_requirement_issues() const {
    return whitelist::collect_platform_requirement_issues(get_csp_status(), translator(*this));
}

// Does not scan: the content issues come from the last scan_required_local_content, so the payload
// is only as recent as that call. The platform requirements are read now.
QuelvarApp::ContentScanDialogPayload QuelvarApp::get_content_scan_dialog_payload() const {
    ContentScanDialogPayload payload;
    payload.requirements = collect_platform_requirement_issues();
    payload.content_issues = get_deduplicated_content_issues();
    return payload;
}

std::string QuelvarApp::build_missing_content_message() const {
    return whitelist::build_missing_content_message(get_deduplicated_content_issues(), translator(*this));
}

// ---------------------------------------------------------------- the dialog

void QuelvarApp::show_missing_content_dialog(std::vector<std::string> requirement_issues,
                                             std::vector<ContentIssueRecord> content_issues,
                                             std::function<bool()> refresh_callback) {
    content_issues = get_deduplicated_content_issues(content_issues);
    // With nothing left to report the call closes a dialog that is still open, so callers may pass
    // empty lists to mean "all resolved".
    if (requirement_issues.empty() && content_issues.empty()) {
        close_missing_content_dialog();
        return;
    }
    // A callback passed in wins, then the one already stored, and last the full content check. A
    // refresh therefore repeats the check that opened the dialog: one opened for a single
    // selection rechecks that selection and not the whole pool.
    if (refresh_callback) {
        content.missing_content_refresh_callback = std::move(refresh_callback);
    } else if (!content.missing_content_refresh_callback) {
        content.missing_content_refresh_callback = [this] {
            return ensure_required_local_content(true, "refresh_button");
        };
    }
    // The old window may hold the refresh button being handled right now: it goes later, and
    // the stored callback stays.
    if (QPointer<QWidget> old = content.missing_content_dialog) {
        old->hide();
        old->deleteLater();
    }

    ui::MissingContentView view =
        ui::build_missing_content_view(content_issues, std::move(requirement_issues), translator(*this),
                                       config::DLC_LABELS, [this](const std::string& line) { log_event(line); });
    ui::MissingContentActions actions;
    // The button goes through the handler, which looks up the stored callback at the click, so it
    // follows a callback that was replaced after the dialog was built.
    actions.refresh = [this] { _handle_missing_content_refresh(); };
    actions.close = [this] { close_missing_content_dialog(); };
    actions.open_url = [this](const std::string& url) { open_missing_content_download(url); };
    auto* dialog = new ui::MissingContentDialog(threads.root.data(), std::move(view), std::move(actions));
    // Closing the window must not delete it, because the hub decides that itself with deleteLater,
    // either in close_missing_content_dialog or when a new dialog replaces this one.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    content.missing_content_dialog = dialog;
    content.missing_content_tree = nullptr;
    content.missing_content_urls.clear();
}

// May be called from the dialog's own button, so the window is hidden at once but deleted only
// when control is back in the event loop. Calling it with no dialog open is harmless, which lets
// the checks call it on each success.
void QuelvarApp::close_missing_content_dialog() {
    if (QPointer<QWidget> dialog = content.missing_content_dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    content.missing_content_dialog = nullptr;
    content.missing_content_tree = nullptr;
    content.missing_content_urls.clear();
    // Dropped with the dialog, so a later dialog shown without its own callback gets the general
    // check and not a retry of an old selection.
    content.missing_content_refresh_callback = nullptr;
}

void QuelvarApp::_handle_missing_content_refresh() {
    // Copied first: the callback may close the dialog, which clears the stored one.
    const std::function<bool()> callback = content.missing_content_refresh_callback;
    // The callback's result is not needed here: the checks used as callbacks close the dialog or
    // show a new one themselves.
    ui::run_guarded_refresh(content._missing_content_refreshing, [&callback] {
        if (callback) std::ignore = callback();
    });
}

// Links come from the content rows, so only web addresses are handed to the system; anything else
// is logged and dropped. A failure to open is logged too and doesn't reach the button's handler.
void QuelvarApp::open_missing_content_download(const std::string& url) {
    if (!net::is_web_address(url)) {
        log_event("Download link not opened (not a web address): " + url);
        return;
    }
    try {
        platform::open_url(url);
    } catch (const std::exception& error) {
        log_event(std::string("Failed to open mod download link: ") + error.what());
    }
}

// ---------------------------------------------------------------- the gates

bool QuelvarApp::scan_required_local_content(std::string_view trigger) {
    const content::ContentScanTargets targets = get_content_scan_targets();
    const content::ContentScanResult result = content::scan_required_local_content(
        cfg().AC_PATH, targets.cars, targets.tracks, targets.weather, config::DLC_LABELS, cfg().VIRTUAL_BASE_WEATHER,
        [](std::optional<std::string> ui_bytes, std::string_view fallback) {
            return content::get_ui_version_of_bytes(std::move(ui_bytes), fallback);
        });
    content.content_scan_issues = result.issues;
    content.content_scan_missing = {
        {"cars", result.missing.cars}, {"tracks", result.missing.tracks}, {"weather", result.missing.weather}};
    content.content_scan_ok = result.ok;
    log_event(whitelist::content_scan_log_line(result, trigger));
    return content.content_scan_ok;
}

// Passes only when both the content scan and the platform requirements are clean; complete content
// with an unmet CSP requirement still returns false. The scan runs and its results are stored even
// when show_popup is false, so a silent check also renews what the other methods read.
bool QuelvarApp::ensure_required_local_content(bool show_popup, std::string_view trigger) {
    std::vector<std::string> requirement_issues = collect_platform_requirement_issues();
    const bool content_ok = scan_required_local_content(trigger);
    if (content_ok && requirement_issues.empty()) {
        close_missing_content_dialog();
        return true;
    }
    if (show_popup) {
        // Taken after the scan, so it carries the issues just found, with duplicates merged.
        ContentScanDialogPayload payload = get_content_scan_dialog_payload();
        // Requirements found at the start are shown as they were then; the second reading in the
        // payload is used only if the first found none.
        show_missing_content_dialog(
            requirement_issues.empty() ? std::move(payload.requirements) : std::move(requirement_issues),
            std::move(payload.content_issues),
            [this] { return ensure_required_local_content(true, "refresh_button"); });
    }
    return false;
}

bool QuelvarApp::should_trigger_deferred_content_scan_for_mode(const ordered_json& mode_id) const {
    return whitelist::should_trigger_deferred_content_scan_for_mode(career::normalize_main_menu_mode(mode_id));
}

void QuelvarApp::schedule_deferred_content_scan_for_mode(const ordered_json& mode_id) {
    const std::string mode = career::normalize_main_menu_mode(mode_id);
    // Once the scan is marked done no more timers are armed. Modes the whitelist service doesn't
    // name for a scan are left out here, before a timer is spent on them.
    if (content.startup_content_scan_completed || !should_trigger_deferred_content_scan_for_mode(mode)) return;
    // Every qualifying switch arms its own timer; the first that runs marks the scan done.
    after(150, [this, mode] { run_deferred_content_scan_for_mode(mode); });
}

void QuelvarApp::run_deferred_content_scan_for_mode(const std::string& mode_id) {
    using Step = whitelist::DeferredScanStep;
    // Decided again when the timer fires, because in those 150 ms another timer may have done the
    // scan, the overlay gate may have opened or the player may have changed mode. Both the current
    // mode and the one the timer was armed for are passed, in the same normalised form, so that
    // they can be compared.
    const Step step = whitelist::decide_deferred_content_scan(
        content.startup_content_scan_completed, is_overlay_setup_completed(), overlay.check_overlay_gate_active,
        career::normalize_main_menu_mode(tournament.main_menu_mode), career::normalize_main_menu_mode(mode_id));
    if (step == Step::postponed) log_event("Deferred content scan postponed until overlay setup gate is completed");
    // Any other step leaves the completed flag unset, so a later mode switch can arm a new timer
    // and the scan is put off, not lost.
    if (step != Step::run) return;
    // Set before the scan and whatever its outcome: a scan that finds missing content also counts
    // as done, so further timers don't open the dialog again.
    content.startup_content_scan_completed = true;
    std::ignore = ensure_required_local_content(true, "mode_enter_" + mode_id);
}

// A profile that is not an object, or one without the key, counts as not set up. The type check
// comes first because value() throws on anything but an object.
bool QuelvarApp::is_overlay_setup_completed() const {
    return data.local_profile.is_object() &&
           values::is_truthy(data.local_profile.value("overlay_setup_completed", ordered_json(false)));
}

// The files are examined only when the cache asks for it; force requests a new check even for a
// selection seen before. After installed content changes, use force or
// clear_selection_content_cache, or an old answer may come back.
std::vector<ContentIssueRecord> QuelvarApp::get_selection_content_issues(const ordered_json& selection, bool force) {
    return content._selection_content_issues_cache.get(selection, force, [this](const ordered_json& sel) {
        return content::validate_selection_content(cfg().AC_PATH, sel, config::DLC_LABELS, cfg().VIRTUAL_BASE_WEATHER,
                                                   [](std::optional<std::string> ui_bytes, std::string_view fallback) {
                                                       return content::get_ui_version_of_bytes(std::move(ui_bytes),
                                                                                               fallback);
                                                   });
    });
}

void QuelvarApp::clear_selection_content_cache() { content._selection_content_issues_cache.clear(); }

bool QuelvarApp::ensure_selection_required_content(const ordered_json& selection, bool show_popup,
                                                   std::string_view trigger, std::optional<bool> force) {
    // An explicit force wins over the trigger; only when it is absent does the trigger's name
    // decide. The dialog's refresh passes true, since the player may have just installed what was
    // missing.
    const bool fresh = force.value_or(whitelist::is_forcing_trigger(trigger));
    std::vector<ContentIssueRecord> issues = get_selection_content_issues(selection, fresh);
    if (issues.empty()) {
        close_missing_content_dialog();
        // The check is shared by several modes, so on success the tournament, high stakes and
        // knockout displays are all updated, whichever of them asked.
        update_start_race_visibility();
        refresh_high_stakes_shell_state();
        update_knockout_test_shell();
        return true;
    }
    // Logged whether or not a dialog follows, so a silent check that fails still leaves its
    // trigger and issue count in the log.
    log_event("Selection content scan found missing content: trigger=" + std::string(trigger) +
              " issues=" + std::to_string(issues.size()));
    if (show_popup) {
        // The retry checks the selection that failed, even when the drawn one has changed since.
        show_missing_content_dialog({}, std::move(issues), [this, selection] {
            return ensure_selection_required_content(selection, true, "refresh_button", true);
        });
    }
    return false;
}

// ---------------------------------------------------------------- runs on a list change

namespace {

// Copies the records out of the hub, so the whitelist service can read or rewrite them without
// changing the running state. Changes count only once abandon_all_active_whitelist_runs moves them
// back.
whitelist::RunRecords run_records(const QuelvarApp& app) {
    whitelist::RunRecords records;
    records.preset_progress = app.progress.preset_progress;
    records.knockout_progress = app.progress.knockout_progress;
    records.high_stakes_progress = app.progress.high_stakes_progress;
    records.coop_progress = app.progress.coop_progress;
    records.coop_mode_active = app.coop.coop_mode_active;
    return records;
}

}  // namespace

bool QuelvarApp::has_active_coop_session() const { return whitelist::has_active_coop_session(progress.coop_progress); }

bool QuelvarApp::has_active_knockout_run() const {
    return whitelist::has_active_knockout_run(progress.knockout_progress);
}

bool QuelvarApp::has_active_high_stakes_run() const {
    return whitelist::has_active_high_stakes_run(progress.high_stakes_progress);
}

// Only asks: it works on a copy of the records and writes nothing back, so it can be called before
// the player has agreed to give up a run.
std::pair<bool, std::vector<std::string>> QuelvarApp::has_active_whitelist_run() const {
    return whitelist::has_active_whitelist_run(
        run_records(*this), [this](const ordered_json& record) { return get_normalized_preset_progress(record); },
        translator(*this));
}

// Works in a fixed order: copy the records, let the service end the runs in the copy, move them
// back, rebuild the tournament's state from them, save, and then settle the leaderboard rows. If
// the service throws, the hub's records are still as they were, because the move back comes after
// it.
void QuelvarApp::abandon_all_active_whitelist_runs() {
    whitelist::RunRecords records = run_records(*this);
    whitelist::AbandonValues reset_values;
    reset_values.normalize_preset = [this](const ordered_json& record) {
        return get_normalized_preset_progress(record);
    };
    reset_values.joker_max_charges = [this] {
        return values::to_int(get_balance_value("joker_max_charges")).value_or(0);
    };
    reset_values.knockout_gold_joker_charges = [this]() -> std::int64_t {
        try {
            return values::to_int(get_balance_value("KNOCKOUT_GOLD_JOKER_CHARGES")).value_or(0);
        } catch (const std::exception&) {
            return 0;  // a balance table from before the knockout mode
        }
    };
    reset_values.default_knockout_stage_rows = [this](std::string_view layer_id) {
        return get_default_knockout_stage_rows(layer_id);
    };
    whitelist::abandon_all_active_whitelist_runs(records, reset_values);

    progress.preset_progress = std::move(records.preset_progress);
    progress.knockout_progress = std::move(records.knockout_progress);
    progress.high_stakes_progress = std::move(records.high_stakes_progress);
    // Co-op progress goes through its setter while the other records are assigned directly; keep
    // it so, or whatever the setter does besides storing the value is skipped.
    set_coop_progress(std::move(records.coop_progress));
    coop.coop_mode_active = records.coop_mode_active;

    // Must follow the move back of preset_progress, so that the active preset is loaded from the
    // reset records and not from the run just abandoned.
    apply_preset_progress(get_active_tournament_preset());
    // The joker slots, the panel flag and the comment are held outside the records, so the service
    // cannot reset them; left alone, they would still speak of the abandoned draw and be stored by
    // the save below.
    tournament.joker_locked_slots = ordered_json::array();
    tournament.joker_committed_slots = ordered_json::array();
    tournament.joker_panel_active = false;
    clear_gacha_comment();
    refresh_custom_tk_tournament_frame(true);
    save_tournament();
    // The rows the ended sessions still owed the co-op leaderboard, now that the career keeps them.
    coop_record_due_leaderboard_rows();
}

}  // namespace quelvar::app
