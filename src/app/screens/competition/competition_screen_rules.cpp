/*
 * Turns plain tournament, submission and leaderboard records into the texts, colours and row views
 * the competition screen shows. Nothing is remembered between calls: the records come in as
 * arguments, with the translator where words are needed, and fields are read through
 * values::member. The helpers reached as csr bring loose JSON values to trimmed text first, so the
 * emptiness checks further down can trust what they see. A row's report actions take one path
 * whether they are built at once or kept for later, so both give the same JSON.
 */
#include "app/screens/competition/competition_screen_rules.h"

#include "config/constants.h"
#include "core/values.h"
#include "services/competition/competition_rules.h"
#include "services/competition/leaderboard_rows.h"
#include "services/competition/notified_state.h"
#include "services/rules/scoring.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::competition_screen {

namespace competition_screen_rules {

// Strings are unwrapped with get, so they carry no JSON quotes; other values go through to_text.
// Null and blank-only strings both end as empty text.
std::string text_of(const ordered_json& value) {
    if (value.is_null()) return {};
    return values::trim(value.is_string() ? value.get<std::string>() : values::to_text(value));
}

// An id that find_spin_mode does not know is shown as it stands, so a record of an unfamiliar mode
// still gets a label.
std::string mode_label(const competition::Translate& tr, const ordered_json& mode_id) {
    const std::string mode = text_of(mode_id);
    const config::SpinMode* spin = config::find_spin_mode(mode);
    return spin ? tr(spin->text_key, {}) : mode;
}

}  // namespace competition_screen_rules

namespace csr = competition_screen_rules;
namespace theme = ui::theme;

std::string result_summary_text(const competition::Translate& tr, const ordered_json& tournament,
                                const std::string& shown_mode) {
    if (!tournament.is_object() || tournament.empty())
        return tr("competition_summary_none", {{"mode", csr::mode_label(tr, shown_mode)}});
    // A score or restart count that to_int cannot read is shown as 0 rather than dropping the
    // line.
    return tr("competition_summary_result",
              {{"score", std::to_string(values::to_int(values::member(tournament, "score")).value_or(0))},
               {"time", rules::format_time(values::member(tournament, "time_seconds"))},
               {"restarts", std::to_string(values::to_int(values::member(tournament, "restarts")).value_or(0))},
               {"mode", csr::mode_label(tr, values::member(tournament, "mode_id"))}});
}

std::string ban_line_text(const competition::Translate& tr, const ordered_json& notified_ban_state,
                          bool channel_linked) {
    if (!channel_linked || !notified_ban_state.is_object() || notified_ban_state.empty()) return {};
    return tr("competition_status_channel_banned",
              {{"reason", competition::get_competition_ban_reason_display(
                              tr, csr::text_of(values::member(notified_ban_state, "reason")))}});
}

SubmissionLine submission_line(const competition::Translate& tr, const ordered_json& record) {
    if (!record.is_object() || record.empty()) return {{}, std::string(theme::MUTED_TEXT)};
    // Trimmed and lower-cased because the status becomes part of a translation key and is compared
    // with lower-case words below: " Accepted " counts as "accepted".
    const std::string status = values::trim_lower(csr::text_of(competition::get_effective_submission_status(record)));
    std::string word = tr("competition_submission_status_" + status, {});
    // Getting the key itself back means there is no text for this status, so the bare status is
    // shown: "queued", not "competition_submission_status_queued".
    if (word == "competition_submission_status_" + status) word = status;
    std::string colour(theme::MUTED_TEXT);
    if (status == "accepted") colour = theme::SUCCESS_TEXT;
    if (status == "rejected") colour = theme::DANGER_TEXT;
    if (status == "hidden") colour = theme::WARNING_TEXT;
    return {tr("competition_summary_submission", {{"status", word}}), colour};
}

// Fields left unset here say that a control is not offered: watch_text without a video address,
// report_text for a pending row or one without a mark.
ui::competition_screen::RowView leaderboard_row_view(const competition::Translate& tr, const ordered_json& record,
                                                     int index, const std::string& trusted_mark) {
    ui::competition_screen::RowView row;
    const bool pending = values::is_truthy(values::member(record, "is_local_pending"));
    // Ranks follow the position on show, not a field of the record: index 0 is rank "1".
    row.rank = std::to_string(index + 1);
    row.name = competition::get_record_display_name(record);
    if (pending) row.tag = "  " + tr("competition_row_pending", {});
    row.score = std::to_string(values::to_int(values::member(record, "score")).value_or(0));
    row.restarts = std::to_string(values::to_int(values::member(record, "restarts")).value_or(0));
    row.time = rules::format_time(values::member(record, "time_seconds"));
    row.trusted_mark = trusted_mark;
    if (!csr::text_of(values::member(record, "video_url")).empty()) row.watch_text = tr("competition_row_watch", {});
    // The player's own rows carry no mark: nobody reports his own record.
    if (!pending && !trusted_mark.empty()) row.report_text = tr("competition_row_report", {});
    // The order decides the fill: pending wins over trusted, and only the remaining rows
    // alternate, index 0 normal and index 1 alternate.
    if (pending) {
        row.fill = theme::ROW_SUBSCRIBER;
    } else if (trusted_mark == competition::TRUSTED_MARK) {
        row.fill = theme::ROW_SILVER;
    } else {
        row.fill = index % 2 ? theme::ROW_ALT : theme::ROW_NORMAL;
    }
    return row;
}

void keep_leaderboard_row_actions(const ordered_json& record, state::CompetitionRowActions& kept) {
    kept.submission_id.assign(csr::text_of(values::member(record, "id")));
    kept.target_channel_id.assign(csr::text_of(values::member(record, "youtube_channel_id")));
}

ordered_json kept_leaderboard_row_actions(const state::CompetitionRowActions& kept) {
    // nlohmann reads a list of pairs that each begin with a string as an object, so this is a
    // record with two keys and not an array.
    return {{"submission_id", kept.submission_id}, {"target_channel_id", kept.target_channel_id}};
}

ordered_json leaderboard_row_actions(const ordered_json& record) {
    state::CompetitionRowActions kept;
    keep_leaderboard_row_actions(record, kept);
    return kept_leaderboard_row_actions(kept);
}

}  // namespace quelvar::app::competition_screen
