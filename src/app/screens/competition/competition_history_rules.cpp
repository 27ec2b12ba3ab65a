/*
 * Turns the raw JSON records of submissions and strikes into the finished strings and flags that
 * the history window lays out. build_competition_history_view walks both arrays and hands their
 * elements to history_row_view or strike_row_view. Those read fields through values::member, put a
 * default where a field is not truthy, translate, and cut long text with shown. No state is kept
 * between calls: the records, the translator and the source of the restore states come in as
 * arguments.
 */
#include "app/screens/competition/competition_history_rules.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "services/competition/history_reconcile.h"
#include "ui/foundation/outside_text.h"

namespace quelvar::app::competition_screen {

namespace competition_history_rules {

// Ten code points keep the day of a timestamp that starts with it: YYYY-MM-DDThh:mm:ss is cut to
// YYYY-MM-DD.
constexpr std::size_t kDateLength = 10;

QString q(const std::string& text) { return QString::fromStdString(text); }

// A line holding a text of the backend's (a reason, a status shown as it is sent, a moderator's
// note, a score) as far as a row can show it: the row lays out what it is given. A strike shows a
// few lines of it, and a thousand characters fill a submission's row many lines high.
QString shown(const std::string& text) { return ui::display_cut_utf8(text, ui::BACKEND_TEXT_LIMIT); }

// Whatever is_truthy turns down gives the fallback, so callers need no check of their own for a
// field that is absent or empty.
std::string text_or(const ordered_json& value, std::string fallback) {
    return values::is_truthy(value) ? values::to_text(value) : std::move(fallback);
}

// Two fallbacks meet here: an entry without a mode_id reads as "single", and an id that
// find_spin_mode does not know is labelled with the single mode's text too.
std::string mode_text(const competition::Translate& tr, const ordered_json& entry) {
    const std::string mode_id = text_or(values::member(entry, "mode_id"), "single");
    const config::SpinMode* mode = config::find_spin_mode(mode_id);
    return tr(mode ? mode->text_key : std::string_view("spin_mode_single"), {});
}

}  // namespace competition_history_rules

namespace chr = competition_history_rules;
namespace ch = ui::competition_history;

ch::RestoreControlsView restore_controls_view(const competition::RestoreRequestUiState& state) {
    return {chr::shown(state.status_text), chr::q(state.button_text), state.button_enabled};
}

ch::HistoryRowView history_row_view(const competition::Translate& tr, const ordered_json& entry,
                                    const ordered_json& restore_map, const RestoreUiStateOf& ui_state_of) {
    ch::HistoryRowView row;
    row.submission_id = competition::history_entry_id(entry);
    const std::string status = competition::competition_record_status(entry);
    // This test also guards the restore_map[...] lookup further down: on a const JSON object,
    // operator[] requires that the key exists.
    const bool restorable =
        !row.submission_id.empty() && restore_map.is_object() && restore_map.contains(row.submission_id);
    // Being in the restore map outranks the entry's own status: an entry still recorded as
    // "rejected" is titled as hidden once its id is in the map.
    const bool hidden = status == "hidden" || restorable;
    const std::string shown_status = hidden ? "hidden" : status;
    // A status without a text of its own shows as the server names it, never as its key.
    const std::string status_key = "competition_submission_status_" + shown_status;
    // For a status "on_hold" without a text, a tr that hands the key back returns
    // "competition_submission_status_on_hold". That equals status_key, so the title ends in
    // "on_hold".
    std::string status_text = tr(status_key, {});
    if (status_text.empty() || status_text == status_key) status_text = shown_status;
    row.title = chr::shown(chr::mode_text(tr, entry) + " | " + chr::text_or(values::member(entry, "score"), "0") +
                           " pts | " + status_text);
    // The entry's own status is tested, not shown_status, so a rejected submission titled as
    // hidden still tells why it was rejected.
    if (status == "rejected") {
        const ordered_json& code = values::member(entry, "reason_code");
        row.rejection_reason = chr::shown(tr("competition_submission_reason",
                                             {{"reason", competition::get_competition_reason_display(
                                                             tr, values::is_truthy(code) ? code : ordered_json(""))}}));
    }
    // Rows that are not hidden leave here with hidden_reason and restore as HistoryRowView sets
    // them by default.
    if (!hidden) return row;
    // The conditional yields a temporary, which this reference keeps alive until the function
    // returns. hidden_reason below may refer to it, so it must stay a named local.
    const ordered_json& restorable_reason =
        restorable ? values::member(restore_map[row.submission_id], "hidden_reason") : ordered_json();
    // The restore map's reason comes first, and the entry's own is read when the map has none.
    const ordered_json& hidden_reason =
        values::is_truthy(restorable_reason) ? restorable_reason : values::member(entry, "hidden_reason");
    if (values::is_truthy(hidden_reason))
        row.hidden_reason = chr::shown(competition::get_competition_reason_display(tr, hidden_reason));
    // A submission can be hidden without being restorable; it then shows its reason but gets no
    // restore controls. Without a callback the state is worked out from a null request record.
    if (restorable) {
        const competition::RestoreRequestUiState state =
            ui_state_of ? ui_state_of(row.submission_id)
                        : competition::get_competition_restore_request_ui_state(tr, ordered_json());
        row.restore = restore_controls_view(state);
    }
    return row;
}

ch::StrikeRowView strike_row_view(const competition::Translate& tr, const ordered_json& strike) {
    ch::StrikeRowView row;
    const ordered_json& reason = values::member(strike, "reason");
    const std::string code = chr::text_or(reason, "");
    const std::string shown = competition::get_competition_reason_display(tr, reason);
    // A reason that has no display text falls back to its raw code, so the row is blank only when
    // the strike carries no reason either.
    row.reason = chr::shown(shown.empty() ? code : shown);
    // A strike without a status counts as active, both in the flag and in the text.
    const std::string status = chr::text_or(values::member(strike, "status"), "active");
    row.active = status == "active";
    const std::string status_key = "competition_strike_status_" + status;
    std::string meta = tr(status_key, {});
    if (meta.empty() || meta == status_key) meta = status;
    const auto date = [](const ordered_json& value) {
        return values::truncate_code_points(chr::text_or(value, ""), chr::kDateLength);
    };
    // A date that is missing adds no separator. With both present the line reads "<status> |
    // YYYY-MM-DD | expires YYYY-MM-DD".
    if (const std::string created = date(values::member(strike, "created_at")); !created.empty())
        meta += " | " + created;
    if (const std::string expires = date(values::member(strike, "expires_at")); !expires.empty())
        meta += " | expires " + expires;
    row.meta = chr::shown(meta);
    return row;
}

ch::HistoryView build_competition_history_view(const competition::Translate& tr, const ordered_json& history,
                                               const ordered_json& restore_map, const ordered_json& strikes,
                                               const RestoreUiStateOf& ui_state_of) {
    ch::HistoryView view;
    const auto t = [&tr](std::string_view key) { return chr::q(tr(key, {})); };
    // The texts are assigned by position, so their order must follow the members of the view's
    // texts type.
    view.texts = {t("competition_history_title"), t("competition_history_empty"),
                  t("competition_history_strikes_title"), t("competition_history_strikes_empty"), t("btn_close")};
    // Anything but an array gives no rows, and the window then has an empty list to show. The
    // order of the input is kept.
    if (history.is_array())
        for (const ordered_json& entry : history)
            view.rows.push_back(history_row_view(tr, entry, restore_map, ui_state_of));
    if (strikes.is_array())
        for (const ordered_json& strike : strikes) view.strikes.push_back(strike_row_view(tr, strike));
    return view;
}

}  // namespace quelvar::app::competition_screen
