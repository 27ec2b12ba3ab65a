// The end of a sent submission: a refusal becomes its status text; an answer becomes the tracked
// record of the preset and of its spin mode, the channel's history entry, what counts as told,
// one save, the dialog closed, the news of an accepted result and a reloaded leaderboard.
#include <QDateTime>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "core/values.h"
#include "services/competition/backend_transport.h"
#include "services/competition/leaderboard_cache.h"
#include "services/competition/notified_state.h"
#include "services/competition/submission_sending.h"
#include "services/rules/presets.h"

namespace quelvar::app {
namespace quelvar_app_competition_outcome {

std::string text_of(const ordered_json& value) { return value.is_null() ? std::string() : values::to_text(value); }

std::string local_now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
}

const ordered_json& youtube_member(const ordered_json& payload, std::string_view key) {
    const ordered_json& youtube = values::member(payload, "youtube");
    return values::member(youtube, key);
}

// Only an accepted result that beats the mode's accepted one counts as an improvement.
bool counts_as_improvement(const QuelvarApp& app, const ordered_json& previous, const ordered_json& record) {
    if (values::member(record, "status") != "accepted" || !previous.is_object()) return false;
    if (values::trim_lower(text_of(values::member(previous, "status"))) != "accepted") return false;
    return app.is_competition_result_better(values::member(record, "result"), values::member(previous, "result"));
}

}  // namespace quelvar_app_competition_outcome

namespace outcome = quelvar_app_competition_outcome;

void CompetitionModeMixin::finish_competition_submission(const ordered_json& payload, bool success,
                                                         const ordered_json& response) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    c.competition_submit_in_progress = false;
    const std::string draft_path = app.cfg().get_competition_draft_file_path().string();
    if (!success || !response.is_object()) {
        app.log_event("Competition submission failed: " + competition::cut_error_text(outcome::text_of(response)));
        const competition::SubmissionFailure failure =
            competition::submission_failure_status(response, payload, app.get_competition_min_score(), draft_path);
        if (failure.status.key == "competition_status_channel_banned") {
            // Refused for a ban the access check did not know of: Submit stays off for it.
            c.competition_submit_server_access_state = normalize_competition_user_access_response(
                outcome::youtube_member(payload, "youtube_channel_id"), true,
                ordered_json{{"server_ok", true}, {"channel_banned", true}, {"reason", "channel_banned"}});
        }
        update_competition_status(failure.status.key, failure.status.fields);
        if (failure.refresh_summary) app.update_competition_summary();
        return;
    }

    const std::string channel_id = outcome::text_of(outcome::youtube_member(payload, "youtube_channel_id"));
    const std::string channel_title = outcome::text_of(outcome::youtube_member(payload, "youtube_channel_title"));
    if (!channel_id.empty() && get_primary_competition_channel().first.empty()) {
        set_primary_competition_channel(channel_id, channel_title);
    }
    if (!channel_id.empty()) app.save_local_profile();

    ordered_json record = competition::build_sent_submission_record(payload, response, outcome::local_now());
    const std::string server_status = record["status"].get<std::string>();
    const std::string preset_id(rules::COMPETITION_PRESET_ID);
    const std::string mode_id = outcome::text_of(values::member(record["result"], "mode_id"));
    // The flag is settled before either slot stores the record, so the preset's last
    // submission and the mode's slot carry the same one.
    ordered_json by_mode;
    if (!mode_id.empty()) {
        by_mode = get_last_competition_submissions_by_mode_for_preset(preset_id);
        record["counts_as_improvement"] = outcome::counts_as_improvement(app, values::member(by_mode, mode_id), record);
    }
    set_competition_submission_record(record);
    if (!mode_id.empty()) {
        by_mode[mode_id] = record;
        set_last_competition_submissions_by_mode_for_preset(preset_id, by_mode);
    }

    if (!channel_id.empty()) {
        append_competition_submission_history(
            channel_id, competition::build_sent_submission_history_entry(record, response, outcome::local_now()));
        if (server_status == "accepted") app.update_achievement_competition_accepted_results();
    }

    // What the player is about to see counts as told, for the submission and for the preset.
    const ordered_json submission_key = competition::get_submission_notification_key(record);
    if (values::is_truthy(submission_key)) {
        if (!c.competition_notified_submissions.is_object()) c.competition_notified_submissions = ordered_json::object();
        c.competition_notified_submissions[outcome::text_of(submission_key)] = competition::build_submission_state(record);
    }
    set_last_competition_notified_state_for_preset(preset_id, competition::build_submission_state(record));

    competition_submit::detach_competition_video_entry_variable(app);
    c.competition_video_url.set("");
    app.save_tournament();
    app.update_competition_summary();
    update_competition_submission_status();
    competition_submit::close_competition_submit_dialog(app);
    update_competition_status(
        server_status == "accepted" ? "competition_status_sent_auto_publish" : "competition_status_sent",
        {{"path", draft_path}});

    if (server_status == "accepted") {
        const ordered_json& result = values::member(payload, "result");
        const ordered_json* result_preset = values::find_member(result, "preset_id");
        ordered_json notification = competition::build_status_change_notification_from_state(
            result_preset != nullptr ? *result_preset : ordered_json(preset_id), nullptr, record);
        if (!notification.is_null()) {
            notification["submission_key"] = values::is_truthy(submission_key) ? outcome::text_of(submission_key) : "";
            queue_competition_notifications(ordered_json::array({notification}));
        }
    }

    // Every other board is stale now; the current one is reloaded at once.
    const competition::LeaderboardKey current = get_competition_leaderboard_key();
    if (c.competition_leaderboard_cache) {
        for (const competition::LeaderboardKey& key : c.competition_leaderboard_cache->keys()) {
            if (!(key == current)) std::ignore = c.competition_leaderboard_cache->erase(key);
        }
    }
    app.refresh_competition_leaderboard(true);
}

}  // namespace quelvar::app
