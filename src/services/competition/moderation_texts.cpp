/*
 * Turns moderation codes, view state and row data into what the leaderboard can show: labels, a
 * status line, a refusal or a watch address. Where several answers could apply, the checks run in
 * order and the first that fits is returned, so moving one changes what the player reads. Reasons
 * and options come back as display text, status lines and refusals as keys.
 */
#include "services/competition/moderation_texts.h"

#include <QString>
#include <QUrl>

#include "core/values.h"
#include "services/competition/video_proxy.h"

namespace quelvar::competition {
namespace moderation_texts {

std::string text_of(const ordered_json& value) {
    return values::is_truthy(value) ? values::to_text(value) : std::string();
}

// The translation when the table has one: `tr` answers the key itself otherwise.
std::optional<std::string> translated(const Translate& tr, const std::string& key) {
    if (!tr) return std::nullopt;
    std::string text = tr(key, {});
    if (text == key) return std::nullopt;
    return text;
}

std::string label(const Translate& tr, std::string_view key) { return tr ? tr(key, {}) : std::string(key); }

}  // namespace moderation_texts

// Follows the table, so a reason added to REPORT_REASONS appears here too; the code beside each
// label does not depend on the language.
OptionList get_competition_report_reason_options(const Translate& tr) {
    OptionList options;
    for (const ReportReason& reason : REPORT_REASONS) {
        options.emplace_back(std::string(reason.code), moderation_texts::label(tr, reason.label_key));
    }
    return options;
}

OptionList get_competition_report_stage_options(const Translate& tr) {
    OptionList options;
    for (const auto& [code, key] : REPORT_STAGE_SCOPES) {
        options.emplace_back(std::string(code), moderation_texts::label(tr, key));
    }
    return options;
}

bool report_reason_covers_whole_run(std::string_view reason_code) {
    for (const ReportReason& reason : REPORT_REASONS) {
        if (reason.code == reason_code) return reason.whole_run_only;
    }
    // An unknown or empty code does not force the whole run.
    return false;
}

std::string get_competition_reason_display(const Translate& tr, const ordered_json& reason) {
    const std::string code = moderation_texts::text_of(reason);
    if (code.empty()) return {};
    // For "dead_video", competition_report_reason_dead_video is tried first; the submission key is
    // asked only when that one has no translation.
    for (const std::string_view prefix : {"competition_report_reason_", "competition_submission_reason_"}) {
        if (auto text = moderation_texts::translated(tr, std::string(prefix) + code)) return *text;
    }
    return code;
}

std::string get_competition_ban_reason_display(const Translate& tr, const std::string& reason) {
    const std::string code = values::trim(reason);
    // Trimming comes first so that " valid " is caught as well; other codes go on trimmed, since
    // get_competition_reason_display does not trim.
    if (code.empty() || code == "-" || code == "valid") return tr("competition_ban_reason_unstated", {});
    return get_competition_reason_display(tr, code);
}

LeaderboardViewStatus leaderboard_status_for_view(std::size_t visible_rows, std::string_view last_error_key,
                                                  std::string_view view) {
    // Visible rows outrank an old error: 12 rows after a failed load give the loaded line with
    // count "12" and let the error be cleared. With no rows, the error comes before the texts for
    // an empty view.
    if (visible_rows > 0) {
        return {"competition_leaderboard_loaded", {{"count", std::to_string(visible_rows)}}, true};
    }
    if (!last_error_key.empty()) return {std::string(last_error_key), {}, false};
    if (view == "trusted") return {"competition_leaderboard_trusted_empty", {}, false};
    return {"competition_leaderboard_empty", {}, false};
}

std::optional<ReportRefusal> competition_report_refusal(const ordered_json& row_actions,
                                                        std::string_view reporter_channel_id) {
    // A player without a channel hears about the channel first, whatever the row lacks.
    if (reporter_channel_id.empty()) {
        return ReportRefusal{"competition_title", "competition_report_need_channel", false};
    }
    // A missing, null or zero id reads as empty and leaves no submission to report; this is the
    // only refusal with an error box.
    if (moderation_texts::text_of(values::member(row_actions, "submission_id")).empty()) {
        return ReportRefusal{"msgbox_error_title", "competition_report_failed", true};
    }
    const std::string target = moderation_texts::text_of(values::member(row_actions, "target_channel_id"));
    if (!target.empty() && target == reporter_channel_id) {
        return ReportRefusal{"competition_title", "competition_report_self_blocked", false};
    }
    return std::nullopt;
}

std::optional<std::string> competition_watch_address(const ordered_json& video_url) {
    if (!video_url.is_string()) return std::nullopt;
    const std::string text = values::trim(video_url.get<std::string>());
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // StrictMode refuses malformed text instead of repairing it, and QUrl lowers the scheme, so
    // "HTTPS" passes while "http" does not.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) return std::nullopt;
    const std::string id = extract_video_id(text);
    if (id.empty()) return std::nullopt;
    // Built from the id alone, so the host and other parameters of the given address do not reach
    // the result.
    return "https://www.youtube.com/watch?v=" + id;
}

}  // namespace quelvar::competition
